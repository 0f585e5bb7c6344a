/*
 * Checks how the program learns whether a camera is present, using device providers made up here
 * in place of real hardware. Each fake provider is a small GObject type that the tests register
 * with GStreamer; the first two kinds build their devices from the shared pluggedIn() list, while
 * the hotplug kind announces its devices through runningHotplug(). The tests then ask
 * GstCameraProbe, GstCameraMonitor and CameraQuery for their answers. Registrations and
 * CameraQuery's settings outlive a single test, so tests put back what they set. main() must
 * prepare the environment before gst_init(), since GStreamer reads it there.
 */
#include "platform/camera/linux/GstCameraProbe.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/camera/CameraQuery.h"
#include "platform/camera/linux/GstCameraMonitor.h"
#include "platform/runloop/VirtualRunLoop.h"
#include "tests/platform/Support.h"

namespace {

// The device classes the fake providers report, standing for what is plugged in.
std::vector<std::string>& pluggedIn() {
    // Provider callbacks are plain C functions with no room for test data, so the list is shared
    // through this static. It is handed out by reference, and a test changes what is plugged in by
    // assigning to it.
    static std::vector<std::string> classes;
    return classes;
}

struct FakeDevice {
    // The parent instance has to be the first member: GObject casts the same pointer between
    // FakeDevice and GstDevice.
    GstDevice parent;
};
struct FakeDeviceClass {
    // The class struct follows the same rule, with the parent's class first, so that inherited
    // virtual functions are found at their places.
    GstDeviceClass parent;
};
// The macro writes fake_device_get_type(), which registers the type on its first call, and it
// expects the two functions below under exactly these names. Both stay empty because the
// properties GstDevice already has are enough.
G_DEFINE_TYPE(FakeDevice, fake_device, GST_TYPE_DEVICE)
void fake_device_class_init(FakeDeviceClass*) {}
void fake_device_init(FakeDevice*) {}

// One provider per kind, as GStreamer's own: the monitor asks those whose class matches.
GList* probeKind(const char* kind) {
    // A null GList is the empty list, so a kind with nothing plugged in returns null, meaning no
    // devices and not a failure.
    GList* devices = nullptr;
    for (const std::string& deviceClass : pluggedIn()) {
        // With "Audio/Source", "Video/Source", "Video/Source" plugged in and kind "Video/Source",
        // the first entry is skipped and two devices are returned.
        if (deviceClass != kind) continue;
        GstCaps* caps = gst_caps_new_empty_simple(deviceClass == "Video/Source" ? "video/x-raw"
                                                                                : "audio/x-raw");
        // The properties are passed at construction because GstDevice accepts these three only
        // then. The closing nullptr ends the variable argument list.
        gpointer device = g_object_new(fake_device_get_type(), "display-name", "Fake",
                                       "device-class", deviceClass.c_str(), "caps", caps, nullptr);
        // The device keeps its own reference to the caps, so the one made above is given back
        // here.
        gst_caps_unref(caps);
        // A new GstObject carries a floating reference. Sinking it makes the list a real owner,
        // and that ownership goes to the caller along with the list.
        devices = g_list_append(devices, gst_object_ref_sink(device));
    }
    return devices;
}

struct FakeCameras {
    GstDeviceProvider parent;
};
struct FakeCamerasClass {
    GstDeviceProviderClass parent;
};
G_DEFINE_TYPE(FakeCameras, fake_cameras, GST_TYPE_DEVICE_PROVIDER)
void fake_cameras_class_init(FakeCamerasClass* klass) {
    auto* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    // A lambda without captures converts to the C function pointer GStreamer wants; a capture
    // would not compile here.
    provider->probe = [](GstDeviceProvider*) { return probeKind("Video/Source"); };
    // GStreamer keeps these strings without copying them, so they must last as long as the class,
    // as literals do. "Video/Source" is the class a monitor's filter is compared with when it
    // picks providers.
    gst_device_provider_class_set_static_metadata(provider, "Fake cameras", "Video/Source",
                                                  "Cameras for tests", "tests");
}
void fake_cameras_init(FakeCameras*) {}

struct FakeMicrophones {
    GstDeviceProvider parent;
};
struct FakeMicrophonesClass {
    GstDeviceProviderClass parent;
};
G_DEFINE_TYPE(FakeMicrophones, fake_microphones, GST_TYPE_DEVICE_PROVIDER)
void fake_microphones_class_init(FakeMicrophonesClass* klass) {
    auto* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    // Same shape as the cameras, but it reports only audio entries, which gives the probe a device
    // it has to ignore.
    provider->probe = [](GstDeviceProvider*) { return probeKind("Audio/Source"); };
    gst_device_provider_class_set_static_metadata(provider, "Fake microphones", "Audio/Source",
                                                  "Microphones for tests", "tests");
}
void fake_microphones_init(FakeMicrophones*) {}

TEST(GstCameraProbe, FindsAVideoSourceAndNothingElse) {
    // A null plugin registers the provider straight into this process's registry. It stays there
    // for later tests, where it reports nothing because the last case below leaves pluggedIn()
    // empty.
    ASSERT_TRUE(gst_device_provider_register(nullptr, "fakecameras", GST_RANK_PRIMARY,
                                             fake_cameras_get_type()));
    ASSERT_TRUE(gst_device_provider_register(nullptr, "fakemicrophones", GST_RANK_PRIMARY,
                                             fake_microphones_get_type()));
    const struct {
        std::vector<std::string> plugged;
        bool camera;
    } cases[] = {
        {{}, false},
        {{"Audio/Source"}, false},
        {{"Video/Source"}, true},
        {{"Audio/Source", "Video/Source", "Video/Source"}, true},
        {{}, false},  // unplugged again
    };
    // The cases run in order and share the same providers. The last one follows two with cameras,
    // so an answer remembered from an earlier call would fail it.
    for (const auto& c : cases) {
        pluggedIn() = c.plugged;
        EXPECT_EQ(platform::GstCameraProbe::videoSourcePresent(), c.camera) << c.plugged.size();
    }
}

// Cameras that come and go while the monitor watches: the provider reports each as it is
// plugged in or out, as GStreamer's own do from the system's device events.
struct HotplugCameras {
    GstDeviceProvider parent;
};
struct HotplugCamerasClass {
    GstDeviceProviderClass parent;
};
G_DEFINE_TYPE(HotplugCameras, hotplug_cameras, GST_TYPE_DEVICE_PROVIDER)

GstDeviceProvider*& runningHotplug() {
    // Points at the provider between its start and its stop and is null otherwise. It holds no
    // reference; the tests use it to plug cameras and to see whether anything is still watching.
    static GstDeviceProvider* provider = nullptr;
    return provider;
}

// Needs a started provider, since the device is added to runningHotplug().
void plugCamera() {
    GstCaps* caps = gst_caps_new_empty_simple("video/x-raw");
    auto* device = GST_DEVICE(g_object_new(fake_device_get_type(), "display-name", "Hotplug",
                                           "device-class", "Video/Source", "caps", caps, nullptr));
    gst_caps_unref(caps);
    // Adding the device takes over its floating reference, so nothing is left to release here.
    gst_device_provider_device_add(runningHotplug(), device);
}

void hotplug_cameras_class_init(HotplugCamerasClass* klass) {
    auto* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    provider->start = [](GstDeviceProvider* p) -> gboolean {
        // Set before plugCamera(), which reads this pointer to know where to add the device.
        runningHotplug() = p;
        // One camera is plugged in before the game starts.
        plugCamera();
        return TRUE;
    };
    // Clearing the pointer is what lets the test see that the monitor stopped the provider.
    provider->stop = [](GstDeviceProvider*) { runningHotplug() = nullptr; };
    gst_device_provider_class_set_static_metadata(provider, "Hotplug cameras", "Video/Source",
                                                  "Cameras for tests", "tests");
}
void hotplug_cameras_init(HotplugCameras*) {}

TEST(GstCameraMonitor, KeepsTheAnswerCurrentAsCamerasComeAndGo) {
    ASSERT_TRUE(gst_device_provider_register(nullptr, "hotplugcameras", GST_RANK_PRIMARY,
                                             hotplug_cameras_get_type()));
    platform::VirtualRunLoop runLoop;
    // The probe is not asked while the monitor has an answer.
    int probes = 0;
    // The probe says false, so a true answer can only come from the monitor; for a false one, the
    // count tells the two apart.
    platform::CameraQuery::setProbe([&] {
        ++probes;
        return false;
    });
    // Waits (a few seconds at most, on a loaded machine) for the monitor's answer.
    auto answers = [&](bool expected) {
        // 2000 rounds with a 5 ms sleep give up after ten seconds or a little more. Each round
        // runs the loop first, so that what the monitor has posted takes effect before the
        // question.
        for (int i = 0; i < 2000; ++i) {
            runLoop.runPending();
            probes = 0;
            const bool available = platform::CameraQuery::cameraAvailable();
            // Both conditions are needed: while the monitor has no answer yet, the probe's false
            // would otherwise pass for "no camera".
            if (probes == 0 && available == expected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    {
        platform::GstCameraMonitor monitor(runLoop);
        EXPECT_FALSE(monitor.started());
        monitor.start();
        // A second start must not call for a second stop: the provider still has to be stopped
        // once this one monitor is gone, as checked after the block.
        monitor.start();
        ASSERT_TRUE(answers(true)) << "the camera plugged in before the start";
        ASSERT_TRUE(runningHotplug());
        plugCamera();
        ASSERT_TRUE(answers(true));
        // This list is a copy with a reference to each device, so removing devices from the
        // provider while walking it is fine. By now it holds two: the one from the start and the
        // one just plugged in.
        GList* all = gst_device_provider_get_devices(runningHotplug());
        for (GList* d = all; d; d = d->next) {
            gst_device_provider_device_remove(runningHotplug(), GST_DEVICE(d->data));
        }
        g_list_free_full(all, gst_object_unref);
        EXPECT_TRUE(answers(false)) << "both unplugged";
        plugCamera();
        EXPECT_TRUE(answers(true)) << "plugged in again";
    }
    EXPECT_FALSE(runningHotplug()) << "the monitor stopped watching";
    // Runs whatever the monitor left in the loop before counting, so that the single query below
    // is measured on its own.
    runLoop.runPending();
    probes = 0;
    platform::CameraQuery::cameraAvailable();
    EXPECT_EQ(probes, 1) << "gone, the monitor leaves the answer to the probe again";
    // The probe refers to a local of this test, so it is taken out before the test returns.
    platform::CameraQuery::setProbe({});
}

// A fixed answer wins over the monitor's, and the monitor's over the probe.
TEST(CameraQuery, AnswersComeFromTheFixedAnswerThenTheMonitorThenTheProbe) {
    struct Case {
        std::optional<bool> fixed, detected;
        bool probe, expected;
    };
    // An empty optional means "no answer", while false is an answer. In the fourth case the
    // monitor's false stands although the probe would say true; in the second a fixed false beats
    // a true from both others.
    const Case cases[] = {
        {true, false, false, true},
        {false, true, true, false},
        {std::nullopt, true, false, true},
        {std::nullopt, false, true, false},
        {std::nullopt, std::nullopt, true, true},
        {std::nullopt, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        platform::CameraQuery::setCameraAvailable(c.fixed);
        platform::CameraQuery::setDetected(c.detected);
        platform::CameraQuery::setProbe([probe = c.probe] { return probe; });
        EXPECT_EQ(platform::CameraQuery::cameraAvailable(), c.expected)
            << c.fixed.value_or(2) << c.detected.value_or(2) << c.probe;
    }
    // These settings belong to the whole process, so they are cleared for the tests that follow.
    platform::CameraQuery::setCameraAvailable(std::nullopt);
    platform::CameraQuery::setDetected(std::nullopt);
    platform::CameraQuery::setProbe({});
}

TEST(CameraQuery, AFixedAnswerWinsOverTheProbeUntilCleared) {
    int probes = 0;
    platform::CameraQuery::setProbe([&] {
        ++probes;
        return true;
    });
    EXPECT_TRUE(platform::CameraQuery::cameraAvailable());
    platform::CameraQuery::setCameraAvailable(false);
    EXPECT_FALSE(platform::CameraQuery::cameraAvailable());
    // The count stays at 1 from the first query: the fixed answer was given without asking the
    // probe.
    EXPECT_EQ(probes, 1);
    platform::CameraQuery::setCameraAvailable(std::nullopt);
    EXPECT_TRUE(platform::CameraQuery::cameraAvailable());
    EXPECT_EQ(probes, 2) << "asked again on every query";
    platform::CameraQuery::setProbe({});
    EXPECT_FALSE(platform::CameraQuery::cameraAvailable()) << "no probe, no camera";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Only the fake providers: none of the machine's plugins, so its own cameras do not count.
    platform::testsupport::TempDir folder;
    // All of these are set before gst_init(), which reads them when it loads the registry. The
    // registry file lies in the temporary folder too, so the machine's cached list of plugins is
    // not picked up.
    setenv("GST_REGISTRY", folder.file("registry.bin").c_str(), 1);
    setenv("GST_PLUGIN_SYSTEM_PATH_1_0", folder.path().c_str(), 1);
    setenv("GST_PLUGIN_PATH_1_0", folder.path().c_str(), 1);
    // Plugins are scanned within this process instead of in a helper process.
    setenv("GST_REGISTRY_FORK", "no", 1);
    gst_init(nullptr, nullptr);
    return RUN_ALL_TESTS();
}
