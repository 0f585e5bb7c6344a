/*
 * Shows a dimmed gate over the whole window with a card on it that asks for a year, and passes two
 * events on: enter, and a touch outside the field and the button. attach() loads the card's style,
 * builds the widgets in the card's own units, adds them to the overlay and calls place(), which
 * scales and positions the card over the game's box. From then on a tick callback runs the shake
 * and follows the box when it moves or changes size. detach() ends all of this and has to leave
 * the object ready for another attach().
 */
#include "hosts/gtk/GtkParentalLockView.h"

#include <gtk/gtk.h>

#include <cmath>
#include <string>

#include "game/MivoSpriggle/QKTextFieldYear.h"
#include "hosts/gtk/OverlayLayers.h"

namespace hosts {

namespace {

using platform::QKGateColour;
using platform::QKGateRect;

std::string css(const platform::QKGateColour& c) {
    char text[64];
    std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%.3f)", int(std::lround(c.red * 255)),
                  int(std::lround(c.green * 255)), int(std::lround(c.blue * 255)), c.alpha);
    return text;
}

// One provider serves the whole process and is filled again for each attached card, so the rules
// do not pile up. They apply to the whole display, and the latest card decides them. The priority
// is one above the application's, so these rules win over styles added at that level.
void installStyle(const platform::QKParentalLockCard& c) {
    static GtkCssProvider* provider = nullptr;
    if (!provider) {
        provider = gtk_css_provider_new();
        gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                                   GTK_STYLE_PROVIDER(provider),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }
    const std::string font = "font-family: \"VAG Rounded Std\", sans-serif;";
    // Shared by the header's upper and the footer's lower corners, so the card looks like one
    // rounded piece: a header 60 high gives 15px.
    const double radius = c.header.height / 4;
    const std::string style =
        ".qk-gate { background-color: " + css(c.dimming) + "; }\n" +
        ".qk-header { background-color: " + css(c.highlight) +
        "; border-radius: " + std::to_string(radius) + "px " + std::to_string(radius) +
        "px 0 0; }\n" + ".qk-caption { color: " + css(c.captionColour) +
        "; font-weight: 900; font-size: " + std::to_string(c.captionFontSize) + "px; " + font +
        " }\n" +
        ".qk-close { color: white; font-size: " + std::to_string(c.closeMark.height * 0.8) +
        "px; }\n" + ".qk-body { background-color: white; }\n" +
        ".qk-instruction { color: black; font-weight: 900; font-size: " +
        std::to_string(c.instructionFontSize) + "px; " + font + " }\n" +
        ".qk-keyword { color: " + css(c.highlight) + "; }\n" +
        ".qk-year-band { background-color: " + css(c.yearBandColour) + "; }\n" +
        ".qk-year-label { color: " + css(c.fieldText) +
        "; font-size: " + std::to_string(c.instructionFontSize) + "px; font-weight: 300; " + font +
        " }\n" + "entry.qk-field { background-color: " + css(c.fieldBackground) +
        "; color: " + css(c.fieldText) + "; font-size: " + std::to_string(c.instructionFontSize) +
        "px; min-height: 0; padding: 0 " + std::to_string(std::abs(c.fieldInsetX)) + "px; " +
        "margin-top: " + std::to_string(c.fieldInsetY) +
        "px; border-radius: " + std::to_string(c.yearField.height / 8) + "px; " + font + " }\n" +
        "entry.qk-field > text > placeholder { color: " + css(c.placeholderColour) + "; }\n" +
        ".qk-privacy { color: " + css(c.placeholderColour) +
        "; font-size: " + std::to_string(c.disclaimerFontSize) + "px; font-weight: 300; " + font +
        " }\n" + "button.qk-enter { background: " + css(c.highlight) +
        "; color: white; border: none; " +
        "border-radius: " + std::to_string(c.enterButton.height / 2) +
        "px; min-height: 0; min-width: 0; padding: 0; font-size: " +
        std::to_string(c.enterButton.height * 0.5) + "px; box-shadow: none; }\n" +
        ".qk-footer { background-color: rgba(0,148,2,1); border-radius: 0 0 " +
        std::to_string(radius) + "px " + std::to_string(radius) + "px; }\n";
    gtk_css_provider_load_from_data(provider, style.c_str(), -1);
}

