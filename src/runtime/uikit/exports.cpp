#include "runtime/uikit/exports.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/error.h"
#include "runtime/libc/deferred.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/geometry.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/state.h"

namespace vh {

namespace {

// One exported data symbol: an NSString of `text`, or a word (or, with `wide`, a 64-bit value:
// accessibility traits and time intervals) of fixed bits.
struct UiConstant {
  std::string_view name;
  std::string_view text;  // empty for a word
  uint64_t word = 0;
  bool wide = false;
};
constexpr UiConstant trait(std::string_view name, uint64_t bits) { return {name, "", bits, true}; }

constexpr UiConstant kConstants[] = {
    {"_UIDeviceOrientationDidChangeNotification", "UIDeviceOrientationDidChangeNotification"},
    {"_UIApplicationStatusBarOrientationUserInfoKey", "UIApplicationStatusBarOrientationUserInfoKey"},
    {"_UIApplicationDidBecomeActiveNotification", "UIApplicationDidBecomeActiveNotification"},
    {"_UIApplicationWillResignActiveNotification", "UIApplicationWillResignActiveNotification"},
    {"_UIApplicationDidEnterBackgroundNotification", "UIApplicationDidEnterBackgroundNotification"},
    {"_UIApplicationWillEnterForegroundNotification", "UIApplicationWillEnterForegroundNotification"},
    {"_UIApplicationWillTerminateNotification", "UIApplicationWillTerminateNotification"},
    {"_UIApplicationDidFinishLaunchingNotification", "UIApplicationDidFinishLaunchingNotification"},
    {"_UIKeyboardWillShowNotification", "UIKeyboardWillShowNotification"},
    {"_UIKeyboardWillHideNotification", "UIKeyboardWillHideNotification"},
    {"_UIKeyboardDidShowNotification", "UIKeyboardDidShowNotification"},
    {"_UIKeyboardDidHideNotification", "UIKeyboardDidHideNotification"},
    {"_UIKeyboardFrameBeginUserInfoKey", "UIKeyboardFrameBeginUserInfoKey"},
    {"_UIKeyboardFrameEndUserInfoKey", "UIKeyboardFrameEndUserInfoKey"},
    {"_UIKeyboardBoundsUserInfoKey", "UIKeyboardBoundsUserInfoKey"},
    {"_UIKeyboardCenterBeginUserInfoKey", "UIKeyboardCenterBeginUserInfoKey"},
    {"_UIKeyboardCenterEndUserInfoKey", "UIKeyboardCenterEndUserInfoKey"},
    {"_UIKeyboardAnimationDurationUserInfoKey", "UIKeyboardAnimationDurationUserInfoKey"},
    {"_UIKeyboardAnimationCurveUserInfoKey", "UIKeyboardAnimationCurveUserInfoKey"},
    {"_UITextFieldTextDidChangeNotification", "UITextFieldTextDidChangeNotification"},
    {"_UITextFieldTextDidBeginEditingNotification", "UITextFieldTextDidBeginEditingNotification"},
    {"_UITextFieldTextDidEndEditingNotification", "UITextFieldTextDidEndEditingNotification"},
    {"_UITextViewTextDidChangeNotification", "UITextViewTextDidChangeNotification"},
    {"_UITextViewTextDidBeginEditingNotification", "UITextViewTextDidBeginEditingNotification"},
    {"_UITextViewTextDidEndEditingNotification", "UITextViewTextDidEndEditingNotification"},
    {"_UIWindowDidBecomeHiddenNotification", "UIWindowDidBecomeHiddenNotification"},
    {"_UIApplicationLaunchOptionsLocalNotificationKey", "UIApplicationLaunchOptionsLocalNotificationKey"},
    {"_UIApplicationLaunchOptionsRemoteNotificationKey", "UIApplicationLaunchOptionsRemoteNotificationKey"},
    {"_UILocalNotificationDefaultSoundName", "UILocalNotificationDefaultSoundName"},
    {"_UIBackgroundTaskInvalid", "", 0},
    {"_UIWindowLevelStatusBar", "", std::bit_cast<uint32_t>(1000.0f)},
    {"_UIScrollViewDecelerationRateNormal", "", std::bit_cast<uint32_t>(0.998f)},
    {"_UIScrollViewDecelerationRateFast", "", std::bit_cast<uint32_t>(0.99f)},
    {"_UIScreenDidConnectNotification", "UIScreenDidConnectNotification"},
    {"_UIScreenDidDisconnectNotification", "UIScreenDidDisconnectNotification"},
    {"_UIScreenModeDidChangeNotification", "UIScreenModeDidChangeNotification"},
    {"_UIApplicationDidChangeStatusBarFrameNotification", "UIApplicationDidChangeStatusBarFrameNotification"},
    {"_UIApplicationDidChangeStatusBarOrientationNotification", "UIApplicationDidChangeStatusBarOrientationNotification"},
    {"_UIApplicationDidReceiveMemoryWarningNotification", "UIApplicationDidReceiveMemoryWarningNotification"},
    {"_UIApplicationLaunchOptionsSourceApplicationKey", "UIApplicationLaunchOptionsSourceApplicationKey"},
    {"_UIApplicationLaunchOptionsURLKey", "UIApplicationLaunchOptionsURLKey"},
    {"_UIApplicationProtectedDataDidBecomeAvailable", "UIApplicationProtectedDataDidBecomeAvailable"},
    {"_UIApplicationProtectedDataWillBecomeUnavailable", "UIApplicationProtectedDataWillBecomeUnavailable"},
    {"_UIApplicationSignificantTimeChangeNotification", "UIApplicationSignificantTimeChangeNotification"},
    {"_UIApplicationStatusBarFrameUserInfoKey", "UIApplicationStatusBarFrameUserInfoKey"},
    {"_UIApplicationWillChangeStatusBarFrameNotification", "UIApplicationWillChangeStatusBarFrameNotification"},
    {"_UIApplicationWillChangeStatusBarOrientationNotification", "UIApplicationWillChangeStatusBarOrientationNotification"},
    {"_UIDeviceBatteryLevelDidChangeNotification", "UIDeviceBatteryLevelDidChangeNotification"},
    {"_UIDeviceBatteryStateDidChangeNotification", "UIDeviceBatteryStateDidChangeNotification"},
    {"_UIDeviceProximityStateDidChangeNotification", "UIDeviceProximityStateDidChangeNotification"},
    {"_UIKeyboardDidChangeFrameNotification", "UIKeyboardDidChangeFrameNotification"},
    {"_UIKeyboardWillChangeFrameNotification", "UIKeyboardWillChangeFrameNotification"},
    {"_UITableViewSelectionDidChangeNotification", "UITableViewSelectionDidChangeNotification"},
    {"_UIWindowDidBecomeKeyNotification", "UIWindowDidBecomeKeyNotification"},
    {"_UIWindowDidBecomeVisibleNotification", "UIWindowDidBecomeVisibleNotification"},
    {"_UIWindowDidResignKeyNotification", "UIWindowDidResignKeyNotification"},
    // The keys of the image picker's info dictionary (a picker here never delivers one).
    {"_UIImagePickerControllerMediaType", "UIImagePickerControllerMediaType"},
    {"_UIImagePickerControllerOriginalImage", "UIImagePickerControllerOriginalImage"},
    {"_UIImagePickerControllerEditedImage", "UIImagePickerControllerEditedImage"},
    {"_UIImagePickerControllerCropRect", "UIImagePickerControllerCropRect"},
    {"_UIImagePickerControllerMediaURL", "UIImagePickerControllerMediaURL"},
    {"_UIImagePickerControllerReferenceURL", "UIImagePickerControllerReferenceURL"},
    {"_UIImagePickerControllerMediaMetadata", "UIImagePickerControllerMediaMetadata"},
    // The accessibility notifications are numbers posted with UIAccessibilityPostNotification,
    // the traits bits of a 64-bit mask.
    {"_UIAccessibilityScreenChangedNotification", "", 1000},
    {"_UIAccessibilityLayoutChangedNotification", "", 1001},
    {"_UIAccessibilityAnnouncementNotification", "", 1008},
    {"_UIAccessibilityPageScrolledNotification", "", 1009},
    trait("_UIAccessibilityTraitNone", 0),
    trait("_UIAccessibilityTraitButton", 1u << 0),
    trait("_UIAccessibilityTraitLink", 1u << 1),
    trait("_UIAccessibilityTraitImage", 1u << 2),
    trait("_UIAccessibilityTraitSelected", 1u << 3),
    trait("_UIAccessibilityTraitPlaysSound", 1u << 4),
    trait("_UIAccessibilityTraitKeyboardKey", 1u << 5),
    trait("_UIAccessibilityTraitStaticText", 1u << 6),
    trait("_UIAccessibilityTraitSummaryElement", 1u << 7),
    trait("_UIAccessibilityTraitNotEnabled", 1u << 8),
    trait("_UIAccessibilityTraitUpdatesFrequently", 1u << 9),
    trait("_UIAccessibilityTraitSearchField", 1u << 10),
    trait("_UIAccessibilityTraitStartsMediaSession", 1u << 11),
    trait("_UIAccessibilityTraitAdjustable", 1u << 12),
    trait("_UIAccessibilityTraitAllowsDirectInteraction", 1u << 13),
    trait("_UIAccessibilityTraitCausesPageTurn", 1u << 14),
    trait("_UIAccessibilityTraitHeader", 1u << 16),
    {"_UIAccessibilityVoiceOverStatusChanged", "UIAccessibilityVoiceOverStatusChanged"},
    {"_UIAccessibilityMonoAudioStatusDidChangeNotification", "UIAccessibilityMonoAudioStatusDidChangeNotification"},
    {"_UIAccessibilityClosedCaptioningStatusDidChangeNotification",
     "UIAccessibilityClosedCaptioningStatusDidChangeNotification"},
    {"_UIApplicationLaunchOptionsAnnotationKey", "UIApplicationLaunchOptionsAnnotationKey"},
    {"_UIApplicationLaunchOptionsLocationKey", "UIApplicationLaunchOptionsLocationKey"},
    {"_UIApplicationLaunchOptionsNewsstandDownloadsKey", "UIApplicationLaunchOptionsNewsstandDownloadsKey"},
    {"_UIMinimumKeepAliveTimeout", "", std::bit_cast<uint64_t>(600.0), true},
    {"_UINibExternalObjects", "UINibExternalObjects"},
    {"_UINibProxiesKey", "UINibProxiesKey"},
    {"_UIPasteboardNameGeneral", "com.apple.UIKit.pboard.general"},
    {"_UIPasteboardNameFind", "com.apple.UIKit.pboard.find"},
    {"_UIPasteboardChangedNotification", "UIPasteboardChangedNotification"},
    {"_UIPasteboardRemovedNotification", "UIPasteboardRemovedNotification"},
    {"_UIMenuControllerWillShowMenuNotification", "UIMenuControllerWillShowMenuNotification"},
    {"_UIMenuControllerDidShowMenuNotification", "UIMenuControllerDidShowMenuNotification"},
    {"_UIMenuControllerWillHideMenuNotification", "UIMenuControllerWillHideMenuNotification"},
    {"_UIMenuControllerDidHideMenuNotification", "UIMenuControllerDidHideMenuNotification"},
    {"_UIMenuControllerMenuFrameDidChangeNotification", "UIMenuControllerMenuFrameDidChangeNotification"},
    {"_UIScreenBrightnessDidChangeNotification", "UIScreenBrightnessDidChangeNotification"},
    {"_UITextAttributeFont", "UITextAttributeFont"},
    {"_UITextAttributeTextColor", "UITextAttributeTextColor"},
    {"_UITextAttributeTextShadowColor", "UITextAttributeTextShadowColor"},
    {"_UITextAttributeTextShadowOffset", "UITextAttributeTextShadowOffset"},
    {"_UIWindowLevelNormal", "", std::bit_cast<uint32_t>(0.0f)},
    {"_UIWindowLevelAlert", "", std::bit_cast<uint32_t>(2000.0f)},
};
static_assert(std::size(kConstants) == 109);

// The cell of constant I of the table: built once, when the linker first binds the symbol.
template <const auto& kTable, size_t I>
GuestAddr build_constant(Environment& env) {
  const UiConstant& c = kTable[I];
  GuestAddr cell = mem_static_alloc(env, c.wide ? 8 : 4);
  if (c.wide) {
    env_cpu(env).memory().write_u32(cell, uint32_t(c.word));
    env_cpu(env).memory().write_u32(cell + 4, uint32_t(c.word >> 32));
  } else {
    env_cpu(env).memory().write_u32(cell, c.text.empty() ? uint32_t(c.word) : ns_string_intern(env, c.text));
  }
  return cell;
}

// UIOffsetZero's two zero floats.
GuestAddr build_offset_zero(Environment& env) {
  GuestAddr at = mem_static_alloc(env, 8);
  env_cpu(env).memory().fill(at, 0, 8);
  return at;
}

// The pasteboard type lists: one array each of the types the pasteboard's strings, URLs, images
// and colours are kept under, made once and never freed.
constexpr std::string_view kStringTypes[] = {"public.utf8-plain-text", "public.text", "public.plain-text",
                                             "public.utf16-plain-text", "public.utf16-external-plain-text"};
constexpr std::string_view kUrlTypes[] = {"public.url"};
constexpr std::string_view kImageTypes[] = {"public.png", "public.jpeg", "public.tiff", "com.compuserve.gif"};
constexpr std::string_view kColorTypes[] = {"com.apple.uikit.color"};
template <const auto& kTypes>
GuestAddr build_type_list(Environment& env) {
  std::vector<GuestAddr> items;
  for (std::string_view t : kTypes) items.push_back(ns_string_intern(env, t));
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items);
  objc_make_permanent(env, array);
  GuestAddr cell = mem_static_alloc(env, 4);
  env_cpu(env).memory().write_u32(cell, array);
  return cell;
}

// UIEdgeInsetsZero's four zero floats: built once, when the linker first binds the symbol.
GuestAddr build_edge_insets_zero(Environment& env) {
  GuestAddr at = mem_static_alloc(env, sizeof(UIEdgeInsets));
  abi_write_struct(env_cpu(env).memory(), at, UIEdgeInsets{});
  return at;
}

// The entries of a table of constants in table order, then the extra entries.
template <const auto& kTable, size_t... I, class... Extra>
constexpr auto constant_symbols(std::index_sequence<I...>, Extra... extra) {
  return std::array<DataSymbolEntry, sizeof...(I) + sizeof...(Extra)>{
      {{kTable[I].name, &build_constant<kTable, I>}..., extra...}};
}
constexpr auto kDataSymbols = constant_symbols<kConstants>(std::make_index_sequence<std::size(kConstants)>(),
                                                           DataSymbolEntry{"_UIEdgeInsetsZero", &build_edge_insets_zero},
                                                           DataSymbolEntry{"_UIOffsetZero", &build_offset_zero},
                                                           DataSymbolEntry{"_UIPasteboardTypeListString", &build_type_list<kStringTypes>},
                                                           DataSymbolEntry{"_UIPasteboardTypeListURL", &build_type_list<kUrlTypes>},
                                                           DataSymbolEntry{"_UIPasteboardTypeListImage", &build_type_list<kImageTypes>},
                                                           DataSymbolEntry{"_UIPasteboardTypeListColor", &build_type_list<kColorTypes>});


std::vector<GuestAddr>& context_stack(Environment& env) { return uikit_state(env).graphics_contexts; }

void UIGraphicsPushContext(Environment& env, GuestAddr context) {
  GuestAddr entry = context ? objc_retain(env, context) : 0;
  context_stack(env).push_back(entry);
}

void UIGraphicsPopContext(Environment& env) {
  std::vector<GuestAddr>& stack = context_stack(env);
  if (stack.empty()) return;
  GuestAddr top = stack.back();
  stack.pop_back();
  if (top) objc_release(env, top);
}

GuestAddr UIGraphicsGetCurrentContext(Environment& env) { return ui_graphics_current_context(env); }

// Fills in the current fill colour with a blend mode; the drawing blends normally only, so any
// other mode stops as CGContextSetBlendMode does. Nothing without a context.
void UIRectFillUsingBlendMode(Environment& env, CGRect rect, int32_t mode) {
  GuestAddr context = ui_graphics_current_context(env);
  if (!context) return;
  if (mode != 0)
    env_guest_crash(env, "UIRectFillUsingBlendMode: blend mode " + std::to_string(mode) +
                             " is not implemented yet (only kCGBlendModeNormal)");
  cg_fill_rect(env, context, rect);
}

// Fills in the current context's fill colour; nothing without a context.
void UIRectFill(Environment& env, CGRect rect) {
  if (GuestAddr context = ui_graphics_current_context(env)) cg_fill_rect(env, context, rect);
}

// ---- geometry texts ----

GuestAddr new_string(Environment& env, std::string_view text) {
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}

std::string num(float f) { return ns_number_format_double(double(f), 6); }

GuestAddr _NSStringFromCGPoint(Environment& env, CGPoint p) {
  return new_string(env, "{" + num(p.x) + ", " + num(p.y) + "}");
}
GuestAddr _NSStringFromCGRect(Environment& env, CGRect r) {
  return new_string(env, "{{" + num(r.origin.x) + ", " + num(r.origin.y) + "}, {" + num(r.size.width) + ", " +
                             num(r.size.height) + "}}");
}

// The values of a geometry text in order: the runs between characters other than digits,
// "+", "-", "." and "e" that parse whole as decimal floats.
template <size_t N>
std::array<float, N> geometry_values(Environment& env, GuestAddr text_obj) {
  std::string text = ns_string_to_utf8(env, text_obj);
  std::array<float, N> out{};
  size_t found = 0;
  auto number_char = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e'; };
  for (size_t p = 0; p < text.size() && found < N;) {
    if (!number_char(text[p])) {
      p++;
      continue;
    }
    size_t end = p;
    while (end < text.size() && number_char(text[end])) end++;
    std::string_view token(text.data() + p, end - p);
    p = end;
    if (token.size() > 1 && token[0] == '+' && token[1] != '+' && token[1] != '-') token.remove_prefix(1);
    float v = 0;
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v, std::chars_format::general);
    if (ptr != token.data() + token.size()) continue;
    if (ec == std::errc::result_out_of_range) {
      double d = 0;
      std::from_chars(token.data(), token.data() + token.size(), d, std::chars_format::general);
      v = std::fabs(d) > double(std::numeric_limits<float>::max()) ? std::copysign(INFINITY, float(d)) : float(d);
    } else if (ec != std::errc()) {
      continue;
    }
    out[found++] = v;
  }
  return out;
}

