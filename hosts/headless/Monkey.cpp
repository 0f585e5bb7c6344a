/*
 * Plays a seeded random run against a HeadlessHost and checks the game after each frame. play()
 * loops over gesture(), which looks at what is on screen, picks an action and hands its fingers to
 * perform(); perform() and wait() both advance time through frame(), where scene changes are
 * noticed and the stuck and log checks run. Cache checks run when the fixed scene is shown, and
 * the memory check once after the last gesture. The first failure is kept in failure_, which ends
 * the loop. The random choices here draw from one generator, so their order matters for repeating
 * a seed.
 */
#include "hosts/headless/Monkey.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numbers>
#include <thread>

#include "engine/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/Image.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/MonkeyTargets.h"
#include "platform/log/Log.h"

namespace hosts {

namespace {

// How many remembered steps fail() can print; older ones are dropped as new ones arrive.
constexpr std::size_t kRecentLines = 40;
// A long run says how far it has come this often.
constexpr int kProgressEvery = 5000;
constexpr double kFrame = HeadlessHost::kFrameDt;

// The second field of statm is the resident size in pages, hence the page size factor. Where the
// file cannot be read the answer is 0, and a run of zeros passes checkMemory().
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

// Linux gives ru_maxrss in kilobytes. It is the peak of the whole process life, so it also covers
// moments inside a gesture that the samples between gestures miss.
std::size_t peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::size_t(usage.ru_maxrss) * 1024;
}

std::string megabytes(std::size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1 << 20));
    return text;
}

// Cuts the text at 255 characters, which is why lists of unbounded length, such as the joined
// texture names, are appended to the result rather than passed in. The values go through C
// varargs, so strings must be given as c_str().
std::string format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

// What `now` holds that `before` did not; both sorted.
std::vector<std::string> added(const std::vector<std::string>& before,
                               const std::vector<std::string>& now) {
    std::vector<std::string> out;
    // set_difference relies on both ranges being sorted, and it counts duplicates: a name held
    // twice now and once before comes out once.
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::back_inserter(out));
    return out;
}

}  // namespace

// Every log line passes here, from any thread: it goes to standard error with the virtual time
// in front, and a line the game is not meant to log is kept for the main thread to fail on.
struct Monkey::LogCapture {
    std::function<bool(const platform::LogRecord&)> expected;
    // Virtual time of the last finished frame, written by frame() and read by whichever thread
    // logs, hence atomic.
    std::atomic<double> clock{0};
    std::mutex mutex;
    std::vector<std::string> unexpected;
    platform::LogSink previous;

    void take(const platform::LogRecord& line) {
        const std::string text = platform::formatLogLine(line);
        std::fprintf(stderr, "%10.3f %s\n", clock.load(), text.c_str());
        // Without a predicate every line passes. Only the list needs the mutex; the predicate
        // itself runs outside it, so it may be called from several threads at once.
        if (expected && !expected(line)) {
            std::lock_guard lock(mutex);
            unexpected.push_back(text);
        }
    }
};

const char* Monkey::gestureName(Gesture gesture) {
    switch (gesture) {
        case Gesture::Tap:
            return "tap";
        case Gesture::Drag:
            return "drag";
        case Gesture::Flick:
            return "flick";
        case Gesture::LongPress:
            return "long press";
        case Gesture::Pinch:
            return "pinch";
        case Gesture::Rotate:
            return "rotation";
        case Gesture::Fingers:
            return "several fingers";
    }
    return "?";
}

// The seed is read from options_ because the parameter has been moved from by then; this depends
// on options_ being declared before random_ in the class.
Monkey::Monkey(HeadlessHost& host, Options options)
    : host_(host),
      options_(std::move(options)),
      random_(options_.seed),
      log_(std::make_shared<LogCapture>()) {
    // Set before the sink is installed, since take() reads it without a lock as soon as lines
    // arrive. The sink holds its own shared pointer to the capture, so the capture lives as long
    // as the sink does, even beyond the monkey.
    log_->expected = options_.expectedLogLine;
    log_->previous =
        platform::setLogSink([log = log_](const platform::LogRecord& line) { log->take(line); });
}

// Hands the log back to the sink that was there before, then removes the picture folder if one was
// made. The error code overload keeps a failed removal from throwing out of the destructor.
Monkey::~Monkey() {
    platform::setLogSink(log_->previous);
    if (!photoFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(photoFolder_, ignored);
    }
}

