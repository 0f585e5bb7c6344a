#pragma once

#include <functional>
#include <string>

namespace game {

class PlatformMoviePlayer;
class VideoPlayerDelegate;

// The way in to the one movie player from anywhere: each request runs on the main thread, at
// once when the caller is on it, queued on the main loop otherwise. The player is made on
// first use, on the thread taken as the main one from then on.
class MoviePlayer {
public:
    // Plays the file of that name from the caches folder when it is there, else from the
    // bundle (a name with "-iPad" that is missing falls back to the name without it). A movie
    // found nowhere is reported to the delegate as cancelled, on the main loop.
    static void playMovieWithFile(const std::string& file);
    // The bundle's file of that name with its extension.
    static void playMovieWithResourceFile(const std::string& file);
    static void playMovieWithName(const std::string& name, const std::string& type);
    static void cancelPlaying();
    static void setDelegate(VideoPlayerDelegate* delegate);
    static void updateOrientationWithOrientation(int orientation);

    static PlatformMoviePlayer& player();

private:
    static void onMain(std::function<void()> fn);
    static void playPath(const std::string& path);
};

}  // namespace game