// A fixed container of the rectangle's size only; its x and y are left to the caller, who passes
// them to put().
GtkWidget* box(const char* cssClass, const platform::QKGateRect& r) {
    GtkWidget* widget = gtk_fixed_new();
    gtk_widget_add_css_class(widget, cssClass);
    gtk_widget_set_size_request(widget, int(std::lround(r.width)), int(std::lround(r.height)));
    return widget;
}

GtkWidget* label(const std::string& text, const char* cssClass) {
    GtkWidget* widget = gtk_label_new(text.c_str());
    gtk_widget_add_css_class(widget, cssClass);
    return widget;
}

void put(GtkWidget* fixed, GtkWidget* child, double x, double y) {
    gtk_fixed_put(GTK_FIXED(fixed), child, x, y);
}

}  // namespace

// Takes a reference on the overlay for the view's lifetime. gameBox is asked again whenever the
// card is placed and on each tick, so it has to give the current box.
GtkParentalLockView::GtkParentalLockView(GtkWidget* overlay, std::function<Box()> gameBox,
                                         std::function<void()> beforeCallback)
    : overlay_(overlay ? GTK_WIDGET(g_object_ref(overlay)) : nullptr),
      gameBox_(std::move(gameBox)),
      beforeCallback_(std::move(beforeCallback)) {}

// The layer is removed while the overlay is still held.
GtkParentalLockView::~GtkParentalLockView() {
    detach();
    if (overlay_) g_object_unref(overlay_);
}

// Drops an earlier gate first, so its typed text goes with its widgets. Without an overlay the
// card and handlers are stored but nothing is built, and the year then reads as empty and
// unfocused. place() has to come after build(), because it moves the widget made there.
void GtkParentalLockView::attach(const platform::QKParentalLockCard& card, Handlers handlers) {
    detach();
    card_ = card;
    handlers_ = std::move(handlers);
    if (!overlay_) return;
    installStyle(card_);
    build();
    addToOverlay(overlay_, layer_, OverlayLayer::Dialog);
    place();
}

