// The in-app page against pages that try what a hostile page would, in a real WebKit view on a
// display, served over HTTPS on the loopback. The maker's host is 127.0.0.1 at the server's
// port; the same server named "localhost" is another origin, a foreign host. Clicks are real
// ones (xdotool), so that the page has the user gesture it needs for a chooser or a dialog.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/MivoSpriggle/QKMixpanel.h"
#include "game/MivoSpriggle/QKParentalLock.h"
#include "game/MivoSpriggle/QKWebViewBridge.h"
#include "game/MivoSpriggle/QKWebViewController.h"
#include "hosts/gtk/GtkWebPageView.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/app/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/gate/RecordingParentalLockView.h"
#include "platform/json/Json.h"
#include "platform/notifications/NotificationCenter.h"
#include "tests/hosts/gtk/LoopbackTrust.h"
#include "tests/support/FakePromotionService.h"

namespace {

using game::QKWebViewBridge;
using game::QKWebViewController;
using hosts::GtkWebPageView;
using platform::Json;

// What every test page carries: a record the test reads, the bridge's answers kept by call id,
// and a way to call the bridge as the maker's pages do.
constexpr const char* kPageKit = R"html(<!doctype html><html><head><meta charset="utf-8">
<style>body { margin: 0 } .target { position: absolute; left: 40px; width: 160px;
height: 60px }</style><script>
var record = { answers: {} };
document.addEventListener('mivobridge:answer', function (e) {
  var a = JSON.parse(e.detail);
  (record.answers[a.id] = record.answers[a.id] || []).push(a.answer);
});
function call(id, handler, data) {
  document.dispatchEvent(new CustomEvent('mivobridge:call',
      { detail: JSON.stringify({ id: id, handler: handler, data: data }) }));
}
</script></head><body>)html";

// The kit's script sits in the head, so record, call() and the answer listener exist before any
// script in the body runs. A body that calls the bridge at once therefore cannot miss an answer
// for want of a listener.
std::string page(const std::string& body) {
    return std::string(kPageKit) + body + "</body></html>";
}

// A maker's call that would store, record, open outside and close, were it heard.
constexpr const char* kEverything =
    "{ action: 'linkAction', web_url: 'https://shop.test/', "
    "analytics: { event_name: 'Hostile' }, save_to_preferences: { hostile: 1 } }";

