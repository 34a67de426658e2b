// The accessibility informal protocol of every object (UIKit's NSObject category): the values an
// app gives an element are kept and answered, the rest answers the documented defaults. VoiceOver
// never runs here, so no element is ever focused, scrolled, escaped or adjusted by it. UIView's
// own category answers the label, hint, value, traits and element flag of views.
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/geometry_values.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/records/view.h"

namespace vh {

namespace {

using Text = std::optional<std::string> UiObjectAccessibilityState::*;

template <Text Field>
void text_set(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  std::optional<std::string> kept;
  if (text) kept = ns_string_to_utf8(env, text);
  ui_ext_object_accessibility(env, self).*Field = std::move(kept);
}
// A new string of the kept text each time (the property copies), nil when none was set.
template <Text Field>
GuestAddr text_get(Environment& env, GuestAddr self, GuestAddr) {
  const UiObjectAccessibilityState* r = objc_record_peek<UiObjectAccessibilityState>(env, self);
  if (!r || !(r->*Field)) return 0;
  return objc_autorelease(env, ns_string_from_utf8(env, *(r->*Field)));
}

template <bool UiObjectAccessibilityState::*Field>
void flag_set(Environment& env, GuestAddr self, GuestAddr, uint32_t on) {
  ui_ext_object_accessibility(env, self).*Field = (on & 0xFF) != 0;
}
template <bool UiObjectAccessibilityState::*Field>
bool flag_get(Environment& env, GuestAddr self, GuestAddr) {
  const UiObjectAccessibilityState* r = objc_record_peek<UiObjectAccessibilityState>(env, self);
  return r && r->*Field;
}

void NSObject_setAccessibilityTraits(Environment& env, GuestAddr self, GuestAddr, uint64_t traits) {
  ui_ext_object_accessibility(env, self).traits = traits;
}
uint64_t NSObject_accessibilityTraits(Environment& env, GuestAddr self, GuestAddr) {
  const UiObjectAccessibilityState* r = objc_record_peek<UiObjectAccessibilityState>(env, self);
  return r ? r->traits : 0;
}
void NSObject_setIsAccessibilityElement(Environment& env, GuestAddr self, GuestAddr, uint32_t on) {
  ui_ext_object_accessibility(env, self).is_accessibility_element = (on & 0xFF) ? 1 : 0;
}
bool NSObject_isAccessibilityElement(Environment& env, GuestAddr self, GuestAddr) {
  const UiObjectAccessibilityState* r = objc_record_peek<UiObjectAccessibilityState>(env, self);
  return r && r->is_accessibility_element == 1;
}
void NSObject_setAccessibilityFrame(Environment& env, GuestAddr self, GuestAddr, CGRect f) {
  float* out = ui_ext_object_accessibility(env, self).frame;
  out[0] = f.origin.x, out[1] = f.origin.y, out[2] = f.size.width, out[3] = f.size.height;
}
CGRect NSObject_accessibilityFrame(Environment& env, GuestAddr self, GuestAddr) {
  const UiObjectAccessibilityState* r = objc_record_peek<UiObjectAccessibilityState>(env, self);
  if (!r) return {};
  return {{r->frame[0], r->frame[1]}, {r->frame[2], r->frame[3]}};
}

// An object is no container of elements unless its class says so.
int32_t NSObject_accessibilityElementCount(Environment&, GuestAddr, GuestAddr) { return 0; }
GuestAddr NSObject_accessibilityElementAtIndex(Environment&, GuestAddr, GuestAddr, int32_t) { return 0; }
int32_t NSObject_indexOfAccessibilityElement(Environment&, GuestAddr, GuestAddr, GuestAddr) { return 0x7FFFFFFF; }
// What VoiceOver would ask of an element: not asked here, and answered as an element that does
// not handle it.
void NSObject_accessibilityNothing(Environment&, GuestAddr, GuestAddr) {}
bool NSObject_accessibilityNotHandled(Environment&, GuestAddr, GuestAddr) { return false; }
bool NSObject_accessibilityScroll(Environment&, GuestAddr, GuestAddr, int32_t) { return false; }

using S = UiObjectAccessibilityState;
constexpr HostMethod kObjectMethods[] = {
    {"accessibilityLabel", host_fn<&text_get<&S::label>>},
    {"setAccessibilityLabel:", host_fn<&text_set<&S::label>>},
    {"accessibilityHint", host_fn<&text_get<&S::hint>>},
    {"setAccessibilityHint:", host_fn<&text_set<&S::hint>>},
    {"accessibilityValue", host_fn<&text_get<&S::value>>},
    {"setAccessibilityValue:", host_fn<&text_set<&S::value>>},
    {"accessibilityLanguage", host_fn<&text_get<&S::language>>},
    {"setAccessibilityLanguage:", host_fn<&text_set<&S::language>>},
    {"accessibilityTraits", host_fn<&NSObject_accessibilityTraits>, HostCallKind::leaf},
    {"setAccessibilityTraits:", host_fn<&NSObject_setAccessibilityTraits>, HostCallKind::leaf},
    {"isAccessibilityElement", host_fn<&NSObject_isAccessibilityElement>, HostCallKind::leaf},
    {"setIsAccessibilityElement:", host_fn<&NSObject_setIsAccessibilityElement>, HostCallKind::leaf},
    {"accessibilityFrame", host_fn<&NSObject_accessibilityFrame>, HostCallKind::leaf},
    {"setAccessibilityFrame:", host_fn<&NSObject_setAccessibilityFrame>, HostCallKind::leaf},
    {"accessibilityElementsHidden", host_fn<&flag_get<&S::elements_hidden>>, HostCallKind::leaf},
    {"setAccessibilityElementsHidden:", host_fn<&flag_set<&S::elements_hidden>>, HostCallKind::leaf},
    {"accessibilityViewIsModal", host_fn<&flag_get<&S::view_is_modal>>, HostCallKind::leaf},
    {"setAccessibilityViewIsModal:", host_fn<&flag_set<&S::view_is_modal>>, HostCallKind::leaf},
    {"accessibilityElementCount", host_fn<&NSObject_accessibilityElementCount>, HostCallKind::leaf},
    {"accessibilityElementAtIndex:", host_fn<&NSObject_accessibilityElementAtIndex>, HostCallKind::leaf},
    {"indexOfAccessibilityElement:", host_fn<&NSObject_indexOfAccessibilityElement>, HostCallKind::leaf},
    {"accessibilityElementDidBecomeFocused", host_fn<&NSObject_accessibilityNothing>, HostCallKind::leaf},
    {"accessibilityElementDidLoseFocus", host_fn<&NSObject_accessibilityNothing>, HostCallKind::leaf},
    {"accessibilityElementIsFocused", host_fn<&NSObject_accessibilityNotHandled>, HostCallKind::leaf},
    {"accessibilityIncrement", host_fn<&NSObject_accessibilityNothing>, HostCallKind::leaf},
    {"accessibilityDecrement", host_fn<&NSObject_accessibilityNothing>, HostCallKind::leaf},
    {"accessibilityPerformEscape", host_fn<&NSObject_accessibilityNotHandled>, HostCallKind::leaf},
    {"accessibilityScroll:", host_fn<&NSObject_accessibilityScroll>, HostCallKind::leaf},
};
constexpr HostCategoryDescriptor kObjectCategories[] = {
    {"NSObject", {}, kObjectMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> uikit_object_accessibility_categories() { return kObjectCategories; }

}  // namespace vh
