/*
 * Builds buttons out of sprites and drives them from touches. A Menu registers with the touch
 * dispatcher while it is on stage, claims a finger that lands on an enabled item, and follows that
 * one finger until it ends. The item under the finger is kept in selected_, and its selected() and
 * unselected() switch which sprite is visible. On the lift the menu clears its own state first and
 * then runs the item's callback, which may tear down the menu.
 */
#include "engine/nodes/Menu.h"

#include "engine/Director.h"
#include "engine/nodes/Sprite.h"
#include "platform/log/Log.h"

namespace engine {

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item or its menu, or replace the scene.
    auto keep = shared_from_this();
    auto callback = callback_;
    callback(this);
}

std::shared_ptr<MenuItemSprite> MenuItemSprite::create(std::shared_ptr<Sprite> normal,
                                                       std::shared_ptr<Sprite> selected,
                                                       Callback callback,
                                                       std::shared_ptr<Sprite> disabled) {
    // The normal image gives the item its size, so there is no item without one; the other two
    // images may be null.
    if (!normal) return nullptr;
    auto item = std::make_shared<MenuItemSprite>();
    item->setNormalImage(std::move(normal));
    item->setSelectedImage(std::move(selected));
    item->setDisabledImage(std::move(disabled));
    item->setCallback(std::move(callback));
    return item;
}

// Centres the image by its middle, so a selected image of another size grows evenly around the
// item. A 120 by 60 image on a 100 by 40 item reaches 10 points past each side.
void MenuItemSprite::place(const std::shared_ptr<Sprite>& image) {
    if (!image) return;
    image->setAnchorPoint({0.5f, 0.5f});
    image->setPosition({contentSize().width / 2, contentSize().height / 2});
    addChild(image);
}

void MenuItemSprite::setNormalImage(std::shared_ptr<Sprite> image) {
    if (normal_) normal_->removeFromParent();
    normal_ = std::move(image);
    if (normal_) setContentSize(normal_->contentSize());
    // The item's size may just have changed, so the images already placed move to the new centre.
    // A null image leaves the size as it was.
    for (auto* img : {normal_.get(), selected_.get(), disabled_.get()}) {
        if (img) img->setPosition({contentSize().width / 2, contentSize().height / 2});
    }
    place(normal_);
    showImages();
}

void MenuItemSprite::setSelectedImage(std::shared_ptr<Sprite> image) {
    if (selected_) selected_->removeFromParent();
    selected_ = std::move(image);
    place(selected_);
    showImages();
}

void MenuItemSprite::setDisabledImage(std::shared_ptr<Sprite> image) {
    if (disabled_) disabled_->removeFromParent();
    disabled_ = std::move(image);
    place(disabled_);
    showImages();
}

// Shows at most one image. An item that is disabled, or selected, without an image for that state
// keeps showing the normal one. Being disabled wins over being selected.
void MenuItemSprite::showImages() {
    const bool on = isEnabled();
    const bool sel = on && isSelected() && selected_;
    const bool dis = !on && disabled_;
    if (normal_) normal_->setVisible(!sel && !dis);
    if (selected_) selected_->setVisible(sel);
    if (disabled_) disabled_->setVisible(dis);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    showImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    showImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    showImages();
}

std::shared_ptr<MenuItemSprite> MenuItemImage::create(const std::string& normalFile,
                                                      const std::string& selectedFile,
                                                      Callback callback) {
    auto normal = Sprite::create(normalFile);
    if (!normal) {
        platform::logWarning("Engine", "Menu item without its image %s", normalFile.c_str());
        return nullptr;
    }
    auto selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    // A second sprite with the same texture area, not the same sprite again: a node can have only
    // one parent, and the two are shown and hidden separately.
    if (!selected) selected = Sprite::createWithTexture(normal->texture(), normal->textureRect());
    return MenuItemSprite::create(std::move(normal), std::move(selected), std::move(callback));
}

std::shared_ptr<MenuItemSprite> MenuItemImage::createWithFrames(
    std::shared_ptr<SpriteFrame> normal, std::shared_ptr<SpriteFrame> selected, Callback callback) {
    if (!normal) {
        platform::logWarning("Engine", "Menu item without its normal frame");
        return nullptr;
    }
    auto selectedSprite = Sprite::createWithSpriteFrame(selected ? selected : normal);
    return MenuItemSprite::create(Sprite::createWithSpriteFrame(normal), std::move(selectedSprite),
                                  std::move(callback));
}

