#include "platform/camera/linux/GstCameraProbe.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/camera/CameraQuery.h"
#include "tests/platform/Support.h"

namespace {

// The device classes the fake providers report, standing for what is plugged in.
std::vector<std::string>& pluggedIn() {
    static std::vector<std::string> classes;
    return classes;
}

struct FakeDevice {
    GstDevice parent;
};
struct FakeDeviceClass {
    GstDeviceClass parent;
};
G_DEFINE_TYPE(FakeDevice, fake_device, GST_TYPE_DEVICE)
void fake_device_class_init(FakeDeviceClass*) {}
void fake_device_init(FakeDevice*) {}

// One provider per kind, as GStreamer's own: the monitor asks those whose class matches.
GList* probeKind(const char* kind) {
    GList* devices = nullptr;
    for (const std::string& deviceClass : pluggedIn()) {
        if (deviceClass != kind) continue;
        GstCaps* caps = gst_caps_new_empty_simple(deviceClass == "Video/Source" ? "video/x-raw"
                                                                                : "audio/x-raw");
        gpointer device = g_object_new(fake_device_get_type(), "display-name", "Fake",
                                       "device-class", deviceClass.c_str(), "caps", caps, nullptr);
        gst_caps_unref(caps);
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
    provider->probe = [](GstDeviceProvider*) { return probeKind("Video/Source"); };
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
    provider->probe = [](GstDeviceProvider*) { return probeKind("Audio/Source"); };
    gst_device_provider_class_set_static_metadata(provider, "Fake microphones", "Audio/Source",
                                                  "Microphones for tests", "tests");
}
void fake_microphones_init(FakeMicrophones*) {}

TEST(GstCameraProbe, FindsAVideoSourceAndNothingElse) {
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
    for (const auto& c : cases) {
        pluggedIn() = c.plugged;
        EXPECT_EQ(platform::GstCameraProbe::videoSourcePresent(), c.camera) << c.plugged.size();
    }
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
    setenv("GST_REGISTRY", folder.file("registry.bin").c_str(), 1);
    setenv("GST_PLUGIN_SYSTEM_PATH_1_0", folder.path().c_str(), 1);
    setenv("GST_PLUGIN_PATH_1_0", folder.path().c_str(), 1);
    setenv("GST_REGISTRY_FORK", "no", 1);
    gst_init(nullptr, nullptr);
    return RUN_ALL_TESTS();
}