// Sizes and positions are taken from the card unscaled; the single transform set in place() scales
// everything inside cardWidget_ together. The layer itself stays outside that transform and fills
// the overlay, so the dimming also covers what lies beside the game's box.
void GtkParentalLockView::build() {
    const auto& c = card_;
    layer_ = gtk_fixed_new();
    gtk_widget_add_css_class(layer_, "qk-gate");
    gtk_widget_set_hexpand(layer_, TRUE);
    gtk_widget_set_vexpand(layer_, TRUE);
    gtk_widget_set_halign(layer_, GTK_ALIGN_FILL);
    gtk_widget_set_valign(layer_, GTK_ALIGN_FILL);

    cardWidget_ = gtk_fixed_new();
    GtkWidget* header = box("qk-header", c.header);
    GtkWidget* caption = label(c.caption, "qk-caption");
    gtk_widget_set_size_request(caption, int(c.header.width), -1);
    put(header, caption, 0, c.captionY);
    // The closing mark is a plain label with no handler of its own. A release on it reaches
    // onReleased() and counts as a touch outside.
    GtkWidget* close = label("\u2715", "qk-close");
    gtk_widget_set_size_request(close, int(c.closeMark.width), int(c.closeMark.height));
    put(header, close, c.closeMark.x, c.closeMark.y);
    put(cardWidget_, header, c.header.x, c.header.y);

    GtkWidget* body = box("qk-body", c.body);
    // Lines are stacked by hand: with a font size of 16 and a gap of 4, each one starts 20 below
    // the line before.
    double top = c.instructionsTop;
    for (const auto& line : c.instructionLines) {
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_widget_set_size_request(row, int(c.body.width), -1);
        // The words of a line are separate labels so that keywords can have their own colour. This
        // inner box keeps them together and is centred in a row as wide as the body.
        GtkWidget* parts = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_widget_set_halign(parts, GTK_ALIGN_CENTER);
        gtk_widget_set_hexpand(parts, TRUE);
        for (const auto& part : line) {
            GtkWidget* piece = label(part.text, "qk-instruction");
            if (part.keyword) gtk_widget_add_css_class(piece, "qk-keyword");
            gtk_box_append(GTK_BOX(parts), piece);
        }
        gtk_box_append(GTK_BOX(row), parts);
        put(body, row, 0, top);
        top += c.instructionFontSize + c.lineGap;
    }
    GtkWidget* yearBand = box("qk-year-band", c.yearBand);
    GtkWidget* yearLabel = label(c.yearLabelText, "qk-year-label");
    // Sets the text against the right edge of its rectangle.
    gtk_label_set_xalign(GTK_LABEL(yearLabel), 1);
    gtk_widget_set_size_request(yearLabel, int(c.yearLabel.width), int(c.yearLabel.height));
    put(yearBand, yearLabel, c.yearLabel.x, c.yearLabel.y - c.yearLabel.y);
    entry_ = gtk_entry_new();
    gtk_widget_add_css_class(entry_, "qk-field");
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), c.placeholder.c_str());
    gtk_entry_set_input_purpose(GTK_ENTRY(entry_), GTK_INPUT_PURPOSE_DIGITS);
    gtk_entry_set_max_length(GTK_ENTRY(entry_), int(game::QKTextFieldYear::kMaxDigits));
    gtk_entry_set_alignment(GTK_ENTRY(entry_), c.rightToLeft ? 1 : 0);
    gtk_widget_set_size_request(entry_, int(c.yearField.width), int(c.yearField.height));
    // Every way text comes in ends in the editable's insert-text: the filter stands there.
    GtkEditable* text = gtk_editable_get_delegate(GTK_EDITABLE(entry_));
    g_signal_connect(text ? text : GTK_EDITABLE(entry_), "insert-text", G_CALLBACK(onInsertText),
                     this);
    // Return in the field and a click on the button share one handler.
    g_signal_connect(entry_, "activate", G_CALLBACK(onEnter), this);
    put(yearBand, entry_, c.yearField.x, c.yearField.y);
    put(body, yearBand, c.yearBand.x, c.yearBand.y);

    GtkWidget* disclaimer = box("qk-body", c.disclaimerBand);
    GtkWidget* privacy = label(c.privacy, "qk-privacy");
    gtk_label_set_wrap(GTK_LABEL(privacy), TRUE);
    gtk_label_set_lines(GTK_LABEL(privacy), 4);
    gtk_label_set_ellipsize(GTK_LABEL(privacy), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(privacy), 0);
    // Keeps the label from asking for the width of its unbroken text, so the size request below
    // sets the width at which it wraps. Text beyond four lines ends in an ellipsis.
    gtk_label_set_max_width_chars(GTK_LABEL(privacy), 1);
    gtk_widget_set_size_request(privacy, int(c.privacyText.width), int(c.privacyText.height));
    put(disclaimer, privacy, c.privacyText.x, c.privacyText.y);
    button_ = gtk_button_new_with_label("\u2192");
    gtk_widget_add_css_class(button_, "qk-enter");
    gtk_widget_set_size_request(button_, int(c.enterButton.width), int(c.enterButton.height));
    g_signal_connect(button_, "clicked", G_CALLBACK(onEnter), this);
    put(disclaimer, button_, c.enterButton.x, c.enterButton.y);
    put(body, disclaimer, c.disclaimerBand.x, c.disclaimerBand.y);
    put(cardWidget_, body, c.body.x, c.body.y);
    put(cardWidget_, box("qk-footer", c.footer), c.footer.x, c.footer.y);
    put(layer_, cardWidget_, 0, 0);

    // A touch that ends anywhere on the gate but the field and the button ends beside the card.
    GtkGesture* click = gtk_gesture_click_new();
    // Zero stands for any button; the gesture would otherwise react to the primary one only.
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
    g_signal_connect(click, "released", G_CALLBACK(onReleased), this);
    gtk_widget_add_controller(layer_, GTK_EVENT_CONTROLLER(click));
    // The callback belongs to the layer and goes away with it, so detach() does not have to remove
    // it.
    gtk_widget_add_tick_callback(layer_, reinterpret_cast<GtkTickCallback>(onTick), this, nullptr);
}

