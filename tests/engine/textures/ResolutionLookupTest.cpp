/*
 * Checks how a resource name turns into the file that suits the device. The first tests take the
 * pure parts alone: putting a suffix into a name, and listing the candidates of a device in the
 * order they are tried. The bundle tests then write small files into a temporary folder and look
 * names up there, including which answers are remembered between calls.
 */
#include <gtest/gtest.h>

#include "engine/textures/formats/ResolutionLookup.h"
#include "platform/app/DeviceProfile.h"
#include "platform/app/Services.h"
#include "platform/files/Files.h"
#include "tests/support/GLTest.h"

namespace {

using engine::ResolutionLookup;

TEST(ResolutionLookupTest, SuffixesGoBeforeTheExtensionUnlessTheBaseHasThem) {
    struct Case {
        const char* name;
        const char* suffix;
        const char* expected;
    };
    // The pairs ".pvr.ccz" and ".pvr.gz" count as one extension, while other names split at their
    // last dot: "a.b.png" becomes "a.b-hd.png". Folders take no part, neither with their dots nor
    // with a suffix of their own.
    const Case cases[] = {
        {"x.plist", "-hd", "x-hd.plist"},
        {"x.pvr.ccz", "-hd", "x-hd.pvr.ccz"},
        {"x.pvr.gz", "-ipadhd", "x-ipadhd.pvr.gz"},
        {"x.png", "", "x.png"},
        {"x-hd.plist", "-hd", "x-hd.plist"},
        // "-hd" is part of "-hd2", so a "-hd2" name stays as it is on a high-resolution phone.
        {"x-hd2.plist", "-hd", "x-hd2.plist"},
        {"x-hd2.plist", "-ipadhd", "x-hd2-ipadhd.plist"},
        {"a.b.png", "-hd", "a.b-hd.png"},
        {"sheets.v2/x.plist", "-ipad", "sheets.v2/x-ipad.plist"},
        {"folder-hd/x.plist", "-hd", "folder-hd/x-hd.plist"},
        {"noextension", "-hd", "noextension-hd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolutionLookup::withSuffix(c.name, c.suffix), c.expected) << c.name;
    }
}

// The two vectors run in parallel: entry i of types is the type reported for entry i of suffixes.
struct DeviceCase {
    const char* device;
    int scale;
    std::vector<std::string> suffixes;
    std::vector<int> types;
};

TEST(ResolutionLookupTest, EachDeviceTriesItsSuffixesBestFirstAndEndsWithTheNameAsGiven) {
    // Phones list the plain name twice, with type 1 before type 0, so a plain file found on a
    // phone reports 1, and on a tablet 0. The type is no rank: the tall phone at scale 2 tries 4,
    // 2, 3, 1, 0.
    const DeviceCase cases[] = {
        {"phone", 1, {"", ""}, {1, 0}},
        {"phone", 2, {"-hd", "", ""}, {2, 1, 0}},
        {"phone-tall", 1, {"-iphone5", "", ""}, {3, 1, 0}},
        {"phone-tall", 2, {"-iphone5hd", "-hd", "-iphone5", "", ""}, {4, 2, 3, 1, 0}},
        {"tablet", 1, {"-ipad", ""}, {5, 0}},
        {"tablet", 2, {"-ipadhd", "-ipad", ""}, {6, 5, 0}},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " at scale " + std::to_string(c.scale));
        const auto profile = platform::DeviceProfile::named(c.device, c.scale);
        ASSERT_TRUE(profile);
        std::vector<std::string> suffixes;
        std::vector<int> types;
        for (const auto& candidate : ResolutionLookup::candidates(&*profile)) {
            suffixes.push_back(candidate.suffix);
            types.push_back(candidate.type);
        }
        EXPECT_EQ(suffixes, c.suffixes);
        EXPECT_EQ(types, c.types);
    }
    // No device: a phone at scale 1.
    EXPECT_EQ(ResolutionLookup::candidates(nullptr).size(), 2u);
}

// Gives each test its own bundle folder, filled with variants of a few names. The contents do not
// matter, only which files exist.
class ResolutionLookupBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = std::make_unique<platform::RootedFiles>(temp.path(), temp.file("bundle"));
        for (const char* name :
             {"x.plist", "x-hd.plist", "x-ipad.plist", "y.pvr.ccz", "y-iphone5hd.pvr.ccz",
              "y-ipadhd.pvr.ccz", "z-hd2.plist", "z-hd2-ipad.plist"}) {
            ASSERT_TRUE(platform::Files::writeFileAtomically(files->bundleFile(name), "1", 1));
        }
        // Remembered answers are static and outlive a test, so they could hold paths into the
        // folder of an earlier one.
        ResolutionLookup::clearCache();
    }

    // Looks a name up as the given device would and returns the path relative to the bundle. A
    // miss gives an empty string and type -1; type must not be null.
    std::string found(const char* device, int scale, const std::string& name, int* type) {
        const auto profile = platform::DeviceProfile::named(device, scale);
        // The services apply until this function returns. They point at the profile, which is
        // declared first and so outlives them.
        platform::ScopedServices services(
            platform::Services{nullptr, nullptr, nullptr, files.get(), &*profile});
        auto match = ResolutionLookup::find(name);
        *type = match ? match->type : -1;
        if (!match) return "";
        // The extra 1 drops the slash after the bundle path, leaving "x-hd.plist".
        return match->path.substr(files->bundlePath().size() + 1);
    }

    // Declared before files, so the folder is removed only after the object that works in it is
    // gone.
    testsupport::TempDir temp;
    std::unique_ptr<platform::RootedFiles> files;
};

