/*
 * Vets property-list bytes by walking them in place, stopping at the first broken rule with its
 * reason filled in. PlistLimits::check picks the route by the leading bytes: a "bplist00" header
 * goes to BinaryWalk, other input to the tag scan in checkXML. The binary route validates the
 * trailer and offset table first, because every later read relies on those bounds, then goes depth
 * first over object references. Totals flow upward from finished children to parents, so a shared
 * object is visited once but counted for each reference to it.
 */
#include "engine/textures/formats/PlistLimits.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace engine {

namespace {

constexpr std::size_t kBinaryHeader = 8;
constexpr std::size_t kTrailer = 32;

// Most significant byte first: bytes 01 02 give 258. `width` may be at most 8, the most the result
// can hold, and the caller must already know that `width` bytes are readable at `p`.
std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | p[i];
    return value;
}

// Depth-first walk with its own stack in place of recursion, so nesting in the input costs heap
// memory and not call stack. The bytes are borrowed and must outlive the object.
class BinaryWalk {
public:
    BinaryWalk(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    // Needs at least kTrailer bytes, which check() guarantees; with fewer, the trailer pointer
    // would fall before the buffer.
    bool run(std::string& reason) {
        const std::uint8_t* trailer = bytes_ + size_ - kTrailer;
        offsetWidth_ = trailer[6];
        refWidth_ = trailer[7];
        const std::uint64_t objects = readBigEndian(trailer + 8, 8);
        const std::uint64_t top = readBigEndian(trailer + 16, 8);
        tableStart_ = readBigEndian(trailer + 24, 8);
        if (offsetWidth_ < 1 || offsetWidth_ > 8 || refWidth_ < 1 || refWidth_ > 8) {
            reason = "binary property list has bad offset or reference sizes";
            return false;
        }
        const std::uint64_t tableEnd = size_ - kTrailer;
        // The order matters: `tableStart_` must be known to be at most `tableEnd` before the
        // subtraction, or it would wrap. Dividing, not multiplying, keeps a huge object count from
        // overflowing: a 100-byte table with 2-byte offsets admits at most 50 objects. This also
        // ties the three vectors below to the file size.
        if (tableStart_ < kBinaryHeader || tableStart_ > tableEnd || objects == 0 ||
            objects > (tableEnd - tableStart_) / offsetWidth_ || top >= objects) {
            reason = "binary property list has a bad object table";
            return false;
        }
        objects_ = objects;
        state_.assign(objects, kNew);
        nodes_.assign(objects, 0);
        depth_.assign(objects, 0);
        return walkFrom(top, reason);
    }

private:
    // kActive means the object is on the stack, so it is an ancestor of whatever is being read;
    // kDone means its totals are final.
    enum State : std::uint8_t { kNew, kActive, kDone };
    struct Frame {
        std::uint64_t object;
        std::uint64_t refsAt;  // where the next reference is read
        std::uint64_t refsLeft;
    };

    // Finds the references of a container object (array, set, dictionary); none for others.
    // Strings may hold no NUL: libplist asserts on one when the text is read out.
    bool references(std::uint64_t object, Frame& frame, std::string& reason) const {
        // No references is the default, so scalars and strings become leaves. `object` must be
        // below `objects_`, which run() checks for the top object and walkFrom() for each child.
        frame = {object, 0, 0};
        const std::uint64_t offset =
            readBigEndian(bytes_ + tableStart_ + object * offsetWidth_, offsetWidth_);
        if (offset < kBinaryHeader || offset >= tableStart_) {
            reason = "binary property list object " + std::to_string(object) +
                     " lies outside the object area";
            return false;
        }
        const std::uint8_t marker = bytes_[offset];
        const unsigned type = marker >> 4;
        const bool container = type == 0xA || type == 0xC || type == 0xD;
        const bool text = type == 0x5 || type == 0x6;
        if (!container && !text) return true;
        // The low four bits hold the count unless they are all set. Marker D3 is a dictionary of 3
        // entries; 5F 11 01 00 is a string whose count, 256, sits in two bytes.
        std::uint64_t count = marker & 0xF;
        std::uint64_t at = offset + 1;
        if (count == 0xF) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (at >= tableStart_ || (bytes_[at] & 0xF0) != 0x10 || (bytes_[at] & 0x0F) > 3) {
                reason =
                    "binary property list object " + std::to_string(object) + " has a bad count";
                return false;
            }
            const std::size_t width = std::size_t(1) << (bytes_[at] & 0x0F);
            // `at` is below `tableStart_` here, so the subtraction cannot wrap. Passing this test
            // leaves `at` no further than `tableStart_`, which the room calculations below depend
            // on.
            if (width > tableStart_ - at - 1) {
                reason = "binary property list object " + std::to_string(object) +
                         " has a count past the objects";
                return false;
            }
            count = readBigEndian(bytes_ + at + 1, width);
            at += 1 + width;
        }
        if (text) {
            const std::uint64_t unit = type == 0x6 ? 2 : 1;
            if (count > (tableStart_ - at) / unit) {
                reason = "binary property list string runs past the objects";
                return false;
            }
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::uint8_t* c = bytes_ + at + i * unit;
                // A two-byte character is NUL when both bytes are zero; 00 41 is an ordinary
                // letter.
                if (c[0] == 0 && (unit == 1 || c[1] == 0)) {
                    reason = "binary property list string holds a NUL character";
                    return false;
                }
            }
            return true;
        }
        // A dictionary entry takes two references, key and value, so 3 entries give 6. Comparing
        // with `room / perEntry` keeps the later product from overflowing.
        const std::uint64_t perEntry = type == 0xD ? 2 : 1;
        const std::uint64_t room = (tableStart_ - at) / refWidth_;
        if (count > room / perEntry) {
            reason = "binary property list container of " + std::to_string(count) +
                     " entries runs past the objects";
            return false;
        }
        frame.refsAt = at;
        frame.refsLeft = count * perEntry;
        return true;
    }

    bool walkFrom(std::uint64_t top, std::string& reason) {
        std::vector<Frame> stack;
        Frame frame;
        if (!references(top, frame, reason)) return false;
        state_[top] = kActive;
        stack.push_back(frame);
        while (!stack.empty()) {
            Frame& current = stack.back();
            if (current.refsLeft == 0) {
                // Copied out because pop_back() destroys the frame `current` refers to.
                const std::uint64_t done = current.object;
                // Until now the totals covered children only; adding the object itself makes a
                // leaf 1 node and 1 level deep.
                nodes_[done] += 1;
                depth_[done] += 1;
                state_[done] = kDone;
                stack.pop_back();
                if (nodes_[done] > PlistLimits::kMaxNodes) {
                    reason = "property list expands to more than " +
                             std::to_string(PlistLimits::kMaxNodes) + " values";
                    return false;
                }
                // The stack limit below misses a finished object reused further down: a subtree 20
                // deep under a chain of 15 makes 35 levels, with no second descent.
                if (depth_[done] > std::uint64_t(PlistLimits::kMaxDepth)) {
                    reason = "property list nests deeper than " +
                             std::to_string(PlistLimits::kMaxDepth) + " levels";
                    return false;
                }
                if (!stack.empty()) addChild(stack.back().object, done);
                continue;
            }
            const std::uint64_t child = readBigEndian(bytes_ + current.refsAt, refWidth_);
            current.refsAt += refWidth_;
            current.refsLeft -= 1;
            if (child >= objects_) {
                reason = "binary property list refers to missing object " + std::to_string(child);
                return false;
            }
            // An ancestor as child is a cycle, which would expand without end.
            if (state_[child] == kActive) {
                reason =
                    "binary property list refers to itself (object " + std::to_string(child) + ")";
                return false;
            }
            // Not walked again, but its totals count again. If each level refers twice to the one
            // below, totals run 1, 3, 7; 18 levels give 262143 and pass, 19 exceed the limit.
            if (state_[child] == kDone) {
                addChild(current.object, child);
                continue;
            }
            if (stack.size() >= std::size_t(PlistLimits::kMaxDepth)) {
                reason = "property list nests deeper than " +
                         std::to_string(PlistLimits::kMaxDepth) + " levels";
                return false;
            }
            if (!references(child, frame, reason)) return false;
            state_[child] = kActive;
            stack.push_back(frame);  // `current` is not used past this point
        }
        return true;
    }

    void addChild(std::uint64_t parent, std::uint64_t child) {
        // Saturating: the total is checked when the parent is done.
        nodes_[parent] = std::min(nodes_[parent] + nodes_[child], PlistLimits::kMaxNodes + 1);
        depth_[parent] = std::max(depth_[parent], depth_[child]);
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::uint64_t tableStart_ = 0;
    std::uint64_t objects_ = 0;
    std::size_t offsetWidth_ = 0, refWidth_ = 0;
    std::vector<State> state_;
    std::vector<std::uint64_t> nodes_;
    std::vector<std::uint64_t> depth_;
};

