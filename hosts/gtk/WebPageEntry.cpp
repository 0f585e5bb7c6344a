// The web page module's entry point (see WebPageModule.h): the only symbol the program looks up.
#include "hosts/gtk/GtkWebPageView.h"
#include "hosts/gtk/WebPageModule.h"

extern "C" __attribute__((visibility("default"))) platform::QKWebView* dressup_make_web_page_view(
    GtkWidget* overlay, std::function<void()> beforeCallback) {
    static_assert(std::is_same_v<decltype(&dressup_make_web_page_view), hosts::webpage::MakeView>);
    return new hosts::GtkWebPageView(overlay, std::move(beforeCallback));
}