float Monkey::uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random_);
}

// Draws a time in seconds and rounds it to whole frames. Equal bounds give a fixed time, as in
// frames(1, 1) for one second. A short time can round to 0, so callers that need a frame take the
// maximum with 1 or 2.
int Monkey::frames(double low, double high) {
    return int(std::lround(uniform(float(low), float(high)) / kFrame));
}

bool Monkey::chance(double p) {
    return std::bernoulli_distribution(p)(random_);
}

engine::Vec2 Monkey::inside(const engine::Rect& rect, std::mt19937& random) {
    // The middle of a thing rather than its transparent corners.
    std::uniform_real_distribution<float> t(0.2f, 0.8f);
    // Keeps to the middle 60% of each side: a rect from x 100 with width 50 gives x between 110
    // and 140. Braces evaluate left to right, so x is drawn before y and a seed repeats the same
    // point.
    return {rect.minX() + rect.size.width * t(random), rect.minY() + rect.size.height * t(random)};
}

// A positive `beyond` lets the point fall that many points outside the window, so drags can also
// end off the edge.
engine::Vec2 Monkey::anywhere(float beyond) {
    const engine::Size window = host_.director().winSize();
    return {uniform(-beyond, window.width + beyond), uniform(-beyond, window.height + beyond)};
}

engine::Vec2 Monkey::somewhere(const MonkeyTargets& targets) {
    auto pick = [&](const std::vector<engine::Rect>& rects) {
        // The list must not be empty: size() - 1 would wrap around to a huge index. Both calls
        // below test for that first.
        return inside(
            rects[std::uniform_int_distribution<std::size_t>(0, rects.size() - 1)(random_)],
            random_);
    };
    // With both kinds on screen, 45% of the points go to pieces, 15% to buttons and 40% anywhere.
    // With no pieces, a draw of 0.3 falls through to the second test, so buttons then get the
    // whole 60%.
    const float aim = uniform(0, 1);
    if (aim < 0.45f && !targets.pieces.empty()) return pick(targets.pieces);
    if (aim < 0.6f && !targets.buttons.empty()) return pick(targets.buttons);
    return anywhere();
}

void Monkey::remember(std::string line) {
    recent_.push_back(std::move(line));
    while (recent_.size() > kRecentLines) recent_.pop_front();
}

void Monkey::fail(const std::string& check, const std::string& detail) {
    // The first failure wins; later ones are often its consequences and would bury the steps that
    // led to it.
    if (!failure_.empty()) return;
    failure_ = "Monkey check failed: " + check + ": " + detail;
    std::fprintf(stderr, "%s\n", failure_.c_str());
    std::fprintf(stderr, "The monkey's last steps before it (seed %u, gesture %d):\n",
                 options_.seed, played_ + 1);
    for (const auto& line : recent_) std::fprintf(stderr, "  %s\n", line.c_str());
}

bool Monkey::play() {
    started_ = std::chrono::steady_clock::now();
    // leaving_ starts out true, so the time until the first scene counts as looking for a way out.
    // Starting that clock here keeps time spent before play() out of it.
    leavingSince_ = host_.runLoop().now();
    shown_ = host_.director().scenesShown();
    // A scene shown before play() began would not change the counter any more, so frame() would
    // miss it; it is taken in here instead.
    if (shown_ > 0) sceneShown(host_.director().shownSceneName());
    for (played_ = 0; played_ < options_.gestures && failure_.empty(); ++played_) {
        gesture();
        // One sample for each gesture, a failing one included; checkMemory() and summary() later
        // split this list in halves.
        memory_.push_back(residentBytes());
        if ((played_ + 1) % kProgressEvery == 0) {
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
            std::fprintf(stderr,
                         "Monkey: %d gestures in %.0f s of play, %.0f s of wall time; %s "
                         "resident\n",
                         played_ + 1, host_.runLoop().now(), wall,
                         megabytes(memory_.back()).c_str());
        }
        // The pause after a gesture: none in 30% of cases, up to a third of a second in 40%, up to
        // 1.5 s in 25% and 2 to 6 s in 5%. While leaving, pauses stay under about 0.3 s so that
        // the search for a way out is not spent waiting.
        const float gap = uniform(0, 1);
        if (leaving_) {
            wait(frames(0, 0.3));
        } else if (gap < 0.3f) {
            // straight on: into whatever the last gesture started
        } else if (gap < 0.7f) {
            wait(frames(kFrame, 0.33));
        } else if (gap < 0.95f) {
            wait(frames(0.3, 1.5));
        } else {
            wait(frames(2, 6));
        }
    }
    // One more second of frames, so that what the last gesture started still passes the checks
    // made on each frame.
    if (failure_.empty()) wait(frames(1, 1));
    if (failure_.empty()) checkMemory();
    return failure_.empty();
}

