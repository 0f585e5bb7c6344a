#pragma once

#include <string>

#include "engine/input/Touch.h"
#include "engine/textures/Image.h"
#include "platform/gate/QKParentalLockView.h"

namespace hosts {

// The parental gate's card without a window: it keeps the year field and its focus, takes the
// touches that land on the gate while it shows, and paints the card over a screenshot where a
// window would show it. Text typed into it goes through the field's filter a character at a
// time, as a keyboard's keys would.
class HeadlessParentalLockView : public platform::QKParentalLockView {
public:
    void attach(const platform::QKParentalLockCard& card, Handlers handlers) override;
    void detach() override;
    std::string yearText() const override { return text_; }
    bool yearHasFocus() const override { return focus_; }
    void resignYearFocus() override { focus_ = false; }
    void moveCard(double offset, double, double) override { offset_ = offset; }
    void shake(double, double, int) override { ++shakes_; }

    bool isAttached() const { return attached_; }
    int shakes() const { return shakes_; }

    // A touch on the screen while the gate shows, in view points: all of them are the gate's.
    // A touch ending on the year field focuses it; on the enter button, presses it; anywhere
    // else, ends beside the card.
    bool touch(engine::TouchPhase phase, float x, float y);
    // Types `text` into the year field, which takes the focus: answers false when not shown.
    bool type(const std::string& text);
    // "enter" or "close" (the close mark): answers false for any other name or when not shown.
    bool press(const std::string& control);

    // Paints the dimmed screen and the card over `shot` (straight alpha, rows from the top) at
    // `scale` pixels a point.
    void paint(engine::Image& shot, int scale) const;

private:
    platform::QKParentalLockCard card_;
    Handlers handlers_;
    bool attached_ = false;
    bool focus_ = false;
    std::string text_;
    double offset_ = 0;
    int shakes_ = 0;
};

}  // namespace hosts