CGPoint _CGPointFromString(Environment& env, GuestAddr text) {
  auto v = geometry_values<2>(env, text);
  return CGPoint{v[0], v[1]};
}
CGSize _CGSizeFromString(Environment& env, GuestAddr text) {
  auto v = geometry_values<2>(env, text);
  return CGSize{v[0], v[1]};
}
CGRect _CGRectFromString(Environment& env, GuestAddr text) {
  auto v = geometry_values<4>(env, text);
  return CGRect{{v[0], v[1]}, {v[2], v[3]}};
}

// The offset type of UIKit's bar customisations: two floats.
struct UIOffset {
  float horizontal = 0, vertical = 0;
  static constexpr bool guest_words = true;
};

GuestAddr _NSStringFromCGAffineTransform(Environment& env, CGAffineTransform t) {
  return new_string(env, "[" + num(t.a) + ", " + num(t.b) + ", " + num(t.c) + ", " + num(t.d) + ", " + num(t.tx) +
                             ", " + num(t.ty) + "]");
}
GuestAddr _NSStringFromUIEdgeInsets(Environment& env, UIEdgeInsets e) {
  return new_string(env, "{" + num(e.top) + ", " + num(e.left) + ", " + num(e.bottom) + ", " + num(e.right) + "}");
}
GuestAddr _NSStringFromUIOffset(Environment& env, UIOffset o) {
  return new_string(env, "{" + num(o.horizontal) + ", " + num(o.vertical) + "}");
}
CGAffineTransform _CGAffineTransformFromString(Environment& env, GuestAddr text) {
  auto v = geometry_values<6>(env, text);
  return CGAffineTransform{v[0], v[1], v[2], v[3], v[4], v[5]};
}
UIEdgeInsets _UIEdgeInsetsFromString(Environment& env, GuestAddr text) {
  auto v = geometry_values<4>(env, text);
  return UIEdgeInsets{v[0], v[1], v[2], v[3]};
}
UIOffset _UIOffsetFromString(Environment& env, GuestAddr text) {
  auto v = geometry_values<2>(env, text);
  return UIOffset{v[0], v[1]};
}

