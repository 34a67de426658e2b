// The customisations of controls that the app sets and reads back: the segmented control's
// background and divider images, title attributes and position adjustments by state and bar
// metrics, its content offsets and apportioning (which its layout and drawing use), the switch's
// images and tint, the tab bar controller's customizable controllers, the bar button item with a
// landscape image, the search bar's customisations and scope settings, and the coding of views,
// bar items and navigation items. What the controls do not draw is kept and answered.
#include <array>
#include <bit>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/geometry_values.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/kept_values.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

using namespace kept;

// Keeps values that apps set on UIKit controls and answers them again, and writes views, bar items
// and navigation items to a coder. Each kept value lives under a key made from the object, one of
// these slots and, where needed, a state, index or metrics; the numbering goes on from the shared
// segment slot so that the two do not collide. Most accessors are templates bound to a slot in the
// method tables, and the hand-written ones add a redraw, a packed key or a fallback. The coding
// methods read live state through records and getters and send it to the coder key by key. The
// category list at the end attaches each table to its class.
enum ControlSlot : uint64_t {
  kSegmentBackgroundImage = kKeptSegmentApportionsByContent + 1,
  kSegmentDividerImage,
  kSegmentTitleTextAttributes,
  kSegmentContentPositionAdjustment,
  kSwitchOnImage,
  kSwitchOffImage,
  kSwitchTintColor,
  kCustomizableViewControllers,
  kCustomizableViewControllersSet,
  kBarItemAccessibilityIdentifier,
  kSearchBackgroundImage,
  kSearchScopeBarBackgroundImage,
  kSearchIconImage,
  kSearchIconPositionAdjustment,
  kSearchScopeButtonBackgroundImage,
  kSearchScopeButtonDividerImage,
  kSearchScopeButtonTitleTextAttributes,
  kSearchScopeButtonTitles,
  kSearchFieldBackgroundImage,
  kSearchFieldBackgroundPositionAdjustment,
  kSearchTextPositionAdjustment,
  kSearchSelectedScopeButtonIndex,
  kSearchShowsBookmarkButton,
  kSearchShowsScopeBar,
  kSearchShowsSearchResultsButton,
  kSearchResultsButtonSelected,
  kSearchTranslucent,
};

// For offsets that depend on no state or index: the slot alone makes the key, so an object has one
// value for each S. The getter and setter must be given the same slot.
template <uint64_t S>
UiOffset get_offset(Environment& env, GuestAddr self, GuestAddr) {
  return offset_at(env, self, key(S));
}
template <uint64_t S>
void set_offset(Environment& env, GuestAddr self, GuestAddr, UiOffset v) {
  store_offset(env, self, key(S), v);
}

// ---- UISegmentedControl ----

