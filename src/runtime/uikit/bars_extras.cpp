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
#include "runtime/uikit/kept_values.h"
#include "runtime/uikit/navigation.h"

namespace vh {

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
using namespace kept;

UiKeptValuesState& extras(Environment& env, GuestAddr obj) { return ui_ext_kept_values(env, obj); }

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
  const UiKeptValuesState* x = objc_record_peek<UiKeptValuesState>(env, self);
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
    {"leftItemsSupplementBackButton", host_fn<&get_flag<kLeftItemsSupplementBackButton>>, HostCallKind::leaf},
    {"setLeftItemsSupplementBackButton:", host_fn<&set_flag<kLeftItemsSupplementBackButton>>, HostCallKind::leaf},
};

constexpr HostCategoryDescriptor kBarsExtrasCategories[] = {
    {"UINavigationBar", {}, kNavigationBarExtras},   {"UIToolbar", {}, kToolbarExtras},
    {"UITabBar", {}, kTabBarExtras},                 {"UIBarItem", {}, kBarItemExtras},
    {"UIBarButtonItem", {}, kBarButtonItemExtras},   {"UITabBarItem", {}, kTabBarItemExtras},
    {"UINavigationItem", {}, kNavigationItemExtras},
};

}  // namespace

void ui_kept_values_drop(Environment& env, GuestAddr obj) {
  if (std::optional<UiKeptValuesState> x = ui_ext_take_kept_values(env, obj))
    for (const auto& [k, o] : x->objects) objc_release(env, o);
}

void ui_bar_extras_drop(Environment& env, GuestAddr obj) { ui_kept_values_drop(env, obj); }

std::span<const HostCategoryDescriptor> uikit_bars_extras_categories() { return kBarsExtrasCategories; }

}  // namespace vh