// Remembers the box it used in placed_, which onTick() compares with the current one. Does nothing
// before the layer is built or without a way to ask for the box.
void GtkParentalLockView::place() {
    if (!layer_ || !gameBox_) return;
    const Box game = gameBox_();
    placed_ = game;
    // The widths alone give the scale, for both directions, so the card keeps its proportions.
    // With a gate 320 wide in a box 640 wide, k is 2, and a card at x 20 with a shake of 5 lands
    // 50 to the right of the box's edge. A gate without width falls back to 1 instead of dividing
    // by zero.
    const double k = card_.gate.width > 0 ? game.width / card_.gate.width : 1;
    const graphene_point_t at = GRAPHENE_POINT_INIT(float(game.x + (card_.card.x + shakeX_) * k),
                                                    float(game.y + (card_.card.y + offset_) * k));
    GskTransform* transform = gsk_transform_translate(nullptr, &at);
    transform = gsk_transform_scale(transform, float(k), float(k));
    gtk_fixed_set_child_transform(GTK_FIXED(layer_), cardWidget_, transform);
    gsk_transform_unref(transform);
}

// The handlers go even when no layer exists, as after an attach() without an overlay. Calling it
// twice does no more than calling it once.
void GtkParentalLockView::detach() {
    handlers_ = {};
    if (!layer_) return;
    GtkWidget* layer = layer_;
    // The members are cleared before the layer leaves the overlay, so a callback that runs during
    // the removal finds nothing to work on. The layer has no reference of its own here, so these
    // pointers must not be used afterwards.
    layer_ = cardWidget_ = entry_ = button_ = nullptr;
    shaking_ = false;
    if (overlay_) gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), layer);
}

std::string GtkParentalLockView::yearText() const {
    if (!entry_) return {};
    const char* text = gtk_editable_get_text(GTK_EDITABLE(entry_));
    return text ? text : "";
}

// The focus sits on the text widget inside the entry, not on the entry itself, so that inner
// widget is asked where there is one.
bool GtkParentalLockView::yearHasFocus() const {
    if (!entry_) return false;
    GtkEditable* text = gtk_editable_get_delegate(GTK_EDITABLE(entry_));
    return gtk_widget_has_focus(text ? GTK_WIDGET(text) : entry_);
}

// Clears the focus of the whole window without giving it to another widget. An entry that is not
// in a window yet has no root and is left alone.
void GtkParentalLockView::resignYearFocus() {
    if (!entry_) return;
    if (GtkRoot* root = gtk_widget_get_root(entry_)) gtk_root_set_focus(root, nullptr);
}

// The offset is in the card's units and is scaled in place(). The other two arguments are not
// used: the card takes its new position at once.
void GtkParentalLockView::moveCard(double offset, double, double) {
    offset_ = offset;
    place();
}

// Only sets the shake up; onTick() moves the card. A start of -1 means not started, so time counts
// from the first tick that follows. A leg or a repeat count of zero or less starts nothing, which
// also keeps onTick() from dividing by zero.
void GtkParentalLockView::shake(double amplitude, double leg, int repeats) {
    shakeAmplitude_ = amplitude;
    shakeLeg_ = leg;
    shakeRepeats_ = repeats;
    shakeStart_ = -1;
    shaking_ = leg > 0 && repeats > 0;
}

