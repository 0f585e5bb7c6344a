/*
 * Runs a gate that asks for a birth year and calls one of two blocks, by whether the year falls in
 * an age range. Geometry and texts are worked out at construction; displaying the gate attaches
 * its view, starts listening to the keyboard and puts the gate in a list that keeps it alive.
 * Enter or a touch outside decides the outcome, and a failure may first wait for the keyboard to
 * go down and the card to shake. The gate leaves the screen before the caller's block runs. Timers
 * and view callbacks hold it weakly and do nothing once it is gone.
 */
#include "game/MivoSpriggle/QKParentalLock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "engine/Director.h"
#include "engine/textures/formats/PropertyList.h"
#include "game/MivoSpriggle/QKDebug.h"
#include "game/MivoSpriggle/QKDeviceInfo.h"
#include "game/MivoSpriggle/QKTextFieldYear.h"
#include "game/MivoSpriggle/QKUtils.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/runloop/RunLoop.h"
#include "platform/settings/Settings.h"

namespace game {

namespace {

// The gates on the screen hold themselves there until they go, as a view in a window would.
std::vector<std::shared_ptr<QKParentalLock>>& gatesOnScreen() {
    static std::vector<std::shared_ptr<QKParentalLock>> gates;
    return gates;
}

// While set, this year stands in for the clock in currentYear().
std::optional<int>& fixedYear() {
    static std::optional<int> year;
    return year;
}

// Unset means not read yet, which differs from an empty table: localizedString() fills it on the
// first lookup and keeps it for the process.
std::optional<std::map<std::string, std::string>>& stringsTable() {
    static std::optional<std::map<std::string, std::string>> table;
    return table;
}

platform::RunLoop* runLoop() {
    return platform::Services::current().runLoop;
}

std::vector<std::string> splitAtBlanks(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        // No further blank means the word runs to the end of the text. For "a  b" the ends are 1,
        // 2 and 4: "a", nothing, "b"; start is then 5, past the size of 4, and the loop stops.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        // Two blanks in a row make no empty word.
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The whole text has to be one number: "", " 18", "+18", "18a" and a value too large for an int
// all give nothing.
std::optional<int> wholeYears(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

double QKParentalLock::Metrics::buttonHeight() const {
    return std::max(disclaimerBandHeight - contentInset - innerContentInset, minButtonHeight);
}

QKParentalLock::Metrics QKParentalLock::metrics(bool tablet) {
    Metrics m;
    if (!tablet) return m;
    // These are the lengths that grow on a tablet. One added to Metrics but not here keeps its
    // phone size on both, and layoutCard() also reads the scale back from the instruction font
    // size.
    for (double* value :
         {&m.captionFontSize, &m.instructionFontSize, &m.disclaimerFontSize, &m.contentInset,
          &m.innerContentInset, &m.instructionsHeight, &m.cardWidth, &m.yearBandHeight,
          &m.disclaimerBandHeight, &m.yearFieldWidth, &m.privacyWidth, &m.minButtonHeight,
          &m.yearLabelGap, &m.lineGap, &m.textInsetX, &m.textInsetY, &m.headerHeight,
          &m.footerHeight}) {
        *value *= 2;
    }
    return m;
}

// Without a director the gate is laid out for a phone of 320 by 480. Without a view factory the
// view is null; the gate still takes part in the flow, but draws nothing and reads an empty year.
std::shared_ptr<QKParentalLock> QKParentalLock::view() {
    auto* director = engine::Director::current();
    const bool tablet = director && director->isTablet();
    const engine::Size win = director ? director->winSize() : engine::Size{320, 480};
    // The game is held in portrait: the shorter side is the width.
    const platform::QKGateRect screen{0, 0, std::min(win.width, win.height),
                                      std::max(win.width, win.height)};
    const auto& make = platform::Services::current().makeGateView;
    auto view = make ? make() : nullptr;
    return std::make_shared<QKParentalLock>(
        std::move(view), ageRangeFromSettings(platform::Services::current().settings), tablet,
        QKTextFieldYear::isRightToLeftLanguage(QKDeviceInfo::language()), screen);
}

// The gate displayed last when several are up, or null when there is none.
std::shared_ptr<QKParentalLock> QKParentalLock::shown() {
    auto& gates = gatesOnScreen();
    return gates.empty() ? nullptr : gates.back();
}

QKParentalLock::QKParentalLock(std::unique_ptr<platform::QKParentalLockView> view, AgeRange range,
                               bool tablet, bool rightToLeft, platform::QKGateRect screen)
    : view_(std::move(view)), range_(range), tablet_(tablet), metrics_(metrics(tablet)) {
    card_ = layoutCard(metrics_, screen, rightToLeft);
}

// The keyboard list and the run loop know the gate by its bare address, so both have to forget it
// here. The view is detached if the gate goes while still on screen.
QKParentalLock::~QKParentalLock() {
    QKKeyboard::shared().removeObserver(this);
    if (auto* loop = runLoop()) loop->cancelAll(this);
    if (view_ && onScreen_) view_->detach();
}

// Rectangles are nested: the card is placed in the gate's coordinates, header, body and footer in
// the card's, the two bands in the body's, and the field, label and button in those of their band.
// Moving an outer one therefore carries the inner ones along.
platform::QKParentalLockCard QKParentalLock::layoutCard(const Metrics& m,
                                                        platform::QKGateRect screen,
                                                        bool rightToLeft) {
    platform::QKParentalLockCard c;
    c.gate = screen;
    c.header = {0, 0, m.cardWidth, m.headerHeight};
    c.body = {0, c.header.bottom(), m.cardWidth, m.bodyHeight()};
    c.footer = {0, c.body.bottom(), m.cardWidth, m.footerHeight - kFooterTrim};
    const double cardHeight = c.header.height + c.body.height + c.footer.height;
    // Centred both ways: a card 280 wide on a screen 320 wide starts at x 20.
    c.card = {screen.x + (screen.width - m.cardWidth) / 2,
              screen.y + (screen.height - cardHeight) / 2, m.cardWidth, cardHeight};

    c.yearBand = {0, m.instructionsHeight, m.cardWidth, m.yearBandHeight};
    c.disclaimerBand = {0, m.instructionsHeight + m.yearBandHeight, m.cardWidth,
                        m.disclaimerBandHeight};
    const double button = m.buttonHeight();
    c.privacyText = {m.contentInset, m.innerContentInset, m.privacyWidth, button};
    // One inset lies left of the privacy text and another between it and the button, which then
    // takes the width left up to the right-hand inset.
    const double enterX = m.contentInset + c.privacyText.x + c.privacyText.width;
    c.enterButton = {enterX, m.innerContentInset, m.cardWidth - enterX - m.contentInset, button};
    // Half the inner inset above and, through the reduced height, half below keeps the field
    // centred in its band.
    c.yearField = {m.cardWidth - m.yearFieldWidth - m.contentInset, m.innerContentInset / 2,
                   m.yearFieldWidth, m.yearBandHeight - m.innerContentInset};
    const double unit = m.instructionFontSize / 16;  // 1 on a phone, 2 on a tablet
    c.yearLabel = {0, unit, m.cardWidth - m.yearFieldWidth - m.contentInset - m.yearLabelGap,
                   m.yearBandHeight};
    // The close mark is drawn as a square half the header's height.
    const double mark = c.header.height / 2;
    // With a header 40 high the mark is 20 by 20 and sits 10 from the top, the bottom and the
    // right edge.
    c.closeMark = {c.header.width - mark - (c.header.height - mark) / 2,
                   (c.header.height - mark) / 2, mark, mark};
    c.captionY = (c.header.height - m.captionFontSize) / 2;
    c.instructionsTop = m.contentInset;
    c.lineGap = m.lineGap;
    c.captionFontSize = m.captionFontSize;
    c.instructionFontSize = m.instructionFontSize;
    c.disclaimerFontSize = m.disclaimerFontSize;
    const auto inset = QKTextFieldYear::textInset({m.textInsetX, m.textInsetY}, rightToLeft);
    c.fieldInsetX = inset.horizontal;
    c.fieldInsetY = inset.vertical;
    c.rightToLeft = rightToLeft;

    // The texts are looked up while the gate is constructed, so a test's strings table has to be
    // set before that.
    c.caption = localizedString(kCaptionKey);
    c.placeholder = localizedString(kPlaceholderKey);
    c.yearLabelText = localizedString(kYearKey);
    c.privacy = localizedString(kPrivacyKey);
    c.instructionLines =
        instructionLines(localizedString(kInstructionKey), localizedString(kKeywordsKey));
    return c;
}

// Cuts a line into plain and keyword parts that, put together, give the line back with single
// blanks. "Enter your birth year" with the keyword "birth" gives "Enter your ", "birth" and "
// year". Words match whole and by case, so "birth," is not the keyword "birth".
std::vector<platform::QKInstructionPart> QKParentalLock::getPartsOfString(
    const std::string& line, const std::vector<std::string>& keywords) {
    std::vector<platform::QKInstructionPart> parts;
    std::string gathered;
    bool first = true;
    auto isKeyword = [&](const std::string& word) {
        return std::find(keywords.begin(), keywords.end(), word) != keywords.end();
    };
    for (const std::string& word : splitAtBlanks(line)) {
        if (isKeyword(word)) {
            if (!gathered.empty()) {
                parts.push_back({gathered + " ", false});
                gathered.clear();
            }
            // Two keywords in a row have no plain text between them to carry the blank, so it gets
            // a part of its own.
            if (!parts.empty() && parts.back().keyword) parts.push_back({" ", false});
            parts.push_back({word, true});
        } else {
            if (!first) gathered += " ";
            gathered += word;
        }
        first = false;
    }
    if (!gathered.empty()) parts.push_back({gathered, false});
    return parts;
}

// Drops the full stops, which would otherwise keep a keyword at a sentence's end from matching,
// splits at the first line break and puts one stop back after the second line. "Stop.\nAsk a
// parent." becomes "Stop" and "Ask a parent", then ".".
std::vector<std::vector<platform::QKInstructionPart>> QKParentalLock::instructionLines(
    const std::string& instructions, const std::string& keywordText) {
    std::string text;
    for (char c : instructions) {
        if (c != '.') text.push_back(c);
    }
    const std::size_t cut = text.find('\n');
    std::string line1 = text.substr(0, cut);
    std::string line2 = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    std::replace(line2.begin(), line2.end(), '\n', ' ');
    const auto keywords = splitAtBlanks(keywordText);
    std::vector<std::vector<platform::QKInstructionPart>> lines{getPartsOfString(line1, keywords),
                                                                getPartsOfString(line2, keywords)};
    lines[1].push_back({".", false});
    return lines;
}

// The lower age is included and the upper one is not. With ages 18 and 100 in 2024, the years 1925
// to 2006 pass: 2006 + 18 is 2024, while 1924 + 100 is no longer above 2024.
bool QKParentalLock::acceptedBirthYear(std::optional<int> year, int currentYear, AgeRange range) {
    if (!year) return false;
    // 1 January of the year plus the ages, against 1 January of the current year.
    return *year + range.minimumAge <= currentYear && *year + range.upperAgeLimit > currentYear;
}

QKParentalLock::AgeRange QKParentalLock::ageRangeFromSettings(const platform::Settings* settings) {
    const AgeRange fallback;
    if (!settings) return fallback;
    const std::string minimumText = settings->value(kMinimumAgeSetting);
    const std::string upperText = settings->value(kUpperAgeSetting);
    auto read = [](const std::string& text, int otherwise) -> std::optional<int> {
        // An empty setting takes its default, whereas a malformed one gives nothing and makes the
        // check below discard both settings.
        if (text.empty()) return otherwise;
        auto value = wholeYears(text);
        if (!value || *value < 1 || *value > kOldestAgeSetting) return std::nullopt;
        return value;
    };
    const auto minimum = read(minimumText, fallback.minimumAge);
    const auto upper = read(upperText, fallback.upperAgeLimit);
    // The comparison is made after defaults are filled in, so a lone minimum at or above the
    // default upper age is refused as well.
    if (!minimum || !upper || *upper <= *minimum) {
        platform::logWarning(
            "Game",
            "Parental gate: the age range settings are not two ages from 1 to %d, the "
            "upper above the minimum; using %d to %d",
            kOldestAgeSetting, fallback.minimumAge, fallback.upperAgeLimit);
        return fallback;
    }
    return {*minimum, *upper};
}

int QKParentalLock::currentYear() {
    if (fixedYear()) return *fixedYear();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so 124 stands for 2024; the year is that of the local time zone.
    return local.tm_year + 1900;
}

void QKParentalLock::setCurrentYearForTesting(std::optional<int> year) {
    fixedYear() = year;
}

// Gives an empty table when the path is empty, the file is absent or its content is not a
// dictionary; just the last leaves a debug line. Entries that are not strings are skipped.
std::map<std::string, std::string> QKParentalLock::loadStrings(const std::string& path) {
    std::map<std::string, std::string> table;
    if (path.empty() || !platform::Files::exists(path)) return table;
    std::string reason;
    auto list = engine::PropertyList::readFile(path, reason);
    if (!list || !list->isDictionary()) {
        QKDebug::log("The gate's strings table is not a dictionary: %s", reason.c_str());
        return table;
    }
    for (const auto& [key, value] : list->dictionary()) {
        if (value.type() == engine::PropertyList::Type::String) table[key] = value.string();
    }
    return table;
}

// Passing nothing clears the cached table, and the next lookup reads the bundle again.
void QKParentalLock::setStringsForTesting(std::optional<std::map<std::string, std::string>> table) {
    stringsTable() = std::move(table);
}

std::string QKParentalLock::localizedString(const std::string& key) {
    auto& table = stringsTable();
    if (!table) {
        const std::string bundle = QKUtils::frameworkBundle();
        // An empty bundle path is passed on as it is, so that loadStrings() returns an empty table
        // instead of looking for the file at the root.
        table = loadStrings(bundle.empty() ? bundle : bundle + "/" + kStringsTable);
    }
    auto it = table->find(key);
    // A key with no text, or an empty one, is shown as itself.
    return it == table->end() || it->second.empty() ? key : it->second;
}

// Works once per gate: later calls are ignored, even after it has closed. The gate must be owned
// by a shared pointer, because the weak references here and the removal step depend on it. Either
// caller's block may be empty.
void QKParentalLock::displayWithCompletion(VoidBlock completion, VoidBlock failure) {
    if (displayed_) return;
    displayed_ = true;
    std::weak_ptr<QKParentalLock> weak = weak_from_this();
    // The gate stores this block, so a strong reference in it would be a cycle that keeps the gate
    // alive for good. Removal comes first, so the caller's block already finds the gate off the
    // screen.
    completionBlock_ = [weak, completion = std::move(completion)] {
        if (auto gate = weak.lock()) gate->removeFromScreen();
        if (completion) completion();
    };
    failureBlock_ = [weak, failure = std::move(failure)] {
        if (auto gate = weak.lock()) gate->removeFromScreen();
        if (failure) failure();
    };
    QKKeyboard::shared().addObserver(this);
    onScreen_ = true;
    // From here the list owns the gate too, and the caller may drop its own pointer.
    if (auto self = weak.lock()) gatesOnScreen().push_back(self);
    if (view_) {
        view_->attach(card_, {.enter =
                                  [weak] {
                                      if (auto gate = weak.lock()) gate->done();
                                  },
                              .touchOutside =
                                  [weak] {
                                      if (auto gate = weak.lock()) gate->touchesEnded();
                                  }});
    }
}

void QKParentalLock::done() {
    // Enter pressed again while a failure waits or shakes is ignored, so the outcome is decided
    // once.
    if (!onScreen_ || outcome_ != Outcome::Undecided) return;
    const std::string text = view_ ? view_->yearText() : std::string();
    const auto year = QKTextFieldYear::yearFromString(text);
    if (acceptedBirthYear(year, currentYear(), range_)) {
        success();
        return;
    }
    const bool focused = view_ && view_->yearHasFocus();
    // The card shakes unless the field is both empty and without focus, that is, unless nothing
    // was entered or being entered.
    failureWithAnimation(!(text.empty() && !focused));
}

void QKParentalLock::touchesEnded() {
    if (!onScreen_ || outcome_ == Outcome::Succeeded) return;
    // A touch beside the card while a failure waits for its shake or the keyboard ends it now.
    outcome_ = Outcome::Failed;
    runFailure();
}

// Closes the gate without telling the caller: marking the outcome as run beforehand keeps both
// blocks from being called.
void QKParentalLock::dismiss() {
    if (!onScreen_) return;
    outcomeRan_ = true;
    if (outcome_ == Outcome::Undecided) outcome_ = Outcome::Failed;
    removeFromScreen();
}

void QKParentalLock::success() {
    outcome_ = Outcome::Succeeded;
    outcomeRan_ = true;
    // Closing may release the last owner and destroy the gate with its stored block; the copy
    // stays alive until the call returns.
    auto block = completionBlock_;
    if (block) block();
}

void QKParentalLock::failureWithAnimation(bool shake) {
    outcome_ = Outcome::Failed;
    // Giving up focus comes before the keyboard check below, as it is what can send an on-screen
    // keyboard away, and the waiting step runs after the hide.
    if (view_ && view_->yearHasFocus()) view_->resignYearFocus();
    std::weak_ptr<QKParentalLock> weak = weak_from_this();
    VoidBlock step;
    if (shake) {
        step = [weak] {
            if (auto gate = weak.lock()) gate->shakeThenFail();
        };
    } else {
        step = [weak] {
            if (auto gate = weak.lock()) gate->runFailure();
        };
    }
    // A keyboard on its way down finishes first; without one (a desktop) the step runs now.
    if (keyboardVisible_) {
        // Run by the timer that keyboardWillBeHidden() sets, or dropped if the gate is removed
        // before then.
        keyboardHiddenBlock_ = std::move(step);
    } else {
        step();
    }
}

void QKParentalLock::shakeThenFail() {
    // The step may have waited for the keyboard, and a touch or a dismissal may have ended the
    // gate in the meantime.
    if (!onScreen_ || outcomeRan_) return;
    if (view_) view_->shake(card_.card.width * kShakeShare, kShakeLeg, kShakeRepeats);
    // Each repeat is a leg out and a leg back, so a leg of 0.1 seconds with 3 repeats would last
    // 0.6 seconds.
    const double shaking = kShakeLeg * 2 * kShakeRepeats;
    std::weak_ptr<QKParentalLock> weak = weak_from_this();
    if (auto* loop = runLoop()) {
        loop->callAfter(shaking, this, [weak] {
            if (auto gate = weak.lock()) gate->runFailure();
        });
    } else {
        // With no run loop there is nothing to wait on, so the failure is reported while the view
        // may still be shaking.
        runFailure();
    }
}

// The touch, the shake's timer and the waiting step can all arrive here; the flag lets the first
// through and turns the rest away.
void QKParentalLock::runFailure() {
    if (outcomeRan_) return;
    outcomeRan_ = true;
    auto block = failureBlock_;
    if (block) block();
}

void QKParentalLock::removeFromScreen() {
    if (!onScreen_) return;
    // Lowered before anything else, so that a call back into the gate during the clean-up finds it
    // gone and returns.
    onScreen_ = false;
    keyboardHiddenBlock_ = nullptr;
    QKKeyboard::shared().removeObserver(this);
    if (auto* loop = runLoop()) loop->cancelAll(this);
    if (view_) view_->detach();
    // Last: this may let go of the gate's final owner.
    auto& gates = gatesOnScreen();
    // Holds the gate through the erase, which may drop the list's last reference to it while this
    // method is still running.
    auto self = shared_from_this();
    gates.erase(std::remove(gates.begin(), gates.end(), self), gates.end());
}

// Counts the offset the card has already been given, so a repeated will-show is judged by where
// the button stands now and not by where it was laid out.
bool QKParentalLock::enterButtonVisible(double keyboardHeight) const {
    const platform::QKGateRect button = card_.enterButtonInGate();
    const double buttonBottom = button.bottom() + keyboardOffset_;
    const double visibleHeight = card_.gate.height - keyboardHeight;
    return buttonBottom <= card_.gate.y + visibleHeight;
}

// The offset is measured from the laid-out place, not from the current one; 0 brings the card
// back.
void QKParentalLock::moveCard(double offset, double duration) {
    if (view_) view_->moveCard(offset, duration, kMoveDelay);
}

void QKParentalLock::keyboardWillShow(const QKKeyboard::Change& change) {
    if (!onScreen_) return;
    const double k = change.height;
    if (enterButtonVisible(k)) {
        // On a phone a visible button needs no move; a tablet's card is moved by a fixed amount
        // all the same.
        if (!tablet_) return;
        keyboardOffset_ = kTabletKeyboardMove;
    } else {
        const platform::QKGateRect button = card_.enterButtonInGate();
        const double visibleHeight = std::abs(card_.gate.height - k);
        // Puts the button's bottom one inner inset above the keyboard. With a gate 480 high, a
        // keyboard of 216, a bottom at 300 and an inset of 8, the offset is 264 - 300 - 8 = -44,
        // and the bottom ends at 256.
        keyboardOffset_ = visibleHeight - button.bottom() - metrics_.innerContentInset;
    }
    moveCard(keyboardOffset_, change.duration);
}

// Set once the keyboard has fully risen, so a failure decided while it is still rising does not
// wait for it.
void QKParentalLock::keyboardDidShow() {
    keyboardVisible_ = true;
}

void QKParentalLock::keyboardWillBeHidden(const QKKeyboard::Change& change) {
    if (!onScreen_) return;
    // The card always goes back and a waiting step always runs, even on a phone whose
    // keyboard grew while shown, so that no outcome is left hanging.
    keyboardOffset_ = 0;
    moveCard(0, change.duration);
    std::weak_ptr<QKParentalLock> weak = weak_from_this();
    auto finished = [weak] {
        auto gate = weak.lock();
        if (!gate || !gate->keyboardHiddenBlock_) return;
        // Taken out of the gate before it runs, because the step may remove the gate and clear
        // that member. The explicit null is needed since a moved-from function is not certain to
        // be empty.
        auto block = std::move(gate->keyboardHiddenBlock_);
        gate->keyboardHiddenBlock_ = nullptr;
        block();
    };
    if (auto* loop = runLoop()) {
        // Waits for the card's return as well as the keyboard. The gate owns the timer, so
        // removing the gate cancels it.
        loop->callAfter(change.duration + kMoveDelay, this, finished);
    } else {
        finished();
    }
}

// Just records the state; a waiting step is run by the timer set at will-hide.
void QKParentalLock::keyboardDidHide() {
    keyboardVisible_ = false;
}

}  // namespace game
