#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// A message box over the game with a title, a message and buttons: the cancel button has
// index 0, the others follow from 1.
struct Alert {
    std::string title;
    std::string message;
    std::string cancelButton;
    std::vector<std::string> otherButtons;
};

// Shows alerts in the window. Main thread only.
class Alerts {
public:
    using Clicked = std::function<void(int buttonIndex)>;

    virtual ~Alerts() = default;
    // Shows `alert`; once a button is pressed the alert goes and `clicked` runs, later, on
    // the main loop, with the button's index.
    virtual void show(const Alert& alert, Clicked clicked) = 0;
};

// Alerts that show nothing: they are kept, in order, until a test or a script presses one of
// their buttons.
class RecordingAlerts : public Alerts {
public:
    struct Shown {
        Alert alert;
        Clicked clicked;
    };

    void show(const Alert& alert, Clicked clicked) override;
    // Presses button `index` of the oldest alert still showing; false (nothing pressed) when
    // none shows or it has no such button.
    bool press(int index);
    const std::vector<Shown>& showing() const { return showing_; }

private:
    std::vector<Shown> showing_;
};

}  // namespace platform
