/*
 * Tests camera permission against a fake desktop portal living on a private session bus that
 * main() brings up before any test runs. A request travels over D-Bus to FakePortal, which replies
 * with a handle and then signals its response on that path; the answer reaches the test's callback
 * only while the default main loop is being turned. Portal and client share one thread, so
 * waitFor() drives both sides. Outside a sandbox the answer follows camera availability instead,
 * and arrives without the loop.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/camera/CameraQuery.h"
#include "platform/camera/linux/LinuxCameraAccess.h"

namespace {

using platform::CameraAccess;
using platform::LinuxCameraAccess;

constexpr const char* kPortalXml = R"(<node>
  <interface name="org.freedesktop.portal.Camera">
    <method name="AccessCamera">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)";

// The desktop's camera portal on the private session bus, answering as told: 0 yes, 1 no.
struct FakePortal {
    GDBusConnection* bus = nullptr;
    unsigned object = 0;
    unsigned name = 0;
    // Set by the name-acquired callback, which runs inside the loop that start() turns.
    bool owned = false;
    unsigned response = 0;
    int calls = 0;

    // Answers AccessCamera in two steps, as a portal does: the method returns a request handle,
    // then a Response signal on that handle carries the result.
    static void onCall(GDBusConnection* connection, const char* sender, const char* /*path*/,
                       const char* /*interface*/, const char* /*method*/, GVariant* parameters,
                       GDBusMethodInvocation* invocation, void* data) {
        auto* self = static_cast<FakePortal*>(data);
        ++self->calls;
        GVariant* options = g_variant_get_child_value(parameters, 0);
        const char* token = "t";
        g_variant_lookup(options, "handle_token", "&s", &token);
        // The request path is built from the caller's unique name, so a client can work it out
        // beforehand: sender ":1.42" with token "abc" gives ".../request/1_42/abc".
        std::string caller = sender + 1;  // without the colon
        for (char& c : caller) {
            if (c == '.') c = '_';
        }
        const std::string handle =
            "/org/freedesktop/portal/desktop/request/" + caller + "/" + token;
        // The token was looked up with "&s" and points into the options, so they are released only
        // after the handle string has been built.
        g_variant_unref(options);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        // Sent after the method's reply on the same connection, and addressed to the caller alone.
        // Building the tuple also consumes the empty results builder, so it needs no clearing.
        g_dbus_connection_emit_signal(connection, sender, handle.c_str(),
                                      "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(ua{sv})", self->response, &results), nullptr);
    }

    void start() {
        GError* error = nullptr;
        const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
        // A connection of the portal's own, not GLib's shared one, so the destructor can close it
        // without cutting off other users of the bus.
        bus = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_TRUE(bus) << (error ? error->message : "");
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
        static const GDBusInterfaceVTable vtable{onCall, nullptr, nullptr, {}};
        object =
            g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop",
                                              info->interfaces[0], &vtable, this, nullptr, nullptr);
        // The registration keeps its own reference to the interface description.
        g_dbus_node_info_unref(info);
        // The name is claimed after the object is registered, so whoever sees the name on the bus
        // also finds the object behind it.
        name = g_bus_own_name_on_connection(
            bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, const char*, void* data) {
                static_cast<FakePortal*>(data)->owned = true;
            },
            nullptr, this, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!owned && std::chrono::steady_clock::now() < deadline) {
            g_main_context_iteration(nullptr, TRUE);
        }
        ASSERT_TRUE(owned);
    }

    // start() can return early from a failed ASSERT, so each part is undone only if it was set up.
    // The connection goes last because the other two steps use it.
    ~FakePortal() {
        if (name) g_bus_unown_name(name);
        if (object) g_dbus_connection_unregister_object(bus, object);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
    }
};

// The count tells "refused" from "not answered yet", since granted is false in both.
struct Answered {
    int count = 0;
    bool granted = false;
};

// Turns the main loop until the answer has come, or a long while has passed.
void waitFor(const Answered& answered, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answered.count < count && std::chrono::steady_clock::now() < deadline) {
        // Does not block when nothing is pending, so the deadline is checked on every turn.
        g_main_context_iteration(nullptr, FALSE);
    }
}

TEST(CameraPortal, ItsAnswerIsAskedOnceAndKeptForTheRun) {
    // Each response gets a new portal and a new access object, so the first answer cannot carry
    // over into the second round.
    for (const unsigned response : {0u, 1u}) {
        FakePortal portal;
        portal.response = response;
        portal.start();
        LinuxCameraAccess access({.sandboxed = true, .settingsAddress = ""});
        EXPECT_EQ(access.status(), CameraAccess::kNotDetermined);
        Answered answered;
        auto record = [&answered](bool granted) {
            ++answered.count;
            answered.granted = granted;
        };
        access.request(record);
        EXPECT_EQ(answered.count, 0) << "the answer comes later, on the main loop";
        waitFor(answered, 1);
        ASSERT_EQ(answered.count, 1) << response;
        EXPECT_EQ(answered.granted, response == 0);
        EXPECT_EQ(access.status(),
                  response == 0 ? CameraAccess::kAuthorized : CameraAccess::kDenied);
        // The loop is not turned between this call and the check, so the count reaches 2 only if
        // the callback runs inside request().
        access.request(record);
        EXPECT_EQ(answered.count, 2) << "known: answered at once";
        EXPECT_EQ(portal.calls, 1) << "the portal is asked once a run";
    }
}

// No FakePortal is started here, so the portal's name has no owner on the bus. The caller is told
// no, but the status stays undetermined rather than denied.
TEST(CameraPortal, NoPortalIsARefusalNotAnAnswer) {
    LinuxCameraAccess access({.sandboxed = true, .settingsAddress = ""});
    Answered answered;
    access.request([&answered](bool granted) {
        ++answered.count;
        answered.granted = granted;
    });
    waitFor(answered, 1);
    ASSERT_EQ(answered.count, 1);
    EXPECT_FALSE(answered.granted);
    EXPECT_EQ(access.status(), CameraAccess::kNotDetermined) << "asked again next time";
}

TEST(CameraAccessOutsideASandbox, GrantedWhenThereIsACamera) {
    LinuxCameraAccess access({.sandboxed = false, .settingsAddress = "http://example.org"});
    // One access object serves both rounds, so its status must follow the camera's availability
    // and not a remembered answer.
    for (const bool camera : {true, false}) {
        platform::CameraQuery::setCameraAvailable(camera);
        const int expected = camera ? CameraAccess::kAuthorized : CameraAccess::kRestricted;
        EXPECT_EQ(access.status(), expected);
        int answers = 0;
        access.request([&](bool granted) {
            ++answers;
            EXPECT_EQ(granted, camera);
        });
        EXPECT_EQ(answers, 1);
    }
    // The availability is set through a static call and would outlast this test, so the forced
    // value is withdrawn.
    platform::CameraQuery::setCameraAvailable(std::nullopt);
    EXPECT_FALSE(access.openSettingsPage()) << "only an https page is opened";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A private session bus of our own: the portal on it is the fake one.
    GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    // Sets DBUS_SESSION_BUS_ADDRESS, which FakePortal::start() reads, so it must come before the
    // tests run.
    g_test_dbus_up(bus);
    const int status = RUN_ALL_TESTS();
    g_test_dbus_down(bus);
    g_object_unref(bus);
    return status;
}
