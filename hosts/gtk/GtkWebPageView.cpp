/*
 * Shows a web page in a layer over the game, with a spinner and a close button, and reports to a
 * delegate what WebKit does. The constructor builds the session, the content manager and the view
 * once; present and dismiss only put that view into a layer and take it out again, while load
 * navigates it. Calls from a page go as DOM events to the injected script, on to Signals::message,
 * and the answers return the same way. failed_ and the commit timer are shared by the load
 * handlers, so a failed load is not also reported as finished.
 */
#include "hosts/gtk/GtkWebPageView.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>
#include <vector>

#include "game/MivoSpriggle/QKWebViewBridge.h"
#include "hosts/gtk/OverlayLayers.h"

namespace hosts {

namespace {

// Our script, in its own world: it reads the sending document's origin there (page scripts
// cannot forge `location` in this world), and drops a call longer than the bridge takes before
// anything copies it. LIMIT is the longest call's data in UTF-8 bytes.
constexpr const char* kBridgeScriptTemplate = R"js((function () {
  var limit = LIMIT;
  var utf8 = new TextEncoder();
  document.addEventListener('mivobridge:call', function (event) {
    var detail = event.detail;
    if (typeof detail !== 'string' || detail.length > limit) return;
    var call;
    try { call = JSON.parse(detail); } catch (e) { return; }
    if (!call || typeof call.handler !== 'string' || call.handler.length > 64) return;
    var id = call.id;
    var data = JSON.stringify(call.data === undefined ? null : call.data);
    if (typeof data !== 'string' || data.length > limit || utf8.encode(data).length > limit) {
      return;
    }
    window.webkit.messageHandlers.mivo
      .postMessage({ handler: call.handler, origin: String(location.origin), data: data })
      .then(function (answers) {
        if (!Array.isArray(answers)) return;
        answers.forEach(function (answer) {
          document.dispatchEvent(new CustomEvent('mivobridge:answer',
              { detail: JSON.stringify({ id: id, answer: String(answer) }) }));
        });
      });
  });
})();)js";

// Puts the bridge's byte limit in place of the five letters LIMIT, whose first match is the
// assignment at the top of the script: a limit of 1000 would give "var limit = 1000;". The text is
// built once and kept in a static, so the pointer bridgeScript returns stays valid.
const std::string& bridgeScriptText() {
    static const std::string script = [] {
        std::string text = kBridgeScriptTemplate;
        const std::size_t at = text.find("LIMIT");
        text.replace(at, 5, std::to_string(game::QKWebViewBridge::kMaxMessageBytes));
        return text;
    }();
    return script;
}

// A property that is missing or not a string gives an empty string, so callers need no separate
// check for a malformed message.
std::string stringProperty(JSCValue* object, const char* name) {
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::string text;
    if (value && jsc_value_is_string(value)) {
        char* chars = jsc_value_to_string(value);
        text = chars ? chars : "";
        g_free(chars);
    }
    if (value) g_object_unref(value);
    return text;
}

}  // namespace

// The GObject signal handlers, with the view as their data.
struct GtkWebPageView::Signals {
    // Answers one call posted by the bridge script. The answers are collected in a local vector
    // that the callback holds by reference, so the delegate may use that callback only until
    // didReceiveMessage returns. A value that is not an object, an origin the delegate turns down
    // or a body that is too long leaves the vector empty.
    static gboolean message(WebKitUserContentManager*, JSCValue* value,
                            WebKitScriptMessageReply* reply, void* data) {
        auto* self = static_cast<GtkWebPageView*>(data);
        std::vector<std::string> answers;
        if (jsc_value_is_object(value) && self->delegate_) {
            // The origin first: the data of a call from a page we do not hear is never copied.
            const std::string origin = stringProperty(value, "origin");
            self->before();
            if (self->delegate_ && self->delegate_->acceptsMessageFrom(origin)) {
                const std::string handler = stringProperty(value, "handler");
                const std::string body = stringProperty(value, "data");
                // Counted in UTF-8 bytes as in the script, and a body of exactly the limit passes
                // in both places.
                if (body.size() <= game::QKWebViewBridge::kMaxMessageBytes) {
                    self->delegate_->didReceiveMessage(
                        handler, origin, body, [&answers](const std::vector<std::string>& given) {
                            answers.insert(answers.end(), given.begin(), given.end());
                        });
                }
            }
        }
        // The answers go back as an array of text values, never as script.
        std::vector<const char*> strings;
        // These pointers reach into the strings of answers, so answers must not change until the
        // array has been made.
        for (const auto& answer : answers) strings.push_back(answer.c_str());
        // The null ends the list for JavaScriptCore; with no answers it stands alone and the page
        // gets an empty array.
        strings.push_back(nullptr);
        JSCValue* array =
            jsc_value_new_array_from_strv(jsc_value_get_context(value), strings.data());
        // Every path comes through here, so the promise the script waits on is settled even when
        // the call was turned down.
        webkit_script_message_reply_return_value(reply, array);
        g_object_unref(array);
        return TRUE;
    }

