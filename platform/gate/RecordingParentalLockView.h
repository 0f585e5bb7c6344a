#pragma once

#include <string>

#include "platform/gate/QKParentalLockView.h"

namespace platform {

// The gate's view in tests: a card that remembers what the gate gave it, so that a test can
// type a year and press enter (handlers.enter) or touch beside the card (handlers.touchOutside).
struct RecordingParentalLockView : QKParentalLockView {
    static inline Handlers handlers;
    static inline std::string text;
    void attach(const QKParentalLockCard&, Handlers h) override { handlers = std::move(h); }
    void detach() override { handlers = {}; }
    std::string yearText() const override { return text; }
    bool yearHasFocus() const override { return false; }
    void resignYearFocus() override {}
    void moveCard(double, double, double) override {}
    void shake(double, double, int) override {}
};

}  // namespace platform
