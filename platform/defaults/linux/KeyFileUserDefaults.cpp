/*
 * Keeps the settings in a GLib key file that several processes may share. load replaces what is in
 * memory with the file's contents. save takes a lock, loads the file afresh, lays this object's
 * own changed keys over it and writes the whole again, so that changes to other keys by other
 * processes survive. synchronize saves when something is dirty and loads otherwise. Entries that
 * cannot be read are set aside by loadGroup and put back by write.
 */
#include "platform/defaults/linux/KeyFileUserDefaults.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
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
    // The key "a=b" with the value 1 would be written as "a=b=1" and read back as the key "a" with
    // the value "b=1".
    return !key.empty() && key.find_first_of("=[]\n\r") == std::string::npos &&
           key.front() != ' ' && key.back() != ' ' && key.front() != '#';
}

// Strict base64, as g_base64_encode writes it: g_base64_decode itself skips what it cannot read
// and answers whatever is left.
bool isBase64(const char* text) {
    std::size_t length = 0, padding = 0;
    for (const char* c = text; *c; ++c, ++length) {
        const bool alphabet = g_ascii_isalnum(*c) || *c == '+' || *c == '/';
        if (*c == '=') {
            ++padding;
        } else if (!alphabet || padding > 0) {
            return false;
        }
    }
    // The length counts the padding too: "TQ==" passes with length 4 and padding 2, "TQ=" fails on
    // its length, and "T=Q=" fails above because a letter follows padding. Empty text passes and
    // stands for empty data.
    return length % 4 == 0 && padding <= 2;
}

// Holds the lock beside the defaults file for as long as it lives; without a lock (a folder
// that cannot be made) the write goes on unguarded, as it did before there were locks.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        const auto slash = path.rfind('/');
        // open creates the file but not its folder, which may be absent on a first run.
        if (slash != std::string::npos && slash > 0) Files::makeFolders(path.substr(0, slash));
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        // Waits until the other holder lets go. A signal may interrupt the wait, which is then
        // taken up again; another error goes on without the lock.
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

KeyFileUserDefaults::KeyFileUserDefaults(std::string path) : path_(std::move(path)) {
    Files::removeStaleTemporaries(path_);
    load();
}

void KeyFileUserDefaults::reportOnce(const std::string& line) {
    // synchronize may load the same file many times in a run; the set keeps one bad entry from
    // being logged each time.
    if (reported_.insert(line).second) logWarning("Platform", "%s", line.c_str());
}

template <class Read>
void KeyFileUserDefaults::loadGroup(GKeyFile* file, const char* group, Read read) {
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(file, group, &count, nullptr);
    // A group that is not in the file gives null here, which is no error.
    if (keys == nullptr) {
        return;
    }
    for (gsize i = 0; i < count; ++i) {
        GError* error = nullptr;
        // `read` either stores the value itself or sets the error. An error is what sends the
        // entry to unreadable_.
        read(keys[i], &error);
        if (error != nullptr) {
            gchar* raw = g_key_file_get_value(file, group, keys[i], nullptr);
            // Kept as it stands in the file, so that saving does not turn it into something.
            unreadable_.push_back({group, keys[i], raw ? raw : ""});
            reportOnce(std::string("Ignoring setting ") + keys[i] + " in " + path_ + ": " +
                       error->message);
            g_free(raw);
            g_error_free(error);
        }
    }
    g_strfreev(keys);
}

KeyFileUserDefaults::~KeyFileUserDefaults() {
    // Changes never synchronized are written here; if this save fails there is no later try.
    if (dirty_) {
        save();
    }
}

void KeyFileUserDefaults::synchronize() {
    if (dirty_) {
        // After a failed save both dirty_ and changed_ stay as they are, so the next call tries
        // again.
        if (save()) {
            dirty_ = false;
        }
    } else {
        load();
    }
}

