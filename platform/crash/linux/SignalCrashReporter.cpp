#include "platform/crash/linux/SignalCrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kMaxFrames = 128;

// Everything the handler needs is ready before a crash: it may not allocate.
char gReportPath[4096];
// A stack overflow leaves no stack to run the handler on.
alignas(16) char gAlternateStack[64 * 1024];

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGABRT:
            return "SIGABRT";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
    }
    return "?";
}

void writeText(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= std::size_t(n);
    }
}

void writeNumber(int fd, int value) {
    char digits[16];
    int n = 0;
    unsigned v = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 15);
    if (value < 0) digits[n++] = '-';
    char text[17];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = '\0';
    writeText(fd, text);
}

void onFatalSignal(int sig) {
    const int fd = open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        writeText(fd, "Dress Up crashed with signal ");
        writeNumber(fd, sig);
        writeText(fd, " (");
        writeText(fd, signalName(sig));
        writeText(fd, ")\nBacktrace:\n");
        void* frames[kMaxFrames];
        const int count = backtrace(frames, kMaxFrames);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    // The handler was reset on entry: the signal, blocked until we return, then ends the
    // process as it would have without us.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void SignalCrashReporter::start() {
    const std::string report = folder_ + "/" + kReportName;
    struct stat info {};
    if (::stat(report.c_str(), &info) == 0 && info.st_size == 0) {
        // The handler made the file but could not write it: nothing there to point at.
        ::unlink(report.c_str());
        logWarning("Platform",
                   "The last run crashed and could not write its report (is the disk full?)");
    } else if (Files::exists(report)) {
        const std::string previous = folder_ + "/" + kPreviousReportName;
        if (std::rename(report.c_str(), previous.c_str()) == 0) {
            logWarning("Platform", "The last run crashed; its report is %s", previous.c_str());
        } else {
            logWarning("Platform", "The last run crashed; its report is %s", report.c_str());
        }
    }
    if (report.size() >= sizeof gReportPath) {
        logWarning("Platform", "Crash reports are off: the caches folder's path is too long");
        return;
    }
    if (!Files::makeFolders(folder_)) {
        logWarning("Platform", "Crash reports are off: cannot create %s", folder_.c_str());
        return;
    }
    std::memcpy(gReportPath, report.c_str(), report.size() + 1);

    // The first backtrace loads the unwinder, which allocates: do it now, not in the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
    for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

}  // namespace platform
