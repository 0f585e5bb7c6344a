/*
 * Turns a sprite-sheet property list into a SpriteSheet, or refuses it with a reason. readFile
 * loads the bounded file, parse checks the root, picks the record format from the metadata and
 * walks the frames, and readFrame appends each record and its aliases to the sheet. Dictionary
 * values are read through Fields, which keeps the first error and turns later reads into no-ops,
 * so callers can read several values in a row and test ok() afterwards. Nodes are borrowed from
 * the PlistTree root held by parse, so that root must outlive them.
 */
#include "engine/textures/formats/SpriteSheetReader.h"

#include <plist/plist.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/textures/formats/BoundedFile.h"
#include "engine/textures/formats/PlistTree.h"
#include "platform/log/Log.h"

namespace engine {

namespace {

struct StringFree {
    void operator()(char* text) const { std::free(text); }
};

// Each text carries its article where it needs one, so it fits straight into messages such as: "x"
// is a string, not a number.
const char* typeName(plist_type type) {
    switch (type) {
        case PLIST_BOOLEAN:
            return "a boolean";
        case PLIST_UINT:
            return "an integer";
        case PLIST_REAL:
            return "a real";
        case PLIST_STRING:
            return "a string";
        case PLIST_ARRAY:
            return "an array";
        case PLIST_DICT:
            return "a dictionary";
        case PLIST_DATE:
            return "a date";
        case PLIST_DATA:
            return "data";
        default:
            return "an unknown value";
    }
}

// Copies by length, so zero bytes inside the text survive; a null pointer gives an empty string.
std::string stringValue(plist_t node) {
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

// Reads the values of one dictionary, remembering the first problem.
class Fields {
public:
    Fields(plist_t dict, std::string where) : dict_(dict), where_(std::move(where)) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Null means absent, of the wrong type, or an earlier failure; only ok() tells an absent
    // optional key from an error. A wrong type is an error even for an optional key.
    plist_t get(const char* key, plist_type type, bool required) {
        if (!ok()) return nullptr;
        plist_t node = plist_dict_get_item(dict_, key);
        if (!node) {
            if (required) fail(std::string("has no \"") + key + "\"");
            return nullptr;
        }
        const plist_type actual = plist_get_node_type(node);
        if (actual != type) {
            fail(std::string("\"") + key + "\" is " + typeName(actual) + ", not " + typeName(type));
            return nullptr;
        }
        return node;
    }

    // Reals, or integers where a writer rounded; always finite and in range.
    double number(const char* key) {
        if (!ok()) return 0;
        plist_t node = plist_dict_get_item(dict_, key);
        if (!node) {
            fail(std::string("has no \"") + key + "\"");
            return 0;
        }
        double value = 0;
        switch (plist_get_node_type(node)) {
            case PLIST_REAL:
                plist_get_real_val(node, &value);
                break;
            case PLIST_UINT: {
                std::uint64_t raw = 0;
                plist_get_uint_val(node, &raw);
                // Goes through a signed type so that a stored -5 comes back as -5 and not as a
                // huge positive number.
                value = static_cast<double>(static_cast<std::int64_t>(raw));
                break;
            }
            default:
                fail(std::string("\"") + key + "\" is " + typeName(plist_get_node_type(node)) +
                     ", not a number");
                return 0;
        }
        return checked(key, value);
    }

    bool boolean(const char* key) {
        plist_t node = get(key, PLIST_BOOLEAN, false);
        if (!node) return false;
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }

    std::string string(const char* key, bool required) {
        plist_t node = get(key, PLIST_STRING, required);
        return node ? stringValue(node) : std::string();
    }

    // "{a,b}" or "{{a,b},{c,d}}" strings: the platform's geometry string forms.
    bool numbers(const char* key, double* out, int count) {
        const std::string text = string(key, true);
        if (!ok()) return false;
        // A view into `text`, which therefore has to stay alive until the parsing ends.
        std::string_view rest(text);
        auto skipSpace = [&] {
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
                rest.remove_prefix(1);
            }
        };
        auto expect = [&](char c) {
            skipSpace();
            if (rest.empty() || rest.front() != c) return false;
            rest.remove_prefix(1);
            return true;
        };
        auto value = [&](double& v) {
            skipSpace();
            // from_chars ignores the locale, so the decimal separator is a point everywhere. It
            // also accepts "inf" and "nan", which the range check below has to reject.
            const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
            if (error != std::errc()) return false;
            rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
            return true;
        };
        // The count is 2 or 4, and `out` must have room for that many. With 4, "{{1,2},{3,4}}" is
        // read as an outer brace, then two braced pairs with a comma between them, giving 1, 2, 3,
        // 4. With 2, "{5,-6}" has only the outer braces. The array may be partly filled when
        // parsing fails.
        bool good = expect('{');
        for (int pair = 0; good && pair < count / 2; ++pair) {
            if (pair > 0) good = expect(',');
            if (count == 4) good = good && expect('{');
            good = good && value(out[pair * 2]) && expect(',') && value(out[pair * 2 + 1]);
            if (count == 4) good = good && expect('}');
        }
        good = good && expect('}');
        skipSpace();
        // Leftover text is refused too: "{1,2}x" yields two numbers but leaves "x".
        if (!good || !rest.empty()) {
            fail(std::string("\"") + key + "\" is not a geometry string: \"" + text + "\"");
            return false;
        }
        // Called only to record an error; the returned value is dropped.
        for (int i = 0; i < count; ++i) checked(key, out[i]);
        return ok();
    }

    Vec2 point(const char* key) {
        double v[2] = {};
        numbers(key, v, 2);
        return {static_cast<float>(v[0]), static_cast<float>(v[1])};
    }

    Size size(const char* key) {
        double v[2] = {};
        // The sign is looked at only after a successful read; a failed one has already recorded
        // its own error.
        if (numbers(key, v, 2) && (v[0] < 0 || v[1] < 0)) {
            fail(std::string("\"") + key + "\" is a negative size");
        }
        return {static_cast<float>(v[0]), static_cast<float>(v[1])};
    }

    Rect rect(const char* key) {
        double v[4] = {};
        if (numbers(key, v, 4) && (v[2] < 0 || v[3] < 0)) {
            fail(std::string("\"") + key + "\" has a negative size");
        }
        return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                static_cast<float>(v[3])};
    }

