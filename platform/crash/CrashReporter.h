#pragma once

namespace platform {

// Keeps a note of a fatal crash so that it can be looked into later. The start-up starts it
// before anything else, so that a crash anywhere after is caught.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void start() = 0;
};

// Catches nothing; counts its starts. The test double.
class RecordingCrashReporter : public CrashReporter {
public:
    void start() override { ++starts; }
    int starts = 0;
};

}  // namespace platform