void Monkey::typeKeys() {
    static constexpr char kKeys[] = "0123456789012345678901234567890123456789ax";
    std::string keys;
    const int count = std::uniform_int_distribution<int>(1, 5)(random_);
    for (int i = 0; i < count; ++i) {
        // sizeof counts the closing zero, so the last valid index is sizeof - 2, the `x`. Of the
        // 42 characters 40 are digits, so about one key in 21 is a letter.
        keys += kKeys[std::uniform_int_distribution<std::size_t>(0, sizeof kKeys - 2)(random_)];
    }
    host_.typeText(keys);
    remember("type " + keys);
    wait(frames(0.05, 0.5));
    if (chance(0.6)) {
        host_.pressControl("enter");
        remember("press enter");
    }
}

std::string Monkey::makePhoto() {
    if (photoFolder_.empty()) {
        std::error_code error;
        // mkdtemp replaces the six X in place, so the pattern must be a writable string and
        // afterwards holds the real folder name. If this fails, photoFolder_ stays empty, the
        // picture is given up and the next call tries again.
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "dressup-monkey-XXXXXX").string();
        if (error || !mkdtemp(pattern.data())) return {};
        photoFolder_ = pattern;
    }
    engine::Image photo;
    photo.width = std::uniform_int_distribution<int>(24, 160)(random_);
    photo.height = std::uniform_int_distribution<int>(24, 160)(random_);
    photo.pixels.resize(std::size_t(photo.width) * photo.height * 4);
    const int stripe = std::uniform_int_distribution<int>(2, 24)(random_);
    // Two RGB colours one after the other: bytes 0 to 2 for even stripes, 3 to 5 for odd ones.
    std::array<std::uint8_t, 6> colours{};
    for (auto& c : colours) c = std::uint8_t(std::uniform_int_distribution<int>(0, 255)(random_));
    for (int y = 0; y < photo.height; ++y) {
        for (int x = 0; x < photo.width; ++x) {
            // x + y is constant along a diagonal, so the stripes run slantwise. With a stripe of
            // 8, sums 0 to 7 take the first colour, 8 to 15 the second, 16 to 23 the first again.
            const bool odd = ((x + y) / stripe) % 2;
            std::uint8_t* p = &photo.pixels[(std::size_t(y) * photo.width + x) * 4];
            p[0] = colours[odd ? 3 : 0];
            p[1] = colours[odd ? 4 : 1];
            p[2] = colours[odd ? 5 : 2];
            p[3] = 255;
        }
    }
    // Four names are used in turn, so the fifth picture overwrites photo0.png and the folder stays
    // small however long the run.
    const std::string path = photoFolder_ + "/photo" + std::to_string(photos_++ % 4) + ".png";
    return photo.savePNG(path) ? path : std::string();
}

void Monkey::answerPhotoPicker() {
    // An empty path stands for a cancel. That covers the 40% where no picture is wanted as well as
    // a picture that could not be made or saved.
    std::string path;
    if (chance(0.6)) path = makePhoto();
    host_.photoPicker().answer(path.empty() ? std::nullopt : std::optional<std::string>(path));
    remember(path.empty() ? "photo cancel" : "photo " + path);
    wait(frames(kFrame, 0.3));
}