    // Decides on navigations, new windows and responses. TRUE tells WebKit that the decision has
    // been made here; a type the switch does not know returns FALSE and falls to WebKit's default.
    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, void* data) {
        auto* self = static_cast<hosts::GtkWebPageView*>(data);
        switch (type) {
            case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
                auto* action = webkit_navigation_policy_decision_get_navigation_action(
                    WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                const char* uri =
                    webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                // True only for a link the user activated; a form, a reload or a navigation
                // started by load arrives as not tapped.
                const bool tapped = webkit_navigation_action_get_navigation_type(action) ==
                                    WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
                // Starts as a refusal, so a navigation with no address or no delegate to ask is
                // ignored.
                bool allowed = false;
                if (uri && self->delegate_) {
                    self->before();
                    allowed = self->delegate_->shouldStartLoad(uri, tapped);
                }
                if (allowed) {
                    webkit_policy_decision_use(decision);
                } else {
                    webkit_policy_decision_ignore(decision);
                }
                return TRUE;
            }
            case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
                // No new window is ever made.
                webkit_policy_decision_ignore(decision);
                return TRUE;
            case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
                // What the view cannot show would be downloaded: refused.
                if (!webkit_response_policy_decision_is_mime_type_supported(
                        WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
                    webkit_policy_decision_ignore(decision);
                    return TRUE;
                }
                webkit_policy_decision_use(decision);
                return TRUE;
        }
        return FALSE;
    }

    // Null tells WebKit that no view was made for the page's request.
    static GtkWidget* create(WebKitWebView*, WebKitNavigationAction*, void*) { return nullptr; }

    // Denies whatever a page asks for, such as location or camera; TRUE marks the request as
    // handled.
    static gboolean permission(WebKitWebView*, WebKitPermissionRequest* request, void*) {
        webkit_permission_request_deny(request);
        return TRUE;
    }

    static void download(WebKitNetworkSession*, WebKitDownload* download, void*) {
        webkit_download_cancel(download);
    }

    // Nothing of the child's files goes to a page, and no page opens a print dialog.
    static gboolean fileChooser(WebKitWebView*, WebKitFileChooserRequest* request, void*) {
        webkit_file_chooser_request_cancel(request);
        return TRUE;
    }

    static gboolean print(WebKitWebView*, WebKitPrintOperation*, void*) { return TRUE; }

    // A new load clears failed_, and a commit or finish stops the timer. WebKit also sends
    // FINISHED after a failed load, so failed_ has to be checked before the delegate hears of
    // success.
    static void loadChanged(WebKitWebView*, WebKitLoadEvent event, void* data) {
        auto* self = static_cast<hosts::GtkWebPageView*>(data);
        if (event == WEBKIT_LOAD_STARTED) self->failed_ = false;
        if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) {
            self->stopCommitTimer();
        }
        if (event != WEBKIT_LOAD_FINISHED || self->failed_ || !self->delegate_) return;
        self->before();
        self->delegate_->didFinishLoad();
    }

    // Sorts the failure for the delegate: a load that was cancelled, one this view refused itself,
    // or any other, which keeps the default kind. failed_ is set first so that the FINISHED event
    // that follows stays silent. TRUE keeps WebKit from showing its own error page.
    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, const char*, GError* error,
                               void* data) {
        auto* self = static_cast<hosts::GtkWebPageView*>(data);
        self->failed_ = true;
        self->stopCommitTimer();
        platform::QKWebLoadError failure;
        failure.description = error ? error->message : "The page could not be loaded.";
        if (error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
            failure.kind = platform::QKWebLoadError::Kind::Cancelled;
        } else if (error && (error->domain == WEBKIT_POLICY_ERROR ||
                             g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                             WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))) {
            // Our own refusal: a navigation we turned down, a download we cancelled.
            failure.kind = platform::QKWebLoadError::Kind::Refused;
        }
        if (self->delegate_) {
            self->before();
            self->delegate_->didFailLoad(failure);
        }
        return TRUE;
    }

    // Runs when a load has neither committed, finished nor failed within the limit. The delegate
    // is told before the load is stopped, so it hears of the timeout ahead of the cancellation
    // that stopping brings.
    static gboolean commitTimedOut(void* data) {
        auto* self = static_cast<hosts::GtkWebPageView*>(data);
        // The source ends with this call, so its id is dropped first; stopCommitTimer, which
        // stopping the load can reach through loadFailed, then finds nothing to remove.
        self->commitTimer_ = 0;
        self->failed_ = true;
        if (self->delegate_) {
            platform::QKWebLoadError failure;
            failure.description = "The page did not answer.";
            self->before();
            self->delegate_->didFailLoad(failure);
        }
        // Its own cancelled failure is no second alert.
        webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(self->view_));
        return G_SOURCE_REMOVE;
    }

    // Only reports the press; the layer stays up until dismiss is called.
    static void closeClicked(GtkButton*, void* data) {
        auto* self = static_cast<hosts::GtkWebPageView*>(data);
        if (!self->delegate_) return;
        self->before();
        self->delegate_->closeControlPressed();
    }

    // Any response ends the alert, closing the dialog as well as pressing its button. alert_ is
    // cleared before the delegate hears of it, because showAlert does nothing while it is set and
    // the delegate may want to show another.
    static void alertResponse(GtkDialog* dialog, int, void* data) {
        auto* self = static_cast<hosts::GtkWebPageView*>(data);
        if (self->alert_ == GTK_WIDGET(dialog)) self->alert_ = nullptr;
        gtk_window_destroy(GTK_WINDOW(dialog));
        if (!self->delegate_) return;
        self->before();
        self->delegate_->alertDismissed();
    }

    // Takes over the function that evaluate put on the heap, calls it once and deletes it. Only a
    // string result is passed on: a script that yields the number 5 gives nothing, one that yields
    // '5' gives the text. An error also gives nothing, and its message is dropped.
    static void evaluated(GObject* source, GAsyncResult* result, void* data) {
        auto* done = static_cast<std::function<void(std::optional<std::string>)>*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::optional<std::string> text;
        if (value && jsc_value_is_string(value)) {
            char* chars = jsc_value_to_string(value);
            if (chars) text = chars;
            g_free(chars);
        }
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        (*done)(text);
        delete done;
    }
};

