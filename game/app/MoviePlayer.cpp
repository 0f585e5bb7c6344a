/*
 * Looks up a movie's file by name and hands its path to the single platform player on the main
 * thread. The search narrows step by step: the caches folder, then the bundle by name and
 * extension, then the bundle again without the tablet suffix. The lookups run on the caller's
 * thread, and the resulting request goes through onMain. An empty path travels the same way as a
 * found one, so the player still learns of a movie that is missing.
 */
#include "game/app/MoviePlayer.h"

#include <mutex>
#include <thread>

#include "game/app/PlatformMoviePlayer.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/runloop/RunLoop.h"

namespace game {

namespace {

std::mutex playerLock;
std::thread::id mainThread;

std::string existing(const std::string& path) {
    return platform::Files::exists(path) ? path : std::string();
}

}  // namespace

PlatformMoviePlayer& MoviePlayer::player() {
    // The lock also covers mainThread: whoever has been through here sees the id that the first
    // caller wrote.
    std::lock_guard<std::mutex> lock(playerLock);
    static PlatformMoviePlayer* player = [] {
        mainThread = std::this_thread::get_id();
        // Kept for the process, like the platform's own player.
        return new PlatformMoviePlayer();
    }();
    return *player;
}

void MoviePlayer::onMain(std::function<void()> fn) {
    // Called for its side effect: mainThread names no thread until the player is made, so the
    // comparison below depends on this.
    player();
    if (std::this_thread::get_id() == mainThread) {
        fn();
        return;
    }
    if (auto* runLoop = platform::Services::current().runLoop) {
        runLoop->postToMain(std::move(fn));
    } else {
        platform::logWarning("Game",
                             "Movie player: asked off the main thread with no run loop; ignored");
    }
}

void MoviePlayer::playMovieWithFile(const std::string& file) {
    const auto* files = platform::Services::current().files;
    if (files && !file.empty()) {
        const std::string cached = existing(files->cachesPath() + "/" + file);
        if (!cached.empty()) {
            playPath(cached);
            return;
        }
    }
    playMovieWithResourceFile(file);
}

void MoviePlayer::playMovieWithResourceFile(const std::string& file) {
    // The last dot splits the name: "a.b.mp4" gives "a.b" and "mp4".
    const auto dot = file.rfind('.');
    if (dot == std::string::npos) {
        playMovieWithName(file, "");
    } else {
        playMovieWithName(file.substr(0, dot), file.substr(dot + 1));
    }
}

void MoviePlayer::playMovieWithName(const std::string& name, const std::string& type) {
    const auto* files = platform::Services::current().files;
    const auto bundled = [&](const std::string& base) {
        if (!files || base.empty()) return std::string();
        return existing(files->bundleFile(type.empty() ? base : base + "." + type));
    };
    std::string path = bundled(name);
    if (path.empty()) {
        // "intro-iPad" of type "mp4" is tried as intro-iPad.mp4 and then, with these five
        // characters erased, as intro.mp4.
        if (const auto at = name.find("-iPad"); at != std::string::npos) {
            path = bundled(std::string(name).erase(at, 5));
        }
    }
    if (path.empty()) {
        platform::logWarning("Game", "Movie player: %s%s%s is not in the bundle", name.c_str(),
                             type.empty() ? "" : ".", type.c_str());
    }
    playPath(path);
}

void MoviePlayer::playPath(const std::string& path) {
    onMain([path] { player().playMovieAtPath(path); });
}

void MoviePlayer::cancelPlaying() {
    onMain([] { player().cancelPlaying(); });
}

void MoviePlayer::setDelegate(VideoPlayerDelegate* delegate) {
    onMain([delegate] { player().setDelegate(delegate); });
}

void MoviePlayer::updateOrientationWithOrientation(int orientation) {
    onMain([orientation] { player().updateOrientationWithOrientation(orientation); });
}

}  // namespace game
