#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/MivoSpriggle/QKKeyboard.h"
#include "platform/gate/QKParentalLockView.h"

namespace platform {
class Settings;
}

namespace game {

// The year-of-birth gate between the child and anything meant for parents: a full-screen view
// that dims the game and shows a card asking for the year of birth. An accepted year runs the
// caller's completion block; a rejected or empty year shakes the card and runs the failure
// block, as does a touch anywhere on the gate off the year field and the enter button. Either
// block runs after the gate has taken itself off the screen, and a gate gives exactly one
// outcome: the first of success and failure wins and every later way to an outcome does
// nothing. Main thread only.
class QKParentalLock : public std::enable_shared_from_this<QKParentalLock>,
                       private QKKeyboard::Observer {
public:
    using VoidBlock = std::function<void()>;

    // The accepted age range: whole years, a minimum age and an upper age limit above it.
    struct AgeRange {
        int minimumAge = 18;
        int upperAgeLimit = 100;
    };
    static constexpr const char* kMinimumAgeSetting = "parental_gate_minimum_age";
    static constexpr const char* kUpperAgeSetting = "parental_gate_upper_age";
    static constexpr int kOldestAgeSetting = 150;

    // Points on a phone; on a tablet every one is doubled.
    struct Metrics {
        double captionFontSize = 20;
        double instructionFontSize = 16;
        double disclaimerFontSize = 11;
        double contentInset = 16;
        double innerContentInset = 8;
        double instructionsHeight = 60;
        double cardWidth = 276;
        double yearBandHeight = 52;
        double disclaimerBandHeight = 68;
        double yearFieldWidth = 188;
        double privacyWidth = 145;
        double minButtonHeight = 44;
        double yearLabelGap = 12;
        double lineGap = 2;
        double textInsetX = 14;
        double textInsetY = 1;
        double headerHeight = 44;  // the header tile's height when the bundle has none
        double footerHeight = 12;  // the footer tile's height when the bundle has none

        double bodyHeight() const {
            return instructionsHeight + yearBandHeight + disclaimerBandHeight;
        }
        double buttonHeight() const;
    };
    static Metrics metrics(bool tablet);
    // Taken off the footer's height, and the tablet's move for its keyboard: never doubled.
    static constexpr double kFooterTrim = 0.5;
    static constexpr double kTabletKeyboardMove = -100;
    static constexpr double kShakeShare = 0.05;  // of the card's width, either way
    static constexpr double kShakeLeg = 0.07;
    static constexpr int kShakeRepeats = 2;
    static constexpr double kMoveDelay = 0.05;

    // The strings table's keys; each is also the English text shown without an entry.
    static constexpr const char* kCaptionKey = "Hi there!";
    static constexpr const char* kInstructionKey = "Please enter your\nyear of birth to continue.";
    static constexpr const char* kKeywordsKey = "year of birth";
    static constexpr const char* kPlaceholderKey = "YYYY";
    static constexpr const char* kYearKey = "Year";
    static constexpr const char* kPrivacyKey =
        "This information is not stored and is only used for age verification.";
    static constexpr const char* kStringsTable = "ParentalLock.strings";

    // A new gate over the whole screen, in a view the host makes (Services::makeGateView;
    // without one the gate still decides, but nothing shows).
    static std::shared_ptr<QKParentalLock> view();
    // The gate on the screen now, if any.
    static std::shared_ptr<QKParentalLock> shown();

    QKParentalLock(std::unique_ptr<platform::QKParentalLockView> view, AgeRange range, bool tablet,
                   bool rightToLeft, platform::QKGateRect screen);
    ~QKParentalLock();
    QKParentalLock(const QKParentalLock&) = delete;
    QKParentalLock& operator=(const QKParentalLock&) = delete;

    // Shows the gate on top of everything; either block may be empty. Only the first call of
    // a gate shows it.
    void displayWithCompletion(VoidBlock completion, VoidBlock failure);
    // The enter button.
    void done();
    // A touch that ended on the gate off the year field and the enter button.
    void touchesEnded();
    // Takes the gate off the screen with no outcome: neither block runs. For an asker that has
    // gone (a page that closed while its gate was up).
    void dismiss();

    bool isOnScreen() const { return onScreen_; }
    bool keyboardVisible() const { return keyboardVisible_; }
    double keyboardOffset() const { return keyboardOffset_; }
    const platform::QKParentalLockCard& card() const { return card_; }
    platform::QKParentalLockView* platformView() const { return view_.get(); }

    // Whether the year is in the range for that current year: from current - (upper - 1) to
    // current - minimum, inclusive. No year is never accepted.
    static bool acceptedBirthYear(std::optional<int> year, int currentYear, AgeRange range);
    // The range from the two settings; one that is missing, not a whole number, out of 1 to
    // kOldestAgeSetting, or an upper limit not above the minimum gives the default range.
    static AgeRange ageRangeFromSettings(const platform::Settings* settings);
    // The current year of the Gregorian calendar; tests fix it.
    static int currentYear();
    static void setCurrentYearForTesting(std::optional<int> year);

    // The text for a key of the strings table: the table's entry, or the key itself.
    static std::string localizedString(const std::string& key);
    // The strings table: a property-list dictionary of texts in the library bundle.
    static std::map<std::string, std::string> loadStrings(const std::string& path);
    static void setStringsForTesting(std::optional<std::map<std::string, std::string>> table);

    // The instruction line cut into parts at the keywords (Algorithms in the class comment).
    static std::vector<platform::QKInstructionPart> getPartsOfString(
        const std::string& line, const std::vector<std::string>& keywords);
    // Both instruction lines from the instruction text and the keyword text.
    static std::vector<std::vector<platform::QKInstructionPart>> instructionLines(
        const std::string& instructions, const std::string& keywords);
    static platform::QKParentalLockCard layoutCard(const Metrics& m, platform::QKGateRect screen,
                                                   bool rightToLeft);

private:
    enum class Outcome { Undecided, Succeeded, Failed };

    void keyboardWillShow(const QKKeyboard::Change& change) override;
    void keyboardDidShow() override;
    void keyboardWillBeHidden(const QKKeyboard::Change& change) override;
    void keyboardDidHide() override;

    void success();
    void failureWithAnimation(bool shake);
    void shakeThenFail();
    void runFailure();
    void removeFromScreen();
    void moveCard(double offset, double duration);
    bool enterButtonVisible(double keyboardHeight) const;

    std::unique_ptr<platform::QKParentalLockView> view_;
    AgeRange range_;
    bool tablet_;
    Metrics metrics_;
    platform::QKParentalLockCard card_;
    VoidBlock completionBlock_, failureBlock_, keyboardHiddenBlock_;
    Outcome outcome_ = Outcome::Undecided;
    bool outcomeRan_ = false;
    bool displayed_ = false;
    bool onScreen_ = false;
    bool keyboardVisible_ = false;
    double keyboardOffset_ = 0;
};

}  // namespace game
