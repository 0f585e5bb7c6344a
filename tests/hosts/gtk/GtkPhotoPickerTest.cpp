// The photo library's file chooser over a real window: its filter and modality by device, the
// file it answers, and the asker hearing exactly once whichever way the chooser goes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/gtk/GtkPhotoPicker.h"
#include "platform/runloop/linux/GLibRunLoop.h"
#include "tests/hosts/gtk/GameWindow.h"
#include "tests/support/SpinMainLoop.h"

namespace {

using testsupport::spin;

using hosts::GtkPhotoPicker;
using Answers = std::vector<std::optional<std::string>>;

const std::vector<std::string> kTypes = {"image/jpeg", "image/png"};

class GtkPhotoPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gtk_init_check()) GTEST_SKIP() << "no display (scripts/test runs one)";
        window = testsupport::presentGameWindow(320, 480).window;
    }

    void TearDown() override {
        if (window) gtk_window_destroy(GTK_WINDOW(window));
        spin(0.1);
    }

    std::unique_ptr<GtkPhotoPicker> picker(bool tablet) {
        auto p = std::make_unique<GtkPhotoPicker>(loop, tablet, kTypes);
        p->attach(window);
        return p;
    }

    void pick(GtkPhotoPicker& p) {
        p.pick({10, 400, 60, 60},
               [this](std::optional<std::string> path) { answers.push_back(std::move(path)); });
    }

    platform::GLibRunLoop loop;
    GtkWidget* window = nullptr;
    Answers answers;
};

TEST_F(GtkPhotoPickerTest, PhonesGetAModalChooserOfPicturesThatAnswersThePickedFile) {
    auto p = picker(false);
    pick(*p);
    ASSERT_TRUE(p->isOpen());
    GtkFileChooserNative* chooser = p->chooser();
    EXPECT_TRUE(gtk_native_dialog_get_modal(GTK_NATIVE_DIALOG(chooser)));
    EXPECT_EQ(gtk_native_dialog_get_transient_for(GTK_NATIVE_DIALOG(chooser)), GTK_WINDOW(window));
    GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
    ASSERT_TRUE(filter) << "only pictures are offered";
    GVariant* rules = gtk_file_filter_to_gvariant(filter);
    gchar* text = g_variant_print(rules, FALSE);
    for (const auto& type : kTypes) {
        EXPECT_NE(std::string(text).find(type), std::string::npos) << text;
    }
    g_free(text);
    g_variant_unref(rules);

    GFileIOStream* stream = nullptr;
    GFile* file = g_file_new_tmp("photo-XXXXXX.jpg", &stream, nullptr);
    ASSERT_TRUE(file);
    g_object_unref(stream);
    char* picked = g_file_get_path(file);
    const std::string path = picked;
    g_free(picked);
    EXPECT_TRUE(gtk_file_chooser_set_file(GTK_FILE_CHOOSER(chooser), file, nullptr));
    // The chooser reads the folder before it selects the file in it.
    for (int i = 0; i < 200; ++i) {
        GFile* selected = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser));
        if (selected) g_object_unref(selected);
        if (selected) break;
        spin(0.025);
    }
    EXPECT_FALSE(p->touchedGame()) << "a modal chooser takes no touch of the game";
    g_signal_emit_by_name(chooser, "response", GTK_RESPONSE_ACCEPT);
    EXPECT_FALSE(p->isOpen());
    EXPECT_TRUE(answers.empty()) << "the answer comes through the run loop";
    spin(0.1);
    g_file_delete(file, nullptr, nullptr);
    g_object_unref(file);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], path);
}

// A cancel, a touch on the game beside a tablet's chooser, a second request, the window
// closing, the picker going: each asker hears nothing, once.
TEST_F(GtkPhotoPickerTest, EveryOtherWayTheChooserGoesAnswersNothingOnce) {
    auto tablet = picker(true);
    pick(*tablet);
    EXPECT_FALSE(gtk_native_dialog_get_modal(GTK_NATIVE_DIALOG(tablet->chooser())))
        << "beside the game, as a popover would be";
    g_signal_emit_by_name(tablet->chooser(), "response", GTK_RESPONSE_CANCEL);

    pick(*tablet);
    EXPECT_TRUE(tablet->touchedGame());
    EXPECT_FALSE(tablet->touchedGame()) << "already closed";

    pick(*tablet);
    pick(*tablet);  // the first of these two hears nothing
    tablet->attach(nullptr);
    EXPECT_FALSE(tablet->isOpen()) << "closed with the window";

    pick(*tablet);  // no window: nothing at once
    EXPECT_FALSE(tablet->isOpen());

    auto phone = picker(false);
    pick(*phone);
    phone.reset();
    tablet.reset();
    spin(0.1);
    EXPECT_EQ(answers, Answers(6, std::nullopt));
}

}  // namespace