TEST_F(ResolutionLookupBundleTest, TheBestVariantInTheBundleWinsOnEachDevice) {
    struct Case {
        const char* device;
        int scale;
        const char* name;
        const char* expected;
        int type;
    };
    // Each row is the first candidate that exists. The tablet at scale 2 looks for
    // "x-ipadhd.plist", which is not there, then takes "x-ipad.plist" with type 5. On the phone at
    // scale 2 "z-hd2.plist" already contains "-hd", so the unchanged name matches as type 2.
    const Case cases[] = {
        {"phone", 1, "x.plist", "x.plist", 1},
        {"phone", 2, "x.plist", "x-hd.plist", 2},
        {"phone-tall", 1, "x.plist", "x.plist", 1},
        {"phone-tall", 2, "x.plist", "x-hd.plist", 2},
        {"phone-tall", 2, "y.pvr.ccz", "y-iphone5hd.pvr.ccz", 4},
        {"phone", 2, "y.pvr.ccz", "y.pvr.ccz", 1},
        {"tablet", 1, "x.plist", "x-ipad.plist", 5},
        {"tablet", 2, "x.plist", "x-ipad.plist", 5},
        {"tablet", 2, "y.pvr.ccz", "y-ipadhd.pvr.ccz", 6},
        {"tablet", 1, "y.pvr.ccz", "y.pvr.ccz", 0},
        // A name the game already resolved to "-hd2" finds the "-ipad" file first.
        {"tablet", 2, "z-hd2.plist", "z-hd2-ipad.plist", 5},
        {"phone", 2, "z-hd2.plist", "z-hd2.plist", 2},
        {"phone", 1, "missing.plist", "", -1},
        {"tablet", 2, "missing.plist", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + "@" + std::to_string(c.scale) + " " + c.name);
        // No lookup gives -2, so a type that was never written would show.
        int type = -2;
        EXPECT_EQ(found(c.device, c.scale, c.name, &type), c.expected);
        EXPECT_EQ(type, c.type);
    }
}

// The first lookup misses, and the second finds the file written in between, which a remembered
// miss would have hidden.
TEST_F(ResolutionLookupBundleTest, AnswersAreRememberedPerDeviceAndMissesAreNot) {
    int type = 0;
    EXPECT_EQ(found("phone", 2, "w.plist", &type), "");
    ASSERT_TRUE(platform::Files::writeFileAtomically(files->bundleFile("w.plist"), "1", 1));
    EXPECT_EQ(found("phone", 2, "w.plist", &type), "w.plist");
    ASSERT_TRUE(platform::Files::writeFileAtomically(files->bundleFile("w-hd.plist"), "1", 1));
    // The phone keeps its first answer; another device looks for itself.
    EXPECT_EQ(found("phone", 2, "w.plist", &type), "w.plist");
    // The tall phone has no "-iphone5hd" file here, so its second candidate, "-hd", wins.
    EXPECT_EQ(found("phone-tall", 2, "w.plist", &type), "w-hd.plist");
}

}  // namespace
