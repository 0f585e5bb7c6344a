#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/input/Touch.h"
#include "engine/nodes/Node.h"

namespace engine {

class Sprite;
struct SpriteFrame;

// A button of a menu: shows itself selected while a finger is on it and calls its callback
// when the finger lifts on it. Centred on its position.
class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    MenuItem();
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }

    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    virtual void activate();
    // The touch area in the item's parent's space.
    Rect rect() const { return boundingBox(); }

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// A menu item drawn by sprites: one for normal, one while selected (it may be larger or scaled;
// it is centred on the item), and one when disabled.
class MenuItemSprite : public MenuItem {
public:
    static std::shared_ptr<MenuItemSprite> create(std::shared_ptr<Sprite> normal,
                                                  std::shared_ptr<Sprite> selected,
                                                  Callback callback,
                                                  std::shared_ptr<Sprite> disabled = nullptr);

    const std::shared_ptr<Sprite>& normalImage() const { return normal_; }
    const std::shared_ptr<Sprite>& selectedImage() const { return selected_; }
    void setNormalImage(std::shared_ptr<Sprite> image);
    void setSelectedImage(std::shared_ptr<Sprite> image);
    void setDisabledImage(std::shared_ptr<Sprite> image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void place(const std::shared_ptr<Sprite>& image);
    void showImages();

    std::shared_ptr<Sprite> normal_, selected_, disabled_;
};

// A menu item from image files or sprite frames.
class MenuItemImage : public MenuItemSprite {
public:
    // Null, with a log line, when the normal image cannot be loaded; a missing selected image
    // falls back to the normal one.
    static std::shared_ptr<MenuItemSprite> create(const std::string& normalFile,
                                                  const std::string& selectedFile,
                                                  Callback callback);
    static std::shared_ptr<MenuItemSprite> createWithFrames(std::shared_ptr<SpriteFrame> normal,
                                                            std::shared_ptr<SpriteFrame> selected,
                                                            Callback callback);
};

// Holds menu items and gives them touches: the topmost menu under a finger takes it. A hidden
// menu (or one under a hidden parent) or a disabled one takes no touches. Items are placed in
// the menu's space; by default the menu sits at the window's centre.
class Menu : public Node, public TargetedTouchHandler {
public:
    static constexpr int kHandlerPriority = -128;

    Menu();
    ~Menu() override;
    static std::shared_ptr<Menu> create();
    static std::shared_ptr<Menu> createWithItem(std::shared_ptr<MenuItem> item);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    void onEnter() override;
    void onExit() override;

    bool touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    long touchOrder() const override { return drawOrder(); }

private:
    std::shared_ptr<MenuItem> itemForTouch(const Touch& touch) const;
    bool takesTouches() const;

    bool enabled_ = true;
    bool registered_ = false;
    std::shared_ptr<MenuItem> selected_;
    int trackedTouch_ = -1;
};

}  // namespace engine
