/*
 * Draws the gate's card into a screenshot with cairo and Pango, and turns scripted touches, typing
 * and presses into calls on the handlers given to attach. The paint functions take the card's
 * geometry and share one cairo context, whose origin paint has moved to the card's corner, so they
 * work in points relative to the card. The same vertical offset shifts both the drawing and the
 * touch areas, which keeps them in step while the card is moved. Nothing is taken or painted
 * before attach or after detach.
 */
#include "hosts/headless/HeadlessParentalLockView.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "game/MivoSpriggle/QKTextFieldYear.h"

namespace hosts {

namespace {

using platform::QKGateColour;
using platform::QKGateRect;

void setColour(cairo_t* cr, const platform::QKGateColour& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// Builds the outline clockwise from the top right corner, with one radius for the upper two
// corners and another for the lower two; cairo joins the arcs with straight lines. The path is
// left current, so the caller decides whether to fill or stroke it. Callers pass 0.01 for corners
// that should look square.
void roundedRect(cairo_t* cr, const platform::QKGateRect& r, double top, double bottom) {
    cairo_new_path(cr);
    cairo_arc(cr, r.x + r.width - top, r.y + top, top, -M_PI / 2, 0);
    cairo_arc(cr, r.x + r.width - bottom, r.y + r.height - bottom, bottom, 0, M_PI / 2);
    cairo_arc(cr, r.x + bottom, r.y + r.height - bottom, bottom, M_PI / 2, M_PI);
    cairo_arc(cr, r.x + top, r.y + top, top, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The caller owns the layout and must release it with g_object_unref. Pango falls back to Sans
// when the first family is not installed, and text widths then differ, which is why callers
// measure rather than assume them.
PangoLayout* textLayout(cairo_t* cr, const std::string& text, double size, bool bold) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(
        bold ? "VAG Rounded Std,Sans Bold" : "VAG Rounded Std Light,Sans");
    // An absolute size is in the context's own units, not typographic points, so text scales with
    // the rest of the card.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    return layout;
}

double textWidth(PangoLayout* layout) {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    return w;
}

// Draws `text` with its top left at (x, y); answers its width.
double drawText(cairo_t* cr, const std::string& text, double size, bool bold, double x, double y,
                const platform::QKGateColour& colour) {
    PangoLayout* layout = textLayout(cr, text, size, bold);
    setColour(cr, colour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    const double width = textWidth(layout);
    g_object_unref(layout);
    return width;
}

using Card = platform::QKParentalLockCard;

// The caption and the close mark on the highlight colour.
void paintHeader(cairo_t* cr, const Card& c) {
    // The footer derives its radius from the header's height as well, so the card's upper and
    // lower corners match. The header's lower corners stay square where they meet the body.
    const double radius = c.header.height / 4;
    setColour(cr, c.highlight);
    roundedRect(cr, c.header, radius, 0.01);
    cairo_fill(cr);
    {
        PangoLayout* layout = textLayout(cr, c.caption, c.captionFontSize, true);
        const double w = textWidth(layout);
        setColour(cr, c.captionColour);
        cairo_move_to(cr, (c.header.width - w) / 2, c.captionY);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    {
        const QKGateRect& m = c.closeMark;
        const double cx = m.x + m.width / 2, cy = m.y + m.height / 2, r = m.width / 2;
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_set_line_width(cr, r / 4);
        // Drawing the caption leaves a current point behind, and cairo_arc would draw a line from
        // it to the start of the circle.
        cairo_new_path(cr);
        // Half the stroke lies outside the path, so the radius is reduced by half the line width
        // and the ring's outer edge falls on r. With r = 16 the line is 4 wide, the path runs at
        // 14 and the ring ends at 16.
        cairo_arc(cr, cx, cy, r - r / 8, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        const double a = r * 0.4;
        cairo_move_to(cr, cx - a, cy - a);
        cairo_line_to(cr, cx + a, cy + a);
        cairo_move_to(cr, cx + a, cy - a);
        cairo_line_to(cr, cx - a, cy + a);
        cairo_stroke(cr);
    }
}

// The white body and its instructions, their keywords in the highlight colour.
void paintInstructions(cairo_t* cr, const Card& c) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, c.body.x, c.body.y, c.body.width, c.body.height);
    cairo_fill(cr);
    double lineTop = c.body.y + c.instructionsTop;
    for (const auto& line : c.instructionLines) {
        // A line takes two passes, as its parts differ in colour but are centred together: the
        // first adds up the widths, the second draws from the resulting start. Both must use the
        // same size and weight. In a body 300 wide, parts of 80 and 40 start 90 from its left
        // edge.
        double width = 0;
        for (const auto& part : line) {
            PangoLayout* layout = textLayout(cr, part.text, c.instructionFontSize, true);
            width += textWidth(layout);
            g_object_unref(layout);
        }
        double x = c.body.x + (c.body.width - width) / 2;
        for (const auto& part : line) {
            x += drawText(cr, part.text, c.instructionFontSize, true, x, lineTop,
                          part.keyword ? c.highlight : QKGateColour{0, 0, 0, 1});
        }
        lineTop += c.instructionFontSize + c.lineGap;
    }
}

// The year band: its label and the field with the year typed so far (or the placeholder) and,
// while it has the focus, its outline and caret.
void paintYearBand(cairo_t* cr, const Card& c, const std::string& text, bool focus) {
    // Rectangles are nested: the band is given relative to the body, and the label and field
    // relative to the band.
    const QKGateRect band{c.body.x + c.yearBand.x, c.body.y + c.yearBand.y, c.yearBand.width,
                          c.yearBand.height};
    setColour(cr, c.yearBandColour);
    cairo_rectangle(cr, band.x, band.y, band.width, band.height);
    cairo_fill(cr);
    {
        PangoLayout* layout = textLayout(cr, c.yearLabelText, c.instructionFontSize, false);
        const double w = textWidth(layout);
        setColour(cr, c.fieldText);
        // The label is aligned to the right edge of its box: with that edge at 120 and text 50
        // wide, it starts at 70 within the band.
        cairo_move_to(cr, band.x + c.yearLabel.right() - w,
                      band.y + c.yearLabel.y + (c.yearLabel.height - c.instructionFontSize) / 2);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    const QKGateRect field{band.x + c.yearField.x, band.y + c.yearField.y, c.yearField.width,
                           c.yearField.height};
    setColour(cr, c.fieldBackground);
    roundedRect(cr, field, field.height / 8, field.height / 8);
    // The path is kept after the fill so that the focus outline can follow the same shape; without
    // focus it is dropped below.
    cairo_fill_preserve(cr);
    if (focus) {
        setColour(cr, c.highlight);
        cairo_set_line_width(cr, c.instructionFontSize / 8);
        cairo_stroke(cr);
    } else {
        cairo_new_path(cr);
    }
    {
        const bool empty = text.empty();
        const double textTop = field.y + (field.height - c.instructionFontSize) / 2 + c.fieldInsetY;
        const double x = field.x + c.fieldInsetX;
        const double w = drawText(cr, empty ? c.placeholder : text, c.instructionFontSize, false, x,
                                  textTop, empty ? c.placeholderColour : c.fieldText);
        if (focus) {
            setColour(cr, c.fieldText);
            // The placeholder is not typed text, so the caret stands before it; after a typed year
            // it stands at the end.
            const double caret = empty ? x : x + w;
            cairo_rectangle(cr, caret + 1, textTop, c.instructionFontSize / 12,
                            c.instructionFontSize * 1.2);
            cairo_fill(cr);
        }
    }
}

// The disclaimer band: the privacy text and the enter button with its arrow.
void paintDisclaimerBand(cairo_t* cr, const Card& c) {
    const QKGateRect disclaimer{c.body.x + c.disclaimerBand.x, c.body.y + c.disclaimerBand.y,
                                c.disclaimerBand.width, c.disclaimerBand.height};
    {
        PangoLayout* layout = textLayout(cr, c.privacy, c.disclaimerFontSize, false);
        // Pango needs a width for both the wrapping and the ellipsis. The height is measured after
        // these limits are set, so the text is centred by the lines that are really drawn.
        pango_layout_set_width(layout, int(c.privacyText.width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_height(layout, -4);  // at most four lines
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        setColour(cr, c.placeholderColour);
        cairo_move_to(cr, disclaimer.x + c.privacyText.x,
                      disclaimer.y + c.privacyText.y + (c.privacyText.height - h) / 2);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    const QKGateRect enter{disclaimer.x + c.enterButton.x, disclaimer.y + c.enterButton.y,
                           c.enterButton.width, c.enterButton.height};
    setColour(cr, c.highlight);
    // A radius of half the height turns the button's ends into half circles.
    roundedRect(cr, enter, enter.height / 2, enter.height / 2);
    cairo_fill(cr);
    {
        // The arrow.
        const double cx = enter.x + enter.width / 2, cy = enter.y + enter.height / 2;
        // The arrow is sized from the button's height. At 40, a is 8: the shaft runs from 8 left
        // of the centre to 8 right of it, and the head's strokes start 1.6 right of the centre,
        // 6.4 above and below it.
        const double a = enter.height / 5;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, a / 2.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_new_path(cr);
        cairo_move_to(cr, cx - a, cy);
        cairo_line_to(cr, cx + a, cy);
        cairo_move_to(cr, cx + a * 0.2, cy - a * 0.8);
        cairo_line_to(cr, cx + a, cy);
        cairo_line_to(cr, cx + a * 0.2, cy + a * 0.8);
        cairo_stroke(cr);
    }
}

// The green strip under the card.
void paintFooter(cairo_t* cr, const Card& c) {
    const double radius = c.header.height / 4;
    setColour(cr, {0, 0.58, 0.006, 1});
    // The lower radius is capped at the strip's height, so its arcs never start above the strip:
    // with a header 40 high and a footer 6 high, the radius is 6 and not 10.
    roundedRect(cr, c.footer, 0.01, std::min(radius, c.footer.height));
    cairo_fill(cr);
}

}  // namespace

// Clears what an earlier showing left in the field, the focus and the offset, so one view can be
// attached again. The count of shakes runs on.
void HeadlessParentalLockView::attach(const platform::QKParentalLockCard& card, Handlers handlers) {
    card_ = card;
    handlers_ = std::move(handlers);
    attached_ = true;
    focus_ = false;
    text_.clear();
    offset_ = 0;
}

// The typed text and the focus flag stay readable after this, until the next attach clears them.
void HeadlessParentalLockView::detach() {
    attached_ = false;
    handlers_ = {};
}

bool HeadlessParentalLockView::touch(engine::TouchPhase phase, float x, float y) {
    if (!attached_) return false;
    // Other phases are swallowed without effect, so the game under the gate does not see them; the
    // point where the touch ends decides what it does.
    if (phase != engine::TouchPhase::Ended) return true;
    platform::QKGateRect field = card_.yearFieldInGate();
    platform::QKGateRect enter = card_.enterButtonInGate();
    // The card's rectangles don't know of moveCard, so the offset is added here: with an offset of
    // -80, a field at 200 is hit at 120.
    field.y += offset_;
    enter.y += offset_;
    if (field.contains(x, y)) {
        focus_ = true;
    } else if (enter.contains(x, y)) {
        if (handlers_.enter) handlers_.enter();
    } else if (handlers_.touchOutside) {
        handlers_.touchOutside();
    }
    return true;
}

bool HeadlessParentalLockView::type(const std::string& text) {
    if (!attached_) return false;
    // Empty text merely asks whether the field can take text, so it must not move the focus.
    if (text.empty()) return true;
    focus_ = true;
    // One key a character: a byte below 0x80, or a whole UTF-8 sequence.
    for (std::size_t i = 0; i < text.size();) {
        // Continuation bytes have the form 10xxxxxx and belong to the key before them. For the
        // bytes 0xC3 0xA9, the second masks to 0x80, so the length becomes 2 and the filter gets
        // both at once.
        std::size_t length = 1;
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xc0) == 0x80)
            ++length;
        // The key is offered at the end of the text. When the filter returns no value the text
        // stays as it is, and the loop still tries the next key.
        auto changed =
            game::QKTextFieldYear::textAfterChange(text_, text_.size(), 0, text.substr(i, length));
        if (changed) text_ = *changed;
        i += length;
    }
    return true;
}

bool HeadlessParentalLockView::press(const std::string& control) {
    if (!attached_) return false;
    if (control == "enter") {
        if (handlers_.enter) handlers_.enter();
        return true;
    }
    if (control == "close") {
        // The close mark is a picture: a touch on it ends beside the field and the button.
        if (handlers_.touchOutside) handlers_.touchOutside();
        return true;
    }
    return false;
}

void HeadlessParentalLockView::paint(engine::Image& shot, int scale) const {
    if (!attached_ || shot.width <= 0 || shot.height <= 0) return;
    // cairo draws on the shot's pixels in its own premultiplied layout; they come back straight.
    platform::Picture canvas =
        shot.toPicture().converted(platform::Picture::Format::PremultipliedARGB);
    // The surface borrows the canvas's bytes, so the canvas must outlive it and must not be
    // resized while cairo draws.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        canvas.bytes.data(), CAIRO_FORMAT_ARGB32, canvas.width, canvas.height, canvas.width * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);

    // The dimming is painted before the origin moves to the card, so it stays still while the
    // offset moves the card over it.
    setColour(cr, card_.dimming);
    cairo_rectangle(cr, card_.gate.x, card_.gate.y, card_.gate.width, card_.gate.height);
    cairo_fill(cr);
    cairo_translate(cr, card_.card.x, card_.card.y + offset_);
    paintHeader(cr, card_);
    paintInstructions(cr, card_);
    paintYearBand(cr, card_, text_, focus_);
    paintDisclaimerBand(cr, card_);
    paintFooter(cr, card_);

    cairo_destroy(cr);
    // Drawing must be flushed into the borrowed bytes before they are converted back below.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    shot.pixels = std::move(canvas).converted(platform::Picture::Format::RGBA).bytes;
}

}  // namespace hosts
