// ADBannerView and ADInterstitialAd with the content size identifiers and the error domain.
#include "runtime/offline/iad/iad.h"

#include <algorithm>
#include <array>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/offline/gamekit/service_ui.h"
#include "runtime/foundation/string_constants.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls.h"
#include "runtime/offline/records/iad.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

constexpr std::string_view kPortrait = "ADBannerContentSizePortrait";
constexpr std::string_view kLandscape = "ADBannerContentSizeLandscape";
constexpr std::string_view k320x50 = "ADBannerContentSize320x50";
constexpr std::string_view k480x32 = "ADBannerContentSize480x32";
constexpr std::string_view kIadErrorDomain = "ADErrorDomain";
constexpr int32_t kServerFailure = 1;
constexpr std::string_view kServerUnavailable = "The operation couldn\u2019t be completed. Ad Server unavailable";
constexpr double kFailureDelay = 1.5;
constexpr std::string_view kFailSelector = "_vornhavenAdFailed";

// The banner size of an identifier's text: the landscape texts give 480 x 32, every other 320 x 50.
CGSize banner_size(std::string_view text) {
  if (text == kLandscape || text == k480x32) return {480, 32};
  return {320, 50};
}
std::string identifier_text(Environment& env, GuestAddr identifier) {
  return identifier ? ns_string_to_utf8(env, identifier) : std::string(kPortrait);
}

// Retains the object for the queue and appends its failure for the main thread at now + 1.5 s.
void queue_failure(Environment& env, GuestAddr obj) {
  ns_schedule_perform_on_main_thread(env, obj, objc_intern_selector(env, kFailSelector), 0, kFailureDelay);
}
// The failure to the delegate of the record, when it has one that implements the callback.
template <class Record>
void deliver_failure(Environment& env, GuestAddr self, std::string_view callback) {
  const Record* r = objc_record_peek<Record>(env, self);
  GuestAddr delegate = r ? r->delegate : 0;
  if (!delegate || !objc_responds_to_selector_named(env, delegate, callback)) return;
  GuestAddr error = ns_error_new(env, kIadErrorDomain, kServerFailure, kServerUnavailable);
  objc_send_message(env, delegate, objc_intern_selector(env, callback), {self, error});
}
// A queued failure holds a reference, so an entry left at dealloc means the app over-released the
// object: it is dropped without a release of the object being freed.
void drop_queued_failures(Environment& env, GuestAddr self) {
  std::erase_if(ns_run_loop_state(env).performs, [&](const DelayedPerform& p) { return p.target == self; });
}

// ---- ADBannerView ----

CGSize ADBannerView_class_sizeFromIdentifier(Environment& env, GuestAddr, GuestAddr, GuestAddr identifier) {
  return banner_size(identifier_text(env, identifier));
}

void make_banner_record(Environment& env, GuestAddr banner) {
  GuestAddr portrait = ns_string_intern(env, kPortrait);
  GuestAddr set = objc_retain(env, objc_send_class_message(env, "NSSet", "setWithObject:", std::array{portrait}).first);
  AdBannerViewState& r = ad_banner_view_record(env, banner);
  r.current_content_size_identifier = portrait;
  objc_release(env, std::exchange(r.required_content_size_identifiers, set));
}
GuestAddr ADBannerView_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  GuestAddr banner = ui_view_super_send(env, self, "initWithFrame:", ui_rect_words({frame.origin, {320, 50}}));
  if (!banner) return 0;
  ui_drawn_finish_init(env, banner, &make_banner_record);
  queue_failure(env, banner);
  return banner;
}
GuestAddr ADBannerView_init(Environment& env, GuestAddr self, GuestAddr) {
  return objc_send_message(env, self, objc_intern_selector(env, "initWithFrame:"), ui_rect_words({})).first;
}
void ADBannerView_fail(Environment& env, GuestAddr self, GuestAddr) {
  deliver_failure<AdBannerViewState>(env, self, "bannerView:didFailToReceiveAdWithError:");
}
void ADBannerView_setCurrentIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr identifier) {
  std::string text = identifier_text(env, identifier);
  if (GuestAddr required = ad_banner_view_record(env, self).required_content_size_identifiers) {
    uint32_t contains = objc_send_message(env, required, objc_intern_selector(env, "containsObject:"), {identifier}).first;
    if ((contains & 0xFF) == 0)
      objc_raise_exception(env, "NSInvalidArgumentException",
                           "ADBannerView: currentContentSizeIdentifier must be one of the requiredContentSizeIdentifiers");
  }
  ad_banner_view_record(env, self).current_content_size_identifier = ns_string_intern(env, text);
  CGRect frame = ui_view_frame(env, self);
  ui_view_set_frame(env, self, {frame.origin, banner_size(text)});
}
void ADBannerView_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  drop_queued_failures(env, self);
  if (std::optional<AdBannerViewState> r = ad_take_banner_view_record(env, self))
    objc_release(env, r->required_content_size_identifiers);
  ui_view_super_send(env, self, "dealloc");
}

