#pragma once

#include <string>

#include "platform/defaults/UserDefaults.h"

namespace platform {

// User defaults kept in a GLib key file. A missing file reads as empty; a corrupt one is
// logged and read as empty, and is replaced at the next write.
class KeyFileUserDefaults : public UserDefaults {
public:
    explicit KeyFileUserDefaults(std::string path);
    ~KeyFileUserDefaults() override;

    void synchronize() override;
    const std::string& path() const { return path_; }

private:
    void load();
    bool save();

    std::string path_;
};

}  // namespace platform