void Segmented_setApportions(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  // The flag is kept as an offset whose horizontal part is 1 or 0. Only the low byte of the
  // argument counts, so 0x100 stores 0. The redraw follows the store so that drawing finds the new
  // value.
  store_offset(env, self, key(kKeptSegmentApportionsByContent), UiOffset{(flag & 0xFF) ? 1.0f : 0.0f, 0});
  ui_mark_for_display(env, self);
}
CGSize Segmented_contentOffset(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  // The segment index is part of the key, so each segment has its own offset. Width is read from
  // the horizontal part and height from the vertical, the reverse of what the setter does.
  const UiOffset o = offset_at(env, self, key(kKeptSegmentContentOffset, index));
  return {o.horizontal, o.vertical};
}
void Segmented_setContentOffset(Environment& env, GuestAddr self, GuestAddr, CGSize offset, uint32_t index) {
  // A size of 5 by -2 for segment 1 is stored as horizontal 5, vertical -2 under index 1, and
  // leaves the other segments alone. The index is not checked against the number of segments.
  store_offset(env, self, key(kKeptSegmentContentOffset, index), UiOffset{offset.width, offset.height});
  ui_mark_for_display(env, self);
}
// A divider's key: the two states side by side, then the bar metrics.
uint32_t divider_states(uint32_t left, uint32_t right) { return (left & 0xFFF) | ((right & 0xFFF) << 12); }
// Three values select a divider but the key has room for two beside the slot, so the states share
// one word of twelve bits each. Left 1 and right 4 give 1 | (4 << 12) = 0x4001, while left 4 and
// right 1 give 0x1004, so the order of the sides matters. State bits above the low twelve are
// dropped. One key is tried, with no second lookup for the normal state.
GuestAddr Segmented_dividerImage(Environment& env, GuestAddr self, GuestAddr, uint32_t left, uint32_t right,
                                 uint32_t metrics) {
  return object_at(env, self, key(kSegmentDividerImage, divider_states(left, right), metrics));
}
void Segmented_setDividerImage(Environment& env, GuestAddr self, GuestAddr, GuestAddr image, uint32_t left,
                               uint32_t right, uint32_t metrics) {
  // The key must be built exactly as in the getter, or the image would not be found again. Unlike
  // the two setters for apportioning and content offset, this one asks for no redraw.
  store_object(env, self, key(kSegmentDividerImage, divider_states(left, right), metrics), image);
}

// ---- UITabBarController: all of its controllers until the app names the customizable ones ----

GuestAddr TabBarController_customizable(Environment& env, GuestAddr self, GuestAddr) {
  // A separate mark tells a list the app set from one it never set. Testing the list itself would
  // not do, since an app that sets nil would get all the controllers back.
  if (offset_at(env, self, key(kCustomizableViewControllersSet)).horizontal != 0)
    return object_at(env, self, key(kCustomizableViewControllers));
  // Sent as a message, so a subclass's viewControllers override supplies the default, and the
  // answer follows later changes to the controllers.
  return objc_send_named(env, self, "viewControllers");
}
void TabBarController_setCustomizable(Environment& env, GuestAddr self, GuestAddr, GuestAddr controllers) {
  // The list is stored before the mark, so the mark never stands for a list not yet stored.
  // Nothing here clears the mark: once the app has set a list, even nil, the fallback to
  // viewControllers is over.
  store_object(env, self, key(kCustomizableViewControllers), controllers, true);
  store_offset(env, self, key(kCustomizableViewControllersSet), UiOffset{1, 0});
}

// ---- UIBarButtonItem with an image for the landscape phone bars ----

GuestAddr BarButtonItem_initWithImages(Environment& env, GuestAddr self, GuestAddr, GuestAddr image,
                                       GuestAddr landscape, uint32_t style, GuestAddr target, GuestAddr action) {
  // The shorter initialiser does the real work and is sent as a message, so a subclass's override
  // takes part. It may answer another object or nil, so the landscape image goes to the answered
  // item and a nil one is skipped.
  GuestAddr item = objc_send_named(env, self, "initWithImage:style:target:action:", {image, style, target, action});
  if (item) objc_send_named(env, item, "setLandscapeImagePhone:", {landscape});
  return item;
}

// ---- UIBarItem's coding: its own initialiser answers the receiver, as initWithCoder: of the
// concrete items reads their keys ----

GuestAddr BarItem_initWithCoder(Environment&, GuestAddr self, GuestAddr, GuestAddr) { return self; }

// ---- coding: the keys the classes' initWithCoder: reads back ----

GuestAddr key_string(Environment& env, const char* key) { return ns_string_new_autoreleased(env, key); }