// Chooses one action in a fixed order of precedence: the open photo library, the way out, typing,
// then a weighted random gesture. Each of the first three is taken by chance, so the monkey also
// does unrelated things in those states. Photo answers and typing are not counted in gestures_, so
// its sum can be lower than the number played.
void Monkey::gesture() {
    const double now = host_.runLoop().now();
    ++gesturesIn_[scene_.empty() ? "the launch" : scene_];
    // sceneShown() sets leaveAt_; once it has passed, the stuck clock starts at this gesture, not
    // at the moment the scene appeared.
    if (!leaving_ && now >= leaveAt_) {
        leaving_ = true;
        leavingSince_ = now;
    }
    const auto& scene = host_.director().runningScene();
    // Looked up afresh for each gesture, as the scene may have changed or moved since the last
    // one. Without a running scene the lists start empty and points fall anywhere.
    MonkeyTargets targets =
        scene ? MonkeyTargets::find(*scene, host_.director().winSize()) : MonkeyTargets{};
    if (options_.buttonsOverTheGame) {
        for (const engine::Rect& button : options_.buttonsOverTheGame()) {
            targets.buttons.push_back(button);
        }
    }
    // The photo library covers the game while it is open: the way out is through it.
    if (host_.photoPicker().pending() && chance(0.5)) {
        answerPhotoPicker();
        return;
    }
    if (leaving_ && chance(0.7)) {
        tapWayOut(targets);
        return;
    }
    if (host_.takesText() && chance(0.5)) {
        typeKeys();
        return;
    }

    // Relative weights in the order of the Gesture enum, which must stay in step with it. They add
    // up to 100, so each reads as a percentage: 28% taps, 18% drags and so on.
    static constexpr std::array<double, kGestureKinds> kWeights = {28, 18, 8, 10, 10, 8, 18};
    const auto kind =
        Gesture(std::discrete_distribution<int>(kWeights.begin(), kWeights.end())(random_));
    ++gestures_[std::size_t(kind)];
    const engine::Vec2 p = somewhere(targets);
    std::vector<Finger> fingers;
    switch (kind) {
        case Gesture::Tap: {
            const int hold = frames(kFrame, 0.15);
            // At least one frame long: perform() divides by the length and needs separate frames
            // for the touch down and the touch up.
            fingers.push_back({0, std::max(1, hold), [p](float) { return p; }});
            remember(format("tap %.1f %.1f", p.x, p.y));
            perform(fingers);
            if (chance(0.2)) {
                // A double tap, or a child who could not wait.
                wait(frames(kFrame, 0.15));
                perform(fingers);
                remember(format("tap %.1f %.1f", p.x, p.y));
            }
            return;
        }
        case Gesture::Drag: {
            const engine::Vec2 to = chance(0.4) ? somewhere(targets) : anywhere(15);
            const int length = std::max(2, frames(0.15, 1.5));
            // The sine is zero at both ends and largest halfway, so the path bows out by up to 20
            // points in x and y yet still starts at `p` and ends at `to`.
            const float wobble = chance(0.5) ? uniform(0, 20) : 0;
            fingers.push_back(
                {0, length + 1, [p, to, wobble](float t) {
                     const float w = wobble * std::sin(t * std::numbers::pi_v<float>);
                     return engine::Vec2{p.x + (to.x - p.x) * t + w, p.y + (to.y - p.y) * t - w};
                 }});
            remember(
                format("drag %.1f %.1f %.1f %.1f %.2f", p.x, p.y, to.x, to.y, length * kFrame));
            break;
        }
        case Gesture::Flick: {
            const float angle = uniform(0, 2 * std::numbers::pi_v<float>);
            const float distance = uniform(60, 300);
            const engine::Vec2 to{p.x + distance * std::cos(angle),
                                  p.y + distance * std::sin(angle)};
            const int length = std::max(2, frames(0.03, 0.12));
            fingers.push_back(
                {0, length + 1, [p, to](float t) {
                     return engine::Vec2{p.x + (to.x - p.x) * t, p.y + (to.y - p.y) * t};
                 }});
            // Remembered as a drag, since it differs from one just in being quick and straight: 60
            // to 300 points within about 0.03 to 0.12 s.
            remember(
                format("drag %.1f %.1f %.1f %.1f %.2f", p.x, p.y, to.x, to.y, length * kFrame));
            break;
        }
        case Gesture::LongPress: {
            const int length = frames(0.4, 2.5);
            // Half of the presses tremble by up to 3 points around the spot, as a real finger
            // does; the others hold still.
            const float jitter = chance(0.5) ? 3 : 0;
            fingers.push_back({0, length, [p, jitter](float t) {
                                   return engine::Vec2{p.x + jitter * std::sin(t * 40),
                                                       p.y + jitter * std::cos(t * 30)};
                               }});
            remember(format("longpress %.1f %.1f %.2f", p.x, p.y, length * kFrame));
            break;
        }
        case Gesture::Pinch:
        case Gesture::Rotate: {
            const float radius = uniform(15, 80);
            const float start = uniform(0, 2 * std::numbers::pi_v<float>);
            const bool pinch = kind == Gesture::Pinch;
            // A pinch always scales and turns as well in 30% of cases; a rotation always turns and
            // scales as well in 30%. The remembered line holds just the main one of the two.
            const float scale = pinch || chance(0.3) ? uniform(0.4f, 2.5f) : 1;
            const float degrees = !pinch || chance(0.3) ? uniform(-180, 180) : 0;
            const int length = std::max(2, frames(0.2, 1.0));
            for (int finger = 0; finger < 2; ++finger) {
                // Puts the second finger half a turn from the first, so both stay opposite each
                // other around `p`. With radius 50 and scale 2, each is 50 points from it at the
                // start, 75 halfway and 100 at the end.
                const float side = finger * std::numbers::pi_v<float>;
                fingers.push_back(
                    {0, length + 1, [=](float t) {
                         const float r = radius * (1 + (scale - 1) * t);
                         const float a =
                             start + side + degrees * t * std::numbers::pi_v<float> / 180;
                         return engine::Vec2{p.x + r * std::cos(a), p.y + r * std::sin(a)};
                     }});
            }
            remember(
                pinch ? format("pinch %.1f %.1f %.2f %.2f", p.x, p.y, scale, length * kFrame)
                      : format("rotate %.1f %.1f %.1f %.2f", p.x, p.y, degrees, length * kFrame));
            break;
        }
        case Gesture::Fingers: {
            const int count = std::uniform_int_distribution<int>(2, 5)(random_);
            // Written as a # line, like the scene names, because it describes several overlapping
            // touches rather than one scripted step.
            std::string line = format("# %d fingers:", count);
            for (int finger = 0; finger < count; ++finger) {
                const engine::Vec2 from = finger == 0 ? p : somewhere(targets);
                // Half of the fingers stay within 8 points of where they landed, like a resting
                // hand; the rest travel across the window or just past its edge.
                const engine::Vec2 to = chance(0.5)
                                            ? from + engine::Vec2{uniform(-8, 8), uniform(-8, 8)}
                                            : anywhere(10);
                // Fingers come down up to 0.4 s apart and lift at their own times, so touches
                // overlap in changing combinations.
                const int begin = frames(0, 0.4);
                const int end = begin + std::max(1, frames(0.03, 1.2));
                fingers.push_back({begin, end, [from, to](float t) {
                                       return engine::Vec2{from.x + (to.x - from.x) * t,
                                                           from.y + (to.y - from.y) * t};
                                   }});
                line += format(" (%.0f,%.0f)->(%.0f,%.0f) frames %d-%d", from.x, from.y, to.x, to.y,
                               begin, end);
            }
            remember(line);
            break;
        }
    }
    perform(fingers);
}