const char* GtkWebPageView::bridgeScript() {
    return bridgeScriptText().c_str();
}

GtkWebPageView::GtkWebPageView(GtkWidget* overlay, std::function<void()> beforeCallback)
    : overlay_(overlay ? GTK_WIDGET(g_object_ref(overlay)) : nullptr),
      beforeCallback_(std::move(beforeCallback)) {
    // An ephemeral session keeps cookies and other site data in memory only, so nothing a page
    // stores outlives it.
    session_ = webkit_network_session_new_ephemeral();
    g_signal_connect(session_, "download-started", G_CALLBACK(Signals::download), this);
    content_ = webkit_user_content_manager_new();
    // Injected at document start, so the script is listening before the page's own scripts can
    // send a call, and only in the top frame, so calls made inside embedded frames are not heard.
    WebKitUserScript* script = webkit_user_script_new_for_world(
        bridgeScript(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kScriptWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    // Registered in the same world as the script: the handler is then visible to the script and
    // not to the page's own code.
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_, kMessageHandler, kScriptWorld);
    // The part after the two colons has to match the registered handler name and the one the
    // script posts to, or no message arrives here.
    g_signal_connect(content_, "script-message-with-reply-received::mivo",
                     G_CALLBACK(Signals::message), this);

    // Session and content manager can be given to a web view only at construction, so both are
    // complete by now. The sunk reference is this object's own and keeps the view alive while it
    // stands in no layer.
    view_ =
        GTK_WIDGET(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session_,
                                                  "user-content-manager", content_, nullptr)));
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_));
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(Signals::decidePolicy), this);
    g_signal_connect(view_, "create", G_CALLBACK(Signals::create), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(Signals::permission), this);
    g_signal_connect(view_, "run-file-chooser", G_CALLBACK(Signals::fileChooser), this);
    g_signal_connect(view_, "print", G_CALLBACK(Signals::print), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::loadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(Signals::loadFailed), this);
    gtk_widget_set_hexpand(view_, TRUE);
    gtk_widget_set_vexpand(view_, TRUE);
}

