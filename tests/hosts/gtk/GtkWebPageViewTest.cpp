// The in-app page in a real WebKit view on a display, against a page served over HTTPS on the
// loopback with a certificate made for the run: the bridge answers our page through our own
// top-frame script, answers reach it unchanged, a frame from another origin gets nothing, and
// the close control closes the page once, which tells the game to resume.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>

#include "game/MivoSpriggle/QKUnity.h"
#include "game/MivoSpriggle/QKWebViewBridge.h"
#include "game/MivoSpriggle/QKWebViewController.h"
#include "hosts/gtk/GtkWebPageView.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/json/Json.h"
#include "platform/notifications/NotificationCenter.h"
#include "tests/hosts/gtk/LoopbackTrust.h"
#include "tests/support/FakePromotionService.h"

namespace {

using game::QKUnity;
using game::QKWebViewBridge;
using game::QKWebViewController;
using hosts::GtkWebPageView;

// What the maker's page says, as the page writes it: quotes, a closing script tag and a line
// separator that a script built by splicing would break on.
constexpr const char* kTricky = "say \"hi\" 'bye' </script><b>x</b> \xe2\x80\xa8 end";

std::string page(const std::string& frameUrl) {
    return R"html(<!doctype html><html><head><meta charset="utf-8"></head><body>
<div id="container-wrap" style="background-color: rgb(10, 20, 30)">For parents</div>
<iframe src=")html" +
           frameUrl + R"html("></iframe>
<script>
var answers = {};
var frame = 'waiting';
document.addEventListener('mivobridge:answer', function (e) {
  var a = JSON.parse(e.detail);
  (answers[a.id] = answers[a.id] || []).push(a.answer);
});
window.addEventListener('message', function (e) { frame = String(e.data); });
function call(id, handler, data) {
  document.dispatchEvent(new CustomEvent('mivobridge:call',
      { detail: JSON.stringify({ id: id, handler: handler, data: data }) }));
}
window.result = function () { return JSON.stringify({ answers: answers, frame: frame }); };
call(1, 'isNativeAvailable', null);
call(2, 'handleAction', { action: 'eventAction',
    save_to_preferences: { note: 'say "hi" \'bye\' <\/script><b>x<\/b> \u2028 end' } });
setTimeout(function () { call(3, 'getPreferences', null); }, 300);
</script></body></html>)html";
}

constexpr const char* kFrame = R"html(<!doctype html><html><body><script>
var answered = false;
document.addEventListener('mivobridge:answer', function () { answered = true; });
var detail = JSON.stringify({ id: 9, handler: 'handleAction',
    data: { action: 'closeAction', save_to_preferences: { frame: 1 } } });
document.dispatchEvent(new CustomEvent('mivobridge:call', { detail: detail }));
try {
  parent.document.dispatchEvent(new CustomEvent('mivobridge:call', { detail: detail }));
} catch (e) {}
setTimeout(function () { parent.postMessage(answered ? 'answered' : 'silent', '*'); }, 800);
</script></body></html>)html";

TEST(GtkWebPageViewTest, TheBridgeAnswersOurPageOnlyAndTheCloseControlClosesItOnce) {
    if (!gtk_init_check()) GTEST_SKIP() << "no display (scripts/test runs one)";
    testsupport::FakePromotionService server;
    ASSERT_TRUE(server.ok());
    const std::string port = server.host().substr(server.host().rfind(':') + 1);
    server.set("/page", {200, "text/html", page("https://localhost:" + port + "/frame")});
    server.set("/frame", {200, "text/html", kFrame});

    platform::RecordingNotificationCenter notifications;
    platform::MemoryUserDefaults defaults;
    platform::Services services;
    services.notifications = &notifications;
    services.defaults = &defaults;
    platform::ScopedServices installed(services);

    GtkWidget* window = gtk_window_new();
    GtkWidget* overlay = gtk_overlay_new();
    GtkWidget* game = gtk_fixed_new();
    gtk_widget_set_size_request(game, 320, 480);
    gtk_overlay_set_child(GTK_OVERLAY(overlay), game);
    gtk_window_set_child(GTK_WINDOW(window), overlay);
    gtk_window_present(GTK_WINDOW(window));

    auto made = std::make_unique<GtkWebPageView>(overlay);
    GtkWebPageView* view = made.get();
    testsupport::trustLoopbackServer(*view, server);

    QKWebViewController controller(std::move(made), server.host(), true);
    int deallocations = 0;
    controller.setDeallocateBlock([&] { ++deallocations; });
    controller.openURL(server.url("/page"));
    EXPECT_EQ(notifications.countOf(QKUnity::kInvokeOnWebViewWillAppear), 1u);
    ASSERT_NE(view->layer(), nullptr);

    // Read the page's record until the frame has reported and the preferences came back.
    platform::Json record;
    const bool done = testsupport::pumpUntil(
        [&] {
            // An answer later than the wait below still arrives: it must not reach this frame.
            auto answered = std::make_shared<bool>(false);
            view->evaluate("window.result ? window.result() : ''",
                           [&record, answered](std::optional<std::string> text) {
                               if (auto parsed = platform::parseJson(text.value_or(""))) {
                                   record = *parsed;
                               }
                               *answered = true;
                           });
            testsupport::pumpUntil([&] { return *answered; }, 5);
            return record.is_object() && record["frame"] != "waiting" &&
                   record["answers"].contains("3");
        },
        30);
    ASSERT_TRUE(done) << record.dump();
    EXPECT_EQ(record["answers"]["1"], platform::Json::array({"true"}));
    EXPECT_EQ(record["answers"]["2"], platform::Json::array({"Response from eventAction",
                                                             QKWebViewBridge::kCallbackAnswer}));
    ASSERT_EQ(record["answers"]["3"].size(), 1u);
    const auto preferences = platform::parseJson(record["answers"]["3"][0].get<std::string>());
    ASSERT_TRUE(preferences) << record.dump();
    EXPECT_EQ((*preferences)["note"], kTricky) << "the answer reached the page unchanged";
    EXPECT_FALSE(preferences->contains("frame")) << "the foreign frame saved nothing";
    EXPECT_EQ(record["frame"], "silent") << "the foreign frame got no answer";
    EXPECT_FALSE(controller.isClosed()) << "the foreign frame's close did nothing";

    g_signal_emit_by_name(view->closeControl(), "clicked");
    EXPECT_TRUE(controller.isClosed());
    EXPECT_EQ(view->layer(), nullptr);
    controller.closeWebView();
    EXPECT_EQ(notifications.countOf(QKUnity::kInvokeOnWebViewDidDisappear), 1u)
        << "the game is told once to resume";
    EXPECT_EQ(deallocations, 1);
    gtk_window_destroy(GTK_WINDOW(window));
}

}  // namespace
