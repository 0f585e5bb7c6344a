#pragma once

#include <set>
#include <string>
#include <vector>

typedef struct _GKeyFile GKeyFile;

#include "platform/defaults/UserDefaults.h"

namespace platform {

// User defaults kept in a GLib key file. A missing file reads as empty; a corrupt one is
// logged and read as empty, and is replaced at the next write. A value that cannot be read is
// logged once, answers as if absent and is written back as it stood until the game sets it.
// Temporary files that a killed save left beside the file are removed at the start.
//
// Several games may share the file (runs side by side): a write takes a lock beside it, reads
// the file afresh and puts on it only the keys this one changed, so that nobody's change is
// lost to another's older copy.
class KeyFileUserDefaults : public UserDefaults {
public:
    explicit KeyFileUserDefaults(std::string path);
    ~KeyFileUserDefaults() override;

    void synchronize() override;
    std::int64_t updateInteger(const std::string& key,
                               const std::function<std::int64_t(std::int64_t)>& change) override;
    const std::string& path() const { return path_; }

private:
    struct Unreadable {
        std::string group, key, raw;
    };

    void load();
    // Under the lock: the file as it stands now, with this one's changes on it, written.
    bool save(const std::function<void()>& beforeWriting = nullptr);
    bool write();
    template <class Read>
    void loadGroup(GKeyFile* file, const char* group, Read read);
    void reportOnce(const std::string& line);

    std::string path_;
    std::vector<Unreadable> unreadable_;
    std::set<std::string> reported_;
};

}  // namespace platform