// The order matters. Ending alive_ first makes scripts still running drop their results, and
// clearing the delegate silences any handler called during the rest. The signals are disconnected
// before the load is stopped, so its cancellation does not come back into an object being
// destroyed.
GtkWebPageView::~GtkWebPageView() {
    alive_.end();
    delegate_ = nullptr;
    stopCommitTimer();
    dismiss();
    if (alert_) gtk_window_destroy(GTK_WINDOW(alert_));
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    g_signal_handlers_disconnect_by_data(session_, this);
    webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(view_));
    g_object_unref(view_);
    g_object_unref(content_);
    g_object_unref(session_);
    if (overlay_) g_object_unref(overlay_);
}

// Builds the layer around the existing view; a second call while it is up, or a call without an
// overlay, does nothing. The layer, spinner and button belong to the widget tree, so their
// pointers hold only until dismiss.
void GtkWebPageView::present() {
    if (layer_ || !overlay_) return;
    layer_ = gtk_overlay_new();
    gtk_widget_set_hexpand(layer_, TRUE);
    gtk_widget_set_vexpand(layer_, TRUE);
    gtk_overlay_set_child(GTK_OVERLAY(layer_), view_);
    spinner_ = gtk_spinner_new();
    gtk_widget_set_halign(spinner_, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(spinner_, GTK_ALIGN_CENTER);
    gtk_widget_set_size_request(spinner_, 48, 48);
    // Touches pass through the spinner to the page beneath it.
    gtk_widget_set_can_target(spinner_, FALSE);
    gtk_widget_add_css_class(spinner_, "qk-loading");
    gtk_overlay_add_overlay(GTK_OVERLAY(layer_), spinner_);
    close_ = gtk_button_new_with_label("\u2715");
    gtk_widget_set_halign(close_, GTK_ALIGN_END);
    gtk_widget_set_valign(close_, GTK_ALIGN_START);
    gtk_widget_set_margin_top(close_, 8);
    gtk_widget_set_margin_end(close_, 8);
    gtk_widget_add_css_class(close_, "circular");
    gtk_widget_add_css_class(close_, "osd");
    g_signal_connect(close_, "clicked", G_CALLBACK(Signals::closeClicked), this);
    gtk_overlay_add_overlay(GTK_OVERLAY(layer_), close_);
    // Providers are added for the whole display, so the static registers this one on the first
    // presentation only and later ones do not pile up copies.
    static GtkCssProvider* provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, ".qk-loading { color: rgb(74,190,251); }", -1);
        gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                                   GTK_STYLE_PROVIDER(css),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return css;
    }();
    (void)provider;
    addToOverlay(overlay_, layer_, OverlayLayer::Dialog);
}

void GtkWebPageView::dismiss() {
    if (!layer_) return;
    GtkWidget* layer = layer_;
    // Cleared before any widget is taken apart, so a second dismiss or a call for the spinner
    // finds nothing to work on.
    layer_ = spinner_ = close_ = nullptr;
    // The view is taken out first and so is not torn down with the layer; a later present can show
    // it again with its page.
    gtk_overlay_set_child(GTK_OVERLAY(layer), nullptr);
    if (overlay_) gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), layer);
}