void KeyFileUserDefaults::load() {
    // Unsaved changes are dropped here as well, so a caller with some pending must set them aside
    // first, as save does. If the file cannot be read, the store stays empty and registered
    // defaults answer.
    stored_.clear();
    unreadable_.clear();
    std::optional<std::vector<std::uint8_t>> bytes = Files::readFile(path_, kMaxDefaultsBytes);
    if (!bytes) {
        return;
    }
    KeyFilePtr file(g_key_file_new());
    GError* error = nullptr;
    if (!g_key_file_load_from_data(file.get(), reinterpret_cast<const gchar*>(bytes->data()),
                                   bytes->size(), G_KEY_FILE_NONE, &error)) {
        reportOnce("Ignoring unreadable settings file " + path_ + ": " + error->message);
        g_error_free(error);
        return;
    }
    GKeyFile* kf = file.get();
    // The groups fill one map, so a key standing in several ends as the kind read last: true under
    // "bool" and 5 under "integer" gives 5.
    loadGroup(kf, kBoolGroup, [&](const char* key, GError** e) {
        gboolean value = g_key_file_get_boolean(kf, kBoolGroup, key, e);
        if (*e == nullptr) {
            stored_.insert_or_assign(key, value != FALSE);
        }
    });
    loadGroup(kf, kIntegerGroup, [&](const char* key, GError** e) {
        gint64 value = g_key_file_get_int64(kf, kIntegerGroup, key, e);
        if (*e == nullptr) {
            stored_.insert_or_assign(key, static_cast<std::int64_t>(value));
        }
    });
    loadGroup(kf, kStringGroup, [&](const char* key, GError** e) {
        // GLib answers a string even with an error: what it made of an escape it cannot read.
        gchar* value = g_key_file_get_string(kf, kStringGroup, key, e);
        if (value != nullptr && *e == nullptr) stored_.insert_or_assign(key, std::string(value));
        g_free(value);
    });
    loadGroup(kf, kDataGroup, [&](const char* key, GError** e) {
        gchar* text = g_key_file_get_string(kf, kDataGroup, key, e);
        if (text == nullptr || *e != nullptr) {
            g_free(text);
            return;
        }
        if (!isBase64(text)) {
            // Setting the error by hand makes loadGroup treat this like GLib's own failures: the
            // raw text is kept and the entry reported.
            g_set_error_literal(e, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE,
                                "not base64 data");
            g_free(text);
            return;
        }
        gsize length = 0;
        guchar* decoded = g_base64_decode(text, &length);
        stored_.insert_or_assign(key, Data(decoded, decoded + length));
        g_free(decoded);
        g_free(text);
    });
}

std::int64_t KeyFileUserDefaults::updateInteger(
    const std::string& key, const std::function<std::int64_t(std::int64_t)>& change) {
    std::int64_t value = 0;
    // `change` runs under the lock, after the reload. If this object last saw 5 and another
    // process has since written 7, adding one stores 8, unless an unsaved value of its own for the
    // key takes precedence. `change` must not call updateInteger on this store: it would wait
    // forever for the lock already held.
    if (save([&] {
            value = change(integerForKey(key));
            store(key, value);
        })) {
        // store has just set dirty_ again, so it is cleared once the write has succeeded. After a
        // failure the new value stays in memory and the next synchronize tries to write it.
        dirty_ = false;
    } else {
        dirty_ = true;
    }
    return value;
}

bool KeyFileUserDefaults::save(const std::function<void()>& beforeWriting) {
    FileLock lock(path_ + ".lock");
    // What this one changed, put back on the file as others left it.
    std::map<std::string, std::optional<DefaultsValue>> mine;
    // Copied out before load clears stored_. An empty optional marks a removed key, which must
    // also be removed from what the file brings back.
    for (const std::string& key : changed_) {
        const auto found = stored_.find(key);
        mine[key] = found == stored_.end() ? std::nullopt : std::optional(found->second);
    }
    load();
    for (auto& [key, value] : mine) {
        if (value) {
            stored_.insert_or_assign(key, std::move(*value));
        } else {
            stored_.erase(key);
        }
    }
    // Runs on the merged values and may change more keys; these go into the same write.
    if (beforeWriting) beforeWriting();
    if (!write()) return false;
    // Cleared only after a successful write, or the next save would no longer know which values
    // are its own. dirty_ is left to the callers.
    changed_.clear();
    return true;
}

bool KeyFileUserDefaults::write() {
    KeyFilePtr file(g_key_file_new());
    GKeyFile* kf = file.get();
    for (const auto& [key, value] : stored_) {
        // Such a setting lasts in memory until the next load. Skipping it does not make the write
        // count as failed.
        if (!isKeyFileKey(key)) {
            logWarning("Platform", "Not saving setting \"%s\": the name cannot be kept in %s",
                       key.c_str(), path_.c_str());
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
    for (const Unreadable& entry : unreadable_) {
        // A value set since then replaces the unreadable text: with "12x" kept for an integer,
        // storing 13 under that key drops "12x". Otherwise the text goes back raw, without being
        // escaped a second time.
        if (!stored_.count(entry.key)) {
            g_key_file_set_value(kf, entry.group.c_str(), entry.key.c_str(), entry.raw.c_str());
        }
    }
    gsize length = 0;
    gchar* text = g_key_file_to_data(kf, &length, nullptr);
    bool saved = Files::writeFileAtomically(path_, text, length);
    g_free(text);
    return saved;
}

}  // namespace platform