// Runs before the entry's own insertion, so stopping the signal keeps the text out. An insertion
// is taken whole or refused whole; it is not trimmed to what would fit.
void GtkParentalLockView::onInsertText(GtkEditable* editable, const char* text, int length,
                                       int* position, void*) {
    const char* current = gtk_editable_get_text(editable);
    const std::string before = current ? current : "";
    // A negative length means that the text ends at its terminating zero.
    const std::string inserted = length < 0 ? std::string(text) : std::string(text, length);
    // Without a position the text counts as added at the end. A negative one becomes 0, and one
    // past the end is cut to the current length in the call below.
    const std::size_t at = position ? std::size_t(std::max(0, *position)) : before.size();
    // The field holds ASCII digits only, so characters and bytes count alike.
    if (!game::QKTextFieldYear::textAfterChange(before, std::min(at, before.size()), 0, inserted)) {
        g_signal_stop_emission_by_name(editable, "insert-text");
    }
}

void GtkParentalLockView::onReleased(GtkGesture*, int, double x, double y, void* data) {
    auto* self = static_cast<GtkParentalLockView*>(data);
    if (!self->layer_) return;
    // The pick returns the innermost widget, such as the label inside the button, so a match with
    // the field or the button has to look at ancestors too.
    GtkWidget* picked = gtk_widget_pick(self->layer_, x, y, GTK_PICK_DEFAULT);
    for (GtkWidget* own : {self->entry_, self->button_}) {
        if (picked && own && (picked == own || gtk_widget_is_ancestor(picked, own))) return;
    }
    if (self->handlers_.touchOutside) {
        if (self->beforeCallback_) self->beforeCallback_();
        // The handler may call detach(), which empties handlers_; the copy keeps the function
        // alive until it returns. onEnter() copies for the same reason.
        auto outside = self->handlers_.touchOutside;
        outside();
    }
}

void GtkParentalLockView::onEnter(GtkWidget*, void* data) {
    auto* self = static_cast<GtkParentalLockView*>(data);
    if (self->handlers_.enter) {
        if (self->beforeCallback_) self->beforeCallback_();
        auto enter = self->handlers_.enter;
        enter();
    }
}

// Runs once a frame for as long as the layer exists, since it asks to continue each time. Frame
// times are in microseconds and are turned into seconds to match the leg.
int GtkParentalLockView::onTick(GtkWidget*, GdkFrameClock* clock, void* data) {
    auto* self = static_cast<GtkParentalLockView*>(data);
    bool moved = false;
    if (self->shaking_) {
        const long long now = gdk_frame_clock_get_frame_time(clock);
        if (self->shakeStart_ < 0) self->shakeStart_ = now;
        const double t = (now - self->shakeStart_) / 1e6;
        // One repeat is a way out and a way back, so two legs: a leg of 0.05 and 3 repeats last
        // 0.3 seconds. The offset is set to exactly 0 at the end, so the card does not stop a
        // little to one side.
        const double total = self->shakeLeg_ * 2 * self->shakeRepeats_;
        if (t >= total) {
            self->shaking_ = false;
            self->shakeX_ = 0;
        } else {
            // Out to one side, back through the middle to the other, and back, each way a leg.
            const double phase = std::fmod(t / self->shakeLeg_, 2.0);
            // Phase rises from 0 to 2 over each pair of legs, and the sign changes with every
            // pair. With a leg of 0.05 and an amplitude of 10, the offset is 5 at 0.025 s, 10 at
            // 0.05 s, 5 again at 0.075 s, and -5 at 0.125 s, where the phase is 0.5 in the second
            // pair.
            self->shakeX_ = self->shakeAmplitude_ * (phase < 1 ? phase : 2 - phase) *
                            (int(t / (self->shakeLeg_ * 2)) % 2 ? -1 : 1);
        }
        moved = true;
    }
    // The box is compared on each frame, so a resized window moves the card without anyone calling
    // place(). While nothing has changed, no new transform is made.
    const Box game = self->gameBox_ ? self->gameBox_() : Box{};
    if (moved || game.x != self->placed_.x || game.y != self->placed_.y ||
        game.width != self->placed_.width || game.height != self->placed_.height) {
        self->place();
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace hosts