// Starts a fresh time limit for each load, given in seconds and passed on in milliseconds: 2
// becomes 2000. The old timer has to go first, or it could report a timeout against the new page.
// The new one is set before WebKit begins, so any event of this load finds it in place.
void GtkWebPageView::load(const std::string& url) {
    stopCommitTimer();
    commitTimer_ = g_timeout_add(guint(commitTimeLimit_ * 1000), Signals::commitTimedOut, this);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), url.c_str());
}

// An id of 0 means no timer is running, so repeated calls do nothing.
void GtkWebPageView::stopCommitTimer() {
    if (commitTimer_) g_source_remove(commitTimer_);
    commitTimer_ = 0;
}

// Empty while the view has no address yet.
std::string GtkWebPageView::mainFrameUrl() const {
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_));
    return uri ? uri : "";
}

// Runs a script in the page's own world, as the null world name asks, and hands over its string
// result later. The result can arrive after this object is gone, so the wrapper tests the watch
// before it touches anything here; in that case done is never called.
void GtkWebPageView::evaluate(const std::string& script,
                              std::function<void(std::optional<std::string>)> done) {
    const platform::Liveness::Watch alive = alive_.watch();
    // On the heap because WebKit finishes after this method has returned; Signals::evaluated
    // deletes it.
    auto* call = new std::function<void(std::optional<std::string>)>(
        [alive, done = std::move(done), this](std::optional<std::string> text) {
            if (!alive) return;
            before();
            if (done) done(std::move(text));
        });
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), script.c_str(), -1, nullptr,
                                        nullptr, nullptr, Signals::evaluated, call);
}

// Text that cannot be parsed as a colour falls back to white, so the view is never given an unset
// value.
void GtkWebPageView::setBackgroundColour(const std::string& css) {
    GdkRGBA colour;
    if (!gdk_rgba_parse(&colour, css.c_str())) gdk_rgba_parse(&colour, "white");
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view_), &colour);
}

// The style sits on the current document, so it is lost with the next page and has to be set
// again. The empty value removes the inline style and lets the page's own rule apply once more. No
// result is awaited.
void GtkWebPageView::setScrollEnabled(bool enabled) {
    // A fixed script of ours, in our own world: the page's overflow on the root element.
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_),
                                        enabled
                                            ? "document.documentElement.style.overflow = '';"
                                            : "document.documentElement.style.overflow = 'hidden';",
                                        -1, kScriptWorld, nullptr, nullptr, nullptr, nullptr);
}

// The spinner exists only between present and dismiss; a call outside that time is dropped and not
// remembered. The animation is stopped as well as hidden.
void GtkWebPageView::setLoadingIndicatorVisible(bool visible) {
    if (!spinner_) return;
    gtk_widget_set_visible(spinner_, visible);
    if (visible) {
        gtk_spinner_start(GTK_SPINNER(spinner_));
    } else {
        gtk_spinner_stop(GTK_SPINNER(spinner_));
    }
}

// Shows one alert at a time: a request made while another is up is dropped, and alertDismissed is
// then called for the first only. If the overlay stands in no window, the dialog has no parent.
void GtkWebPageView::showAlert(const std::string& title, const std::string& message,
                               const std::string& button) {
    if (alert_) return;
    GtkRoot* root = overlay_ ? gtk_widget_get_root(overlay_) : nullptr;
    GtkWidget* dialog =
        gtk_message_dialog_new(root ? GTK_WINDOW(root) : nullptr, GTK_DIALOG_MODAL,
                               GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", title.c_str());
    // The text goes in as an argument of "%s", so a percent sign in a message such as "100% full"
    // is shown and not read as a format.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), button.c_str(), GTK_RESPONSE_OK);
    g_signal_connect(dialog, "response", G_CALLBACK(Signals::alertResponse), this);
    alert_ = dialog;
    gtk_window_present(GTK_WINDOW(dialog));
}

// The exception covers this certificate on this host within session_ alone and goes when the
// session does. It has to be in place before the load that needs it.
void GtkWebPageView::allowCertificateForHost(GTlsCertificate* certificate,
                                             const std::string& host) {
    webkit_network_session_allow_tls_certificate_for_host(session_, certificate, host.c_str());
}

}  // namespace hosts
