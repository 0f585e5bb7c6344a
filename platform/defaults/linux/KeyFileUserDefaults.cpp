#include "platform/defaults/linux/KeyFileUserDefaults.h"

#include <glib.h>

#include <memory>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

// One group per kind, so that a value reads back as the kind it was stored as.
constexpr const char* kBoolGroup = "bool";
constexpr const char* kIntegerGroup = "integer";
constexpr const char* kStringGroup = "string";
constexpr const char* kDataGroup = "data";
// Far more than the game ever stores; a larger file is not ours.
constexpr std::uint64_t kMaxDefaultsBytes = 4 << 20;

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// GKeyFile cannot hold keys like these; they would come back as something else.
bool isKeyFileKey(const std::string& key) {
    return !key.empty() && key.find_first_of("=[]\n\r") == std::string::npos &&
           key.front() != ' ' && key.back() != ' ' && key.front() != '#';
}

template <class Read>
void loadGroup(GKeyFile* file, const char* group, const std::string& path, Read read) {
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(file, group, &count, nullptr);
    if (keys == nullptr) {
        return;
    }
    for (gsize i = 0; i < count; ++i) {
        GError* error = nullptr;
        read(keys[i], &error);
        if (error != nullptr) {
            log("Ignoring setting %s in %s: %s", keys[i], path.c_str(), error->message);
            g_error_free(error);
        }
    }
    g_strfreev(keys);
}

}  // namespace

KeyFileUserDefaults::KeyFileUserDefaults(std::string path) : path_(std::move(path)) {
    load();
}

KeyFileUserDefaults::~KeyFileUserDefaults() {
    if (dirty_) {
        save();
    }
}

void KeyFileUserDefaults::synchronize() {
    if (dirty_) {
        if (save()) {
            dirty_ = false;
        }
    } else {
        load();
    }
}

void KeyFileUserDefaults::load() {
    stored_.clear();
    std::optional<std::vector<std::uint8_t>> bytes = Files::readFile(path_, kMaxDefaultsBytes);
    if (!bytes) {
        return;
    }
    KeyFilePtr file(g_key_file_new());
    GError* error = nullptr;
    if (!g_key_file_load_from_data(file.get(), reinterpret_cast<const gchar*>(bytes->data()),
                                   bytes->size(), G_KEY_FILE_NONE, &error)) {
        log("Ignoring unreadable settings file %s: %s", path_.c_str(), error->message);
        g_error_free(error);
        return;
    }
    GKeyFile* kf = file.get();
    loadGroup(kf, kBoolGroup, path_, [&](const char* key, GError** e) {
        gboolean value = g_key_file_get_boolean(kf, kBoolGroup, key, e);
        if (*e == nullptr) {
            stored_.insert_or_assign(key, value != FALSE);
        }
    });
    loadGroup(kf, kIntegerGroup, path_, [&](const char* key, GError** e) {
        gint64 value = g_key_file_get_int64(kf, kIntegerGroup, key, e);
        if (*e == nullptr) {
            stored_.insert_or_assign(key, static_cast<std::int64_t>(value));
        }
    });
    loadGroup(kf, kStringGroup, path_, [&](const char* key, GError** e) {
        gchar* value = g_key_file_get_string(kf, kStringGroup, key, e);
        if (value != nullptr) {
            stored_.insert_or_assign(key, std::string(value));
            g_free(value);
        }
    });
    loadGroup(kf, kDataGroup, path_, [&](const char* key, GError** e) {
        gchar* text = g_key_file_get_string(kf, kDataGroup, key, e);
        if (text == nullptr) {
            return;
        }
        gsize length = 0;
        guchar* decoded = g_base64_decode(text, &length);
        stored_.insert_or_assign(key, Data(decoded, decoded + length));
        g_free(decoded);
        g_free(text);
    });
}

bool KeyFileUserDefaults::save() {
    KeyFilePtr file(g_key_file_new());
    GKeyFile* kf = file.get();
    for (const auto& [key, value] : stored_) {
        if (!isKeyFileKey(key)) {
            log("Not saving setting \"%s\": the name cannot be kept in %s", key.c_str(),
                path_.c_str());
            continue;
        }
        const char* name = key.c_str();
        if (const bool* b = std::get_if<bool>(&value)) {
            g_key_file_set_boolean(kf, kBoolGroup, name, *b);
        } else if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) {
            g_key_file_set_int64(kf, kIntegerGroup, name, *i);
        } else if (const std::string* s = std::get_if<std::string>(&value)) {
            g_key_file_set_string(kf, kStringGroup, name, s->c_str());
        } else if (const Data* d = std::get_if<Data>(&value)) {
            gchar* encoded = g_base64_encode(d->data(), d->size());
            g_key_file_set_string(kf, kDataGroup, name, encoded);
            g_free(encoded);
        }
    }
    gsize length = 0;
    gchar* text = g_key_file_to_data(kf, &length, nullptr);
    bool saved = Files::writeFileAtomically(path_, text, length);
    g_free(text);
    return saved;
}

}  // namespace platform
