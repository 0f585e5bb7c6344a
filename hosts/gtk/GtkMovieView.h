#pragma once

#include <functional>
#include <string>

#include "platform/movie/MovieView.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkMediaStream GtkMediaStream;
typedef struct _GtkGesture GtkGesture;

namespace hosts {

// The movie in the window: a GTK media file drawn by a picture that covers the window
// (keeping its aspect, cropped), on white, in a layer over the game's GL area. The layer
// takes the pointer while it shows, so a click on it is the skipping tap.
class GtkMovieView : public platform::MovieView {
public:
    // `beforeCallback` runs before any report reaches the game (it makes the GL context
    // current).
    explicit GtkMovieView(std::function<void()> beforeCallback);
    ~GtkMovieView() override;

    // The window's overlay and its size; the movie's layer goes over everything in it.
    void attach(GtkWidget* overlay, int width, int height);
    // Where the game's screen lies in the overlay: the movie covers that rectangle.
    void setFrame(int x, int y, int width, int height);

    // Until the window shows its first frame, a movie asked for waits behind its white layer:
    // opening the file loads GTK's media backend with GStreamer and its decoders, which would
    // hold that frame back. The host holds from its start; the first frame ends the hold and
    // starts a movie that waits (its failure then comes as a report).
    void holdUntilFirstFrame() { held_ = true; }
    void firstFrameShown();

    bool play(const std::string& path, Listener* listener) override;
    void stop() override;
    bool isShowing() const override { return layer_ != nullptr; }
    void setRotation(float degrees) override;

private:
    static void onStreamChanged(GtkMediaStream* stream, void* pspec, void* self);
    static void onPressed(GtkGesture* gesture, int presses, double x, double y, void* self);
    static void onReleased(GtkGesture* gesture, int presses, double x, double y, void* self);
    static void onCancel(GtkGesture* gesture, void* sequence, void* self);
    void placePicture();
    // Opens the file as the stream; false, logged, when it cannot play.
    bool openStream(const std::string& path);
    // Shows the stream in the picture and plays it.
    void startStream();
    // Takes the movie away and hands the report to the listener.
    void finish(void (platform::MovieView::Listener::*report)());

    std::function<void()> beforeCallback_;
    GtkWidget* overlay_ = nullptr;  // held
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    GtkWidget* layer_ = nullptr;    // held while a movie shows
    GtkWidget* picture_ = nullptr;  // inside the layer
    GtkMediaStream* stream_ = nullptr;
    Listener* listener_ = nullptr;
    bool held_ = false;
    std::string waiting_;  // the movie that waits for the first frame
    bool touchedDown_ = false;
    float rotation_ = 0;
};

}  // namespace hosts
