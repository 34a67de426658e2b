// The customisations of bars and bar items that the app sets and reads back: background images,
// title text attributes and position adjustments by state and bar metrics, tints, finished tab
// images, item lists of navigation items and the tab bar's customizing flag. The bars keep their
// standard look: what is set here is kept and answered, not drawn.
#include <map>
#include <string_view>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/records.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/navigation.h"

namespace vh {

// UIKit's offset of a title or a background: horizontal, then vertical.
struct UiOffset {
  float horizontal = 0, vertical = 0;
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = "{UIOffset=ff}";
};

// What one bar or item keeps, by slot: each key packs the slot with the control state and the bar
// metrics (or toolbar position) it was set for.
struct UiBarExtrasState {
  std::map<uint64_t, GuestAddr> objects;  // retained (copies for the dictionaries, sets and arrays)
  std::map<uint64_t, UiOffset> offsets;   // a float adjustment keeps its value in horizontal
  std::map<uint64_t, UIEdgeInsets> insets;
  bool customizing = false;
};
VH_OBJC_RECORD_WITH_TAKE(UiBarExtrasState, ui_ext_bar_extras, ui_ext_take_bar_extras)

namespace {

enum Slot : uint64_t {
  kBackgroundImage = 1,
  kTitleTextAttributes,
  kTitleVerticalAdjustment,
  kSelectionIndicatorImage,
  kSelectedImageTintColor,
  kTintColor,
  kImageInsets,
  kLandscapeImagePhone,
  kLandscapeImagePhoneInsets,
  kPossibleTitles,
  kBackgroundVerticalAdjustment,
  kTitlePositionAdjustment,
  kBackButtonBackgroundImage,
  kBackButtonTitlePositionAdjustment,
  kBackButtonBackgroundVerticalAdjustment,
  kFinishedSelectedImage,
  kFinishedUnselectedImage,
  kLeftBarButtonItems,
  kRightBarButtonItems,
  kLeftItemsSupplementBackButton,
};
constexpr uint64_t key(Slot slot, uint32_t a = 0, uint32_t b = 0) {
  return (uint64_t(slot) << 48) | (uint64_t(a & 0xFFFFFF) << 24) | (b & 0xFFFFFF);
}

UiBarExtrasState& extras(Environment& env, GuestAddr obj) { return ui_ext_bar_extras(env, obj); }

GuestAddr object_at(Environment& env, GuestAddr self, uint64_t k) {
  const UiBarExtrasState* x = objc_record_peek<UiBarExtrasState>(env, self);
  if (!x) return 0;
  auto it = x->objects.find(k);
  return it == x->objects.end() ? 0 : it->second;
}
// Keeps obj (retained, or a copy when asked) under the key; nil takes the key away.
void store_object(Environment& env, GuestAddr self, uint64_t k, GuestAddr obj, bool copy = false) {
  GuestAddr kept = obj ? (copy ? objc_copy(env, obj) : objc_retain(env, obj)) : 0;
  GuestAddr old = object_at(env, self, k);
  if (kept) extras(env, self).objects[k] = kept;
  else extras(env, self).objects.erase(k);
  objc_release(env, old);
}
UiOffset offset_at(Environment& env, GuestAddr self, uint64_t k) {
  const UiBarExtrasState* x = objc_record_peek<UiBarExtrasState>(env, self);
  if (!x) return {};
  auto it = x->offsets.find(k);
  return it == x->offsets.end() ? UiOffset{} : it->second;
}

// ---- one body per shape of accessor, the slot a template argument ----

template <Slot S>
GuestAddr get_object(Environment& env, GuestAddr self, GuestAddr) {
  return object_at(env, self, key(S));
}
template <Slot S>
void set_object(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  store_object(env, self, key(S), obj);
}
template <Slot S>
void set_copy(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  store_object(env, self, key(S), obj, true);
}
template <Slot S>
GuestAddr get_object_by(Environment& env, GuestAddr self, GuestAddr, uint32_t a) {
  return object_at(env, self, key(S, a));
}
template <Slot S>
void set_object_by(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t a) {
  store_object(env, self, key(S, a), obj);
}
template <Slot S>
void set_copy_by(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t a) {
  store_object(env, self, key(S, a), obj, true);
}
template <Slot S>
GuestAddr get_object_by2(Environment& env, GuestAddr self, GuestAddr, uint32_t a, uint32_t b) {
  return object_at(env, self, key(S, a, b));
}
template <Slot S>
void set_object_by2(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t a, uint32_t b) {
  store_object(env, self, key(S, a, b), obj);
}
template <Slot S>
float get_float_by(Environment& env, GuestAddr self, GuestAddr, uint32_t a) {
  return offset_at(env, self, key(S, a)).horizontal;
}
template <Slot S>
void set_float_by(Environment& env, GuestAddr self, GuestAddr, float v, uint32_t a) {
  extras(env, self).offsets[key(S, a)] = UiOffset{v, 0};
}
template <Slot S>
UiOffset get_offset_by(Environment& env, GuestAddr self, GuestAddr, uint32_t a) {
  return offset_at(env, self, key(S, a));
}
template <Slot S>
void set_offset_by(Environment& env, GuestAddr self, GuestAddr, UiOffset v, uint32_t a) {
  extras(env, self).offsets[key(S, a)] = v;
}
template <Slot S>
UIEdgeInsets get_insets(Environment& env, GuestAddr self, GuestAddr) {
  const UiBarExtrasState* x = objc_record_peek<UiBarExtrasState>(env, self);
  if (!x) return {};
  auto it = x->insets.find(key(S));
  return it == x->insets.end() ? UIEdgeInsets{} : it->second;
}
template <Slot S>
void set_insets(Environment& env, GuestAddr self, GuestAddr, UIEdgeInsets i) {
  extras(env, self).insets[key(S)] = i;
}

// ---- the tab bar's customizing ----

void send_if(Environment& env, GuestAddr target, std::string_view selector, std::initializer_list<uint32_t> args) {
  if (target && objc_responds_to_selector_named(env, target, selector)) objc_send_named(env, target, selector, args);
}
// No customizing sheet is shown; the delegate hears the beginning and the end as from the sheet.
void TabBar_beginCustomizingItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr items) {
  if (extras(env, self).customizing) return;
  GuestAddr delegate = objc_send_named(env, self, "delegate");
  send_if(env, delegate, "tabBar:willBeginCustomizingItems:", {self, items});
  extras(env, self).customizing = true;
  send_if(env, delegate, "tabBar:didBeginCustomizingItems:", {self, items});
}
// Nothing was rearranged: NO, and the delegate is told the items did not change.
bool TabBar_endCustomizingAnimated(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  if (!extras(env, self).customizing) return false;
  GuestAddr delegate = objc_send_named(env, self, "delegate");
  GuestAddr items = objc_send_named(env, self, "items");
  send_if(env, delegate, "tabBar:willEndCustomizingItems:changed:", {self, items, 0});
  extras(env, self).customizing = false;
  send_if(env, delegate, "tabBar:didEndCustomizingItems:changed:", {self, items, 0});
  return false;
}
bool TabBar_isCustomizing(Environment& env, GuestAddr self, GuestAddr) {
  const UiBarExtrasState* x = objc_record_peek<UiBarExtrasState>(env, self);
  return x && x->customizing;
}

// ---- UITabBarItem's finished images ----

void TabBarItem_setFinishedImages(Environment& env, GuestAddr self, GuestAddr, GuestAddr selected, GuestAddr unselected) {
  store_object(env, self, key(kFinishedSelectedImage), selected);
  store_object(env, self, key(kFinishedUnselectedImage), unselected);
}

// ---- UINavigationItem's item lists: the first item of each is the single item's property ----

template <Slot S>
GuestAddr NavItem_items(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr single = objc_send_named(env, self, S == kLeftBarButtonItems ? "leftBarButtonItem" : "rightBarButtonItem");
  if (!single) return 0;
  if (GuestAddr list = object_at(env, self, key(S)))
    if (objc_send_named(env, list, "count") && objc_send_named(env, list, "objectAtIndex:", {0}) == single) return list;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {&single, 1}));
}
template <Slot S>
void NavItem_setItemsAnimated(Environment& env, GuestAddr self, GuestAddr, GuestAddr items, uint32_t animated) {
  store_object(env, self, key(S), items, true);
  GuestAddr list = object_at(env, self, key(S));
  GuestAddr first = list && objc_send_named(env, list, "count") ? objc_send_named(env, list, "objectAtIndex:", {0}) : 0;
  objc_send_named(env, self, S == kLeftBarButtonItems ? "setLeftBarButtonItem:animated:" : "setRightBarButtonItem:animated:",
                  {first, animated});
}
template <Slot S>
void NavItem_setItems(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr items) {
  NavItem_setItemsAnimated<S>(env, self, cmd, items, 0);
}
bool NavItem_leftItemsSupplementBackButton(Environment& env, GuestAddr self, GuestAddr) {
  return offset_at(env, self, key(kLeftItemsSupplementBackButton)).horizontal != 0;
}
void NavItem_setLeftItemsSupplementBackButton(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  extras(env, self).offsets[key(kLeftItemsSupplementBackButton)] = UiOffset{(flag & 0xFF) ? 1.0f : 0.0f, 0};
}

