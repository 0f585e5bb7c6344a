/*
 * Repeats the search-ads request with the carried delay, remaining count and blocks, then clears
 * both blocks.
 */
#include "game/MivoSpriggle/QKMixPanelTimerHandler.h"

namespace game {

void QKMixPanelTimerHandler::retryTimer() {
    QKMixpanel::requestSearchAdAttributionDetails(timeBetweenRetries, numberOfRetries, successBlock,
                                                  failureBlock);
    successBlock = nullptr;
    failureBlock = nullptr;
}

}  // namespace game
