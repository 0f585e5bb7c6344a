#pragma once

#include <cstdint>

#include "game/MivoSpriggle/QKMixpanel.h"

namespace game {

// Carries a pending retry of the search-ads request across a one-shot timer.
class QKMixPanelTimerHandler {
public:
    double timeBetweenRetries = 0;
    std::int64_t numberOfRetries = 0;  // retries still allowed after the one it carries
    QKMixpanel::SuccessBlock successBlock;
    QKMixpanel::FailureBlock failureBlock;

    // The timer's action: asks again with what it carries, then lets go of the blocks.
    void retryTimer();
};

}  // namespace game