// Holds one GTK window, one HTTPS server and a set of recording services per test. A page is shown
// through open() or make(), and its effects are then judged from two sides: what the page itself
// saw, read with record(), and what the host did, read from defaults, analytics, opened, gatesMade
// and the controller. A test should check both, because a refused call may leave no trace inside
// the page.
class HostilePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // gtk_init_check reports a missing display by returning false, where gtk_init would end
        // the process. After the skip the test body does not run, but TearDown still does, so it
        // has to cope with a window that was never made.
        if (!gtk_init_check()) GTEST_SKIP() << "no display (scripts/test runs one)";
        ASSERT_TRUE(server.ok());
        port = server.host().substr(server.host().rfind(':') + 1);
        game::QKMixpanel::resetForTests();
        game::QKMixpanel::initializeMixpanelWithToken("token");
        // Addresses to be opened outside are collected instead of reaching a real browser. The
        // lambda holds this fixture, which is why TearDown clears it.
        platform::Services::current().openExternally = [this](const std::string& url) {
            opened.push_back(url);
        };
        // Each request for a gate is counted and gets a recording view, so no gate is drawn over
        // the window, and a test can tell one gate from many.
        platform::Services::current().makeGateView = [this] {
            ++gatesMade;
            return std::make_unique<platform::RecordingParentalLockView>();
        };
        window = gtk_window_new();
        gtk_window_set_title(GTK_WINDOW(window), title().c_str());
        overlay = gtk_overlay_new();
        // The plain widget stands where the game would be and gives the overlay its 320 by 480
        // size. The page view is later put on the same overlay.
        GtkWidget* game = gtk_fixed_new();
        gtk_widget_set_size_request(game, 320, 480);
        gtk_overlay_set_child(GTK_OVERLAY(overlay), game);
        gtk_window_set_child(GTK_WINDOW(window), overlay);
        gtk_window_present(GTK_WINDOW(window));
        // Presenting a window is only a request. Clicks aimed through the X server need it mapped,
        // so the main loop runs until it is, for ten seconds at most.
        testsupport::pumpUntil([&] { return gtk_widget_get_mapped(window); }, 10);
    }

    void TearDown() override {
        // The controller owns the page view, which was built on the window's overlay, so it goes
        // first, while the overlay still exists. The service callbacks are cleared after that, so
        // they remain in place while the controller shuts down.
        controller.reset();
        if (window) gtk_window_destroy(GTK_WINDOW(window));
        platform::Services::current().openExternally = nullptr;
        platform::Services::current().makeGateView = nullptr;
        game::QKMixpanel::resetForTests();
    }

    // The window's title, for xdotool to find it by.
    static std::string title() { return "hostile-page-" + std::to_string(getpid()); }

    std::string maker(const std::string& path) const { return server.url(path); }
    // Same server, same port, other host name: by the rules of the web that is a different origin,
    // so the pages served can be identical and only the address decides whether they are heard.
    std::string foreign(const std::string& path) const {
        return "https://localhost:" + port + path;
    }

    // A fresh page view and controller showing `url`.
    void open(const std::string& url, bool behindGate = true) {
        make(behindGate);
        controller->openURL(url);
    }

    // A fresh page view, trusting the server's certificate, and its controller.
    void make(bool behindGate, double commitTimeLimit = GtkWebPageView::kCommitTimeLimit) {
        // Destroying the old controller takes its page view with it, so from here until the
        // assignment below the view pointer must not be used. It also means two page views never
        // share the overlay.
        controller.reset();
        auto made = std::make_unique<GtkWebPageView>(overlay);
        // The raw pointer is taken before ownership moves into the controller, since the tests
        // need to reach the view afterwards.
        view = made.get();
        // Trust and the time limit are set before the controller exists and so before any load can
        // start. A certificate the view does not trust would make the first request fail.
        testsupport::trustLoopbackServer(*view, server);
        view->setCommitTimeLimit(commitTimeLimit);
        controller =
            std::make_unique<QKWebViewController>(std::move(made), server.host(), behindGate);
    }

    // The page's record, read in the page's own world.
    Json record() {
        // The script's answer comes back through the main loop, so the call is made synchronous by
        // pumping until the callback has run. A page without a record yields the text null, and a
        // script that gives no text, or text that does not parse, also leaves the result null;
        // callers must be ready for that.
        Json result;
        bool answered = false;
        view->evaluate("JSON.stringify(window.record || null)",
                       [&](std::optional<std::string> text) {
                           if (auto parsed = platform::parseJson(text.value_or(""))) {
                               result = *parsed;
                           }
                           answered = true;
                       });
        testsupport::pumpUntil([&] { return answered; }, 10);
        return result;
    }

    // Waits until the page's record satisfies `done`.
    bool waitForRecord(const std::function<bool(const Json&)>& done, double seconds = 20) {
        // Kept outside the lambda so that the last record seen can be printed when the wait fails,
        // which usually shows how far the page got.
        Json last;
        const bool ok = testsupport::pumpUntil(
            [&] {
                // Each poll runs a script in the page and pumps the loop in turn. While a
                // navigation is under way the record may be null, so the object test comes before
                // done, which looks up keys.
                last = record();
                return last.is_object() && done(last);
            },
            seconds);
        // The failure is recorded here without ending the test, so a caller in a loop can go on to
        // its next case, while others wrap the call in ASSERT_TRUE.
        if (!ok) ADD_FAILURE() << "the page's record: " << last.dump();
        return ok;
    }

    // Lets `seconds` of real time pass with the main loop running.
    static void pump(double seconds) {
        // The condition is never met, so the full time is spent. This suits checks that something
        // does not happen, which have no event to wait for.
        testsupport::pumpUntil([] { return false; }, seconds);
    }

    // A real click, through the X server, on the element `id` of the page.
    bool click(const std::string& id) {
        // False means that no click was sent, be it for a missing xdotool, a missing element or a
        // window that was not found. Tests use the first such answer to skip.
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) return false;
        Json box;
        bool answered = false;
        // Asks the page for the centre of the element in its own coordinates. For a target at left
        // 40 and top 40, 160 wide and 60 high, that is 120, 70.
        view->evaluate("JSON.stringify((function () { var r = document.getElementById('" + id +
                           "').getBoundingClientRect(); return [r.left + r.width / 2, "
                           "r.top + r.height / 2]; })())",
                       [&](std::optional<std::string> text) {
                           if (auto parsed = platform::parseJson(text.value_or(""))) box = *parsed;
                           answered = true;
                       });
        testsupport::pumpUntil([&] { return answered; }, 10);
        if (!box.is_array() || box.size() != 2) return false;
        // The point goes through three spaces: the web view's, the window widget's, and the
        // surface's, which is what xdotool counts from. Leaving out the last step would shift the
        // click by the width of the shadow or border drawn around the window.
        graphene_point_t inView{float(box[0].get<double>()), float(box[1].get<double>())};
        graphene_point_t inWindow{};
        if (!gtk_widget_compute_point(view->webView(), window, &inView, &inWindow)) return false;
        double shadowX = 0, shadowY = 0;  // the surface's origin in the window's space
        gtk_native_get_surface_transform(GTK_NATIVE(window), &shadowX, &shadowY);
        // The title is matched from start to end and holds the process id, so another run of the
        // tests on the same display is not clicked by mistake. --sync waits for the window to be
        // found, and %1 is the first match.
        const std::string command = "xdotool search --sync --name '^" + title() +
                                    "$' mousemove --window %1 " +
                                    std::to_string(int(inWindow.x + shadowX)) + " " +
                                    std::to_string(int(inWindow.y + shadowY)) + " click 1";
        return std::system(command.c_str()) == 0;
    }

    // Counts only track operations under that exact name, so other traffic to the analytics client
    // does not disturb the result.
    int tracked(const std::string& event) const {
        int n = 0;
        for (const auto& call : analytics.calls)
            n += call.operation == "track" && call.name == event;
        return n;
    }
    bool stored() const { return defaults.hasStoredValue(QKWebViewBridge::kPreferencesKey); }
    // Nothing the calls of kEverything would do was done.
    void expectNothingDone(const char* row) {
        // One check for each effect: the stored preference, the tracked event, the address opened
        // outside and the closed page. The row text names the case in the failure message.
        EXPECT_FALSE(stored()) << row;
        EXPECT_EQ(tracked("Hostile"), 0) << row;
        EXPECT_TRUE(opened.empty()) << row;
        EXPECT_FALSE(controller->isClosed()) << row;
    }

    testsupport::FakePromotionService server;
    std::string port;
    platform::RecordingNotificationCenter notifications;
    platform::MemoryUserDefaults defaults;
    platform::RecordingAnalyticsClient analytics;
    // The services point at the three recorders declared above. Members are built in order and
    // destroyed in reverse, so the recorders must stay above this one to exist for as long as the
    // services refer to them.
    platform::ScopedServices services{[this] {
        platform::Services s;
        s.notifications = &notifications;
        s.defaults = &defaults;
        s.analytics = &analytics;
        return s;
    }()};
    GtkWidget* window = nullptr;
    GtkWidget* overlay = nullptr;
    // Not owned: it points into the controller's page view, is null until make() has run, and
    // changes with each make().
    GtkWebPageView* view = nullptr;
    std::unique_ptr<QKWebViewController> controller;
    std::vector<std::string> opened;
    int gatesMade = 0;
};

