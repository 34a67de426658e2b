// UIWebView on a system without an HTML engine or a network. Every load the delegate allows
// starts within the call and ends on a later turn of the main run loop: a request for the network
// fails the way an offline device reports it (NSURLErrorDomain -1009); a file: request of a
// readable file of the app's bundle or sandbox, and HTML and data the app gives, finish, and the
// view then shows a blank white page; a file: request of anything else fails as a missing file
// (NSURLErrorDomain -1100). The endings are delayed performs of private selectors.
#include <sys/stat.h>
#include <unistd.h>

#include <bit>

#include "runtime/uikit/webview.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/url.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/cg/paint.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/exports.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/records/content_views.h"
#include "runtime/uikit/shared_objects.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

constexpr std::string_view kShouldStart = "webView:shouldStartLoadWithRequest:navigationType:";
constexpr std::string_view kDidStart = "webViewDidStartLoad:";
constexpr std::string_view kDidFail = "webView:didFailLoadWithError:";
constexpr std::string_view kDidFinish = "webViewDidFinishLoad:";
constexpr std::string_view kFailLoad = "_vornhavenFailLoad:";
constexpr std::string_view kFinishLoad = "_vornhavenFinishLoad:";
constexpr std::string_view kFailFileLoad = "_vornhavenFailFileLoad:";
constexpr uint32_t kNavigationTypeOther = 5;

UiWebViewLoadState& load_state(Environment& env, GuestAddr web_view) {
  return env_state<UiMiscState>(env).web_views[web_view];
}

// The delegate, when its class implements the selector (no forwarding).
GuestAddr delegate_for(Environment& env, GuestAddr web_view, std::string_view selector) {
  GuestAddr d = load_state(env, web_view).delegate;
  return d && objc_responds_to_selector_named(env, d, selector) ? d : 0;
}

GuestWords send(Environment& env, GuestAddr obj, std::string_view sel, std::initializer_list<uint32_t> args) {
  return objc_send_message(env, obj, objc_intern_selector(env, sel), args);
}

// Asks the delegate, marks the view loading, tells the delegate, and queues the ending for a
// later run-loop pass; a NO from the delegate ends it.
void start_load(Environment& env, GuestAddr self, GuestAddr request, std::string_view ending) {
  if (GuestAddr d = delegate_for(env, self, kShouldStart)) {
    if ((send(env, d, kShouldStart, {self, request, kNavigationTypeOther}).first & 0xFF) == 0) return;
  }
  load_state(env, self).loading = true;
  if (GuestAddr d = delegate_for(env, self, kDidStart)) send(env, d, kDidStart, {self});
  ns_schedule_perform_on_main_thread(env, self, objc_intern_selector(env, ending), 0, 0.0);
}

void fail_load(Environment& env, GuestAddr self, std::string_view domain, int32_t code, std::string_view text) {
  load_state(env, self).loading = false;
  if (GuestAddr d = delegate_for(env, self, kDidFail)) send(env, d, kDidFail, {self, ns_error_new(env, domain, code, text)});
}

GuestAddr UIWebView_delegate(Environment& env, GuestAddr self, GuestAddr) { return load_state(env, self).delegate; }
void UIWebView_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr d) { load_state(env, self).delegate = d; }

