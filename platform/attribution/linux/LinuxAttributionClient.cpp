/*
 * Marks the client as started when an app token is set; with an empty token it logs and stays off.
 */
#include "platform/attribution/linux/LinuxAttributionClient.h"

#include "platform/log/Log.h"

namespace platform {

void LinuxAttributionClient::start(const AttributionConfig& config) {
    if (config.appToken.empty()) {
        logInfo("Platform", "Install attribution is off: no app token is set");
        return;
    }
    started_ = true;
}

}  // namespace platform
