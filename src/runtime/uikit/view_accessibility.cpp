// UIView's accessibility properties as host categories: the label, hint, value, traits and
// identifier are kept in the per-object store and answered; isAccessibilityElement answers the
// stored flag or, unset, whether the view is a control or a label.
#include <cstdint>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/records.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/records/view.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

bool flag(uint32_t word) { return (word & 0xFF) != 0; }

// A string property of a record: the setter stores a copy and releases what it replaces; the
// getter answers the stored string (neither retained nor autoreleased), nil without a record.
template <class R, GuestAddr R::*F>
void string_set(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  GuestAddr copy = text ? objc_send_named(env, text, "copy") : 0;
  R& r = objc_record<R>(env, self);
  GuestAddr old = r.*F;
  r.*F = copy;
  if (old) objc_release(env, old);
}
template <class R, GuestAddr R::*F>
GuestAddr string_get(Environment& env, GuestAddr self, GuestAddr) {
  const R* r = objc_record_peek<R>(env, self);
  return r ? r->*F : 0;
}

void UIView_setAccessibilityTraits(Environment& env, GuestAddr self, GuestAddr, uint64_t traits) {
  ui_ext_view_accessibility(env, self).accessibility_traits = traits;
}
uint64_t UIView_accessibilityTraits(Environment& env, GuestAddr self, GuestAddr) {
  const UiAccessibilityState* r = objc_record_peek<UiAccessibilityState>(env, self);
  return r ? r->accessibility_traits : 0;
}
void UIView_setIsAccessibilityElement(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_ext_view_accessibility(env, self).is_accessibility_element = flag(v) ? 1 : 0;
}
// Unset: controls and labels are elements, other views are not.
bool UIView_isAccessibilityElement(Environment& env, GuestAddr self, GuestAddr) {
  const UiAccessibilityState* r = objc_record_peek<UiAccessibilityState>(env, self);
  if (r && r->is_accessibility_element != 2) return r->is_accessibility_element == 1;
  return objc_is_kind_of_class_named(env, self, "UIControl") || objc_is_kind_of_class_named(env, self, "UILabel");
}

constexpr HostMethod kAccessibilityMethods[] = {
    {"setAccessibilityLabel:", host_fn<&string_set<UiAccessibilityState, &UiAccessibilityState::accessibility_label>>},
    {"accessibilityLabel",
     host_fn<&string_get<UiAccessibilityState, &UiAccessibilityState::accessibility_label>>, HostCallKind::leaf},
    {"setAccessibilityHint:", host_fn<&string_set<UiAccessibilityState, &UiAccessibilityState::accessibility_hint>>},
    {"accessibilityHint",
     host_fn<&string_get<UiAccessibilityState, &UiAccessibilityState::accessibility_hint>>, HostCallKind::leaf},
    {"setAccessibilityValue:", host_fn<&string_set<UiAccessibilityState, &UiAccessibilityState::accessibility_value>>},
    {"accessibilityValue",
     host_fn<&string_get<UiAccessibilityState, &UiAccessibilityState::accessibility_value>>, HostCallKind::leaf},
    {"setAccessibilityTraits:", host_fn<&UIView_setAccessibilityTraits>, HostCallKind::leaf},
    {"accessibilityTraits", host_fn<&UIView_accessibilityTraits>, HostCallKind::leaf},
    {"setIsAccessibilityElement:", host_fn<&UIView_setIsAccessibilityElement>, HostCallKind::leaf},
    {"isAccessibilityElement", host_fn<&UIView_isAccessibilityElement>},
    {"setAccessibilityIdentifier:",
     host_fn<&string_set<UiViewExtrasState, &UiViewExtrasState::accessibility_identifier>>},
    {"accessibilityIdentifier",
     host_fn<&string_get<UiViewExtrasState, &UiViewExtrasState::accessibility_identifier>>, HostCallKind::leaf},
};

constexpr HostCategoryDescriptor kAccessibilityCategories[] = {
    {"UIView", {}, kAccessibilityMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> uikit_view_accessibility_categories() { return kAccessibilityCategories; }

}  // namespace vh