// Whether the guest path, its links applied, names a regular file of the app's bundle or sandbox
// that the host can read: nothing outside the home is opened.
bool readable_app_file(Environment& env, std::string_view path) {
  const GuestFileSystem& fs = env_fs(env);
  const std::string resolved = fs_resolve_symlinks(fs, path);
  if (!resolved.starts_with(fs.home_path + "/")) return false;
  std::optional<MappedPath> host = fs_host_path(fs, resolved);
  struct stat st{};
  return host && ::stat(host->host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(host->host.c_str(), R_OK) == 0;
}

// The ending of a request: a file: URL's page finishes when the file is there to read, else fails
// as a missing file; every other URL fails offline.
std::string_view request_ending(Environment& env, GuestAddr request) {
  GuestAddr url = request ? objc_send_message(env, request, objc_intern_selector(env, "URL"), {}).first : 0;
  std::optional<std::string> path = url ? ns_url_file_path(env, url) : std::nullopt;
  if (!path) return kFailLoad;
  return readable_app_file(env, *path) ? kFinishLoad : kFailFileLoad;
}

void UIWebView_loadRequest(Environment& env, GuestAddr self, GuestAddr, GuestAddr request) {
  if (request) objc_retain(env, request);
  UiWebViewState& extra = ui_ext_web_view(env, self);
  GuestAddr old = extra.request;
  extra.request = request;
  if (old) objc_release(env, old);
  start_load(env, self, request, request_ending(env, request));
}
void UIWebView_loadHTMLString(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr base_url) {
  ui_web_view_load_content(env, self, base_url);
}
void UIWebView_loadData(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr, GuestAddr,
                        GuestAddr base_url) {
  ui_web_view_load_content(env, self, base_url);
}
void UIWebView_failLoad(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  fail_load(env, self, "NSURLErrorDomain", -1009, "The Internet connection appears to be offline.");
}
void UIWebView_failFileLoad(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  fail_load(env, self, "NSURLErrorDomain", -1100, "The requested URL was not found on this server.");
}
void UIWebView_finishLoad(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  UiWebViewLoadState& s = load_state(env, self);
  s.loading = false;
  if (!s.shows_page) {
    s.shows_page = true;
    ui_mark_for_display(env, self);
  }
  if (GuestAddr d = delegate_for(env, self, kDidFinish)) send(env, d, kDidFinish, {self});
}
// The page of app-given content, drawn without its content: white over the bounds.
void UIWebView_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx || !load_state(env, self).shows_page) return;
  cg_fill_rect_rgba(env, ctx, ui_drawn_bounds(env, self), {1, 1, 1, 1});
}
bool UIWebView_isLoading(Environment& env, GuestAddr self, GuestAddr) { return load_state(env, self).loading; }
// Only a request's failure is taken back; a page's ending still arrives.
void UIWebView_stopLoading(Environment& env, GuestAddr self, GuestAddr) {
  load_state(env, self).loading = false;
  ns_cancel_delayed_performs(env, self, std::pair{objc_intern_selector(env, kFailLoad), GuestAddr(0)});
  ns_cancel_delayed_performs(env, self, std::pair{objc_intern_selector(env, kFailFileLoad), GuestAddr(0)});
}
GuestAddr UIWebView_stringByEvaluatingJavaScriptFromString(Environment& env, GuestAddr, GuestAddr, GuestAddr) {
  return ns_string_intern(env, "");
}

template <bool UiWebViewLoadState::*F>
bool load_flag_get(Environment& env, GuestAddr self, GuestAddr) {
  return load_state(env, self).*F;
}
template <bool UiWebViewLoadState::*F>
void load_flag_set(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  load_state(env, self).*F = (v & 0xFF) != 0;
}

bool UIWebView_no(Environment&, GuestAddr, GuestAddr) { return false; }
void UIWebView_nothing(Environment&, GuestAddr, GuestAddr) {}
void UIWebView_reload(Environment& env, GuestAddr self, GuestAddr) {
  const UiWebViewState* extra = objc_record_peek<UiWebViewState>(env, self);
  if (extra && extra->request) send(env, self, "loadRequest:", {extra->request});
}
GuestAddr UIWebView_request(Environment& env, GuestAddr self, GuestAddr) {
  const UiWebViewState* extra = objc_record_peek<UiWebViewState>(env, self);
  return extra ? extra->request : 0;
}
void UIWebView_setDetectsPhoneNumbers(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_ext_web_view(env, self).detects_phone_numbers = (v & 0xFF) != 0;
}
bool UIWebView_detectsPhoneNumbers(Environment& env, GuestAddr self, GuestAddr) {
  const UiWebViewState* extra = objc_record_peek<UiWebViewState>(env, self);
  return extra && extra->detects_phone_numbers;
}
void UIWebView_setScalesPageToFit(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_ext_web_view(env, self).scales_page_to_fit = (v & 0xFF) != 0;
}
bool UIWebView_scalesPageToFit(Environment& env, GuestAddr self, GuestAddr) {
  const UiWebViewState* extra = objc_record_peek<UiWebViewState>(env, self);
  return extra && extra->scales_page_to_fit;
}
void UIWebView_setDataDetectorTypes(Environment& env, GuestAddr self, GuestAddr, uint32_t types) {
  ui_ext_web_view(env, self).data_detector_types = types;
}
uint32_t UIWebView_dataDetectorTypes(Environment& env, GuestAddr self, GuestAddr) {
  const UiWebViewState* extra = objc_record_peek<UiWebViewState>(env, self);
  return extra ? extra->data_detector_types : 1;
}
// The scroll view the page would scroll in: made on first use to fill the web view, as its
// subview, sized with it.
GuestAddr UIWebView_scrollView(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr made = ui_ext_web_view(env, self).scroll_view) return made;
  const CGRect frame = ui_view_frame(env, self);
  const uint32_t bounds[] = {0, 0, std::bit_cast<uint32_t>(frame.size.width), std::bit_cast<uint32_t>(frame.size.height)};
  GuestAddr scroll = objc_send_class_message(env, "UIScrollView", "alloc", {}).first;
  scroll = objc_send_message(env, scroll, objc_intern_selector(env, "initWithFrame:"), bounds).first;
  objc_send_named(env, scroll, "setAutoresizingMask:", {18});
  objc_send_named(env, self, "addSubview:", {scroll});
  ui_ext_web_view(env, self).scroll_view = scroll;
  return scroll;
}
void UIWebView_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<UiWebViewState> extra = ui_ext_take_web_view(env, self)) {
    if (extra->request) objc_release(env, extra->request);
    if (extra->scroll_view) objc_release(env, extra->scroll_view);
  }
  if (UiMiscState* m = env_state_if<UiMiscState>(env)) m->web_views.erase(self);
  ui_view_super_send(env, self, "dealloc");
}