// ---- ADInterstitialAd ----

GuestAddr ADInterstitialAd_init(Environment& env, GuestAddr self, GuestAddr) {
  ad_interstitial_record(env, self);
  queue_failure(env, self);
  return self;
}
void ADInterstitialAd_fail(Environment& env, GuestAddr self, GuestAddr) {
  deliver_failure<AdInterstitialAdState>(env, self, "interstitialAd:didFailWithError:");
}
void ADInterstitialAd_present(Environment& env, GuestAddr, GuestAddr, GuestAddr) {
  objc_raise_exception(env, "NSInternalInconsistencyException",
                       "ADInterstitialAd: -presentFromViewController: called on an interstitial ad that has not loaded");
}
void ADInterstitialAd_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  drop_queued_failures(env, self);
  (void)ad_take_interstitial_record(env, self);
  objc_free_object(env, self);
}

// ---- the class tables ----

const HostMethod kBannerClassMethods[] = {
    {"sizeFromBannerContentSizeIdentifier:", host_fn<&ADBannerView_class_sizeFromIdentifier>},
};
const HostMethod kBannerMethods[] = {
    {"init", host_fn<&ADBannerView_init>},
    {"initWithFrame:", host_fn<&ADBannerView_initWithFrame>},
    {"_vornhavenAdFailed", host_fn<&ADBannerView_fail>},
    {"delegate", host_fn<&ui_drawn_get_object<AdBannerViewState, &AdBannerViewState::delegate>>},
    {"setDelegate:", host_fn<&service_set_field<AdBannerViewState, &AdBannerViewState::delegate>>},
    {"isBannerLoaded", &host_stub_return_zero, HostCallKind::leaf},
    {"requiredContentSizeIdentifiers", host_fn<&ui_drawn_get_object<AdBannerViewState, &AdBannerViewState::required_content_size_identifiers>>},
    {"setRequiredContentSizeIdentifiers:", host_fn<&service_set_copy<AdBannerViewState, &AdBannerViewState::required_content_size_identifiers>>},
    {"currentContentSizeIdentifier", host_fn<&ui_drawn_get_object<AdBannerViewState, &AdBannerViewState::current_content_size_identifier>>},
    {"setCurrentContentSizeIdentifier:", host_fn<&ADBannerView_setCurrentIdentifier>},
    {"isBannerViewActionInProgress", &host_stub_return_zero, HostCallKind::leaf},
    {"cancelBannerViewAction", &host_stub_return_void, HostCallKind::leaf},
    {"dealloc", host_fn<&ADBannerView_dealloc>},
};
const HostMethod kInterstitialMethods[] = {
    {"init", host_fn<&ADInterstitialAd_init>},
    {"_vornhavenAdFailed", host_fn<&ADInterstitialAd_fail>},
    {"delegate", host_fn<&ui_drawn_get_object<AdInterstitialAdState, &AdInterstitialAdState::delegate>>},
    {"setDelegate:", host_fn<&service_set_field<AdInterstitialAdState, &AdInterstitialAdState::delegate>>},
    {"isLoaded", &host_stub_return_zero, HostCallKind::leaf},
    {"isActionInProgress", &host_stub_return_zero, HostCallKind::leaf},
    {"cancelAction", &host_stub_return_void, HostCallKind::leaf},
    {"presentFromViewController:", host_fn<&ADInterstitialAd_present>},
    {"presentInView:", &host_stub_return_zero, HostCallKind::leaf},
    {"dealloc", host_fn<&ADInterstitialAd_dealloc>},
};
const HostClassDescriptor kIadClasses[] = {
    {"ADBannerView", kBannerClassMethods, kBannerMethods, "UIView"},
    {"ADInterstitialAd", {}, kInterstitialMethods, "NSObject"},
};

constexpr StringConstant kIadStringConstants[] = {
    {"_ADBannerContentSizeIdentifierPortrait", kPortrait},
    {"_ADBannerContentSizeIdentifierLandscape", kLandscape},
    {"_ADBannerContentSizeIdentifier320x50", k320x50},
    {"_ADBannerContentSizeIdentifier480x32", k480x32},
    {"_ADErrorDomain", kIadErrorDomain},
};
constexpr auto kIadDataSymbols = string_constant_symbols<kIadStringConstants>();

}  // namespace

std::span<const HostClassDescriptor> iad_classes() { return kIadClasses; }
std::span<const DataSymbolEntry> iad_data_symbols() { return kIadDataSymbols; }

}  // namespace vh
