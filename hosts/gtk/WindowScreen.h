#pragma once

namespace hosts {

// The game's screen in a window of any size: the director draws into a framebuffer of the
// device profile's pixel size, the game's window whatever the real one is, and each frame that
// picture is drawn into the window's framebuffer at the profile's aspect, as large as fits,
// centred on black. Needs the window's GL context current, for its whole life.
class WindowScreen {
public:
    WindowScreen(int width, int height);
    ~WindowScreen();
    WindowScreen(const WindowScreen&) = delete;
    WindowScreen& operator=(const WindowScreen&) = delete;

    bool isComplete() const { return complete_; }
    // The game's framebuffer, with a viewport over all of it.
    void bind() const;
    // Draws the game's picture into `target`, a framebuffer `width` x `height` pixels, and
    // leaves `target` bound.
    void present(unsigned target, int width, int height);

private:
    int width_, height_;
    unsigned framebuffer_ = 0;
    unsigned texture_ = 0;
    unsigned program_ = 0;
    bool complete_ = false;
};

}  // namespace hosts