void Monkey::tapWayOut(const MonkeyTargets& targets) {
    ++gestures_[std::size_t(Gesture::Tap)];
    engine::Vec2 p;
    if (targets.buttons.empty()) {
        // Nothing to press: a tap skips a movie, and a loading screen goes on by itself.
        p = anywhere();
    } else {
        // Each button once before any again, so that the way out is found.
        std::vector<engine::Rect> untried;
        for (const auto& rect : targets.buttons) {
            // A button counts as tried when an earlier tap lies inside its present rectangle.
            // Rectangles are found anew each time, so there is no identity to compare; a button
            // that has moved off its old tap is tried again.
            const bool tried = std::any_of(triedWaysOut_.begin(), triedWaysOut_.end(),
                                           [&](engine::Vec2 at) { return rect.containsPoint(at); });
            if (!tried) untried.push_back(rect);
        }
        // Every button has had its turn, so a new round starts. A button may need a second press,
        // for example when the first came during a transition.
        if (untried.empty()) {
            triedWaysOut_.clear();
            untried = targets.buttons;
        }
        p = inside(
            untried[std::uniform_int_distribution<std::size_t>(0, untried.size() - 1)(random_)],
            random_);
        triedWaysOut_.push_back(p);
    }
    remember(format("tap %.1f %.1f", p.x, p.y));
    perform({{0, 3, [p](float) { return p; }}});
}

