/*
 * Tests the parental gate, a card that asks for a birth year and ends in success or failure. The
 * static parts (accepted years, age range, field editing, instruction splitting, layout) are
 * checked with tables of cases. The gate itself runs against a recording view: a test sets the
 * text and focus in a CardRecord, calls the handlers the gate attached, sends keyboard notices by
 * hand and advances a virtual run loop. It then reads the outcomes, moves and shakes. The current
 * year and the strings table are static overrides, so they have to be put back after use.
 */
#include "game/MivoSpriggle/QKParentalLock.h"

#include <gtest/gtest.h>

#include <deque>

#include "game/MivoSpriggle/QKTextFieldYear.h"
#include "platform/app/Services.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "platform/settings/Settings.h"
#include "tests/platform/Support.h"

namespace {

using game::QKKeyboard;
using game::QKParentalLock;
using game::QKTextFieldYear;
using platform::QKInstructionPart;

// The current year for every gate here, so the age limits fall on fixed years: 2008 is 18 years
// ago and 1926 is 100.
constexpr int kNow = 2026;

// The card as a test sees it: the field's text, its focus, and what the gate asked of it. It
// is kept by the test, so it can still be read after the gate and its view are gone.
struct CardRecord {
    std::string text;
    bool focus = false;
    bool keyboard = false;  // a touch platform: giving up focus starts the keyboard down
    int attached = 0, detached = 0;
    // The offset of each moveCard call and the amplitude of each shake, in the order they came.
    std::vector<double> moves, shakes;
    // What the gate passed to attach. Calling these stands for pressing enter or touching beside
    // the card; detach empties them.
    platform::QKParentalLockView::Handlers handlers;
};

// The gate owns this view, while the record it writes to belongs to the fixture and outlives both.
struct RecordingCardView : platform::QKParentalLockView {
    explicit RecordingCardView(CardRecord& card) : card(card) {}
    void attach(const platform::QKParentalLockCard&, Handlers h) override {
        card.handlers = std::move(h);
        ++card.attached;
    }
    void detach() override {
        ++card.detached;
        card.handlers = {};
    }
    std::string yearText() const override { return card.text; }
    bool yearHasFocus() const override { return card.focus; }
    void resignYearFocus() override {
        // The focus goes first, so a gate that reacts to the notice already reads the field as
        // unfocused. Only the start of the hiding is sent here; the test reports its end with
        // keyboardDown().
        card.focus = false;
        if (card.keyboard) QKKeyboard::shared().sendWillHide({300, 0.25});
    }
    void moveCard(double offset, double, double) override { card.moves.push_back(offset); }
    void shake(double amplitude, double, int) override { card.shakes.push_back(amplitude); }

    CardRecord& card;
};

// Makes gates and keeps what they report. The fixed year is set for each test and taken back
// afterwards, so other tests see the real one.
class QKParentalLockTest : public ::testing::Test {
protected:
    QKParentalLockTest() { QKParentalLock::setCurrentYearForTesting(kNow); }
    ~QKParentalLockTest() override { QKParentalLock::setCurrentYearForTesting(std::nullopt); }

    std::shared_ptr<QKParentalLock> makeGate(bool tablet = false) {
        // A deque leaves its elements in place when it grows at the end, so `view` and the
        // reference inside each earlier view stay valid when a test makes several gates.
        view = &cards.emplace_back();
        auto made = std::make_unique<RecordingCardView>(*view);
        const platform::QKGateRect screen =
            tablet ? platform::QKGateRect{0, 0, 768, 1024} : platform::QKGateRect{0, 0, 320, 480};
        return std::make_shared<QKParentalLock>(std::move(made), QKParentalLock::AgeRange{18, 100},
                                                tablet, false, screen);
    }
    // Shows a new gate that counts its outcomes; the test holds no reference to it.
    std::weak_ptr<QKParentalLock> display(bool tablet = false) {
        // The local reference ends with this function, so from then on the gate lives by what
        // holds it while it is shown. A test can therefore check that the weak pointer has expired
        // to see that it was let go.
        auto gate = makeGate(tablet);
        gate->displayWithCompletion([this] { outcomes.push_back("success"); },
                                    [this] { outcomes.push_back("failure"); });
        return gate;
    }
    // Sends both notices of a keyboard coming up: the first with its height and the 0.25 s it
    // takes, the second when it is there.
    void keyboardUp(double height = 216) {
        QKKeyboard::shared().sendWillShow({height, 0.25});
        QKKeyboard::shared().sendDidShow();
    }
    // Reports the end of hiding only. The start comes from the field giving up its focus, or from
    // the test itself.
    void keyboardDown() { QKKeyboard::shared().sendDidHide(); }

