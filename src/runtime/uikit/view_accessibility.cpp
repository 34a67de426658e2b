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

// The label: once set, the stored string; before, a label's text or a button's title, as the
// controls derive theirs, and nil for any other view.
void UIView_setAccessibilityLabel(Environment& env, GuestAddr self, GuestAddr sel, GuestAddr text) {
  string_set<UiAccessibilityState, &UiAccessibilityState::accessibility_label>(env, self, sel, text);
  ui_ext_view_accessibility(env, self).label_set = true;
}
GuestAddr UIView_accessibilityLabel(Environment& env, GuestAddr self, GuestAddr) {
  const UiAccessibilityState* r = objc_record_peek<UiAccessibilityState>(env, self);
  if (r && r->label_set) return r->accessibility_label;
  if (objc_is_kind_of_class_named(env, self, "UILabel")) return objc_send_named(env, self, "text");
  if (objc_is_kind_of_class_named(env, self, "UIButton")) return objc_send_named(env, self, "currentTitle");
  return 0;
}

void UIView_setAccessibilityTraits(Environment& env, GuestAddr self, GuestAddr, uint64_t traits) {
  UiAccessibilityState& r = ui_ext_view_accessibility(env, self);
  r.accessibility_traits = traits;
  r.traits_set = true;
}
// Unset: the standard traits of the kind of view (a button's, an adjustable slider's or page
// control's, a label's static text), with not-enabled and selected for a control in those states.
uint64_t UIView_accessibilityTraits(Environment& env, GuestAddr self, GuestAddr) {
  const UiAccessibilityState* r = objc_record_peek<UiAccessibilityState>(env, self);
  if (r && r->traits_set) return r->accessibility_traits;
  constexpr uint64_t kButton = 1, kSelected = 8, kStaticText = 64, kNotEnabled = 256, kAdjustable = 4096;
  if (objc_is_kind_of_class_named(env, self, "UILabel")) return kStaticText;
  if (!objc_is_kind_of_class_named(env, self, "UIControl")) return 0;
  uint64_t traits = 0;
  if (objc_is_kind_of_class_named(env, self, "UIButton") || objc_is_kind_of_class_named(env, self, "UISwitch"))
    traits |= kButton;
  if (objc_is_kind_of_class_named(env, self, "UISlider") || objc_is_kind_of_class_named(env, self, "UIPageControl"))
    traits |= kAdjustable;
  if (!(objc_send_named(env, self, "isEnabled") & 0xFF)) traits |= kNotEnabled;
  if (objc_send_named(env, self, "isSelected") & 0xFF) traits |= kSelected;
  return traits;
}

// A view's frame on the screen: its bounds in its window's coordinates, moved by the window's
// place on the screen.
CGRect UIView_accessibilityFrame(Environment& env, GuestAddr self, GuestAddr) {
  if (const UiObjectAccessibilityState* r = objc_record_peek<UiObjectAccessibilityState>(env, self);
      r && (r->frame[2] != 0 || r->frame[3] != 0 || r->frame[0] != 0 || r->frame[1] != 0))
    return {{r->frame[0], r->frame[1]}, {r->frame[2], r->frame[3]}};
  return ui_view_screen_rect(env, self);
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
    {"setAccessibilityLabel:", host_fn<&UIView_setAccessibilityLabel>},
    {"accessibilityLabel", host_fn<&UIView_accessibilityLabel>},
    {"accessibilityFrame", host_fn<&UIView_accessibilityFrame>},
    {"setAccessibilityHint:", host_fn<&string_set<UiAccessibilityState, &UiAccessibilityState::accessibility_hint>>},
    {"accessibilityHint",
     host_fn<&string_get<UiAccessibilityState, &UiAccessibilityState::accessibility_hint>>, HostCallKind::leaf},
    {"setAccessibilityValue:", host_fn<&string_set<UiAccessibilityState, &UiAccessibilityState::accessibility_value>>},
    {"accessibilityValue",
     host_fn<&string_get<UiAccessibilityState, &UiAccessibilityState::accessibility_value>>, HostCallKind::leaf},
    {"setAccessibilityTraits:", host_fn<&UIView_setAccessibilityTraits>, HostCallKind::leaf},
    {"accessibilityTraits", host_fn<&UIView_accessibilityTraits>},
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
