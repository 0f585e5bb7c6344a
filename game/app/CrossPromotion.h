#pragma once

#include "platform/attribution/AttributionClient.h"

namespace game {

// The game's cross-promotion service as the start-up sees it: one process-wide object, made
// first thing at launch, told to load and made the attribution client's delegate. Making it
// registers the settings defaults and counts the launch, which the game's sound setting and
// first-use hints rely on; the promotion itself is not here yet, so loading does nothing.
class CrossPromotion : public platform::AttributionDelegate {
public:
    static CrossPromotion& sharedInstance();

    virtual void loadAsync() {}
    void attributionChanged(const platform::AttributionRecord&) override {}

protected:
    CrossPromotion();
};

}  // namespace game
