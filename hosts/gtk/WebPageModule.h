#pragma once

#include <functional>
#include <memory>

#include "platform/web/QKWebView.h"

typedef struct _GtkWidget GtkWidget;

namespace hosts {

// The in-app page's view lives in a module of its own, loaded the first time a page opens:
// WebKitGTK and what it brings (JavaScriptCore, ICU, the speech voices) take about 28 MiB of
// memory once loaded, which a game that never opens a page would carry all along.
namespace webpage {

// The module's one entry point, by this name: a new view in `overlay` (see GtkWebPageView).
inline constexpr const char* kMakeViewSymbol = "dressup_make_web_page_view";
using MakeView = platform::QKWebView* (*)(GtkWidget* overlay, std::function<void()> beforeCallback);

// The module's file name; it is looked for beside the program, then in the program's library
// folder.
inline constexpr const char* kModuleFile = "dressup-web-page.so";

// A new in-app page view from the module, loaded once and kept; null, with a warning the first
// time, when the module cannot be loaded.
std::unique_ptr<platform::QKWebView> makeView(GtkWidget* overlay,
                                              std::function<void()> beforeCallback);

}  // namespace webpage
}  // namespace hosts
