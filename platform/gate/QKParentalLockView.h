#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Where things sit on the parental gate, in points with the origin at the gate's top left
// (the window's top left), y down.
struct QKGateRect {
    double x = 0, y = 0, width = 0, height = 0;
    double bottom() const { return y + height; }
    double right() const { return x + width; }
    bool contains(double px, double py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

struct QKGateColour {
    double red = 0, green = 0, blue = 0, alpha = 1;  // 0 to 1
};

// One piece of an instruction line: a keyword is drawn in the highlight colour.
struct QKInstructionPart {
    std::string text;
    bool keyword = false;
    bool operator==(const QKInstructionPart&) const = default;
};

// Everything a platform needs to draw the gate's card: the gate works it out, the platform view
// only draws it and measures text. Rectangles of the bands are in the card's coordinates, those
// of their contents in their band's.
struct QKParentalLockCard {
    QKGateRect gate;  // the whole screen, dimmed
    QKGateRect card;  // centred in the gate
    QKGateRect header, body, footer;
    QKGateRect yearBand, disclaimerBand;  // in the body
    QKGateRect yearField, yearLabel;      // in the year band
    QKGateRect privacyText, enterButton;  // in the disclaimer band
    QKGateRect closeMark;                 // in the header
    double captionY = 0;                  // in the header; the caption is centred across it
    double instructionsTop = 0;           // in the body: line 1's top
    double lineGap = 0;
    double captionFontSize = 0, instructionFontSize = 0, disclaimerFontSize = 0;
    double fieldInsetX = 0, fieldInsetY = 0;  // where the field's text sits in the field
    bool rightToLeft = false;

    std::string caption, placeholder, yearLabelText, privacy;
    std::vector<std::vector<QKInstructionPart>> instructionLines;

    QKGateColour dimming{0, 0, 0, 0.7};
    QKGateColour yearBandColour{237 / 255.0, 237 / 255.0, 230 / 255.0, 1};
    QKGateColour fieldText{58 / 255.0, 73 / 255.0, 80 / 255.0, 1};
    QKGateColour placeholderColour{192 / 255.0, 196 / 255.0, 197 / 255.0, 1};
    QKGateColour highlight{0, 0.725, 0.008, 1};
    QKGateColour captionColour{1, 1, 1, 1};
    QKGateColour fieldBackground{1, 1, 1, 1};

    // Card rectangles in the gate's coordinates.
    QKGateRect inGate(const QKGateRect& inCard) const {
        return {card.x + inCard.x, card.y + inCard.y, inCard.width, inCard.height};
    }
    QKGateRect enterButtonInGate() const {
        return inGate({body.x + disclaimerBand.x + enterButton.x,
                       body.y + disclaimerBand.y + enterButton.y, enterButton.width,
                       enterButton.height});
    }
    QKGateRect yearFieldInGate() const {
        return inGate({body.x + yearBand.x + yearField.x, body.y + yearBand.y + yearField.y,
                       yearField.width, yearField.height});
    }
};

// The gate's card on the screen: a platform view over the whole window, above the game and
// every other view. It draws the card, keeps the year field (its text passes the field's
// filter on every way in), and tells the gate of the enter button and of touches that end
// anywhere else on it but the year field. Made by the host (Services::makeGateView).
class QKParentalLockView {
public:
    struct Handlers {
        std::function<void()> enter;         // the enter button was pressed
        std::function<void()> touchOutside;  // a touch ended on the gate off the field and button
    };

    virtual ~QKParentalLockView() = default;

    // Puts the card on top of everything; handlers stay until detach().
    virtual void attach(const QKParentalLockCard& card, Handlers handlers) = 0;
    // Takes the card off the screen; no handler runs after it.
    virtual void detach() = 0;

    virtual std::string yearText() const = 0;
    virtual bool yearHasFocus() const = 0;
    virtual void resignYearFocus() = 0;

    // Moves the card to `offset` points below its centred place (negative: up) in `duration`
    // seconds after `delay`.
    virtual void moveCard(double offset, double duration, double delay) = 0;
    // Shakes the card sideways by `amplitude` points either way, `repeats` times there and
    // back, each way taking `leg` seconds.
    virtual void shake(double amplitude, double leg, int repeats) = 0;
};

}  // namespace platform