    void fail(const std::string& what) {
        // where_ leads the message: for frame "a" without an x it reads: frame "a" has no "x".
        if (ok()) error_ = where_ + " " + what;
    }

private:
    double checked(const char* key, double value) {
        // The finite test is needed for NaN, whose comparison with the limit is false. The limit
        // itself passes: 1048576 is accepted and 1048577 is not.
        if (!std::isfinite(value) || std::fabs(value) > SpriteSheetReader::kMaxCoordinate) {
            fail(std::string("\"") + key + "\" is out of range");
            return 0;
        }
        return value;
    }

    plist_t dict_;
    std::string where_;
    std::string error_;
};

// Appends to `sheet` only after the whole record has been read without error. `format` must be 0
// to 3, which parse ensures; the switch has no case for other values.
bool readFrame(plist_t record, const std::string& name, int format, SpriteSheet& sheet,
               std::string& reason) {
    Fields f(record, "frame \"" + name + "\"");
    SpriteSheetFrame frame;
    frame.name = name;
    std::vector<std::string> aliases;
    switch (format) {
        case 0: {
            const double x = f.number("x"), y = f.number("y");
            const double w = f.number("width"), h = f.number("height");
            // Fields::number lets negatives through, since positions and offsets may need them, so
            // the size is checked here.
            if (f.ok() && (w < 0 || h < 0)) f.fail("has a negative size");
            frame.rect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                          static_cast<float>(h)};
            frame.offset = {static_cast<float>(f.number("offsetX")),
                            static_cast<float>(f.number("offsetY"))};
            // A negative original size is accepted and its sign dropped: -64 becomes 64.
            frame.originalSize = {static_cast<float>(std::fabs(f.number("originalWidth"))),
                                  static_cast<float>(std::fabs(f.number("originalHeight")))};
            break;
        }
        case 1:
        case 2:
            frame.rect = f.rect("frame");
            frame.offset = f.point("offset");
            frame.originalSize = f.size("sourceSize");
            // For format 1 the key is not looked at, and rotated keeps its default.
            if (format == 2) frame.rotated = f.boolean("rotated");
            break;
        case 3: {
            const Size size = f.size("spriteSize");
            const Rect textureRect = f.rect("textureRect");
            // The position comes from textureRect and the size from spriteSize. The size inside
            // textureRect is checked for sign and range but not used.
            frame.rect = {textureRect.origin.x, textureRect.origin.y, size.width, size.height};
            frame.offset = f.point("spriteOffset");
            frame.originalSize = f.size("spriteSourceSize");
            frame.rotated = f.boolean("textureRotated");
            if (plist_t list = f.get("aliases", PLIST_ARRAY, false)) {
                const std::uint32_t count = plist_array_get_size(list);
                for (std::uint32_t i = 0; i < count && f.ok(); ++i) {
                    plist_t alias = plist_array_get_item(list, i);
                    if (!alias || plist_get_node_type(alias) != PLIST_STRING) {
                        f.fail("has an alias that is not a string");
                        break;
                    }
                    aliases.push_back(stringValue(alias));
                }
            }
            break;
        }
    }
    if (!f.ok()) {
        reason = f.error();
        return false;
    }
    // Each alias becomes a full frame of its own with the same rectangle, so a record with two
    // aliases adds three frames.
    sheet.frames.push_back(frame);
    for (const std::string& alias : aliases) {
        frame.name = alias;
        sheet.frames.push_back(frame);
    }
    return true;
}

}  // namespace