// The origin of the menu's space lies at the window's centre: in a 480 by 320 window, an item at
// (0, 0) appears at (240, 160) if the menu's parent sits at the window's corner.
Menu::Menu() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    if (auto* director = Director::current()) {
        const Size win = director->winSize();
        setContentSize(win);
        setPosition({win.width / 2, win.height / 2});
    }
}

Menu::~Menu() {
    // Covers a menu destroyed without onExit, since the dispatcher holds a plain pointer to it.
    if (auto* director = Director::current(); director && registered_) {
        director->touchDispatcher().removeTargetedHandler(this);
    }
}

std::shared_ptr<Menu> Menu::create() {
    return std::make_shared<Menu>();
}

std::shared_ptr<Menu> Menu::createWithItem(std::shared_ptr<MenuItem> item) {
    auto menu = create();
    if (item) menu->addChild(std::move(item));
    return menu;
}

void Menu::onEnter() {
    Node::onEnter();
    if (auto* director = Director::current(); director && !registered_) {
        director->touchDispatcher().addTargetedHandler(this, kHandlerPriority, true);
        registered_ = true;
    }
}

void Menu::onExit() {
    if (auto* director = Director::current(); director && registered_) {
        director->touchDispatcher().removeTargetedHandler(this);
        registered_ = false;
    }
    // Removing the handler drops its claims without a touchCancelled call, so the highlight and
    // the tracked finger have to be cleared here. Otherwise the menu would refuse new touches when
    // it enters again.
    if (selected_) selected_->unselected();
    selected_.reset();
    trackedTouch_ = -1;
    Node::onExit();
}

bool Menu::takesTouches() const {
    if (!enabled_) return false;
    // Starts at the menu itself and climbs to the root, because a hidden ancestor hides the menu
    // without changing its own visible flag.
    for (const Node* n = this; n; n = n->parent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

std::shared_ptr<MenuItem> Menu::itemForTouch(const Touch& touch) const {
    auto* director = Director::current();
    if (!director) return nullptr;
    const Vec2 world = director->convertToGL(touch.location);
    const auto& kids = children();
    // Walks from the back of the child list, where the items drawn last are, so the topmost of two
    // overlapping items answers.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto item = std::dynamic_pointer_cast<MenuItem>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The point is tested in the item's own space, so a rotated or scaled item is hit by its
        // real shape and not by its bounding box.
        const Vec2 local = item->convertToNodeSpace(world);
        const Size s = item->contentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(const Touch& touch) {
    // One finger at a time: while one is tracked, a second is not claimed and passes on to the
    // handlers after this menu. The value -1 stands for no finger, so ids must not be negative.
    if (trackedTouch_ >= 0 || !takesTouches()) return false;
    auto item = itemForTouch(touch);
    if (!item) return false;
    trackedTouch_ = touch.id;
    selected_ = item;
    selected_->selected();
    return true;
}

void Menu::touchMoved(const Touch& touch) {
    if (touch.id != trackedTouch_) return;
    auto item = itemForTouch(touch);
    if (item == selected_) return;
    if (selected_) selected_->unselected();
    // May become null when the finger slides off. The finger stays tracked, so sliding back on, or
    // onto another item, selects again.
    selected_ = item;
    if (selected_) selected_->selected();
}

void Menu::touchEnded(const Touch& touch) {
    if (touch.id != trackedTouch_) return;
    // Both members are cleared before the callback, so an onExit or a new touch that it sets off
    // finds the menu idle. A finger that slid off every item leaves null here and activates
    // nothing.
    trackedTouch_ = -1;
    auto item = std::move(selected_);
    if (!item) return;
    // The item's callback may remove this menu or replace the scene.
    auto keep = shared_from_this();
    item->unselected();
    item->activate();
}

void Menu::touchCancelled(const Touch& touch) {
    if (touch.id != trackedTouch_) return;
    trackedTouch_ = -1;
    if (selected_) selected_->unselected();
    selected_.reset();
}

}  // namespace engine