// The rows of the table that need nothing but the page: what it does, and what must come of it.
TEST_F(HostilePageTest, PagesOfEveryOriginGetOnlyWhatTheyMay) {
    // Waiting and judging are kept apart: ready says when the page has finished its part, and only
    // then does check run. The url chooses the origin, while path is what the server answers to
    // under either name.
    struct Row {
        const char* name;
        std::string url;
        std::string path;  // served at
        std::string html;
        std::function<bool(const Json&)> ready;  // the page has done its part
        std::function<void(const Json&)> check;
    };
    // The first row is the control. It shows that the bridge answers, stores and tracks for the
    // maker's page, so that silence in the later rows means a refusal and not a bridge that is
    // broken for everyone.
    const Row rows[] = {
        {"the maker's page is heard", maker("/trusted"), "/trusted",
         page("<script>call(1, 'isNativeAvailable', null);"
              "call(2, 'handleAction', { action: 'eventAction', analytics: { event_name: 'Fine' },"
              " save_to_preferences: { fine: 1 } });</script>"),
         [](const Json& r) { return r["answers"].contains("2"); },
         [&](const Json& r) {
             // Answers are appended to a list by call id, so comparing with a list of one also
             // proves that the call was answered only once.
             EXPECT_EQ(r["answers"]["1"], Json::array({"true"}));
             EXPECT_TRUE(stored());
             EXPECT_EQ(tracked("Fine"), 1);
         }},
        {"a foreign page is not heard", foreign("/foreign"), "/foreign",
         page("<script>call(1, 'handleAction', " + std::string(kEverything) +
              "); call(2, 'handleAction', { action: 'closeAction' });"
              "setTimeout(function () { record.done = true; }, 1500);</script>"),
         [](const Json& r) { return r.contains("done"); },
         [&](const Json& r) {
             // The page sets done 1.5 seconds after its calls, which leaves time for a late answer
             // to show up here.
             EXPECT_TRUE(r["answers"].empty()) << r.dump();
             expectNothingDone("foreign page");
         }},
        {"the maker's page in a foreign page's frame has no bridge", foreign("/framer"), "/framer",
         page("<iframe src=\"" + maker("/framed") +
              "\"></iframe><script>window.addEventListener('message', function (e) {"
              " record.frame = String(e.data); });</script>"),
         [](const Json& r) { return r.contains("frame"); },
         [&](const Json& r) {
             // The framed page reports to its parent by postMessage, because the parent is of
             // another origin and cannot look into it. The word silent means that no answer event
             // reached the frame within a second.
             EXPECT_EQ(r["frame"], "silent");
             expectNothingDone("framed maker page");
         }},
        {"a page that sends itself to a foreign page by a refresh is not heard there",
         maker("/refresh"), "/refresh",
         page("<meta http-equiv=\"refresh\" content=\"0; url=" + foreign("/foreign") + "\">"),
         [](const Json& r) { return r.contains("done"); },
         [&](const Json& r) {
             // Only the foreign page ever sets done, so getting this far proves that the refresh
             // took place. The page that ran the calls is the one served for the earlier foreign
             // row.
             EXPECT_TRUE(r["answers"].empty()) << r.dump();
             expectNothingDone("refreshed to a foreign page");
         }},
        {"a call far over the limit is dropped, the next one heard", maker("/huge"), "/huge",
         page("<script>var big = new Array(4 * 1024 * 1024 + 1).join('x');"
              "call(1, 'handleAction', { action: 'eventAction', save_to_preferences: { big: big } "
              "}); big = null; setTimeout(function () { call(2, 'isNativeAvailable', null); }, "
              "300);</script>"),
         [](const Json& r) { return r["answers"].contains("2"); },
         [&](const Json& r) {
             // Joining 4 * 1024 * 1024 + 1 empty items gives a string of 4194304 characters. The
             // small call follows 300 ms later, and its answer shows that the bridge outlived the
             // huge one.
             EXPECT_FALSE(r["answers"].contains("1")) << "no answer to the huge call";
             EXPECT_FALSE(stored());
         }},
        {"a foreign page's huge call is dropped", foreign("/huge-foreign"), "/huge-foreign",
         page("<script>var big = new Array(4 * 1024 * 1024 + 1).join('x');"
              "for (var i = 0; i < 3; ++i) call(1, 'handleAction', { action: 'eventAction', "
              "save_to_preferences: { big: big } }); setTimeout(function () { record.done = true; "
              "}, 1000);</script>"),
         [](const Json& r) { return r.contains("done"); },
         [&](const Json& r) {
             EXPECT_TRUE(r["answers"].empty());
             EXPECT_FALSE(stored());
         }},
        {"permissions are denied", foreign("/permissions"), "/permissions",
         page("<script>function denied(what) { return function () { record[what] = 'denied'; };"
              " }"
              "navigator.geolocation.getCurrentPosition("
              "function () { record.where = 'given'; }, denied('where'));"
              "if (window.Notification) Notification.requestPermission().then("
              "function (p) { record.notify = p; }); else record.notify = 'denied';"
              "if (navigator.mediaDevices) navigator.mediaDevices.getUserMedia({ video: true })"
              ".then(function () { record.camera = 'given'; }, denied('camera'));"
              " else record.camera = 'denied';</script>"),
         [](const Json& r) {
             // All three answers must be in before judging, as they arrive in no fixed order.
             // Where the engine lacks notifications or media devices the page writes denied
             // itself, so the wait does not hang on a missing feature.
             return r.contains("where") && r.contains("notify") && r.contains("camera");
         },
         [&](const Json& r) {
             EXPECT_EQ(r["where"], "denied");
             EXPECT_EQ(r["notify"], "denied");
             EXPECT_EQ(r["camera"], "denied");
         }},
        {"no new window opens", foreign("/popup"), "/popup",
         page("<script>var w = window.open('" + maker("/trusted") +
              "'); record.window = w ? 'opened' : 'none';</script>"),
         [](const Json& r) { return r.contains("window"); },
         [&](const Json& r) {
             EXPECT_EQ(r["window"], "none");
             // rfind with position 0 is a test for a prefix. The question mark expects the shown
             // address to carry a query, though the one given to open() has none.
             EXPECT_EQ(view->mainFrameUrl().rfind(foreign("/popup?"), 0), 0u);
         }},
    };
    // Loaded only inside the frame of the framer row, so it has no row of its own. Its call would
    // both store a preference and close the page, and either would be noticed.
    server.set("/framed", {200, "text/html", page(R"(<script>
var answered = false;
document.addEventListener('mivobridge:answer', function () { answered = true; });
call(9, 'handleAction', { action: 'closeAction', save_to_preferences: { framed: 1 } });
setTimeout(function () { parent.postMessage(answered ? 'answered' : 'silent', '*'); }, 1000);
</script>)")});
    // All pages are set before any is opened, because rows lean on each other's pages: the refresh
    // row lands on /foreign and the popup row points at /trusted.
    for (const Row& row : rows) {
        server.set(row.path, {200, "text/html", row.html});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The recorders are shared by all rows, so each row starts by emptying them; otherwise
        // what the maker's page stored in the first row would count against the foreign one. The
        // controller and view are made anew by open().
        defaults.removeObject(QKWebViewBridge::kPreferencesKey);
        analytics.calls.clear();
        opened.clear();
        open(row.url);
        // The failed wait has already been reported, so the remaining rows still get their turn.
        if (!waitForRecord(row.ready)) continue;
        row.check(record());
    }
}

// A foreign page fires calls without pause while it sends itself to the maker's page: calls
// sent by the foreign document still arrive after the main frame shows the maker's host. None
// may act, round after round.
TEST_F(HostilePageTest, AForeignPageNavigatingToTheMakersHostIsNeverHeard) {
    constexpr int kRounds = 20;
    // The page counts single calls and sends them in pairs, so a burst of 100 turns makes 200
    // calls and ten bursts reach the limit. It leaves after about 10 ms, so a round may send
    // fewer.
    constexpr int kCallsPerRound = 2000;
    server.set("/landing", {200, "text/html", page("<p>The maker's page</p>")});
    server.set("/racer", {200, "text/html",
                          page("<script>var n = 0;"
                               "function burst() { for (var i = 0; i < 100 && n < " +
                               std::to_string(kCallsPerRound) +
                               "; ++i) { call(++n, 'handleAction', " + std::string(kEverything) +
                               "); call(++n, 'handleAction', { action: 'closeAction' }); } }"
                               "setInterval(burst, 0); burst();"
                               "setTimeout(function () { location = '" +
                               maker("/landing") + "'; }, 10);</script>")});
    int landed = 0;
    open(foreign("/racer"), true);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Later rounds load through the same view and controller instead of making new ones, so
        // calls delayed from an earlier round would still find a live controller to act on.
        if (round > 0) view->load(foreign("/racer"));
        if (!testsupport::pumpUntil([&] { return view->mainFrameUrl() == maker("/landing"); },
                                    20)) {
            continue;
        }
        // Counted so that the test cannot pass emptily: without a landing there was no race, and
        // the final check demands one for each round.
        ++landed;
        pump(0.2);  // calls still on their way arrive
        expectNothingDone("racing page");
        // Once a call has acted, the state stays spoiled and each further round would only repeat
        // the same failure.
        if (controller->isClosed() || !opened.empty()) break;
    }
    EXPECT_EQ(landed, kRounds) << "every round reached the maker's page";
}

// Real clicks on a file input and on a print button: no chooser and no print dialog.
TEST_F(HostilePageTest, AClickOpensNoFileChooserAndNoPrintDialog) {
    // The page notes each click in its record. That separates a dialog that was refused from a
    // click that missed, which would otherwise look the same.
    server.set("/inputs", {200, "text/html",
                           page("<input id=\"file\" type=\"file\" class=\"target\" "
                                "style=\"top: 40px\">"
                                "<button id=\"print\" class=\"target\" style=\"top: 160px\" "
                                "onclick=\"record.printClicked = true; window.print(); "
                                "record.printed = true\">Print</button><script>"
                                "document.getElementById('file').addEventListener('click', "
                                "function () { record.fileClicked = true; });"
                                "record.ready = true;</script>")});
    open(foreign("/inputs"));
    ASSERT_TRUE(waitForRecord([](const Json& r) { return r.contains("ready"); }));
    pump(0.5);  // laid out and drawn

    // Whatever the view leaves unhandled comes here: the test refuses it too, and counts it.
    int choosers = 0, prints = 0;
    // GObject runs handlers in the order they were connected, and a TRUE from one of them ends the
    // emission of this signal. These are connected after the view was built, so they run only when
    // no handler connected earlier has claimed the request. Returning TRUE here keeps a real
    // dialog from blocking the test.
    g_signal_connect(view->webView(), "run-file-chooser",
                     G_CALLBACK(+[](WebKitWebView*, WebKitFileChooserRequest* request, int* n) {
                         ++*n;
                         webkit_file_chooser_request_cancel(request);
                         return TRUE;
                     }),
                     &choosers);
    g_signal_connect(view->webView(), "print",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, int* n) {
                         ++*n;
                         return TRUE;
                     }),
                     &prints);
    // Counting the toplevel windows before and after also catches a dialog that comes up without
    // passing through either signal.
    const guint windows = g_list_model_get_n_items(gtk_window_get_toplevels());
    if (!click("file")) GTEST_SKIP() << "no xdotool or no X display (scripts/setup installs it)";
    ASSERT_TRUE(waitForRecord([](const Json& r) { return r.contains("fileClicked"); }))
        << "the click reached the file input";
    // The first click has proved that xdotool works here, so from now on a failed click is an
    // error and no reason to skip.
    ASSERT_TRUE(click("print"));
    ASSERT_TRUE(waitForRecord([](const Json& r) { return r.contains("printed"); }))
        << "the click reached the print button";
    pump(0.5);
    EXPECT_EQ(choosers, 0) << "a file chooser was left to open";
    EXPECT_EQ(prints, 0) << "a print dialog was left to open";
    EXPECT_EQ(g_list_model_get_n_items(gtk_window_get_toplevels()), windows)
        << "no dialog of any kind came up";
    EXPECT_FALSE(controller->isClosed());
}