// A frame one point wide just inside the rectangle, in the fill colour: the top and bottom rows
// across the whole width, the sides between them, so no pixel is painted twice.
void UIRectFrameUsingBlendMode(Environment& env, CGRect r, int32_t mode) {
  GuestAddr context = ui_graphics_current_context(env);
  if (!context) return;
  if (mode != 0)
    env_guest_crash(env, "UIRectFrameUsingBlendMode: blend mode " + std::to_string(mode) +
                             " is not implemented yet (only kCGBlendModeNormal)");
  const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  if (!(w > 0) || !(h > 0)) return;
  const float line_w = std::min(1.0f, w), line_h = std::min(1.0f, h);
  cg_fill_rect(env, context, CGRect{{x, y}, {w, line_h}});
  if (h > 1) cg_fill_rect(env, context, CGRect{{x, y + h - line_h}, {w, line_h}});
  if (h > 2) {
    cg_fill_rect(env, context, CGRect{{x, y + 1}, {line_w, h - 2}});
    if (w > 1) cg_fill_rect(env, context, CGRect{{x + w - line_w, y + 1}, {line_w, h - 2}});
  }
}
void UIRectFrame(Environment& env, CGRect rect) { UIRectFrameUsingBlendMode(env, rect, 0); }
// Intersects the current context's clip with the rectangle; nothing without a context.
void UIRectClip(Environment& env, CGRect rect) {
  if (GuestAddr context = ui_graphics_current_context(env)) cg_clip_to_rect(env, context, rect);
}

