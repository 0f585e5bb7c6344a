/*
 * Animates the accessory box as several action sequences started together on different nodes and
 * kept in step by shared durations. Opening squashes the box first and then raises the shelf;
 * closing lowers the shelf first and then squashes the box. Actions running on the shelf serve as
 * the busy flag for both, and the button for the opposite move is enabled by a callback late in
 * the animation. The moves are relative, so openings and closings have to alternate or the nodes
 * drift from their places. Two further routines carry accessories between the shelf and the rest
 * of the room.
 */
#include "game/scenes/AccessoryBox.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Director.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "game/characters/Character.h"
#include "game/characters/Head.h"
#include "game/interaction/UserInteraction.h"
#include "game/scenes/DressingRoomLayer.h"
#include "game/shelves/Shelf.h"
#include "game/shelves/ShelfItemAccessory.h"
#include "game/shelves/ShelfPage.h"
#include "game/state/GameManager.h"
#include "game/state/Launches.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundEngine.h"

namespace game {

namespace {

using Action = std::shared_ptr<engine::FiniteTimeAction>;

// Times the shelf's slide and the button fades, and also the wait for the box's squash, which
// takes 0.15 + 0.15 = 0.3 s. Change those together.
constexpr float kSlide = 0.3f;
constexpr float kPan = 0.4f;
// Outlasts the ordinary opening, whose last move, the pan, ends at 0.3 + 0.4 = 0.7 s.
constexpr float kFollow = 1.3f;

// Runs `fn` on the room while it lives.
Action onRoom(DressingRoomLayer& room, std::function<void(DressingRoomLayer&)> fn) {
    // A strong reference would let a pending action keep the room alive. The room must already be
    // owned by a shared_ptr, or shared_from_this fails.
    std::weak_ptr<DressingRoomLayer> weak =
        std::static_pointer_cast<DressingRoomLayer>(room.shared_from_this());
    return engine::CallFunc::create([weak, fn = std::move(fn)] {
        if (auto room = weak.lock()) fn(*room);
    });
}

void setBoxBackSpritesVisible(DressingRoomLayer& room, bool visible) {
    if (!room.parts().accessoriesBoxBack) return;
    for (const auto& child : room.parts().accessoriesBoxBack->children()) {
        // Direct children that are not sprites keep their visibility.
        if (dynamic_cast<engine::Sprite*>(child.get())) child->setVisible(visible);
    }
}

// The room's pan: each node moves sideways by its own distance, opening one way and closing
// back. The workbench box is not eased and moves by the window's margin too.
void panRoom(DressingRoomLayer& room, bool opening) {
    const bool pad = engine::isTablet();
    const float sign = opening ? 1.f : -1.f;
    const float u = pad ? 2.f : 1.f;
    // The distance grows with half the extra width: a phone 320 points wide gives -30, one 375
    // wide gives -57.5. Closing negates it.
    const float detail = pad ? -60.f - (engine::screenSize().width - 640.f) / 2
                             : -30.f - (engine::screenSize().width - 320.f) / 2;
    if (const auto& node = room.parts().detailViewBoxContainer) {
        node->runAction(engine::Sequence::create(engine::DelayTime::create(opening ? 0.3f : 0.05f),
                                                 engine::MoveBy::create(0.2f, {sign * detail, 0})));
    }
    const std::pair<std::shared_ptr<engine::Node>, float> eased_moves[] = {
        {room.parts().backgroundBack, 6},       {room.parts().backgroundMiddle, -6},
        {room.parts().backgroundFront, -32},    {room.parts().curtain, 26},
        {room.parts().accessoriesBoxFront, 16}, {room.parts().accessoriesBoxBack, 16}};
    for (const auto& [node, dx] : eased_moves) {
        if (!node) continue;
        // On a tablet the curtain moves 52 when opening and -52 when closing, which brings it back
        // exactly.
        auto move = engine::eased(engine::MoveBy::create(kPan, {sign * dx * u, 0}));
        if (opening) {
            node->runAction(engine::Sequence::create(engine::DelayTime::create(kSlide), move));
        } else {
            node->runAction(move);
        }
    }
}

void fadeButtons(DressingRoomLayer& room, bool in) {
    for (const auto& menu :
         {room.parts().backMenu, room.parts().cameraMenu, room.parts().screenShotMenu}) {
        // Input is switched at once, while the fade still has 0.3 s to run.
        if (!menu) continue;
        // A camera button the device cannot use stays off.
        menu->setEnabled(in && menu->isVisible());
        menu->runAction(in ? Action(engine::FadeIn::create(kSlide))
                           : Action(engine::FadeOut::create(kSlide)));
    }
}

void playBoxSound(const char* name) {
    platform::SoundEngine::shared().playEffect(name, 1.0f, 0, 0.7f);
}

void followShelf(DressingRoomLayer& room) {
    const auto& figure = room.character();
    if (figure && figure->head() && room.shelf()) {
        figure->head()->startFollowObjectForDuration(room.shelf(), kFollow, true);
    }
}

// What the shelf does once it has risen: be usable, after a demonstration of its paging on
// the first launch.
std::vector<Action> afterRise(DressingRoomLayer& room) {
    // The hide button stays disabled from the start of open() until this runs, so it cannot be
    // pressed while the shelf is rising.
    auto enable = [](DressingRoomLayer& r) {
        if (r.shelf()) r.shelf()->setEnabled(true);
        if (r.parts().hideAccMenu) r.parts().hideAccMenu->setEnabled(true);
    };
    auto& state = GameManager::sharedManager();
    const float u = engine::idiomUnit();
    if (Launches::isFirst() && !state.hasTappedOnAccShelf) {
        // Set before the demonstration plays, so it is not offered again even if this one is cut
        // short.
        state.hasTappedOnAccShelf = true;
        return {engine::DelayTime::create(0.2f),
                onRoom(room,
                       [enable, u](DressingRoomLayer& r) {
                           enable(r);
                           const auto& shelf = *r.shelf();
                           const float p = shelf.pageSize().height;
                           // The pages overshoot and settle: with p = 300 and u = 1 they move 400
                           // up and 100 back, a net 300, one page. The 3.3 s delay below equals
                           // 2.3 + 1.0, so selectPage comes once both moves are over.
                           shelf.pageContainer()->runAction(engine::Sequence::create(
                               engine::eased(engine::MoveBy::create(2.3f, {0, p + 100 * u})),
                               engine::eased(engine::MoveBy::create(1.0f, {0, -100 * u}))));
                       }),
                engine::DelayTime::create(3.3f),
                onRoom(room, [](DressingRoomLayer& r) { r.shelf()->selectPage(1, true); })};
    }
    if (Launches::isFirst() && !state.hasScrolledAccShelf) {
        // A smaller hint that ends where it began. It runs on the page container while the shelf's
        // own sequence finishes, so close() can interrupt it.
        return {engine::DelayTime::create(0.2f), onRoom(room, [enable, u](DressingRoomLayer& r) {
                    enable(r);
                    r.shelf()->pageContainer()->runAction(engine::Sequence::create(
                        engine::eased(engine::MoveBy::create(1.1f, {0, 100 * u})),
                        engine::eased(engine::MoveBy::create(0.7f, {0, -100 * u}))));
                })};
    }
    return {onRoom(room, enable)};
}

}  // namespace

void AccessoryBox::open(DressingRoomLayer& room) {
    const auto& shelf = room.shelf();
    // A second opening during the first would add its relative moves to those still running.
    if (!shelf || shelf->numberOfRunningActions() > 0) return;
    // Ends anything still running on this menu before fadeButtons starts its own fade.
    if (room.parts().screenShotMenu) room.parts().screenShotMenu->stopAllActions();
    room.parts().showAccMenu->setEnabled(false);
    room.parts().showAccMenu->setVisible(false);
    // The hide button shows at once but takes no presses until the shelf is up.
    room.parts().hideAccMenu->setEnabled(false);
    room.parts().hideAccMenu->setVisible(true);

    panRoom(room, true);
    fadeButtons(room, false);
    room.parts().showAccContainer->runAction(engine::Sequence::create(
        onRoom(room, [](DressingRoomLayer& r) { setBoxBackSpritesVisible(r, false); }),
        engine::ScaleTo::create(0.15f, 1, 0.9f), engine::ScaleTo::create(0.15f, 1, 1),
        onRoom(room, [](DressingRoomLayer& r) { setBoxBackSpritesVisible(r, true); })));

    // The shelf travels its own height, and the lid below uses the same distance, delay and easing
    // so that the two move as one.
    const float h = shelf->contentSize().height;
    std::vector<Action> rise{engine::DelayTime::create(kSlide),
                             engine::eased(engine::MoveBy::create(kSlide, {0, h}))};
    // These steps begin at 0.6 s, after the wait and the rise, and count as part of the shelf's
    // running actions.
    for (auto& step : afterRise(room)) rise.push_back(std::move(step));
    shelf->runAction(engine::Sequence::create(std::move(rise)));
    if (const auto& lid = room.parts().accessoriesLid) {
        lid->runAction(
            engine::Sequence::create(engine::DelayTime::create(kSlide),
                                     engine::eased(engine::MoveBy::create(kSlide, {0, h}))));
    }
    playBoxSound("shelf_open.caf");
    followShelf(room);
}

void AccessoryBox::close(DressingRoomLayer& room) {
    const auto& shelf = room.shelf();
    if (!shelf || shelf->numberOfRunningActions() > 0) return;
    shelf->setEnabled(false);
    // The guard above looks at the shelf alone, so a paging demonstration on the container can
    // still be running here.
    shelf->pageContainer()->stopAllActions();
    room.parts().showAccMenu->setEnabled(false);
    room.parts().showAccMenu->setVisible(true);
    room.parts().hideAccMenu->setEnabled(false);
    room.parts().hideAccMenu->setVisible(false);
    if (room.parts().detailViewMenu) room.parts().detailViewMenu->setEnabled(true);

    panRoom(room, false);
    fadeButtons(room, true);
    const float h = shelf->contentSize().height;
    // There is no delay this time: the shelf goes down while the box waits kSlide for its squash.
    shelf->runAction(engine::eased(engine::MoveBy::create(kSlide, {0, -h})));
    if (const auto& lid = room.parts().accessoriesLid) {
        lid->runAction(engine::eased(engine::MoveBy::create(kSlide, {0, -h})));
    }
    room.parts().showAccContainer->runAction(engine::Sequence::create(
        engine::DelayTime::create(kSlide),
        onRoom(room, [](DressingRoomLayer& r) { setBoxBackSpritesVisible(r, false); }),
        engine::ScaleTo::create(0.15f, 1, 0.95f), engine::ScaleTo::create(0.15f, 1, 1),
        onRoom(room, [](DressingRoomLayer& r) {
            setBoxBackSpritesVisible(r, true);
            // A page left between two by a stopped demonstration snaps back to its own.
            r.shelf()->selectPage(r.shelf()->currentPage(), false);
            // Comes last, at about 0.6 s. The shelf has been idle since 0.3 s, so until now the
            // disabled button is what holds off a new opening.
            r.parts().showAccMenu->setEnabled(true);
        })));
    playBoxSound("shelf_close.caf");
    followShelf(room);
}

void AccessoryBox::returnToShelf(DressingRoomLayer& room, ShelfItemAccessory& item) {
    item.stopAllActions();
    // The item counts as dragged for the whole trip, about 0.4 s, until the last callback clears
    // the flag.
    item.setIsDragging(true);
    // Weak, so that the item's own actions do not keep it alive.
    std::weak_ptr<ShelfItemAccessory> weak =
        std::static_pointer_cast<ShelfItemAccessory>(item.shared_from_this());
    // Runs when the item has faded out, so the change of parent, size and picture is not seen.
    auto back = onRoom(room, [weak](DressingRoomLayer& r) {
        auto item = weak.lock();
        if (!item) return;
        auto page = item->page();
        // Without a page the item stays where it is, and the rest of the sequence fades it in
        // again there.
        if (!page) {
            platform::logWarning("Game", "Accessory %s has no page to go back to",
                                 item->name().c_str());
            return;
        }
        // False asks for no cleanup, since the sequence running this callback belongs to the item
        // and still has to fade it in. The locked pointer keeps the item alive between its two
        // parents.
        item->removeFromParent(false);
        page->addItem(item);
        item->setPosition(item->homePosition());
        item->setScale(1);
        item->setRotation(0);
        item->setIsThumb(true);
        item->animateToShelfImage();
        if (r.userInteraction()) r.userInteraction()->removeLooseItem(item.get());
    });
    item.runAction(engine::Sequence::create(
        engine::eased(engine::FadeOut::create(0.1f)), back, engine::DelayTime::create(0.1f),
        engine::eased(engine::FadeIn::create(0.2f)), engine::CallFunc::create([weak] {
            if (auto item = weak.lock()) item->setIsDragging(false);
        })));
}

void AccessoryBox::restoreSaved(DressingRoomLayer& room) {
    const auto& figure = room.character();
    const auto& shelf = room.shelf();
    if (!figure || !shelf) return;
    const auto& saved = GameManager::sharedManager().accessories;
    // Gathered first, so that taking items off the shelf below cannot disturb the loops over its
    // pages.
    std::vector<std::shared_ptr<ShelfItemAccessory>> worn;
    for (const auto& page : shelf->shelfPages()) {
        for (const auto& item : page->shelfItems()) {
            auto accessory = std::dynamic_pointer_cast<ShelfItemAccessory>(item);
            // Items without a type are passed over, because the type is the key under which the
            // figure files them.
            if (accessory && !accessory->accessoryType().empty() &&
                std::find(saved.begin(), saved.end(), accessory->name()) != saved.end()) {
                worn.push_back(accessory);
            }
        }
    }
    const auto& router = room.userInteraction();
    for (const auto& item : worn) {
        // The list holds a reference, so the item survives having no parent for a moment.
        item->removeFromParent(false);
        item->setScale(item->fullScale());
        item->setRotation(item->finalRotation());
        figure->addAccessory(item);
        item->setPosition(item->finalPosition());
        // One entry per type: if two saved items share a type, the later in shelf order holds it.
        figure->accessories()[item->accessoryType()] = item;
        // Without a router the item is still worn but is not registered as loose.
        if (router) {
            router->addLooseItem(item, false);
            router->sortLooseItems();
        }
        // Taken off the shelf's books only after the figure has it, so the shelf no longer counts
        // a worn item as its own.
        shelf->removeItem(item.get());
        item->animateToRealImage();
    }
}

}  // namespace game