// A link that downloads: the download is cancelled before it is given anywhere to go.
TEST_F(HostilePageTest, ADownloadGoesNowhere) {
    server.set("/payload.bin", {200, "application/octet-stream", std::string(4096, 'z')});
    server.set("/downloads", {200, "text/html",
                              page("<a id=\"get\" class=\"target\" style=\"top: 40px\" "
                                   "href=\"/payload.bin\" download>Get</a>"
                                   "<script>record.ready = true;</script>")});
    open(foreign("/downloads"));
    ASSERT_TRUE(waitForRecord([](const Json& r) { return r.contains("ready"); }));
    pump(0.5);
    int destinations = 0;
    WebKitNetworkSession* session =
        webkit_web_view_get_network_session(WEBKIT_WEB_VIEW(view->webView()));
    // The session announces the download, and only then is there an object whose
    // decide-destination can be watched. That signal asks where the file should go, so a count of
    // zero means the download never got so far.
    g_signal_connect(session, "download-started",
                     G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, int* n) {
                         g_signal_connect(download, "decide-destination",
                                          G_CALLBACK(+[](WebKitDownload*, char*, int* count) {
                                              ++*count;
                                              // FALSE leaves the decision to other handlers, so
                                              // the test watches without changing the outcome.
                                              return FALSE;
                                          }),
                                          n);
                     }),
                     &destinations);
    if (!click("get")) GTEST_SKIP() << "no xdotool or no X display (scripts/setup installs it)";
    // Nothing signals that a download has been refused, so the test gives it two seconds in which
    // to go wrong.
    pump(2);
    EXPECT_EQ(destinations, 0);
    EXPECT_EQ(view->mainFrameUrl().rfind(foreign("/downloads?"), 0), 0u) << "the page stayed";
    EXPECT_FALSE(view->alertShowing()) << "a refused download is no failure";
    EXPECT_FALSE(controller->isClosed());
    // The handler was given the address of a local variable, and the session is an object of its
    // own that may outlive the view, so the link is cut before the variable goes.
    g_signal_handlers_disconnect_by_data(session, &destinations);
}