// Plays all fingers on one shared frame count, each with its index as touch id. A finger from 0 to
// 3 goes down in frame 0, moves in 1 and 2 and lifts in 3, with t at 0, 1/3, 2/3 and 1. `end` must
// be greater than `begin`, or the lift would not be sent. A failure does not cut the loop short,
// so every finger put down is lifted.
void Monkey::perform(const std::vector<Finger>& fingers) {
    int last = 0;
    for (const auto& finger : fingers) last = std::max(last, finger.end);
    for (int k = 0; k <= last; ++k) {
        for (std::size_t i = 0; i < fingers.size(); ++i) {
            const Finger& finger = fingers[i];
            if (k < finger.begin || k > finger.end) continue;
            const engine::Vec2 at =
                finger.at(float(k - finger.begin) / float(finger.end - finger.begin));
            const int id = int(i);
            if (k == finger.begin) {
                host_.touchBegan(id, at.x, at.y);
            } else if (k == finger.end) {
                host_.touchEnded(id, at.x, at.y);
            } else {
                host_.touchMoved(id, at.x, at.y);
            }
        }
        frame();
    }
}

void Monkey::wait(int count) {
    if (count <= 0) return;
    remember(format("wait %.2f", count * kFrame));
    for (int i = 0; i < count && failure_.empty(); ++i) frame();
}

// The one place where the host is advanced. The clock is updated after the frame, so lines logged
// during it carry the time at which the previous one ended.
void Monkey::frame() {
    host_.play(1);
    log_->clock = host_.runLoop().now();
    const engine::Director& director = host_.director();
    // Compares the count of showings rather than the name, so a scene that replaces itself is
    // still seen as a new visit.
    if (director.scenesShown() != shown_) {
        shown_ = director.scenesShown();
        sceneShown(director.shownSceneName());
    }
    checkStuck();
    checkLog();
}

void Monkey::sceneShown(const std::string& name) {
    remember("# showing " + name);
    const double now = host_.runLoop().now();
    // Closes the account of the scene being left, so it must come before shownAt_ and scene_ are
    // overwritten. Time before the first scene is not recorded.
    if (!scene_.empty()) secondsIn_[scene_] += now - shownAt_;
    shownAt_ = now;
    scene_ = name;
    ++visits_[name];
    // Some visits are left at once, most are played in for a while first.
    const double dwell =
        chance(0.2) ? 0 : std::min(40.0, std::exponential_distribution<double>(1 / 8.0)(random_));
    leaveAt_ = now + dwell;
    leaving_ = false;
    triedWaysOut_.clear();
    // Comes after scene_ is set, because the failure messages name the scene from it.
    if (name == options_.fixedScene) checkCaches();
}

void Monkey::checkCaches() {
    engine::Director& director = host_.director();
    // Without a source of names the sounds count as none. setLoadedSounds() therefore has to come
    // before the first showing of the fixed scene, or every sound loaded later would look left
    // over.
    Caches now{director.textureCache().keys(), director.spriteFrameCache().count(),
               loadedSounds_ ? loadedSounds_() : std::vector<std::string>{}};
    std::sort(now.sounds.begin(), now.sounds.end());
    std::sort(now.textures.begin(), now.textures.end());
    // The first showing becomes the baseline and is not updated afterwards, so slow growth over
    // many showings adds up and is caught. Holding less than the baseline is fine.
    if (!firstCaches_) {
        firstCaches_ = std::move(now);
        return;
    }
    const auto textures = added(firstCaches_->textures, now.textures);
    if (!textures.empty()) {
        fail("textures", format("%zu texture(s) still loaded at this showing of %s that were not "
                                "at its first: ",
                                textures.size(), scene_.c_str()) +
                             joined(textures));
        return;
    }
    if (now.spriteFrames > firstCaches_->spriteFrames) {
        fail("sprite frames", format("%zu sprite frames loaded at this showing of %s, %zu at its "
                                     "first",
                                     now.spriteFrames, scene_.c_str(), firstCaches_->spriteFrames));
        return;
    }
    const auto sounds = added(firstCaches_->sounds, now.sounds);
    if (!sounds.empty()) {
        fail("sounds", format("%zu sound(s) still loaded at this showing of %s that were not at "
                              "its first: ",
                              sounds.size(), scene_.c_str()) +
                           joined(sounds));
    }
}