    platform::testsupport::CapturedLog log;
    platform::VirtualRunLoop runLoop;
    // The run loop is the one service set here; it times the end of the shake, so time passes for
    // a gate only when a test advances it.
    platform::ScopedServices services{[this] {
        platform::Services s;
        s.runLoop = &runLoop;
        return s;
    }()};
    std::deque<CardRecord> cards;  // one for each gate made, the last one's in `view`
    CardRecord* view = nullptr;
    std::vector<std::string> outcomes;
};

TEST_F(QKParentalLockTest, AcceptsTheYearsOfTheRangeForAFixedCurrentYear) {
    const QKParentalLock::AgeRange range{18, 100};
    struct Case {
        std::optional<int> year;
        bool accepted;
    };
    // The age is the current year less the given one, and the range takes its minimum but not its
    // upper limit: 2008 gives 18 and passes, 1927 gives 99 and passes, 1926 gives 100 and fails. A
    // future year gives a negative age and fails like a missing one.
    const Case cases[] = {
        {kNow - 18, true},    // just old enough
        {kNow - 17, false},   // a year short
        {kNow - 99, true},    // the oldest accepted
        {kNow - 100, false},  // the upper limit itself
        {kNow, false},       {kNow + 5, false},     {0, false},
        {9999, false},       {std::nullopt, false},  // an empty field
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QKParentalLock::acceptedBirthYear(c.year, kNow, range), c.accepted)
            << (c.year ? std::to_string(*c.year) : "none");
    }
}

TEST_F(QKParentalLockTest, TheAgeRangeComesFromTwoSettingsOrFallsBackWhole) {
    struct Case {
        const char* minimum;
        const char* upper;
        int wantMinimum, wantUpper;
    };
    // An empty setting takes its default, so "13" with no upper limit gives 13 to 100. A value
    // that is malformed or out of bounds discards both settings: "-5" with "90" gives 18 to 100,
    // not 18 to 90. The upper limit must lie above the minimum, so "30" with "30" falls back as
    // well.
    const Case cases[] = {
        {"", "", 18, 100},       {"21", "90", 21, 90},   {"13", "", 13, 100},
        {"", "17", 18, 100},  // upper not above the default minimum
        {"30", "30", 18, 100},   {"40", "20", 18, 100},  {"-5", "90", 18, 100},
        {"18.5", "90", 18, 100}, {"18 ", "90", 18, 100}, {"18", "9999", 18, 100},
        {"0x12", "90", 18, 100},
    };
    for (const auto& c : cases) {
        platform::MemorySettings settings;
        settings.values[QKParentalLock::kMinimumAgeSetting] = c.minimum;
        settings.values[QKParentalLock::kUpperAgeSetting] = c.upper;
        const auto range = QKParentalLock::ageRangeFromSettings(&settings);
        EXPECT_EQ(range.minimumAge, c.wantMinimum) << c.minimum << " / " << c.upper;
        EXPECT_EQ(range.upperAgeLimit, c.wantUpper) << c.minimum << " / " << c.upper;
    }
}