// Writes the view's geometry, look, flags and numbers, then its colour and subviews. The record
// supplies most values directly, but frame and subviews are asked for separately.
void View_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const UiViewState* found = objc_host_object_get_uiview(objc_runtime(env), self);
  // An object without a view record has nothing to encode, and the coder is left untouched.
  if (!found) return;
  // A copy, because each message to the coder can run guest code that changes the record or makes
  // the pointer to it stale.
  const UiViewState s = *found;
  // Floats travel to the message as their bit patterns in argument words: 1.0 becomes 0x3F800000.
  // A plain conversion to an integer would pass 1 instead.
  auto words = [](float v) { return std::bit_cast<uint32_t>(v); };
  const CGRect frame = ui_view_frame(env, self);
  // The centre is derived from the frame, in the superview's coordinates, while the bounds are in
  // the view's own. A frame at 10, 20 sized 100 by 50 gives 60, 45.
  const CGPoint center{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
  const auto b = ui_rect_words(s.bounds);
  // The rectangle takes four argument words and the point below takes two, so the key string comes
  // fifth here and third there.
  objc_send_named(env, coder, "encodeCGRect:forKey:", {b[0], b[1], b[2], b[3], key_string(env, "UIBounds")});
  objc_send_named(env, coder, "encodeCGPoint:forKey:", {words(center.x), words(center.y), key_string(env, "UICenter")});
  objc_send_named(env, coder, "encodeFloat:forKey:", {words(s.alpha), key_string(env, "UIAlpha")});
  // These are written even when false, so the reader need not guess a default.
  // UIUserInteractionDisabled holds the opposite of the record's flag: a view that takes touches
  // writes false.
  const std::pair<const char*, bool> flags[] = {
      {"UIHidden", s.hidden}, {"UIOpaque", s.opaque}, {"UIClipsToBounds", s.clips_to_bounds},
      {"UIAutoresizeSubviews", s.autoresizes_subviews}, {"UIUserInteractionDisabled", !s.user_interaction_enabled},
      {"UIMultipleTouchEnabled", s.multiple_touch_enabled}};
  for (const auto& [name, value] : flags)
    objc_send_named(env, coder, "encodeBool:forKey:", {value ? 1u : 0u, key_string(env, name)});
  const std::pair<const char*, uint32_t> numbers[] = {
      {"UITag", s.tag}, {"UIContentMode", s.content_mode}, {"UIAutoresizingMask", s.autoresizing_mask}};
  for (const auto& [name, value] : numbers)
    objc_send_named(env, coder, "encodeInteger:forKey:", {value, key_string(env, name)});
  // Encoding an object makes the coder send it encodeWithCoder:, so a colour that does not answer
  // that is left out rather than raising an unknown selector.
  if (s.background_color && objc_responds_to_selector_named(env, s.background_color, "encodeWithCoder:"))
    objc_send_named(env, coder, "encodeObject:forKey:", {s.background_color, key_string(env, "UIBackgroundColor")});
  // The record only decides whether there is anything to write; the array itself comes from the
  // subviews message. Archiving it encodes each subview in turn, which comes back to this method
  // for views that do not override it, and so covers the whole tree.
  if (!s.subviews.empty())
    objc_send_named(env, coder, "encodeObject:forKey:", {objc_send_named(env, self, "subviews"), key_string(env, "UISubviews")});
}

void BarItem_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // The values come from messages, so an override in a subclass decides what is written. A nil
  // title or image leaves its key out altogether. The first pair spells out its type so that the
  // list's element type can be deduced.
  for (const auto& [name, getter] : {std::pair<const char*, const char*>{"UITitle", "title"}, {"UIImage", "image"}})
    if (GuestAddr value = objc_send_named(env, self, getter))
      objc_send_named(env, coder, "encodeObject:forKey:", {value, key_string(env, name)});
  // Only the low byte of the answer is the BOOL; it is turned into exactly 1 or 0 before being
  // passed on. Unlike title and image, this key is written in every case, as is the tag.
  objc_send_named(env, coder, "encodeBool:forKey:",
                  {(objc_send_named(env, self, "isEnabled") & 0xFF) ? 1u : 0u, key_string(env, "UIEnabled")});
  objc_send_named(env, coder, "encodeInteger:forKey:", {objc_send_named(env, self, "tag"), key_string(env, "UITag")});
  // UIBarItem itself has no style, but bar button items do. The check lets this one method serve
  // both them and tab bar items.
  if (objc_responds_to_selector_named(env, self, "style"))
    objc_send_named(env, coder, "encodeInteger:forKey:", {objc_send_named(env, self, "style"), key_string(env, "UIStyle")});
}

