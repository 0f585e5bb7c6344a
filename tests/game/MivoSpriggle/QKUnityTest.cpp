/*
 * Checks how a message to the game object turns into a notification: one post, named after the
 * method, with neither sender nor message text. The tests install a recording centre through the
 * scoped services, then read its list of posts and let an observer count deliveries inside the
 * call. The second test covers two things that stop a post: a null method, and services without a
 * notification centre.
 */
#include "game/MivoSpriggle/QKUnity.h"

#include <gtest/gtest.h>

#include "platform/app/Services.h"
#include "platform/notifications/NotificationCenter.h"
#include "tests/platform/Support.h"

namespace {

using game::QKUnity;

TEST(QKUnityTest, EachMessageIsPostedByItsMethodWithNoSenderBeforeTheCallReturns) {
    platform::RecordingNotificationCenter notifications;
    platform::ScopedServices services(platform::Services{nullptr, &notifications});
    struct Case {
        const char* method;
        const char* message;
    };
    const Case cases[] = {
        {QKUnity::kOnPromoTap, ""},
        {QKUnity::kInvokeOnWebViewWillAppear, ""},
        // A page whose load failed closes with the same notification as any other.
        {QKUnity::kInvokeOnWebViewDidDisappear, "error"},
        {QKUnity::kInvokeOnWebViewDidDisappear, ""},
        {QKUnity::kOnWebViewCustomLink, "otherapp://open?item=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        int seen = 0;
        // The address of `seen` identifies the observer and is what removes it at the end of the
        // round. One method appears twice in the table, so an observer left behind would run again
        // in the next round with a reference to a counter that is gone.
        notifications.addObserver(&seen, c.method, nullptr, [&](const platform::Notification& n) {
            ++seen;
            EXPECT_EQ(n.object, nullptr);
            EXPECT_FALSE(n.userInfo.has_value()) << "the message is not passed on";
        });
        const std::size_t before = notifications.posted.size();
        QKUnity::sendMessageToGameObject(QKUnity::kGameObject, c.method, c.message);
        EXPECT_EQ(seen, 1) << "delivered before the send returned";
        ASSERT_EQ(notifications.posted.size(), before + 1) << "one post per message";
        EXPECT_EQ(notifications.posted.back().name, c.method);
        notifications.removeObserver(&seen);
    }
}

TEST(QKUnityTest, WithoutAMethodOrACentreNothingIsPosted) {
    platform::RecordingNotificationCenter notifications;
    {
        platform::ScopedServices services(platform::Services{nullptr, &notifications});
        game::hostSendMessage("MivoSpriggle", nullptr, "");
    }
    EXPECT_TRUE(notifications.posted.empty());

    platform::testsupport::CapturedLog log;
    // The method is valid this time, so the absent centre alone decides the outcome.
    platform::ScopedServices none(platform::Services{});
    game::hostSendMessage("MivoSpriggle", QKUnity::kOnPromoTap, "");
    EXPECT_EQ(log.lines.size(), 1u) << "one line says the message reached nobody";
}

}  // namespace
