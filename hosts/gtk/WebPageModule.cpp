/*
 * Opens the shared library that holds the page view and makes views through its entry point. The
 * first makeView() call does the search and keeps the result, found or not, so a failed load is
 * not tried again.
 */
#include "hosts/gtk/WebPageModule.h"

#include <dlfcn.h>

#include <string>

#include "hosts/common/LinuxServices.h"
#include "platform/log/Log.h"

namespace hosts::webpage {

namespace {

MakeView loadModule() {
    const std::string dir = executableDir();
    std::string reasons;
    for (const std::string& path :
         {dir + "/" + kModuleFile, dir + "/../" + DRESSUP_MODULE_DIR + "/" + kModuleFile}) {
        // Kept for the rest of the run: its views and their callbacks live in it.
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            // A library without the symbol does not end the search; the next path still gets its
            // turn.
            if (auto make = reinterpret_cast<MakeView>(dlsym(module, kMakeViewSymbol))) return make;
            reasons += std::string(" ") + path + " has no entry point;";
            continue;
        }
        // Read straight after the failed dlopen, since a later dl call would replace the message.
        const char* error = dlerror();
        reasons += std::string(" ") + (error ? error : path) + ";";
    }
    platform::logWarning("Host", "No in-app page view: the web page module is missing:%s",
                         reasons.c_str());
    return nullptr;
}

}  // namespace

std::unique_ptr<platform::QKWebView> makeView(GtkWidget* overlay,
                                              std::function<void()> beforeCallback) {
    static const MakeView make = loadModule();
    if (!make) return nullptr;
    return std::unique_ptr<platform::QKWebView>(make(overlay, std::move(beforeCallback)));
}

}  // namespace hosts::webpage
