/*
 * Checks how long a movie is said to last, which comes from two sources: a small ".duration" text
 * beside the movie, or a probe of the movie file. readMovieDuration() prefers the written time and
 * probes when that is missing or damaged. The tests use movies from the built bundle, found
 * through an environment variable, and temporary files for the broken cases, where they also count
 * log lines and make sure no call blocks.
 */
#include "platform/movie/linux/MovieDuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/platform/Support.h"

namespace {

std::string builtMovie(const char* name) {
    // getenv() returns null for an unset variable, and a std::string must not be built from null.
    // The path then starts at the root, so the tests fail on a missing movie instead of crashing.
    const char* bundle = std::getenv("DRESSUP_BUNDLE");
    return std::string(bundle ? bundle : "") + "/" + name;
}

TEST(MovieDurationTest, TheBuiltMoviesLastAFewSecondsAndNonMoviesTellNone) {
    for (const char* name : {"intromovie.mp4", "intromovie-hd2.mp4"}) {
        const auto seconds = platform::readMovieDuration(builtMovie(name));
        ASSERT_TRUE(seconds) << name;
        // Loose bounds: they catch a wrong unit, such as milliseconds, without tying the test to
        // the exact cut of a movie.
        EXPECT_GT(*seconds, 1.0) << name;
        EXPECT_LT(*seconds, 15.0) << name;
    }
    EXPECT_FALSE(platform::readMovieDuration(builtMovie("no-such-movie.mp4")));
    EXPECT_FALSE(platform::readMovieDuration(builtMovie("title_screen.plist")));
}

// The bundle's movies carry their running time beside them, and it agrees with the file to
// a frame.
TEST(MovieDurationTest, TheBuiltMoviesRunningTimeIsWrittenBesideThem) {
    for (const char* name : {"intromovie.mp4", "intromovie-hd2.mp4"}) {
        const auto written = platform::readWrittenMovieDuration(builtMovie(name));
        ASSERT_TRUE(written) << name;
        // Compared exactly, since the written value should be passed through unchanged; only the
        // comparison with the probe below needs a tolerance.
        EXPECT_EQ(platform::readMovieDuration(builtMovie(name)), written) << name;
        const auto probed = platform::probeMovieDuration(builtMovie(name));
        ASSERT_TRUE(probed) << name;
        // One frame at 30 frames a second is about 0.033 s; the extra millionth absorbs rounding.
        EXPECT_NEAR(*written, *probed, 1.0 / 30 + 1e-6) << name;
    }
}

// The written time is taken as it stands: the file itself is not opened, so even one that
// no probe could read plays for that long.
TEST(MovieDurationTest, AWrittenRunningTimeIsReadWithoutProbingTheFile) {
    platform::testsupport::TempDir temp;
    const std::string movie = temp.file("sting.mp4");
    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // it is read.
    std::ofstream(movie) << "not a movie at all";
    std::ofstream(movie + ".duration") << "1.25\n";
    platform::testsupport::CapturedLog log;
    // 1.25 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(platform::readMovieDuration(movie), 1.25);
    EXPECT_TRUE(log.lines.empty());
}

// A damaged running time beside a movie is said once and the file is probed instead.
TEST(MovieDurationTest, ADamagedWrittenRunningTimeFallsBackToTheFile) {
    using platform::testsupport::Hostile;
    platform::testsupport::TempDir temp;
    const std::string movie = temp.file("intromovie.mp4");
    // Works on a copy, so the damaged files are written beside it and not into the bundle.
    std::filesystem::copy_file(builtMovie("intromovie.mp4"), movie);
    // Taken before any running time is written; it is the value each damaged case must fall back
    // to.
    const double probed = *platform::probeMovieDuration(movie);
    const std::string written = movie + ".duration";
    struct Case {
        const char* text;  // null: a named pipe
        std::optional<double> seconds;
    };
    // Only one positive number of sensible size is accepted, with or without a line end. Zero, a
    // negative, "nan", a huge value, trailing text and a decimal comma are all refused.
    const Case cases[] = {
        {"2.5\n", 2.5},          {"2.5", 2.5},
        {"", std::nullopt},      {"soon", std::nullopt},
        {"0", std::nullopt},     {"-3", std::nullopt},
        {"nan", std::nullopt},   {"1e9", std::nullopt},
        {"2.5 3", std::nullopt}, {"2,5", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left, so that the pipe can be made under the same name.
        std::filesystem::remove(written);
        if (c.text) {
            std::ofstream(written) << c.text;
        } else {
            ASSERT_TRUE(platform::testsupport::makeHostile(written, Hostile::Pipe));
        }
        const std::string what = c.text ? c.text : "a pipe";
        platform::testsupport::CapturedLog log;
        std::optional<double> direct, seconds;
        // Opening a named pipe for reading normally waits for a writer, and here there is none, so
        // a plain open would hang.
        EXPECT_TRUE(platform::testsupport::returnsWithoutWaiting(written, [&] {
            direct = platform::readWrittenMovieDuration(movie);
            seconds = platform::readMovieDuration(movie);
        })) << what;
        EXPECT_EQ(direct, c.seconds) << what;
        ASSERT_TRUE(seconds) << what;
        EXPECT_DOUBLE_EQ(*seconds, c.seconds ? *c.seconds : probed) << what;
        // Both calls above read the damaged text, and each logs it once.
        EXPECT_EQ(log.lines.size(), c.seconds ? 0u : 2u) << what << ": read twice, said twice";
    }
    std::filesystem::remove(written);
    EXPECT_FALSE(platform::readWrittenMovieDuration(movie)) << "none written: quietly none";
}

TEST(MovieDurationTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    using platform::testsupport::Hostile;
    platform::testsupport::TempDir temp;
    for (const Hostile kind : {Hostile::Pipe, Hostile::Folder, Hostile::Loop}) {
        // The kind's number keeps the three paths apart within one folder.
        const std::string path = temp.file("intromovie-" + std::to_string(int(kind)) + ".mp4");
        ASSERT_TRUE(platform::testsupport::makeHostile(path, kind));
        platform::testsupport::CapturedLog log;
        std::optional<double> seconds;
        EXPECT_TRUE(platform::testsupport::returnsWithoutWaiting(path, [&] {
            seconds = platform::readMovieDuration(path);
        })) << path;
        EXPECT_FALSE(seconds) << path;
        // One line for each refusal, and it names the path, so the log tells which file was at
        // fault.
        ASSERT_EQ(log.lines.size(), 1u) << path;
        EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];
    }
}

}  // namespace