// VoiceOver, mono audio and closed captions are off on the device and never turn on, so nothing
// listens to an accessibility notification.
bool UIAccessibilityIsOff(Environment&) { return false; }
void UIAccessibilityPostNotification(Environment&, uint32_t, GuestAddr) {}
// Zoom is off as well: a focus change has nothing to follow it and no gesture conflicts with it.
void UIAccessibilityZoomFocusChanged(Environment&, uint32_t, CGRect, GuestAddr) {}
void UIAccessibilityRegisterGestureConflictWithZoom(Environment&) {}

// PDF contexts are never made: a file is not written, the data stays as it is, and drawing
// between the begin and end calls has no context to draw into.
bool UIGraphicsBeginPDFContextToFile(Environment&, GuestAddr, CGRect, GuestAddr) { return false; }
void UIGraphicsBeginPDFContextToData(Environment&, GuestAddr, CGRect, GuestAddr) {}
void UIGraphicsBeginPDFPageWithInfo(Environment&, CGRect, GuestAddr) {}
void UIGraphicsNoPDFContext(Environment&) {}
CGRect UIGraphicsGetPDFContextBounds(Environment&) { return {}; }
void UIGraphicsSetPDFContextURLForRect(Environment&, GuestAddr, CGRect) {}
void UIGraphicsAddPDFContextDestinationAtPoint(Environment&, GuestAddr, CGPoint) {}