TEST_F(QKParentalLockTest, TheFieldTakesOneToFourAsciiDigitsOnEveryPath) {
    struct Case {
        const char* current;
        std::size_t location, length;
        const char* replacement;
        std::optional<std::string> result;
    };
    // Each case replaces `length` characters at `location` and gives the new text, or none when
    // the change is refused. Taking 2 characters at 1 out of "1985" leaves "15". A range of 5
    // starting at 3 would end at 8, past the 4 characters there are, so it is refused and not cut
    // short.
    const Case cases[] = {
        {"", 0, 0, "1", "1"},
        {"198", 3, 0, "5", "1985"},
        {"1985", 4, 0, "1", std::nullopt},             // a fifth digit
        {"19", 2, 0, "a", std::nullopt},               // a letter
        {"", 0, 0, "1985\n", std::nullopt},            // a pasted line
        {"", 0, 0, " 1985", std::nullopt},             // a dropped text with a blank
        {"", 0, 0, "\xd9\xa1\xd9\xa9", std::nullopt},  // Arabic-Indic digits from an input method
        {"", 0, 0, "\xef\xbc\x91", std::nullopt},      // a full-width one
        {"", 0, 0, "-198", std::nullopt},
        {"1985", 0, 4, "2001", "2001"},    // replacing a selection
        {"1985", 1, 2, "", "15"},          // deleting
        {"1985", 3, 5, "", std::nullopt},  // a range past the end
        {"19", 5, 0, "1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QKTextFieldYear::textAfterChange(c.current, c.location, c.length, c.replacement),
                  c.result)
            << c.current << " + " << c.replacement;
    }
    struct Read {
        const char* text;
        std::optional<int> year;
    };
    // The whole text must be one to four ASCII digits. Leading zeros are plain decimal, so "0042"
    // is 42, while a sign or a blank makes the text no year at all.
    const Read reads[] = {{"1985", 1985},
                          {"7", 7},
                          {"0042", 42},
                          {"", std::nullopt},
                          {"19a5", std::nullopt},
                          {"12345", std::nullopt},
                          {" 1985", std::nullopt},
                          {"+198", std::nullopt}};
    for (const auto& r : reads) {
        EXPECT_EQ(QKTextFieldYear::yearFromString(r.text), r.year) << r.text;
    }
}