void Monkey::checkStuck() {
    if (!leaving_ || !failure_.empty()) return;
    // Counts from when the monkey began to leave. With the default 30 s, a scene shown at 100 s
    // whose leaving began at 113 s fails once the time passes 143 s.
    const double held = host_.runLoop().now() - leavingSince_;
    if (held <= options_.stuckSeconds) return;
    const std::string scene = scene_.empty() ? "the launch" : scene_;
    fail("stuck", format("%s kept the monkey in for %.1f s while it looked for a way out, more "
                         "than the %.1f s a lesson may take",
                         scene.c_str(), held, options_.stuckSeconds));
}

void Monkey::checkLog() {
    std::string line;
    {
        // Copies the line out and releases the lock before failing, so that other threads can go
        // on logging while the report is printed. Lines caught since construction, before play()
        // began, are found here at the first frame.
        std::lock_guard lock(log_->mutex);
        if (log_->unexpected.empty()) return;
        line = log_->unexpected.front();
    }
    fail("log", "the game logged a line it is not meant to: \"" + line + "\"");
}

void Monkey::checkMemory() {
    if (memory_.size() < 2) return;
    // With an odd number of samples the second half gets the extra one: 5 split into 2 and 3.
    // Fewer than two samples leave nothing to compare.
    const auto half = memory_.begin() + std::ptrdiff_t(memory_.size() / 2);
    const std::size_t first = *std::max_element(memory_.begin(), half);
    const std::size_t second = *std::max_element(half, memory_.end());
    // The fixed slack keeps small runs from failing on noise. With a first peak of 200 MB and the
    // default margin of 0.1, the limit is 220 MB plus 16 MB, so 236 MB.
    const auto limit = std::size_t(double(first) * (1 + options_.memoryMargin)) + kMemorySlackBytes;
    if (second > limit) {
        fail("memory", "the resident set peaked at " + megabytes(second) +
                           " in the second half of the run, " + megabytes(first) +
                           " in the first (at most " + megabytes(limit) + " allowed)");
    }
}

std::string Monkey::summary() const {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::string out = format(
        "Monkey: %d gestures (seed %u) in %.1f s of play, %.1f s of wall "
        "time\n",
        played_, options_.seed, host_.runLoop().now(), wall);
    out += "Monkey: gestures:";
    for (std::size_t i = 0; i < kGestureKinds; ++i) {
        out += format("%s %s %d", i ? "," : "", gestureName(Gesture(i)), gestures_[i]);
    }
    out += "\nMonkey: scenes shown:";
    bool first = true;
    for (const auto& [name, count] : visits_) {
        out += format("%s %s %d", first ? "" : ",", name.c_str(), count);
        first = false;
    }
    out += "\nMonkey: gestures and seconds of play by scene:";
    first = true;
    for (const auto& [name, count] : gesturesIn_) {
        double seconds = 0;
        if (auto it = secondsIn_.find(name); it != secondsIn_.end()) seconds = it->second;
        // The scene on screen now has not been closed by sceneShown() yet, so its running time is
        // added here.
        if (name == scene_) seconds += host_.runLoop().now() - shownAt_;
        out += format("%s %s %d (%.0f s)", first ? "" : ",", name.c_str(), count, seconds);
        first = false;
    }
    out += "\n";
    if (!memory_.empty()) {
        const auto half = memory_.begin() + std::ptrdiff_t(memory_.size() / 2);
        // A single sample puts `half` at the beginning, and the maximum of an empty range must not
        // be dereferenced. Reaching at least one element further makes both halves report that
        // sample.
        const std::size_t firstHalf =
            *std::max_element(memory_.begin(), std::max(half, memory_.begin() + 1));
        const std::size_t secondHalf =
            half == memory_.end() ? firstHalf : *std::max_element(half, memory_.end());
        out += "Monkey: memory: peak " + megabytes(peakResidentBytes()) +
               " resident; between gestures at most " + megabytes(firstHalf) +
               " in the first half, " + megabytes(secondHalf) + " in the second\n";
    }
    if (firstCaches_) {
        out += format(
            "Monkey: at the first showing of %s, and at most at every later one: %zu "
            "textures, %zu sprite frames, %zu sounds loaded\n",
            options_.fixedScene.c_str(), firstCaches_->textures.size(), firstCaches_->spriteFrames,
            firstCaches_->sounds.size());
    }
    out += failure_.empty() ? "Monkey: every check held\n" : failure_ + "\n";
    return out;
}

}  // namespace hosts
