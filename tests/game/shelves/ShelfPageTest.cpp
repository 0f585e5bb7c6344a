/*
 * Checks how shelf pages lay out their items, which items they let go and how they find one under
 * a point. Pages are built from generated items or from small item subclasses that override one or
 * two virtual getters, so a single trait can be varied at a time. Positions are in the page's menu
 * container, where y grows upwards and the first row is the top one. Tests that look for shadows
 * or tiles rely on the container's child order, in which the backing sprite comes directly before
 * its item.
 */
#include <gtest/gtest.h>

#include "game/shelves/ShelfPageCamera.h"
#include "tests/game/shelves/ShelfFixture.h"

namespace {

using game::ShelfType;

class ShelfPageTest : public testsupport::ShelfFixture {};

// An accessory as the page sees it: in a box or not, raised in its spot or not.
class BoxedItem : public game::ShelfItem {
public:
    // Plain fields stand behind the getters so that a test can set them after construction; they
    // have to be set before the page is created, since that is when the item gets its position.
    bool hasBox() const override { return box; }
    float shelfOffsetY() const override { return offset; }
    bool box = false;
    float offset = 0;
};

class CameraItem : public game::ShelfItem {
public:
    game::ShelfItemKind kind() const override { return game::ShelfItemKind::Camera; }
    // Keeps the shadow it is handed, which lets a test follow the sprite through a move and still
    // inspect it after it has left the page.
    void setShadow(std::shared_ptr<engine::Sprite> s) override { shadow_ = std::move(s); }
    std::shared_ptr<engine::Sprite> shadow() const override { return shadow_; }

private:
    std::shared_ptr<engine::Sprite> shadow_;
};

// Differs from CameraItem in its kind alone, so whatever the page does differently for it hangs on
// PhotoPrint.
class PhotoItem : public CameraItem {
public:
    game::ShelfItemKind kind() const override { return game::ShelfItemKind::PhotoPrint; }
};

class KindItem : public game::ShelfItem {
public:
    game::ShelfItemKind kind() const override { return itemKind; }
    game::ShelfItemKind itemKind = game::ShelfItemKind::Plain;
};

TEST_F(ShelfPageTest, SpotsPerShelfType) {
    // Phone pages: 384 x 120 strips with a 320-wide menu container (104 high, 102 for
    // decorations); accessory pages 80 x 390 with 80 x 65 spots.
    struct Case {
        ShelfType type;
        int count;
        int index;
        engine::Vec2 position;
        engine::Size spot;
    };
    // Pattern spots come from four columns and two rows: 320 / 4 = 80 by 104 / 2 = 52. Index 5 is
    // row 1, column 1, with its centre at 80 + 40 = 120 and 26. Decoration rows are 51 high and
    // their items sit 8 above the spot's centre, so index 0 is at 76.5 + 8 = 84.5 and index 1, in
    // an odd column, at 88.5. For accessories, the top spot starts at 390 - 65 = 325; adding 10
    // and half of the 30-point item gives 350.
    const Case cases[] = {
        {ShelfType::Patterns, 8, 0, {40, 78}, {80, 52}},
        {ShelfType::Patterns, 8, 5, {120, 26}, {80, 52}},  // second row, second column
        {ShelfType::Decorations, 8, 0, {40, 84.5f}, {80, 51}},
        {ShelfType::Decorations, 8, 1, {120, 88.5f}, {80, 51}},  // odd columns 4 higher
        {ShelfType::Decorations, 8, 6, {200, 33.5f}, {80, 51}},
        {ShelfType::Camera, 2, 1, {240, 52}, {160, 104}},
        {ShelfType::Camera, 1, 0, {160, 52}, {320, 104}},
        {ShelfType::Accessories, 3, 0, {40, 350}, {80, 65}},  // 10 above the spot's bottom
        {ShelfType::Accessories, 3, 2, {40, 220}, {80, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " item " << c.index);
        // Every row uses 30 by 30 thumbnails; the accessory positions depend on that height.
        auto items = makeItems("s", c.count, {30, 30});
        auto page = game::ShelfPage::create(c.type, items, {}, {}, false, false);
        const auto& item = page->shelfItems().at(c.index);
        EXPECT_FLOAT_EQ(item->position().x, c.position.x);
        EXPECT_FLOAT_EQ(item->position().y, c.position.y);
        // A new page places its items straight at their homes, with no animation to step through.
        EXPECT_EQ(item->homePosition(), item->position());
        EXPECT_EQ(item->page(), page);
        EXPECT_EQ(item->parent(), page->menuContainer().get());
        EXPECT_EQ(page->spotSize(), c.spot);
    }
}

TEST_F(ShelfPageTest, ShadowsLieUnderTheirItemsDoubledOnCameraAndDecorationPages) {
    for (ShelfType type : {ShelfType::Patterns, ShelfType::Decorations, ShelfType::Camera}) {
        auto page = game::ShelfPage::create(type, makeItems("s", 2), {}, {}, false, false);
        const auto& children = page->menuContainer()->children();
        const auto& item = page->shelfItems().front();
        auto it = std::find(children.begin(), children.end(), item);
        // Something must precede the item, or stepping back one child below would leave the list.
        ASSERT_NE(it, children.begin());
        const auto& shadow = *(it - 1);
        // The shadow is offset one point right and one down from its item.
        EXPECT_EQ(shadow->position(), item->position() + engine::Vec2(1, -1));
        EXPECT_FLOAT_EQ(shadow->scaleX(),
                        item->scaleX() * (type == ShelfType::Patterns ? 1.f : 2.f));
    }
}

TEST_F(ShelfPageTest, ACameraPageWithoutItemsHasOneWholeSpot) {
    auto page = game::ShelfPageCamera::create({}, {}, {});
    // With no items to divide the width by, the page falls back to one spot of the full 320 by
    // 104, and a point inside that spot yields null.
    EXPECT_EQ(page->spotSize(), engine::Size(320, 104));
    EXPECT_EQ(page->itemAtPoint({160, 60}), nullptr);
}

TEST_F(ShelfPageTest, AnAccessoryIsRaisedByItsOffsetAndABoxedOneSitsOnTheBoxTile) {
    addFrame("a.png", {30, 30}, {255, 0, 0, 255});
    auto plain = std::make_shared<BoxedItem>();
    plain->initWithThumbName("a.png", "thumb_shadow.png", "a.png", layer);
    auto boxed = std::make_shared<BoxedItem>();
    boxed->box = true;
    boxed->offset = 5;
    boxed->initWithThumbName("a.png", "thumb_shadow.png", "a.png", layer);
    auto page =
        game::ShelfPage::create(ShelfType::Accessories, {plain, boxed}, {}, {}, false, false);
    // Both items use the same art, so the difference comes from the layout alone: the second spot
    // is 65 points lower and the offset of 5 lifts the item again, 60 below the first in total.
    EXPECT_FLOAT_EQ(boxed->position().y, plain->position().y - 65 + 5);
    // On accessory pages the child right before an item is its tile.
    auto tileUnder = [&](const std::shared_ptr<game::ShelfItem>& item) {
        const auto& children = page->menuContainer()->children();
        auto it = std::find(children.begin(), children.end(), item);
        return std::static_pointer_cast<engine::Sprite>(*(it - 1));
    };
    auto& frames = director().spriteFrameCache();
    EXPECT_TRUE(tileUnder(boxed)->isFrameDisplayed(
        frames.spriteFrameByName("accessories_shelf_box_tile.png").get()));
    EXPECT_TRUE(tileUnder(plain)->isFrameDisplayed(
        frames.spriteFrameByName("accessories_shelf_tile.png").get()));
}

TEST_F(ShelfPageTest, DragRuleByKindAndPage) {
    using game::ShelfItemKind;
    struct Case {
        ShelfItemKind kind;
        ShelfType page;
        bool draggable;
    };
    // Draggability depends on kind and page together: a Print may leave a Patterns page but not a
    // Decorations page, and a Camera stays put even on the Camera page.
    const Case cases[] = {
        {ShelfItemKind::Decoration, ShelfType::Decorations, true},
        {ShelfItemKind::FlatDecoration, ShelfType::Patterns, true},
        {ShelfItemKind::Print, ShelfType::Patterns, true},
        {ShelfItemKind::PhotoPrint, ShelfType::Camera, true},
        {ShelfItemKind::Print, ShelfType::Decorations, false},
        {ShelfItemKind::Camera, ShelfType::Camera, false},
        {ShelfItemKind::Plain, ShelfType::Patterns, false},
    };
    for (const Case& c : cases) {
        // The item is never added to the page; the rule needs only its kind and the page's type.
        KindItem item;
        item.itemKind = c.kind;
        auto page = game::ShelfPage::create(c.page, {}, {}, {}, false, false);
        EXPECT_EQ(page->itemCanBeDragged(item), c.draggable) << int(c.kind) << " " << int(c.page);
    }
}

TEST_F(ShelfPageTest, ACameraRowMakesRoomForAPhotoPrintAndMovesItsItems) {
    std::vector<std::shared_ptr<game::ShelfItem>> items;
    for (const char* name : {"camera.png", "album.png"}) {
        addFrame(name, {40, 40}, {90, 90, 200, 255});
        auto item = std::make_shared<CameraItem>();
        item->initWithThumbName(name, "thumb_shadow.png", name, layer);
        items.push_back(item);
    }
    auto page = game::ShelfPageCamera::create(items, {}, {});
    layer->addChild(page);
    ASSERT_TRUE(items[0]->shadow());
    EXPECT_EQ(page->spotSize().width, 160);
    EXPECT_FALSE(page->hasPhotoPattern());
    // Removing when there is no photo print must leave both camera items in place.
    page->removePhotoPattern();
    EXPECT_EQ(page->shelfItems().size(), 2u);

    addFrame("photo.png", {40, 40}, {200, 90, 90, 255});
    auto photo = std::make_shared<PhotoItem>();
    photo->initWithThumbName("photo.png", "thumb_shadow.png", "photo.png", layer);
    // The third item narrows each spot from 320 / 2 = 160 to 320 / 3, about 106.7 points, and so
    // shifts the homes of the items already there.
    page->addItem(photo, true);
    const float third = 320.f / 3;
    EXPECT_FLOAT_EQ(page->spotSize().width, third);
    EXPECT_TRUE(page->hasPhotoPattern());
    // The photo print is lowered by 4, placed at once with its shadow; the others move.
    EXPECT_FLOAT_EQ(photo->homePosition().x, third * 2.5f);
    // The row's centre is at 104 / 2 = 52, and lowering the print by 4 gives 48.
    EXPECT_FLOAT_EQ(photo->homePosition().y, 48);
    EXPECT_EQ(photo->position(), photo->homePosition());
    ASSERT_TRUE(photo->shadow());
    EXPECT_FLOAT_EQ(photo->shadow()->scaleX(), photo->scaleX() * 1.3f);
    EXPECT_FLOAT_EQ(items[1]->homePosition().x, third * 1.5f);
    // The home has changed to the middle of the new second spot, x = 160, but the item still
    // stands at the old one, 1.5 * 160 = 240, until time is stepped.
    EXPECT_FLOAT_EQ(items[1]->position().x, 240);
    host->stepSeconds(0.35);
    EXPECT_FLOAT_EQ(items[1]->position().x, third * 1.5f);
    // The shadow has to travel with its item and keep its offset of (1, -1).
    EXPECT_EQ(items[1]->shadow()->position(), items[1]->homePosition() + engine::Vec2(1, -1));

    page->removePhotoPattern();
    EXPECT_FALSE(page->hasPhotoPattern());
    // The local pointer keeps the print alive after removal, and the print keeps its shadow, so
    // both can be asked for their missing parent.
    EXPECT_EQ(photo->parent(), nullptr);
    EXPECT_EQ(photo->shadow()->parent(), nullptr);
}

TEST_F(ShelfPageTest, ItemAtPointUsesWholeSpots) {
    auto page = game::ShelfPage::create(ShelfType::Patterns, makeItems("s", 8, {20, 20}), {}, {},
                                        false, false);
    layer->addChild(page);
    page->setPosition({0, 0});
    const auto& container = page->menuContainer();
    // Index 5 lies in the second row and second column, so a mix-up of rows or columns would
    // return another item.
    const auto& fifth = page->shelfItems()[5];
    // A point in the spot but well off the 20-point thumbnail still finds it.
    const engine::Vec2 world =
        container->convertToWorldSpace(fifth->position() + engine::Vec2(35, 20));
    EXPECT_EQ(page->itemAtPoint(world), fifth);
    EXPECT_EQ(page->itemAtPoint({-500, -500}), nullptr);
}

}  // namespace
