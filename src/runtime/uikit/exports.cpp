#include "runtime/uikit/exports.h"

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
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/geometry.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/uikit/state.h"

namespace vh {

namespace {

// One exported data symbol: an NSString of `text`, or a word of fixed bits.
struct UiConstant {
  std::string_view name;
  std::string_view text;  // empty for a word
  uint32_t word = 0;
};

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
};
static_assert(std::size(kConstants) == 63);

// The cell of constant I of the table: built once, when the linker first binds the symbol.
template <const auto& kTable, size_t I>
GuestAddr build_constant(Environment& env) {
  const UiConstant& c = kTable[I];
  GuestAddr cell = mem_static_alloc(env, 4);
  env_cpu(env).memory().write_u32(cell, c.text.empty() ? c.word : ns_string_intern(env, c.text));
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
                                                           DataSymbolEntry{"_UIEdgeInsetsZero", &build_edge_insets_zero});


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
};

}  // namespace

GuestAddr ui_graphics_current_context(Environment& env) {
  UiKitState* s = env_state_if<UiKitState>(env);
  return s && !s->graphics_contexts.empty() ? s->graphics_contexts.back() : 0;
}

std::span<const HostFunctionEntry> uikit_functions() { return kModFunctions; }
std::span<const DataSymbolEntry> uikit_data_symbols() { return kDataSymbols; }

}  // namespace vh