// Counts opening tags and tracks open containers without matching names. `<plist><dict><array>` is
// 3 elements at depth 2, since other tags do not add depth.
bool checkXML(std::string_view text, std::string& reason) {
    int depth = 0;
    std::uint64_t elements = 0;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = text.substr(i);
        // Skipped whole, so tags inside a comment are not counted.
        if (rest.starts_with("<!--")) {
            const std::size_t end = text.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        const std::size_t close = text.find('>', i);
        if (close == std::string_view::npos) break;
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        i = close + 1;
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        const bool closing = tag[0] == '/';
        const std::string_view name = closing ? tag.substr(1) : tag;
        const bool container = name.starts_with("array") || name.starts_with("dict");
        if (closing) {
            // A stray closing tag cannot push the depth below zero and so buy extra nesting later.
            if (container && depth > 0) --depth;
            continue;
        }
        if (++elements > PlistLimits::kMaxNodes) {
            reason = "property list has more than " + std::to_string(PlistLimits::kMaxNodes) +
                     " elements";
            return false;
        }
        // A self-closing `<dict/>` counts as an element but opens no level, as no closing tag will
        // follow.
        if (container && tag.back() != '/' && ++depth > PlistLimits::kMaxDepth) {
            reason = "property list nests deeper than " + std::to_string(PlistLimits::kMaxDepth) +
                     " levels";
            return false;
        }
    }
    return true;
}

}  // namespace

bool PlistLimits::check(const std::uint8_t* bytes, std::size_t size, std::string& reason) {
    if (!bytes || size == 0) {
        reason = "empty property list";
        return false;
    }
    // Must precede the NUL test, since binary lists normally contain zero bytes.
    if (size >= kBinaryHeader && std::memcmp(bytes, "bplist00", kBinaryHeader) == 0) {
        if (size < kBinaryHeader + kTrailer) {
            reason = "binary property list is shorter than its header and trailer";
            return false;
        }
        return BinaryWalk(bytes, size).run(reason);
    }
    // XML has no NUL characters; libplist would take one into a string and assert on it.
    if (std::memchr(bytes, 0, size)) {
        reason = "property list text holds a NUL byte";
        return false;
    }
    return checkXML(std::string_view(reinterpret_cast<const char*>(bytes), size), reason);
}

}  // namespace engine