void NavigationItem_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Each archive key is paired with the getter that supplies its value. The button items found
  // this way are encoded as objects, so their own encodeWithCoder: runs, which is the bar item
  // method above unless a subclass replaces it.
  const std::pair<const char*, const char*> objects[] = {{"UITitle", "title"},
                                                         {"UIBackBarButtonItem", "backBarButtonItem"},
                                                         {"UILeftBarButtonItem", "leftBarButtonItem"},
                                                         {"UIRightBarButtonItem", "rightBarButtonItem"}};
  // A getter that answers nil writes no key, so an item with just a title adds one entry.
  for (const auto& [name, getter] : objects)
    if (GuestAddr value = objc_send_named(env, self, getter))
      objc_send_named(env, coder, "encodeObject:forKey:", {value, key_string(env, name)});
}

// The getter and setter of a pair must name the same slot, or what the app sets is not read back.
// The setters that take objects have no leaf mark, while those that store offsets or flags do; a
// new row should follow the same split. The by2 forms take two values after the slot, here a state
// or segment type and the bar metrics.
constexpr HostMethod kSegmentedExtras[] = {
    {"apportionsSegmentWidthsByContent", host_fn<&get_flag<kKeptSegmentApportionsByContent>>, HostCallKind::leaf},
    {"setApportionsSegmentWidthsByContent:", host_fn<&Segmented_setApportions>, HostCallKind::leaf},
    {"contentOffsetForSegmentAtIndex:", host_fn<&Segmented_contentOffset>, HostCallKind::leaf},
    {"setContentOffset:forSegmentAtIndex:", host_fn<&Segmented_setContentOffset>, HostCallKind::leaf},
    {"backgroundImageForState:barMetrics:", host_fn<&get_object_by2<kSegmentBackgroundImage>>, HostCallKind::leaf},
    {"setBackgroundImage:forState:barMetrics:", host_fn<&set_object_by2<kSegmentBackgroundImage>>},
    {"dividerImageForLeftSegmentState:rightSegmentState:barMetrics:", host_fn<&Segmented_dividerImage>,
     HostCallKind::leaf},
    {"setDividerImage:forLeftSegmentState:rightSegmentState:barMetrics:", host_fn<&Segmented_setDividerImage>},
    {"titleTextAttributesForState:", host_fn<&get_object_by<kSegmentTitleTextAttributes>>, HostCallKind::leaf},
    {"setTitleTextAttributes:forState:", host_fn<&set_copy_by<kSegmentTitleTextAttributes>>},
    {"contentPositionAdjustmentForSegmentType:barMetrics:", host_fn<&get_offset_by2<kSegmentContentPositionAdjustment>>,
     HostCallKind::leaf},
    {"setContentPositionAdjustment:forSegmentType:barMetrics:",
     host_fn<&set_offset_by2<kSegmentContentPositionAdjustment>>, HostCallKind::leaf},
};
// One value per switch for each slot, with no state in the key.
constexpr HostMethod kSwitchExtras[] = {
    {"onImage", host_fn<&get_object<kSwitchOnImage>>, HostCallKind::leaf},
    {"setOnImage:", host_fn<&set_object<kSwitchOnImage>>},
    {"offImage", host_fn<&get_object<kSwitchOffImage>>, HostCallKind::leaf},
    {"setOffImage:", host_fn<&set_object<kSwitchOffImage>>},
    {"tintColor", host_fn<&get_object<kSwitchTintColor>>, HostCallKind::leaf},
    {"setTintColor:", host_fn<&set_object<kSwitchTintColor>>},
};
// Neither row is a leaf: the getter may send viewControllers, and the setter stores an object.
constexpr HostMethod kTabBarControllerExtras[] = {
    {"customizableViewControllers", host_fn<&TabBarController_customizable>},
    {"setCustomizableViewControllers:", host_fn<&TabBarController_setCustomizable>},
};
// Not a leaf, since it sends the shorter initialiser and then the landscape setter.
constexpr HostMethod kBarButtonItemImageExtras[] = {
    {"initWithImage:landscapeImagePhone:style:target:action:", host_fn<&BarButtonItem_initWithImages>},
};
// Attached to UIBarItem, so bar button items and tab bar items inherit these rows unless they
// define their own. initWithCoder: can be a leaf because it only returns its receiver.
constexpr HostMethod kBarItemCodingExtras[] = {
    {"accessibilityIdentifier", host_fn<&get_object<kBarItemAccessibilityIdentifier>>, HostCallKind::leaf},
    {"setAccessibilityIdentifier:", host_fn<&set_copy<kBarItemAccessibilityIdentifier>>},
    {"initWithCoder:", host_fn<&BarItem_initWithCoder>, HostCallKind::leaf},
    {"encodeWithCoder:", host_fn<&BarItem_encodeWithCoder>},
};
// Built entirely from the slot templates, so a setting needs only a slot and its two rows. The
// divider image fits the two-value form without packing, since its key has a left and a right
// state but no bar metrics. Titles and title attributes use the set_copy forms, images the
// set_object ones.
constexpr HostMethod kSearchBarExtras[] = {
    {"backgroundImage", host_fn<&get_object<kSearchBackgroundImage>>, HostCallKind::leaf},
    {"setBackgroundImage:", host_fn<&set_object<kSearchBackgroundImage>>},
    {"scopeBarBackgroundImage", host_fn<&get_object<kSearchScopeBarBackgroundImage>>, HostCallKind::leaf},
    {"setScopeBarBackgroundImage:", host_fn<&set_object<kSearchScopeBarBackgroundImage>>},
    {"imageForSearchBarIcon:state:", host_fn<&get_object_by2<kSearchIconImage>>, HostCallKind::leaf},
    {"setImage:forSearchBarIcon:state:", host_fn<&set_object_by2<kSearchIconImage>>},
    {"positionAdjustmentForSearchBarIcon:", host_fn<&get_offset_by<kSearchIconPositionAdjustment>>, HostCallKind::leaf},
    {"setPositionAdjustment:forSearchBarIcon:", host_fn<&set_offset_by<kSearchIconPositionAdjustment>>,
     HostCallKind::leaf},
    {"scopeBarButtonBackgroundImageForState:", host_fn<&get_object_by<kSearchScopeButtonBackgroundImage>>,
     HostCallKind::leaf},
    {"setScopeBarButtonBackgroundImage:forState:", host_fn<&set_object_by<kSearchScopeButtonBackgroundImage>>},
    {"scopeBarButtonDividerImageForLeftSegmentState:rightSegmentState:",
     host_fn<&get_object_by2<kSearchScopeButtonDividerImage>>, HostCallKind::leaf},
    {"setScopeBarButtonDividerImage:forLeftSegmentState:rightSegmentState:",
     host_fn<&set_object_by2<kSearchScopeButtonDividerImage>>},
    {"scopeBarButtonTitleTextAttributesForState:", host_fn<&get_object_by<kSearchScopeButtonTitleTextAttributes>>,
     HostCallKind::leaf},
    {"setScopeBarButtonTitleTextAttributes:forState:", host_fn<&set_copy_by<kSearchScopeButtonTitleTextAttributes>>},
    {"searchFieldBackgroundImageForState:", host_fn<&get_object_by<kSearchFieldBackgroundImage>>, HostCallKind::leaf},
    {"setSearchFieldBackgroundImage:forState:", host_fn<&set_object_by<kSearchFieldBackgroundImage>>},
    {"searchFieldBackgroundPositionAdjustment", host_fn<&get_offset<kSearchFieldBackgroundPositionAdjustment>>,
     HostCallKind::leaf},
    {"setSearchFieldBackgroundPositionAdjustment:", host_fn<&set_offset<kSearchFieldBackgroundPositionAdjustment>>,
     HostCallKind::leaf},
    {"searchTextPositionAdjustment", host_fn<&get_offset<kSearchTextPositionAdjustment>>, HostCallKind::leaf},
    {"setSearchTextPositionAdjustment:", host_fn<&set_offset<kSearchTextPositionAdjustment>>, HostCallKind::leaf},
    {"scopeButtonTitles", host_fn<&get_object<kSearchScopeButtonTitles>>, HostCallKind::leaf},
    {"setScopeButtonTitles:", host_fn<&set_copy<kSearchScopeButtonTitles>>},
    {"selectedScopeButtonIndex", host_fn<&get_word<kSearchSelectedScopeButtonIndex>>, HostCallKind::leaf},
    {"setSelectedScopeButtonIndex:", host_fn<&set_word<kSearchSelectedScopeButtonIndex>>, HostCallKind::leaf},
    {"showsBookmarkButton", host_fn<&get_flag<kSearchShowsBookmarkButton>>, HostCallKind::leaf},
    {"setShowsBookmarkButton:", host_fn<&set_flag<kSearchShowsBookmarkButton>>, HostCallKind::leaf},
    {"showsScopeBar", host_fn<&get_flag<kSearchShowsScopeBar>>, HostCallKind::leaf},
    {"setShowsScopeBar:", host_fn<&set_flag<kSearchShowsScopeBar>>, HostCallKind::leaf},
    {"showsSearchResultsButton", host_fn<&get_flag<kSearchShowsSearchResultsButton>>, HostCallKind::leaf},
    {"setShowsSearchResultsButton:", host_fn<&set_flag<kSearchShowsSearchResultsButton>>, HostCallKind::leaf},
    {"isSearchResultsButtonSelected", host_fn<&get_flag<kSearchResultsButtonSelected>>, HostCallKind::leaf},
    {"setSearchResultsButtonSelected:", host_fn<&set_flag<kSearchResultsButtonSelected>>, HostCallKind::leaf},
    {"isTranslucent", host_fn<&get_flag<kSearchTranslucent>>, HostCallKind::leaf},
    {"setTranslucent:", host_fn<&set_flag<kSearchTranslucent>>, HostCallKind::leaf},
};
// Views of other classes inherit this through UIView; one with more to save has to supply its own
// method.
constexpr HostMethod kViewCoding[] = {
    {"encodeWithCoder:", host_fn<&View_encodeWithCoder>},
};
constexpr HostMethod kNavigationItemCoding[] = {
    {"encodeWithCoder:", host_fn<&NavigationItem_encodeWithCoder>},
};

// The name in each row picks the class that gets the methods. The coding rows sit on UIBarItem
// while the landscape initialiser sits on UIBarButtonItem, so tab bar items get the first and not
// the second. A method table has no effect until it is listed here.
constexpr HostCategoryDescriptor kControlsExtrasCategories[] = {
    {"UISegmentedControl", {}, kSegmentedExtras},
    {"UISwitch", {}, kSwitchExtras},
    {"UITabBarController", {}, kTabBarControllerExtras},
    {"UIBarButtonItem", {}, kBarButtonItemImageExtras},
    {"UIView", {}, kViewCoding},
    {"UIBarItem", {}, kBarItemCodingExtras},
    {"UISearchBar", {}, kSearchBarExtras},
    {"UINavigationItem", {}, kNavigationItemCoding},
};

}  // namespace

std::span<const HostCategoryDescriptor> uikit_controls_extras_categories() { return kControlsExtrasCategories; }

}  // namespace vh
