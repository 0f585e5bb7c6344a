#include "game/app/AppDelegate.h"

#include "engine/Director.h"
#include "game/app/FirstScene.h"

namespace game {

namespace {
engine::Director* director() {
    return engine::Director::current();
}
}  // namespace

AppDelegate::~AppDelegate() {
    if (director()) director()->end();
}

void AppDelegate::didFinishLaunching() {
    if (!director()) return;
    director()->setClearColor({0, 0, 0, 0});
    director()->runWithScene(FirstScene::scene());
}

void AppDelegate::willResignActive() {
    if (director()) director()->pause();
}

void AppDelegate::didBecomeActive() {
    if (director()) director()->resume();
}

void AppDelegate::didEnterBackground() {
    if (director()) director()->stopAnimation();
}

void AppDelegate::willEnterForeground() {
    if (director()) director()->startAnimation();
}

void AppDelegate::willTerminate() {
    if (director()) director()->end();
}

void AppDelegate::didReceiveMemoryWarning() {
    if (director()) director()->purgeCachedData();
}

void AppDelegate::significantTimeChange() {
    if (director()) director()->setNextDeltaTimeZero(true);
}

}  // namespace game
