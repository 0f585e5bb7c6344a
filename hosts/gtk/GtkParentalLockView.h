#pragma once

#include <functional>

#include "platform/gate/QKParentalLockView.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkGesture GtkGesture;
typedef struct _GtkEditable GtkEditable;
typedef struct _GdkFrameClock GdkFrameClock;

namespace hosts {

// The parental gate's card in the window: GTK widgets in a layer over everything in the
// window's overlay (the game and the movie), laid out in the game's points and scaled with the
// game's letterboxed screen. The layer dims the window and takes every touch while it shows.
// The year field takes at most four ASCII digits whichever way text comes in (keys, paste,
// drop, input methods): every insertion passes the field's filter first.
class GtkParentalLockView : public platform::QKParentalLockView {
public:
    // Where the game's screen lies in the overlay, in the overlay's pixels.
    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
    };
    // `beforeCallback` runs before the gate hears of anything (it makes the GL context current).
    GtkParentalLockView(GtkWidget* overlay, std::function<Box()> gameBox,
                        std::function<void()> beforeCallback = {});
    ~GtkParentalLockView() override;

    void attach(const platform::QKParentalLockCard& card, Handlers handlers) override;
    void detach() override;
    std::string yearText() const override;
    bool yearHasFocus() const override;
    void resignYearFocus() override;
    void moveCard(double offset, double duration, double delay) override;
    void shake(double amplitude, double leg, int repeats) override;

    GtkWidget* layer() const { return layer_; }
    GtkWidget* yearField() const { return entry_; }
    GtkWidget* enterButton() const { return button_; }

private:
    static void onInsertText(GtkEditable* editable, const char* text, int length, int* position,
                             void* self);
    static void onReleased(GtkGesture* gesture, int presses, double x, double y, void* self);
    static void onEnter(GtkWidget* widget, void* self);
    static int onTick(GtkWidget* widget, GdkFrameClock* clock, void* self);
    void build();
    void place();

    GtkWidget* overlay_ = nullptr;  // held
    std::function<Box()> gameBox_;
    std::function<void()> beforeCallback_;
    platform::QKParentalLockCard card_;
    Handlers handlers_;
    GtkWidget* layer_ = nullptr;
    GtkWidget* cardWidget_ = nullptr;
    GtkWidget* entry_ = nullptr;
    GtkWidget* button_ = nullptr;
    Box placed_;
    double offset_ = 0;
    double shakeAmplitude_ = 0, shakeLeg_ = 0;
    int shakeRepeats_ = 0;
    long long shakeStart_ = -1;  // microseconds on the frame clock; -1 while it waits for one
    double shakeX_ = 0;
    bool shaking_ = false;
};

}  // namespace hosts