// The promoted page asks again and again to open addresses outside: one gate, which goes when
// the page closes.
TEST_F(HostilePageTest, OutsideOpensWaitForOneGateThatEndsWithThePage) {
    // The call with id 1000 is sent after the 300 requests, and the test takes its answer as the
    // sign that they have been received.
    server.set("/opener", {200, "text/html",
                           page("<script>for (var i = 0; i < 300; ++i) call(i, 'loadUrlExternal',"
                                " 'https://shop.test/' + i);"
                                "call(1000, 'isNativeAvailable', null);</script>")});
    open(maker("/opener"), false);
    ASSERT_TRUE(waitForRecord([](const Json& r) { return r["answers"].contains("1000"); }));
    // 300 requests and one gate: those that arrive while a gate is up must not stack further gates
    // on it.
    EXPECT_EQ(gatesMade, 1);
    EXPECT_TRUE(game::QKParentalLock::shown());
    // The signal is emitted on the control directly, so this test needs no xdotool and runs
    // wherever there is a display.
    g_signal_emit_by_name(view->closeControl(), "clicked");
    EXPECT_TRUE(controller->isClosed());
    EXPECT_FALSE(game::QKParentalLock::shown()) << "the gate went with the page";
    // Closing the page must drop the waiting addresses. Ending the gate must not count as passing
    // it.
    EXPECT_TRUE(opened.empty());
}