constexpr HostMethod kWebviewMethods[] = {
    {"delegate", host_fn<&UIWebView_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&UIWebView_setDelegate>, HostCallKind::leaf},
    {"loadRequest:", host_fn<&UIWebView_loadRequest>},
    {"loadHTMLString:baseURL:", host_fn<&UIWebView_loadHTMLString>},
    {"loadData:MIMEType:textEncodingName:baseURL:", host_fn<&UIWebView_loadData>},
    {"_vornhavenFailLoad:", host_fn<&UIWebView_failLoad>},
    {"_vornhavenFinishLoad:", host_fn<&UIWebView_finishLoad>},
    {"_vornhavenFailFileLoad:", host_fn<&UIWebView_failFileLoad>},
    {"drawRect:", host_fn<&UIWebView_drawRect>},
    {"isLoading", host_fn<&UIWebView_isLoading>, HostCallKind::leaf},
    {"stopLoading", host_fn<&UIWebView_stopLoading>},
    {"stringByEvaluatingJavaScriptFromString:", host_fn<&UIWebView_stringByEvaluatingJavaScriptFromString>},
    {"allowsInlineMediaPlayback", host_fn<&load_flag_get<&UiWebViewLoadState::allows_inline_media_playback>>,
     HostCallKind::leaf},
    {"setAllowsInlineMediaPlayback:", host_fn<&load_flag_set<&UiWebViewLoadState::allows_inline_media_playback>>,
     HostCallKind::leaf},
    {"mediaPlaybackRequiresUserAction",
     host_fn<&load_flag_get<&UiWebViewLoadState::media_playback_requires_user_action>>, HostCallKind::leaf},
    {"setMediaPlaybackRequiresUserAction:",
     host_fn<&load_flag_set<&UiWebViewLoadState::media_playback_requires_user_action>>, HostCallKind::leaf},
    {"mediaPlaybackAllowsAirPlay", host_fn<&load_flag_get<&UiWebViewLoadState::media_playback_allows_air_play>>,
     HostCallKind::leaf},
    {"setMediaPlaybackAllowsAirPlay:", host_fn<&load_flag_set<&UiWebViewLoadState::media_playback_allows_air_play>>,
     HostCallKind::leaf},
    {"setScalesPageToFit:", host_fn<&UIWebView_setScalesPageToFit>, HostCallKind::leaf},
    {"scalesPageToFit", host_fn<&UIWebView_scalesPageToFit>, HostCallKind::leaf},
    {"setDataDetectorTypes:", host_fn<&UIWebView_setDataDetectorTypes>, HostCallKind::leaf},
    {"dataDetectorTypes", host_fn<&UIWebView_dataDetectorTypes>, HostCallKind::leaf},
    {"scrollView", host_fn<&UIWebView_scrollView>},
};

constexpr HostMethod kCategoryMethods[] = {
    {"canGoBack", host_fn<&UIWebView_no>, HostCallKind::leaf},
    {"canGoForward", host_fn<&UIWebView_no>, HostCallKind::leaf},
    {"goBack", host_fn<&UIWebView_nothing>, HostCallKind::leaf},
    {"goForward", host_fn<&UIWebView_nothing>, HostCallKind::leaf},
    {"reload", host_fn<&UIWebView_reload>},
    {"request", host_fn<&UIWebView_request>, HostCallKind::leaf},
    {"setDetectsPhoneNumbers:", host_fn<&UIWebView_setDetectsPhoneNumbers>, HostCallKind::leaf},
    {"detectsPhoneNumbers", host_fn<&UIWebView_detectsPhoneNumbers>, HostCallKind::leaf},
    {"dealloc", host_fn<&UIWebView_dealloc>},
};

constexpr HostClassDescriptor kWebviewClasses[] = {
    {"UIWebView", {}, kWebviewMethods, "UIView"},
};
constexpr HostCategoryDescriptor kWebviewCategories[] = {
    {"UIWebView", {}, kCategoryMethods},
};

}  // namespace

void ui_web_view_load_content(Environment& env, GuestAddr web_view, GuestAddr base_url) {
  GuestAddr url = base_url ? base_url : ns_url_new_autoreleased(env, "about:blank");
  const uint32_t args[] = {url};
  GuestAddr request = objc_send_class_message(env, "NSURLRequest", "requestWithURL:", args).first;
  start_load(env, web_view, request, kFinishLoad);
}

std::span<const HostClassDescriptor> uikit_web_view_classes() { return kWebviewClasses; }
std::span<const HostCategoryDescriptor> uikit_web_view_categories() { return kWebviewCategories; }

}  // namespace vh
