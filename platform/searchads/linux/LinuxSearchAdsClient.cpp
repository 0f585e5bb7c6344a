/*
 * Logs each attribution request and drops its callback uncalled, so the caller gets no reply.
 */
#include "platform/searchads/linux/LinuxSearchAdsClient.h"

#include "platform/log/Log.h"

namespace platform {

void LinuxSearchAdsClient::requestAttributionDetails(Answer) {
    logInfo("Platform", "Search-ads attribution is not available on this platform");
}

}  // namespace platform