// A page that never comes, its connection refused or its server silent: WebKit may report no
// failure at all, so a load that shows nothing within the time limit brings the alert, and the
// page stays until the alert is dismissed.
TEST_F(HostilePageTest, APageThatNeverComesShowsTheAlertAfterTheTimeLimit) {
    // The address is copied out before the inner server is destroyed at the end of the block,
    // which leaves a well-formed URL whose port no longer answers.
    std::string refused;  // a port that nothing listens on: a server's, closed
    {
        testsupport::FakePromotionService gone;
        refused = gone.url("/page");
    }
    server.set("/silent", {200, "text/html", page("<p>Too late</p>"), 60});
    for (const std::string& url : {refused, maker("/silent")}) {
        SCOPED_TRACE(url);
        // make() is used in place of open() so that the limit can be lowered to 2 before loading
        // starts. The wait below allows 10 seconds, well beyond it.
        make(true, 2);
        controller->openURL(url);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return view->alertShowing(); }, 10))
            << "no alert for a page that never came";
        EXPECT_TRUE(controller->errorWhenLoading());
        // The alert alone must not close the page, so half a second passes before checking that
        // both are still there.
        pump(0.5);
        EXPECT_FALSE(controller->isClosed()) << "the page waits for the alert";
        EXPECT_TRUE(view->alertShowing());
    }
}

}  // namespace