// The saved-photos album is empty and takes nothing: the completion selector, when given, is
// sent on the main thread's next pass with the access-denied error, as on a phone whose photos
// the app may not write.
void report_not_saved(Environment& env, GuestAddr item, GuestAddr target, GuestAddr selector, GuestAddr context) {
  if (!target || !selector) return;
  GuestAddr error = objc_autorelease(env, ns_error_new(env, "ALAssetsLibraryErrorDomain", -3311, "User denied access"));
  const uint32_t words[] = {item, error, context};
  const GuestAddr kept[] = {target, item, error};
  libc_defer_message_send(env, target, objc_selector_name(env, selector), words, kept);
}
void UIImageWriteToSavedPhotosAlbum(Environment& env, GuestAddr image, GuestAddr target, GuestAddr selector,
                                    GuestAddr context) {
  report_not_saved(env, image, target, selector, context);
}
void UISaveVideoAtPathToSavedPhotosAlbum(Environment& env, GuestAddr path, GuestAddr target, GuestAddr selector,
                                         GuestAddr context) {
  report_not_saved(env, path, target, selector, context);
}
bool UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(Environment&, GuestAddr) { return false; }

constexpr HostFunctionEntry kModFunctions[] = {
    {"_UIGraphicsGetCurrentContext", host_fn<&UIGraphicsGetCurrentContext>},
    {"_UIRectFill", host_fn<&UIRectFill>},
    {"_UIRectFillUsingBlendMode", host_fn<&UIRectFillUsingBlendMode>},
    {"_UIGraphicsPushContext", host_fn<&UIGraphicsPushContext>},
    {"_UIGraphicsPopContext", host_fn<&UIGraphicsPopContext>},
    {"_NSStringFromCGPoint", host_fn<&_NSStringFromCGPoint>},
    {"_NSStringFromCGSize", host_fn<&_NSStringFromCGPoint>},
    {"_NSStringFromCGRect", host_fn<&_NSStringFromCGRect>},
    {"_CGPointFromString", host_fn<&_CGPointFromString>},
    {"_CGSizeFromString", host_fn<&_CGSizeFromString>},
    {"_CGRectFromString", host_fn<&_CGRectFromString>},
    {"_NSStringFromCGAffineTransform", host_fn<&_NSStringFromCGAffineTransform>},
    {"_NSStringFromUIEdgeInsets", host_fn<&_NSStringFromUIEdgeInsets>},
    {"_NSStringFromUIOffset", host_fn<&_NSStringFromUIOffset>},
    {"_CGAffineTransformFromString", host_fn<&_CGAffineTransformFromString>},
    {"_UIEdgeInsetsFromString", host_fn<&_UIEdgeInsetsFromString>},
    {"_UIOffsetFromString", host_fn<&_UIOffsetFromString>},
    {"_UIRectFrame", host_fn<&UIRectFrame>},
    {"_UIRectFrameUsingBlendMode", host_fn<&UIRectFrameUsingBlendMode>},
    {"_UIRectClip", host_fn<&UIRectClip>},
    {"_UIAccessibilityIsVoiceOverRunning", host_fn<&UIAccessibilityIsOff>, HostCallKind::leaf},
    {"_UIAccessibilityIsMonoAudioEnabled", host_fn<&UIAccessibilityIsOff>, HostCallKind::leaf},
    {"_UIAccessibilityIsClosedCaptioningEnabled", host_fn<&UIAccessibilityIsOff>, HostCallKind::leaf},
    {"_UIAccessibilityPostNotification", host_fn<&UIAccessibilityPostNotification>, HostCallKind::leaf},
    {"_UIAccessibilityZoomFocusChanged", host_fn<&UIAccessibilityZoomFocusChanged>, HostCallKind::leaf},
    {"_UIAccessibilityRegisterGestureConflictWithZoom", host_fn<&UIAccessibilityRegisterGestureConflictWithZoom>,
     HostCallKind::leaf},
    {"_UIGraphicsBeginPDFContextToFile", host_fn<&UIGraphicsBeginPDFContextToFile>},
    {"_UIGraphicsBeginPDFContextToData", host_fn<&UIGraphicsBeginPDFContextToData>},
    {"_UIGraphicsBeginPDFPage", host_fn<&UIGraphicsNoPDFContext>},
    {"_UIGraphicsBeginPDFPageWithInfo", host_fn<&UIGraphicsBeginPDFPageWithInfo>},
    {"_UIGraphicsEndPDFContext", host_fn<&UIGraphicsNoPDFContext>},
    {"_UIGraphicsGetPDFContextBounds", host_fn<&UIGraphicsGetPDFContextBounds>},
    {"_UIGraphicsSetPDFContextURLForRect", host_fn<&UIGraphicsSetPDFContextURLForRect>},
    {"_UIGraphicsSetPDFContextDestinationForRect", host_fn<&UIGraphicsSetPDFContextURLForRect>},
    {"_UIGraphicsAddPDFContextDestinationAtPoint", host_fn<&UIGraphicsAddPDFContextDestinationAtPoint>},
    {"_UIImageWriteToSavedPhotosAlbum", host_fn<&UIImageWriteToSavedPhotosAlbum>},
    {"_UISaveVideoAtPathToSavedPhotosAlbum", host_fn<&UISaveVideoAtPathToSavedPhotosAlbum>},
    {"_UIVideoAtPathIsCompatibleWithSavedPhotosAlbum", host_fn<&UIVideoAtPathIsCompatibleWithSavedPhotosAlbum>,
     HostCallKind::leaf},
};

}  // namespace

GuestAddr ui_graphics_current_context(Environment& env) {
  UiKitState* s = env_state_if<UiKitState>(env);
  return s && !s->graphics_contexts.empty() ? s->graphics_contexts.back() : 0;
}

std::span<const HostFunctionEntry> uikit_functions() { return kModFunctions; }
std::span<const DataSymbolEntry> uikit_data_symbols() { return kDataSymbols; }

}  // namespace vh
