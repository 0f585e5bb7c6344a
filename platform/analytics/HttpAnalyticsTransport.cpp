#include "platform/analytics/HttpAnalyticsTransport.h"

#include "platform/http/HttpClient.h"

namespace platform {

void HttpAnalyticsTransport::postJson(const std::string& url, const std::string& body, Done done) {
    // A status read before the answer ran over the cap still tells whether the batch was
    // taken; without a status there was no answer.
    http_.post(url, "application/json", body, kMaxAnswerBytes,
               [done = std::move(done)](const HttpResponse& response) {
                   if (done) done(response.status);
               });
}

}  // namespace platform