TEST_F(QKParentalLockTest, InstructionLinesSplitAtTheKeywords) {
    using Parts = std::vector<platform::QKInstructionPart>;
    const std::vector<std::string> keywords{"year", "of", "birth"};
    struct Case {
        const char* line;
        Parts parts;
    };
    // Each keyword becomes a part of its own, marked true, and the text between keywords is kept,
    // down to a single blank. Doubled blanks shrink to one: "a  year  b" gives "a ", "year" and "
    // b". An empty line has no parts.
    const Case cases[] = {
        {"Please enter your", {{"Please enter your", false}}},
        {"year of birth to continue",
         {{"year", true},
          {" ", false},
          {"of", true},
          {" ", false},
          {"birth", true},
          {" to continue", false}}},
        {"your year", {{"your ", false}, {"year", true}}},
        {"a  year  b", {{"a ", false}, {"year", true}, {" b", false}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QKParentalLock::getPartsOfString(c.line, keywords), c.parts) << c.line;
    }

    // The instruction text holds a line break, which gives the two lines.
    const auto lines = QKParentalLock::instructionLines(QKParentalLock::kInstructionKey,
                                                        QKParentalLock::kKeywordsKey);
    ASSERT_EQ(lines.size(), 2u);
    // Joins the parts again, so the wording can be checked apart from where it was split.
    auto read = [](const Parts& parts) {
        std::string text;
        for (const auto& p : parts) text += p.text;
        return text;
    };
    EXPECT_EQ(read(lines[0]), "Please enter your");
    EXPECT_EQ(read(lines[1]), "year of birth to continue.");
    // The closing full stop is a part by itself, not the tail of " to continue".
    EXPECT_EQ(lines[1].back(), (platform::QKInstructionPart{".", false}));
}

TEST_F(QKParentalLockTest, TheStringsTableReplacesTextsAndAMissingEntryShowsTheKey) {
    QKParentalLock::setStringsForTesting(std::map<std::string, std::string>{
        {"Hi there!", "Hallo!"},
        {"Please enter your\nyear of birth to continue.", "Bitte gib dein\nGeburtsjahr ein."},
        {"year of birth", "Geburtsjahr"},
        {"YYYY", ""},  // an empty entry counts as none
    });
    // Laid out while the table is in force, since the card takes its texts during layout. "Year"
    // has no entry in the table, so the key itself is shown.
    const auto card =
        QKParentalLock::layoutCard(QKParentalLock::metrics(false), {0, 0, 320, 480}, false);
    // Put back before the checks, because a failed ASSERT leaves the test at once and the table
    // would stay in force for the tests that follow.
    QKParentalLock::setStringsForTesting(std::nullopt);
    EXPECT_EQ(card.caption, "Hallo!");
    EXPECT_EQ(card.placeholder, "YYYY");
    EXPECT_EQ(card.yearLabelText, "Year");
    ASSERT_EQ(card.instructionLines.size(), 2u);
    EXPECT_EQ(card.instructionLines[1], (std::vector<platform::QKInstructionPart>{
                                            {"Geburtsjahr", true}, {" ein", false}, {".", false}}));
}

TEST_F(QKParentalLockTest, CardMetricsOnPhoneAndTabletAndRightToLeft) {
    struct Case {
        bool tablet, rightToLeft;
        double cardWidth, bodyHeight, enterX, enterWidth, buttonHeight, fieldX, fieldWidth,
            labelWidth, insetX, insetY, footerHeight;
    };
    // The tablet row is twice the phone row except for the footer, which is 23.5 and not 23.
    // Right-to-left changes one value, the sign of the vertical inset.
    const Case cases[] = {
        {false, false, 276, 180, 177, 83, 44, 72, 188, 60, 14, 1, 11.5},
        {false, true, 276, 180, 177, 83, 44, 72, 188, 60, 14, -1, 11.5},
        {true, false, 552, 360, 354, 166, 88, 144, 376, 120, 28, 2, 23.5},
        {true, true, 552, 360, 354, 166, 88, 144, 376, 120, 28, -2, 23.5},
    };
    for (const auto& c : cases) {
        const platform::QKGateRect screen =
            c.tablet ? platform::QKGateRect{0, 0, 768, 1024} : platform::QKGateRect{0, 0, 320, 480};
        const auto card =
            QKParentalLock::layoutCard(QKParentalLock::metrics(c.tablet), screen, c.rightToLeft);
        SCOPED_TRACE(std::string(c.tablet ? "tablet" : "phone") + (c.rightToLeft ? " rtl" : ""));
        EXPECT_EQ(card.card.width, c.cardWidth);
        EXPECT_EQ(card.body.height, c.bodyHeight);
        EXPECT_EQ(card.enterButton.x, c.enterX);
        EXPECT_EQ(card.enterButton.width, c.enterWidth);
        EXPECT_EQ(card.enterButton.height, c.buttonHeight);
        EXPECT_EQ(card.yearField.x, c.fieldX);
        EXPECT_EQ(card.yearField.width, c.fieldWidth);
        EXPECT_EQ(card.yearLabel.width, c.labelWidth);
        EXPECT_EQ(card.fieldInsetX, c.insetX);
        EXPECT_EQ(card.fieldInsetY, c.insetY);
        EXPECT_EQ(card.footer.height, c.footerHeight);
        // Centred on the screen.
        EXPECT_DOUBLE_EQ(card.card.x * 2 + card.card.width, screen.width);
        // Twice the margin plus the card must fill the screen: on the phone 320 - 276 leaves 44,
        // so the card starts at 22.
        EXPECT_DOUBLE_EQ(card.card.y * 2 + card.card.height, screen.height);
    }
    // Only the language part before "-" or "_" counts, and it must match whole. "arn" and "hel"
    // therefore do not pass for "ar" and "he".
    for (const char* tag : {"ar", "he-IL", "fa", "ur_PK", "yi"}) {
        EXPECT_TRUE(QKTextFieldYear::isRightToLeftLanguage(tag)) << tag;
    }
    for (const char* tag : {"en", "de-DE", "arn", "", "hel"}) {
        EXPECT_FALSE(QKTextFieldYear::isRightToLeftLanguage(tag)) << tag;
    }
}

TEST_F(QKParentalLockTest, AnAcceptedYearTakesTheGateOffBeforeTheCompletionRuns) {
    auto gate = makeGate();
    std::weak_ptr<QKParentalLock> weak = gate;
    // Starts as true, so the check below also fails if the completion never runs.
    bool wasOnScreen = true;
    // The weak pointer lets the completion look at the gate without keeping it alive, which would
    // spoil the expiry check at the end.
    gate->displayWithCompletion([&] { wasOnScreen = weak.lock() && weak.lock()->isOnScreen(); },
                                [&] { outcomes.push_back("failure"); });
    EXPECT_EQ(QKParentalLock::shown(), gate);
    // Drops the test's own reference; from here the gate lives only as long as it is shown.
    gate.reset();
    view->text = std::to_string(kNow - 30);
    view->handlers.enter();
    EXPECT_FALSE(wasOnScreen);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(view->detached, 1);
    EXPECT_TRUE(weak.expired()) << "the screen let go of it";
    EXPECT_EQ(QKParentalLock::shown(), nullptr);
}

TEST_F(QKParentalLockTest, FailuresOnADesktopShakeOrNotAndEndAtOnceOrAfterTheShake) {
    struct Case {
        const char* text;
        bool focus;
        bool shakes;
    };
    // 2020 is six years before the fixed year, so it is rejected whether or not the field has the
    // focus. An empty field shakes only when it had the focus at the moment of enter.
    const Case cases[] = {
        {"", false, false},  // empty, never touched: fails at once
        {"", true, true},    // empty with the focus: shakes
        {"2020", true, true},
        {"2020", false, true},
    };
    for (const auto& c : cases) {
        outcomes.clear();
        auto weak = display();
        view->text = c.text;
        view->focus = c.focus;
        view->handlers.enter();
        SCOPED_TRACE(std::string(c.text) + (c.focus ? " focused" : ""));
        EXPECT_FALSE(view->focus) << "the field gives up the focus";
        if (!c.shakes) {
            EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
            EXPECT_TRUE(view->shakes.empty());
            continue;
        }
        ASSERT_EQ(view->shakes.size(), 1u);
        EXPECT_DOUBLE_EQ(view->shakes[0], 13.8);
        // 0.27 s is still within the shake and 0.29 s is past it, so the failure is pinned between
        // the two.
        runLoop.advance(0.27);
        EXPECT_TRUE(outcomes.empty()) << "still shaking";
        runLoop.advance(0.02);
        EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
        EXPECT_TRUE(weak.expired());
    }
}

TEST_F(QKParentalLockTest, ATouchBesideTheCardFailsAtOnce) {
    auto weak = display();
    view->handlers.touchOutside();
    EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
    EXPECT_EQ(view->detached, 1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(QKParentalLockTest, EachGateGivesExactlyOneOutcome) {
    // A touch while the card shakes, then the shake's end.
    {
        // The touch gives the failure at once. The shake's end still lies ahead at that point and
        // must not add a second one when the clock passes it.
        outcomes.clear();
        auto weak = display();
        auto* card = view;
        card->text = "2020";
        card->handlers.enter();
        card->handlers.touchOutside();
        EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
        runLoop.advance(1.0);
        EXPECT_EQ(outcomes, std::vector<std::string>{"failure"}) << "the shake's end runs nothing";
        EXPECT_TRUE(weak.expired());
    }
    // A failure parked for the keyboard, a touch beside the card, then the keyboard down.
    {
        outcomes.clear();
        auto weak = display();
        auto* card = view;
        card->keyboard = true;
        card->focus = true;
        // With the keyboard up and the field focused, enter makes the field give up its focus, and
        // the failure is held until the keyboard is reported down.
        keyboardUp();
        card->text = "2020";
        card->handlers.enter();
        EXPECT_TRUE(outcomes.empty()) << "waits for the keyboard to go down";
        // Keeps the gate alive after it has ended, so the late keyboard notice would find it if it
        // were still listening.
        auto gate = weak.lock();
        card->handlers.touchOutside();
        EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
        keyboardDown();
        runLoop.advance(1.0);
        EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
        EXPECT_TRUE(card->shakes.empty()) << "a gate that has gone does not shake";
    }
    // A rejected year, then a right one while the card shakes: the first wins.
    {
        outcomes.clear();
        auto weak = display();
        auto* card = view;
        card->text = "2020";
        card->handlers.enter();
        card->text = std::to_string(kNow - 30);
        // A valid year this time, but the rejection has already settled the outcome and the shake
        // only delays it.
        card->handlers.enter();
        runLoop.advance(1.0);
        EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
    }
    // Success, then a late touch and the enter button again.
    {
        outcomes.clear();
        auto gate = makeGate();
        gate->displayWithCompletion([this] { outcomes.push_back("success"); },
                                    [this] { outcomes.push_back("failure"); });
        view->text = std::to_string(kNow - 30);
        // A copy, because detach empties the handlers in the record and the late calls below need
        // ones that still lead to the gate.
        auto handlers = view->handlers;
        handlers.enter();
        handlers.touchOutside();
        handlers.enter();
        // Two more ways to end the gate, called directly on the object the test still holds;
        // neither may add an outcome.
        gate->touchesEnded();
        gate->done();
        EXPECT_EQ(outcomes, std::vector<std::string>{"success"});
    }
}

TEST_F(QKParentalLockTest, ARejectedYearWithTheKeyboardUpHidesItThenShakesThenFails) {
    auto weak = display();
    view->keyboard = true;
    view->focus = true;
    keyboardUp(216);
    view->text = "2020";
    view->handlers.enter();
    EXPECT_TRUE(view->shakes.empty()) << "the keyboard goes down first";
    // 0.25 s is the hiding time sent by the view, and the clock is taken just past 0.30 s before
    // the hide is reported done. By then the card must have shaken once, not twice.
    runLoop.advance(0.25 + 0.05 + 0.001);
    keyboardDown();
    ASSERT_EQ(view->shakes.size(), 1u);
    EXPECT_TRUE(outcomes.empty());
    // The shake ends before 0.29 s, as in the desktop cases, so 0.3 s is enough to reach the
    // failure.
    runLoop.advance(0.3);
    EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
    EXPECT_TRUE(weak.expired());
}

TEST_F(QKParentalLockTest, TheKeyboardMovesTheCardOnlyWhereItCoversTheButtonOrOnATablet) {
    struct Case {
        bool tablet;
        double keyboard;
        std::optional<double> move;
    };
    // Worked out from the phone layout: the card is 44 + 180 + 11.5 = 235.5 high, so it starts at
    // 122.25 and the enter button ends at 330.25.
    const double phoneCardY = (480 - (44 + 180 + 11.5)) / 2;
    const double phoneButtonBottom = phoneCardY + 44 + 60 + 52 + 8 + 44;
    // A keyboard of 216 begins at 264 and covers the button, so the card moves by 264 - 330.25 - 8
    // = -74.25, which is upwards. One of 100 begins at 380, below the button, and a phone card
    // stays. The tablet card moves by -100 even though nothing is covered.
    const Case cases[] = {
        {false, 216, (480 - 216) - phoneButtonBottom - 8},  // covered: up to 8 above it
        {false, 100, std::nullopt},                         // clear of it: stays
        {true, 264, -100},                                  // clear of it: a tablet moves 100
    };
    for (const auto& c : cases) {
        auto weak = display(c.tablet);
        auto* card = view;
        keyboardUp(c.keyboard);
        SCOPED_TRACE(std::to_string(c.keyboard));
        if (c.move) {
            ASSERT_EQ(card->moves.size(), 1u);
            EXPECT_DOUBLE_EQ(card->moves[0], *c.move);
        } else {
            EXPECT_TRUE(card->moves.empty());
        }
        QKKeyboard::shared().sendWillHide({c.keyboard, 0.25});
        // The hide sends a move to 0 even to a card that had stayed in place, so there is a last
        // entry to read in every case.
        EXPECT_EQ(card->moves.back(), 0) << "back in place";
        keyboardDown();
        // Ends this gate before the next case shows its own, so that only one at a time hears the
        // keyboard.
        card->handlers.touchOutside();
        EXPECT_TRUE(weak.expired());
    }
}

TEST_F(QKParentalLockTest, AGateThatGoesCancelsWhatItWaitedFor) {
    auto gate = makeGate();
    std::weak_ptr<QKParentalLock> weak = gate;
    gate->displayWithCompletion([this] { outcomes.push_back("success"); },
                                [this] { outcomes.push_back("failure"); });
    view->text = "2020";
    view->handlers.enter();
    EXPECT_EQ(runLoop.pendingCount(), 1u) << "the shake's end";
    view->handlers.touchOutside();
    // The touch must also take the shake's end off the run loop, not just make it harmless when it
    // comes.
    EXPECT_EQ(runLoop.pendingCount(), 0u);
    // A height of 400 puts the keyboard's top at 80, well above the button, so a gate that still
    // listened would have moved its card. The test's reference keeps the gate alive until after
    // this check, so it is quiet because it stopped listening, not because it is gone.
    QKKeyboard::shared().sendWillShow({400, 0.25});
    EXPECT_TRUE(view->moves.empty()) << "no longer hears the keyboard";
    gate.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(outcomes, std::vector<std::string>{"failure"});
}

}  // namespace
