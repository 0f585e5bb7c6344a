/*
 * Turns the bytes of a property list into a tree of PropertyList values that own their data.
 * readFile loads a bounded file and hands it to parse; parse gets libplist's tree from
 * PlistTree::read, and PropertyListBuilder copies it node by node. Because the contents are
 * copied, libplist's tree can be freed as soon as parse returns. The step that fails supplies the
 * reason.
 */
#include "engine/textures/formats/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

#include "engine/textures/formats/BoundedFile.h"
#include "engine/textures/formats/PlistTree.h"

namespace engine {

// Turns libplist's tree into values; a friend so it can fill the private fields.
class PropertyListBuilder {
public:
    // Recurses once per nesting level, so the depth of the tree is the depth of the call stack;
    // nodes should come from PlistTree::read, which refuses input that is too deep.
    static PropertyList build(plist_t node) {
        PropertyList value;
        switch (plist_get_node_type(node)) {
            case PLIST_BOOLEAN: {
                std::uint8_t b = 0;
                plist_get_bool_val(node, &b);
                value.type_ = PropertyList::Type::Boolean;
                value.boolean_ = b != 0;
                break;
            }
            case PLIST_UINT: {
                std::uint64_t raw = 0;
                plist_get_uint_val(node, &raw);
                value.type_ = PropertyList::Type::Integer;
                // The signed cast brings back negative numbers: raw bits of all ones become -1,
                // not 18446744073709551615.
                value.number_ = static_cast<double>(static_cast<std::int64_t>(raw));
                break;
            }
            case PLIST_REAL:
                value.type_ = PropertyList::Type::Real;
                plist_get_real_val(node, &value.number_);
                break;
            case PLIST_STRING: {
                std::uint64_t length = 0;
                const char* text = plist_get_string_ptr(node, &length);
                value.type_ = PropertyList::Type::String;
                // The pointer belongs to the node; copying by length keeps any zero bytes inside
                // the text.
                if (text) value.string_.assign(text, static_cast<std::size_t>(length));
                break;
            }
            case PLIST_ARRAY: {
                value.type_ = PropertyList::Type::Array;
                const std::uint32_t count = plist_array_get_size(node);
                value.array_.reserve(count);
                for (std::uint32_t i = 0; i < count; ++i) {
                    value.array_.push_back(build(plist_array_get_item(node, i)));
                }
                break;
            }
            case PLIST_DICT: {
                value.type_ = PropertyList::Type::Dictionary;
                plist_dict_iter it = nullptr;
                plist_dict_new_iter(node, &it);
                std::unique_ptr<void, decltype(&std::free)> iterator(it, &std::free);
                for (;;) {
                    char* key = nullptr;
                    plist_t item = nullptr;
                    // libplist allocates the key for the caller, hence the free, but the item
                    // still belongs to the dictionary. A null item marks the end.
                    plist_dict_next_item(node, it, &key, &item);
                    std::unique_ptr<char, decltype(&std::free)> name(key, &std::free);
                    if (!item) break;
                    value.dictionary_[name ? name.get() : ""] = build(item);
                }
                break;
            }
            case PLIST_DATE:
                value.type_ = PropertyList::Type::Date;
                break;
            case PLIST_DATA:
                value.type_ = PropertyList::Type::Data;
                break;
            // Other node kinds, such as a UID, stay Type::None and do not fail the parse.
            default:
                break;
        }
        return value;
    }
};

std::optional<PropertyList> PropertyList::parse(const std::uint8_t* bytes, std::size_t size,
                                                std::string& reason) {
    const PlistTree::Root root = PlistTree::read(bytes, size, kMaxFileBytes, reason);
    if (!root) return std::nullopt;
    return PropertyListBuilder::build(root.get());
}

std::optional<PropertyList> PropertyList::readFile(const std::string& path, std::string& reason) {
    auto bytes = BoundedFile::read(path, kMaxFileBytes, reason);
    if (!bytes) return std::nullopt;
    return parse(bytes->data(), bytes->size(), reason);
}

// The pointer leads into this object's own map, so it must not be kept after this value is
// destroyed or assigned to.
const PropertyList* PropertyList::get(const std::string& key) const {
    if (type_ != Type::Dictionary) return nullptr;
    auto it = dictionary_.find(key);
    return it == dictionary_.end() ? nullptr : &it->second;
}

}  // namespace engine