std::optional<SpriteSheet> SpriteSheetReader::parse(const std::uint8_t* bytes, std::size_t size,
                                                    std::string& reason) {
    const PlistTree::Root root = PlistTree::read(bytes, size, kMaxFileBytes, reason);
    if (!root) return std::nullopt;
    if (plist_get_node_type(root.get()) != PLIST_DICT) {
        reason = std::string("the root is ") + typeName(plist_get_node_type(root.get())) +
                 ", not a dictionary";
        return std::nullopt;
    }
    Fields top(root.get(), "the sheet");
    SpriteSheet sheet;
    // Format 0 holds when there is no metadata or it names no format.
    int format = 0;
    if (plist_t metadata = top.get("metadata", PLIST_DICT, false)) {
        Fields meta(metadata, "\"metadata\"");
        if (plist_t node = meta.get("format", PLIST_UINT, false)) {
            std::uint64_t value = 0;
            plist_get_uint_val(node, &value);
            const auto signedValue = static_cast<std::int64_t>(value);
            // Checked before narrowing to int: 4294967299 would otherwise become 3 and pass.
            if (signedValue < 0 || signedValue > 3) {
                reason = "unsupported format " + std::to_string(signedValue);
                return std::nullopt;
            }
            format = static_cast<int>(signedValue);
        }
        sheet.textureFileName = meta.string("textureFileName", false);
        // Also catches a "format" of the wrong type: get returned null above and left its error in
        // meta.
        if (!meta.ok()) {
            reason = meta.error();
            return std::nullopt;
        }
    }
    // If "metadata" had the wrong type, top already holds that error; this read then returns null
    // and the test below reports the metadata problem.
    plist_t frames = top.get("frames", PLIST_DICT, true);
    if (!top.ok()) {
        reason = top.error();
        return std::nullopt;
    }
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(frames, &it);
    std::unique_ptr<void, decltype(&std::free)> iterator(it, &std::free);
    for (;;) {
        char* key = nullptr;
        plist_t record = nullptr;
        plist_dict_next_item(frames, it, &key, &record);
        std::unique_ptr<char, StringFree> name(key);
        // The null record ends the walk, so an empty "frames" yields a sheet without frames rather
        // than an error.
        if (!record) break;
        const std::string frameName = name ? name.get() : "";
        if (plist_get_node_type(record) != PLIST_DICT) {
            reason = "frame \"" + frameName + "\" is " + typeName(plist_get_node_type(record)) +
                     ", not a dictionary";
            return std::nullopt;
        }
        if (!readFrame(record, frameName, format, sheet, reason)) return std::nullopt;
    }
    return sheet;
}

std::optional<SpriteSheet> SpriteSheetReader::readFile(const std::string& path) {
    std::string reason;
    auto bytes = BoundedFile::read(path, kMaxFileBytes, reason);
    if (!bytes) {
        platform::logWarning("Engine", "Failed to open sprite sheet %s: %s", path.c_str(),
                             reason.c_str());
        return std::nullopt;
    }
    // parse only fills in the reason; logging is left to this method, which knows the path.
    auto sheet = parse(bytes->data(), bytes->size(), reason);
    if (!sheet)
        platform::logWarning("Engine", "Refusing sprite sheet %s: %s", path.c_str(),
                             reason.c_str());
    return sheet;
}

}  // namespace engine