constexpr HostMethod kNavigationBarExtras[] = {
    {"backgroundImageForBarMetrics:", host_fn<&get_object_by<kBackgroundImage>>, HostCallKind::leaf},
    {"setBackgroundImage:forBarMetrics:", host_fn<&set_object_by<kBackgroundImage>>},
    {"titleTextAttributes", host_fn<&get_object<kTitleTextAttributes>>, HostCallKind::leaf},
    {"setTitleTextAttributes:", host_fn<&set_copy<kTitleTextAttributes>>},
    {"titleVerticalPositionAdjustmentForBarMetrics:", host_fn<&get_float_by<kTitleVerticalAdjustment>>,
     HostCallKind::leaf},
    {"setTitleVerticalPositionAdjustment:forBarMetrics:", host_fn<&set_float_by<kTitleVerticalAdjustment>>,
     HostCallKind::leaf},
};
constexpr HostMethod kToolbarExtras[] = {
    {"backgroundImageForToolbarPosition:barMetrics:", host_fn<&get_object_by2<kBackgroundImage>>, HostCallKind::leaf},
    {"setBackgroundImage:forToolbarPosition:barMetrics:", host_fn<&set_object_by2<kBackgroundImage>>},
};
constexpr HostMethod kTabBarExtras[] = {
    {"backgroundImage", host_fn<&get_object<kBackgroundImage>>, HostCallKind::leaf},
    {"setBackgroundImage:", host_fn<&set_object<kBackgroundImage>>},
    {"selectionIndicatorImage", host_fn<&get_object<kSelectionIndicatorImage>>, HostCallKind::leaf},
    {"setSelectionIndicatorImage:", host_fn<&set_object<kSelectionIndicatorImage>>},
    {"selectedImageTintColor", host_fn<&get_object<kSelectedImageTintColor>>, HostCallKind::leaf},
    {"setSelectedImageTintColor:", host_fn<&set_object<kSelectedImageTintColor>>},
    {"tintColor", host_fn<&get_object<kTintColor>>, HostCallKind::leaf},
    {"setTintColor:", host_fn<&set_object<kTintColor>>},
    {"beginCustomizingItems:", host_fn<&TabBar_beginCustomizingItems>},
    {"endCustomizingAnimated:", host_fn<&TabBar_endCustomizingAnimated>},
    {"isCustomizing", host_fn<&TabBar_isCustomizing>, HostCallKind::leaf},
};
constexpr HostMethod kBarItemExtras[] = {
    {"imageInsets", host_fn<&get_insets<kImageInsets>>, HostCallKind::leaf},
    {"setImageInsets:", host_fn<&set_insets<kImageInsets>>, HostCallKind::leaf},
    {"landscapeImagePhone", host_fn<&get_object<kLandscapeImagePhone>>, HostCallKind::leaf},
    {"setLandscapeImagePhone:", host_fn<&set_object<kLandscapeImagePhone>>},
    {"landscapeImagePhoneInsets", host_fn<&get_insets<kLandscapeImagePhoneInsets>>, HostCallKind::leaf},
    {"setLandscapeImagePhoneInsets:", host_fn<&set_insets<kLandscapeImagePhoneInsets>>, HostCallKind::leaf},
    {"titleTextAttributesForState:", host_fn<&get_object_by<kTitleTextAttributes>>, HostCallKind::leaf},
    {"setTitleTextAttributes:forState:", host_fn<&set_copy_by<kTitleTextAttributes>>},
};
constexpr HostMethod kBarButtonItemExtras[] = {
    {"possibleTitles", host_fn<&get_object<kPossibleTitles>>, HostCallKind::leaf},
    {"setPossibleTitles:", host_fn<&set_copy<kPossibleTitles>>},
    {"tintColor", host_fn<&get_object<kTintColor>>, HostCallKind::leaf},
    {"setTintColor:", host_fn<&set_object<kTintColor>>},
    {"backgroundImageForState:barMetrics:", host_fn<&get_object_by2<kBackgroundImage>>, HostCallKind::leaf},
    {"setBackgroundImage:forState:barMetrics:", host_fn<&set_object_by2<kBackgroundImage>>},
    {"backgroundVerticalPositionAdjustmentForBarMetrics:", host_fn<&get_float_by<kBackgroundVerticalAdjustment>>,
     HostCallKind::leaf},
    {"setBackgroundVerticalPositionAdjustment:forBarMetrics:", host_fn<&set_float_by<kBackgroundVerticalAdjustment>>,
     HostCallKind::leaf},
    {"titlePositionAdjustmentForBarMetrics:", host_fn<&get_offset_by<kTitlePositionAdjustment>>, HostCallKind::leaf},
    {"setTitlePositionAdjustment:forBarMetrics:", host_fn<&set_offset_by<kTitlePositionAdjustment>>,
     HostCallKind::leaf},
    {"backButtonBackgroundImageForState:barMetrics:", host_fn<&get_object_by2<kBackButtonBackgroundImage>>,
     HostCallKind::leaf},
    {"setBackButtonBackgroundImage:forState:barMetrics:", host_fn<&set_object_by2<kBackButtonBackgroundImage>>},
    {"backButtonTitlePositionAdjustmentForBarMetrics:", host_fn<&get_offset_by<kBackButtonTitlePositionAdjustment>>,
     HostCallKind::leaf},
    {"setBackButtonTitlePositionAdjustment:forBarMetrics:",
     host_fn<&set_offset_by<kBackButtonTitlePositionAdjustment>>, HostCallKind::leaf},
    {"backButtonBackgroundVerticalPositionAdjustmentForBarMetrics:",
     host_fn<&get_float_by<kBackButtonBackgroundVerticalAdjustment>>, HostCallKind::leaf},
    {"setBackButtonBackgroundVerticalPositionAdjustment:forBarMetrics:",
     host_fn<&set_float_by<kBackButtonBackgroundVerticalAdjustment>>, HostCallKind::leaf},
};
constexpr HostMethod kTabBarItemExtras[] = {
    {"finishedSelectedImage", host_fn<&get_object<kFinishedSelectedImage>>, HostCallKind::leaf},
    {"finishedUnselectedImage", host_fn<&get_object<kFinishedUnselectedImage>>, HostCallKind::leaf},
    {"setFinishedSelectedImage:withFinishedUnselectedImage:", host_fn<&TabBarItem_setFinishedImages>},
};
constexpr HostMethod kNavigationItemExtras[] = {
    {"leftBarButtonItems", host_fn<&NavItem_items<kLeftBarButtonItems>>},
    {"setLeftBarButtonItems:", host_fn<&NavItem_setItems<kLeftBarButtonItems>>},
    {"setLeftBarButtonItems:animated:", host_fn<&NavItem_setItemsAnimated<kLeftBarButtonItems>>},
    {"rightBarButtonItems", host_fn<&NavItem_items<kRightBarButtonItems>>},
    {"setRightBarButtonItems:", host_fn<&NavItem_setItems<kRightBarButtonItems>>},
    {"setRightBarButtonItems:animated:", host_fn<&NavItem_setItemsAnimated<kRightBarButtonItems>>},
    {"leftItemsSupplementBackButton", host_fn<&NavItem_leftItemsSupplementBackButton>, HostCallKind::leaf},
    {"setLeftItemsSupplementBackButton:", host_fn<&NavItem_setLeftItemsSupplementBackButton>, HostCallKind::leaf},
};

constexpr HostCategoryDescriptor kBarsExtrasCategories[] = {
    {"UINavigationBar", {}, kNavigationBarExtras},   {"UIToolbar", {}, kToolbarExtras},
    {"UITabBar", {}, kTabBarExtras},                 {"UIBarItem", {}, kBarItemExtras},
    {"UIBarButtonItem", {}, kBarButtonItemExtras},   {"UITabBarItem", {}, kTabBarItemExtras},
    {"UINavigationItem", {}, kNavigationItemExtras},
};

}  // namespace

void ui_bar_extras_drop(Environment& env, GuestAddr obj) {
  if (std::optional<UiBarExtrasState> x = ui_ext_take_bar_extras(env, obj))
    for (const auto& [k, o] : x->objects) objc_release(env, o);
}

std::span<const HostCategoryDescriptor> uikit_bars_extras_categories() { return kBarsExtrasCategories; }

}  // namespace vh
