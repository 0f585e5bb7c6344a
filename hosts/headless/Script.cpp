/*
 * Turns the text of a scripted session into a list of checked steps. Each line is split into
 * words, its first word is looked up in a table that gives the argument count, and the arguments
 * are then checked by kind. Names are handled first, then numbers, and a duration last. The first
 * bad line ends the parse with an error, so a caller gets either every step or none. Loading from
 * a file adds a size limit, the folder for relative photo paths and the path in front of errors.
 */
#include "hosts/headless/Script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/files/Files.h"

namespace hosts {

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole word must be a number: "5s" stops before the end and is refused. `from_chars` accepts
// "inf" and "nan", which the last test keeps out.
bool number(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// A screenshot name becomes a file name inside the screenshot folder; keep it there.
bool validName(const std::string& name) {
    // Refusing a leading dot rules out "." and "..", and the loop below lets no slash through.
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// A scene's name as the engine gives it: a word of letters and digits.
bool validSceneName(const std::string& name) {
    if (name.empty() || name.size() > 100) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

// A scripted run reads nothing larger than this.
constexpr std::uint64_t kMaxScriptBytes = 1 << 20;

// Text from the script as it goes into an error: at most its start, control characters and
// NULs written as escapes, so a log line stays one short, readable line.
std::string excerpt(const std::string& text) {
    constexpr std::size_t kMaxShown = 60;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
        // Unsigned, so that bytes from 0x80 up are not taken for control characters and the shifts
        // below index `kHex` within its 16 digits. A tab comes out as \x09.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) {
            out += "\\0";
        } else if (c < 0x20 || c == 0x7f) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    if (text.size() > kMaxShown) out += "...";
    return out;
}

// One row of the script's grammar. `numbers` counts only the numeric arguments, not a name, and
// `shape` is what the error shows when the word count is wrong.
struct Form {
    const char* word;
    ScriptStep::Kind kind;
    int numbers;
    const char* shape;
};

const Form kForms[] = {
    {"wait", ScriptStep::Kind::Wait, 1, "wait SECONDS"},
    {"waitfor", ScriptStep::Kind::WaitFor, 1, "waitfor SCENE SECONDS"},
    {"tap", ScriptStep::Kind::Tap, 2, "tap X Y"},
    {"drag", ScriptStep::Kind::Drag, 5, "drag X1 Y1 X2 Y2 SECONDS"},
    {"longpress", ScriptStep::Kind::LongPress, 3, "longpress X Y SECONDS"},
    {"pinch", ScriptStep::Kind::Pinch, 4, "pinch X Y SCALE SECONDS"},
    {"rotate", ScriptStep::Kind::Rotate, 4, "rotate X Y DEGREES SECONDS"},
    {"screenshot", ScriptStep::Kind::Screenshot, 0, "screenshot NAME"},
    {"type", ScriptStep::Kind::Type, 0, "type TEXT"},
    {"press", ScriptStep::Kind::Press, 0, "press CONTROL"},
    {"alert", ScriptStep::Kind::Alert, 1, "alert BUTTON"},
    {"photo", ScriptStep::Kind::Photo, 0, "photo FILE|cancel"},
};

}  // namespace

std::optional<Script> Script::parse(const std::string& text, std::string& error,
                                    const std::string& folder) {
    Script script;
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        auto w = words(line);
        // Tests the first word rather than the first column, so an indented '#' line is skipped
        // too. A '#' after a step is not a comment: it counts as an argument.
        if (w.empty() || w[0][0] == '#') continue;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(lineNumber) + ": " + why + " (\"" +
                    excerpt(line) + "\")";
            return std::nullopt;
        };
        const Form* form = nullptr;
        for (const Form& f : kForms) {
            if (w[0] == f.word) form = &f;
        }
        if (!form) return fail("unknown step '" + excerpt(w[0]) + "'");

        ScriptStep step;
        step.kind = form->kind;
        step.line = lineNumber;
        const bool typed =
            form->kind == ScriptStep::Kind::Type || form->kind == ScriptStep::Kind::Press;
        const bool named = typed || form->kind == ScriptStep::Kind::Screenshot ||
                           form->kind == ScriptStep::Kind::WaitFor ||
                           form->kind == ScriptStep::Kind::Photo;
        // The step word, a name if the kind has one, and its numbers: 1 + 1 + 1 = 3 for waitfor, 1
        // + 0 + 5 = 6 for drag. From here on `w` can be indexed without further size checks.
        const std::size_t expected = 1 + (named ? 1 : 0) + form->numbers;
        if (w.size() != expected) return fail(std::string("expected ") + form->shape);
        if (form->kind == ScriptStep::Kind::WaitFor) {
            if (!validSceneName(w[1])) return fail("a scene name is letters and digits");
            step.name = w[1];
            // With the name gone the numbers start at `w[1]` for every kind that reaches the loop
            // below: "waitfor Menu 5" becomes "waitfor 5".
            w.erase(w.begin() + 1);
        }
        if (typed) {
            // Typed as it stands: the field's own filter decides what it keeps.
            step.name = w[1];
            // Kinds without numbers must leave the loop body before `n.back()`, which needs at
            // least one element.
            script.steps.push_back(step);
            continue;
        }
        if (form->kind == ScriptStep::Kind::Photo) {
            // "cancel" closes the picker; anything else is the file picked, as the chooser
            // would hand it over: whether it is a picture is the game's to find out.
            if (w[1] != "cancel") {
                // An absolute path, or any path when `folder` is empty, stays as written.
                // Otherwise "cat.png" with folder "scripts" becomes "scripts/cat.png". On "cancel"
                // the name stays empty, which marks the cancelled pick.
                step.name = w[1][0] == '/' || folder.empty() ? w[1] : folder + "/" + w[1];
            }
            script.steps.push_back(step);
            continue;
        }
        if (form->kind == ScriptStep::Kind::Screenshot) {
            if (!validName(w[1])) {
                return fail(
                    "a screenshot name is letters, digits, '_', '-' and '.', not starting with "
                    "'.'");
            }
            step.name = w[1];
            script.steps.push_back(step);
            continue;
        }
        std::vector<double> n(form->numbers);
        for (int i = 0; i < form->numbers; ++i) {
            if (!number(w[1 + i], n[i])) return fail("'" + excerpt(w[1 + i]) + "' is not a number");
        }
        // A duration only for the timed kinds: for a tap this is Y, for an alert the button, so it
        // is not checked until those are told apart.
        const double seconds = n.back();
        switch (form->kind) {
            case ScriptStep::Kind::Wait:
            case ScriptStep::Kind::WaitFor:
                break;
            case ScriptStep::Kind::Tap:
                step.x = float(n[0]);
                step.y = float(n[1]);
                break;
            case ScriptStep::Kind::Drag:
                step.x = float(n[0]);
                step.y = float(n[1]);
                step.x2 = float(n[2]);
                step.y2 = float(n[3]);
                break;
            case ScriptStep::Kind::LongPress:
                step.x = float(n[0]);
                step.y = float(n[1]);
                break;
            case ScriptStep::Kind::Pinch:
            case ScriptStep::Kind::Rotate:
                step.x = float(n[0]);
                step.y = float(n[1]);
                step.amount = float(n[2]);
                if (form->kind == ScriptStep::Kind::Pinch && !(n[2] > 0)) {
                    return fail("the pinch scale must be above 0");
                }
                break;
            // These kinds have already continued above and do not get here.
            case ScriptStep::Kind::Screenshot:
            case ScriptStep::Kind::Type:
            case ScriptStep::Kind::Press:
            case ScriptStep::Kind::Photo:
                break;
            case ScriptStep::Kind::Alert:
                // The alert's buttons count from 0, its cancel button.
                if (!(n[0] >= 0 && n[0] <= 9 && n[0] == double(int(n[0])))) {
                    return fail("an alert button is a whole number from 0 to 9");
                }
                step.amount = float(n[0]);
                script.steps.push_back(step);
                // Continues the loop over lines, not just the switch, so the button number is
                // never stored as seconds.
                continue;
        }
        // A tap's last number is a coordinate, so "tap 100 700" must not meet the limit of 600
        // seconds.
        if (form->kind != ScriptStep::Kind::Tap) {
            if (seconds < 0 || seconds > kMaxSeconds) {
                return fail("seconds must be between 0 and " + std::to_string(int(kMaxSeconds)));
            }
            step.seconds = seconds;
        }
        script.steps.push_back(step);
    }
    return script;
}

std::optional<Script> Script::load(const std::string& path, std::string& error) {
    std::string reason;
    auto bytes = platform::Files::readFile(path, kMaxScriptBytes, reason);
    if (!bytes) {
        error = "cannot read script " + path + ": " + reason;
        return std::nullopt;
    }
    const auto slash = path.rfind('/');
    // "runs/a.txt" gives "runs", "a.txt" gives "." and "/a.txt" gives "/", where a plain `substr`
    // would give an empty folder, which `parse` reads as the working folder.
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    auto script = parse(std::string(bytes->begin(), bytes->end()), error, folder);
    if (!script) error = path + ": " + error;
    return script;
}

}  // namespace hosts
