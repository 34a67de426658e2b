// Bar items and navigation items: plain objects holding what a bar needs to build its buttons.
// Every setter that changes what is shown lays out the bar the item was last placed in.
#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <string_view>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/navigation.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/records/bars.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/text.h"
#include "runtime/uikit/system_item_images.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// The control event bit for a finger lifted inside the control, 1 << 6. ui_bar_item_view registers
// each button it builds for this event alone.
constexpr uint32_t kTouchUpInside = 0x40;

// Guest calls take their arguments as 32-bit words, so a float travels as its bit pattern and not
// as a converted integer: 12.0f becomes 0x41400000, not 12.
uint32_t fbits(float f) { return std::bit_cast<uint32_t>(f); }

// Callers use the returned reference at once and look the record up again after other calls, so no
// reference is held while messages or layout run.
UiNavigationItemState& nav(Environment& env, GuestAddr item) { return ui_ext_navigation_item(env, item); }

// Stores a copy of the value (nil stays nil) in the field and releases the old value.
template <class R, GuestAddr R::*F>
void store_copy(Environment& env, GuestAddr self, GuestAddr value) {
  // The copy comes before the old value is released: the new value may be the old one, or be kept
  // alive only by it. The record is looked up after the copy, so no reference into it is held
  // across that call.
  GuestAddr copy = objc_copy(env, value);
  R& r = objc_record<R>(env, self);
  GuestAddr old = r.*F;
  r.*F = copy;
  // Released last, when the field already holds the new value, so code run by the old object's
  // dealloc never finds the field pointing at a dying object.
  objc_release(env, old);
}
// The same exchange for objects that must keep their identity, such as images and views: the field
// shares the caller's object and owns one reference to it.
template <class R, GuestAddr R::*F>
void store_retained(Environment& env, GuestAddr self, GuestAddr value) {
  // Retaining first makes storing the same object again harmless: a count of 1 goes to 2 and back
  // to 1, where releasing first would take it to 0 and free it.
  objc_retain(env, value);
  R& r = objc_record<R>(env, self);
  GuestAddr old = r.*F;
  r.*F = value;
  objc_release(env, old);
}
// Serves as the getter for object fields. The address comes back without a retain or autorelease,
// so it stays valid only as long as the item or someone else holds the object.
template <class R, GuestAddr R::*F>
GuestAddr get_field(Environment& env, GuestAddr self, GuestAddr) {
  return objc_record<R>(env, self).*F;
}

// The button texts of the bar button system items 0 to 22.
// The others (add, compose ... fast forward) show pictures (system_item_images.h) and no words.
constexpr std::array<std::string_view, 23> kSystemItemTexts = {
    "Done", "Cancel", "Edit", "Save", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "Undo", "Redo"};
// The titles of the tab bar system items 0 to 11.
constexpr std::array<std::string_view, 12> kTabSystemTitles = {
    "More", "Favorites", "Featured", "Top Rated", "Recents", "Contacts",
    "History", "Bookmarks", "Search", "Downloads", "Most Recent", "Most Viewed"};

// What every initialiser writes: title and image (owned), style, target, action, system item.
void init_item(Environment& env, GuestAddr self, GuestAddr title, GuestAddr image, uint32_t style, GuestAddr target,
               GuestAddr action, int32_t system_item) {
  // Both stores release what the field held before, so the fields must hold either 0 or an owned
  // object on entry. The title is copied, so later changes to a mutable string do not reach the
  // item; the image is shared.
  store_copy<UiBarItemState, &UiBarItemState::title>(env, self, title);
  store_retained<UiBarItemState, &UiBarItemState::image>(env, self, image);
  // The target is stored without a retain, and dealloc accordingly does not release it. Tag,
  // width, enabled state, custom view, badge and owner are not written here; initialisers that
  // need them set them afterwards.
  UiBarItemState& r = ui_ext_bar_item(env, self);
  r.style = style;
  r.target = target;
  r.action = action;
  r.system_item = system_item;
}

// ---- UIBarItem ----

GuestAddr UIBarItem_init(Environment& env, GuestAddr self, GuestAddr) {
  // The -1 means "no system item". Zero would not do, because 0 is a real system item, the one
  // with the text "Done".
  init_item(env, self, 0, 0, 0, 0, 0, -1);
  return self;
}
int32_t UIBarItem_tag(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_bar_item(env, self).tag; }
// The tag does not affect what the bar shows, so no layout follows.
void UIBarItem_setTag(Environment& env, GuestAddr self, GuestAddr, int32_t tag) { ui_ext_bar_item(env, self).tag = tag; }
bool UIBarItem_isEnabled(Environment& env, GuestAddr self, GuestAddr) { return !ui_ext_bar_item(env, self).disabled; }
void UIBarItem_setEnabled(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  // A BOOL fills only the low byte of the 32-bit argument word, and the upper bits are ignored:
  // 0x100 counts as NO, 0x101 as YES. The state is kept inverted, as "disabled".
  ui_ext_bar_item(env, self).disabled = (flag & 0xff) == 0;
  ui_bar_item_changed(env, self);
}
void UIBarItem_setTitle(Environment& env, GuestAddr self, GuestAddr, GuestAddr title) {
  store_copy<UiBarItemState, &UiBarItemState::title>(env, self, title);
  ui_bar_item_changed(env, self);
}
void UIBarItem_setImage(Environment& env, GuestAddr self, GuestAddr, GuestAddr image) {
  store_retained<UiBarItemState, &UiBarItemState::image>(env, self, image);
  ui_bar_item_changed(env, self);
}
// Also ends bar button items and tab bar items, whose method tables have no dealloc of their own.
// That is why the custom view and the badge value are released here too.
void UIBarItem_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The record is moved out of the table before anything is released, so the item no longer has
  // this state while the releases below run other objects' code.
  if (std::optional<UiBarItemState> r = objc_record_take<UiBarItemState>(env, self)) {
    // The bar keeps plain addresses in linked_items, so this one has to go before the object is
    // freed. The bar may have no record any more, in which case there is nothing to erase.
    if (r->owner)
      if (UiBarState* bar = objc_record_peek_mut<UiBarState>(env, r->owner))
        std::erase(bar->linked_items, self);
    // Only the fields that hold a reference are released. The target, the action selector and the
    // owner bar were stored as plain values.
    for (GuestAddr o : {r->title, r->image, r->custom_view, r->badge_value}) objc_release(env, o);
  }
  ui_bar_extras_drop(env, self);
  // Comes last, since the steps above still use the address as a key.
  objc_free_object(env, self);
}

// ---- UIBarButtonItem ----

GuestAddr UIBarButtonItem_initWithTitle(Environment& env, GuestAddr self, GuestAddr, GuestAddr title, uint32_t style,
                                        GuestAddr target, GuestAddr action) {
  init_item(env, self, title, 0, style, target, action, -1);
  return self;
}
GuestAddr UIBarButtonItem_initWithImage(Environment& env, GuestAddr self, GuestAddr, GuestAddr image, uint32_t style,
                                        GuestAddr target, GuestAddr action) {
  init_item(env, self, 0, image, style, target, action, -1);
  return self;
}
GuestAddr UIBarButtonItem_initWithSystemItem(Environment& env, GuestAddr self, GuestAddr, int32_t system_item,
                                             GuestAddr target, GuestAddr action) {
  // Title and image stay nil on purpose: ui_bar_item_view then takes the word or the picture from
  // the system item number. The style is always 1 here.
  init_item(env, self, 0, 0, 1, target, action, system_item);
  return self;
}
GuestAddr UIBarButtonItem_initWithCustomView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  // init_item leaves the custom view field alone, so the view is stored in a second step. The item
  // gets no target or action; a custom view is placed as it is and is not wired to the item.
  init_item(env, self, 0, 0, 0, 0, 0, -1);
  store_retained<UiBarItemState, &UiBarItemState::custom_view>(env, self, view);
  return self;
}
uint32_t UIBarButtonItem_style(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_bar_item(env, self).style; }
// No layout follows, because ui_bar_item_view does not read the style.
void UIBarButtonItem_setStyle(Environment& env, GuestAddr self, GuestAddr, uint32_t style) {
  ui_ext_bar_item(env, self).style = style;
}
GuestAddr UIBarButtonItem_target(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_bar_item(env, self).target; }
// Needs no layout: the bar's button points at the item, and the target is read only when the
// button fires. The new target therefore applies to a button already on screen. The same goes for
// setAction.
void UIBarButtonItem_setTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target) {
  ui_ext_bar_item(env, self).target = target;
}
GuestAddr UIBarButtonItem_action(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_bar_item(env, self).action; }
void UIBarButtonItem_setAction(Environment& env, GuestAddr self, GuestAddr, GuestAddr action) {
  ui_ext_bar_item(env, self).action = action;
}
float UIBarButtonItem_width(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_bar_item(env, self).width; }
// A width above 0 is used as given; 0 or less lets ui_bar_item_view fit the width to the content.
// A custom view keeps its own frame width either way.
void UIBarButtonItem_setWidth(Environment& env, GuestAddr self, GuestAddr, float width) {
  ui_ext_bar_item(env, self).width = width;
  ui_bar_item_changed(env, self);
}
void UIBarButtonItem_setCustomView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  store_retained<UiBarItemState, &UiBarItemState::custom_view>(env, self, view);
  ui_bar_item_changed(env, self);
}

// A nib's item: the values an initialiser would give it, from the archive's keys ("UITitle",
// "UIStyle", "UIIsSystemItem" with "UISystemItem", "UIImage", "UIWidth", "UICustomView",
// "UIEnabled", "UITag"); its target and action come from the nib's action connection.
GuestAddr UIBarButtonItem_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr title = ui_nib_object(env, coder, "UITitle");
  GuestAddr image = ui_nib_object(env, coder, "UIImage");
  GuestAddr custom_view = ui_nib_object(env, coder, "UICustomView");
  const auto style = uint32_t(ui_nib_integer(env, coder, "UIStyle", 0));
  // The number counts only when the flag is set. With the flag but no number the item becomes
  // system item 0; without the flag it is -1, whatever number the archive holds.
  const int32_t system_item =
      ui_nib_flag(env, coder, "UIIsSystemItem", false) ? int32_t(ui_nib_integer(env, coder, "UISystemItem", 0)) : -1;
  const float width = ui_nib_number(env, coder, "UIWidth", 0.0f);
  // A missing key means enabled, so an archive has to say so explicitly to get a disabled item.
  const bool enabled = ui_nib_flag(env, coder, "UIEnabled", true);
  init_item(env, self, title, image, style, 0, 0, system_item);
  store_retained<UiBarItemState, &UiBarItemState::custom_view>(env, self, custom_view);
  // Read before the record reference is taken below, so that no reference is held across a
  // decoding call.
  const auto tag = int32_t(ui_nib_integer(env, coder, "UITag", 0));
  UiBarItemState& r = ui_ext_bar_item(env, self);
  r.width = width;
  r.disabled = !enabled;
  r.tag = tag;
  // Does nothing as long as the item has no owner; an item already placed in a bar gets the bar
  // laid out with the decoded values.
  ui_bar_item_changed(env, self);
  return self;
}

// The action of the item's button (the sender).
void UIBarButtonItem_fire(Environment& env, GuestAddr self, GuestAddr, GuestAddr sender) {
  // A copy and not a reference: the message sent below may change the item or even free it, and
  // with it the record.
  const UiBarItemState r = ui_ext_bar_item(env, self);
  // An item without an action ignores the tap, even if it has a target.
  if (!r.action) return;
  // The selector's name tells whether the method takes an argument: "save:" is sent with the item,
  // "save" with nothing. The argument is the item itself, not the button that was tapped.
  const bool with_argument = objc_selector_name(env, r.action).find(':') != std::string::npos;
  // Without a target the action goes up the chain as a control's does: from the first responder,
  // or with none from the item's button through its bar, the views and controllers above it and
  // the window; then to the application and its delegate.
  GuestAddr receiver = r.target ? r.target : ui_responder_action_receiver(env, r.action, sender, true);
  // No object in the chain answers the action, so the tap is dropped silently.
  if (!receiver) return;
  if (with_argument) objc_send_message(env, receiver, r.action, {self});
  else objc_send_message(env, receiver, r.action);
}

// ---- UITabBarItem ----

GuestAddr UITabBarItem_initWithTitle(Environment& env, GuestAddr self, GuestAddr, GuestAddr title, GuestAddr image,
                                     int32_t tag) {
  init_item(env, self, title, image, 0, 0, 0, -1);
  // Set after init_item, which does not write the tag.
  ui_ext_bar_item(env, self).tag = tag;
  return self;
}
GuestAddr UITabBarItem_initWithSystemItem(Environment& env, GuestAddr self, GuestAddr, int32_t system_item,
                                          int32_t tag) {
  // Numbers outside the table give an empty title instead of reading past its end: 2 gives
  // "Featured", 12 and -1 give "".
  std::string_view text = system_item >= 0 && size_t(system_item) < kTabSystemTitles.size()
                              ? kTabSystemTitles[size_t(system_item)]
                              : std::string_view();
  // The autoreleased string only has to live until init_item has made its own copy. Unlike a bar
  // button item, a tab item stores the system's word as its real title, so the title getter
  // returns it.
  GuestAddr title = objc_autorelease(env, ns_string_from_utf8(env, text));
  init_item(env, self, title, 0, 0, 0, 0, system_item);
  ui_ext_bar_item(env, self).tag = tag;
  return self;
}
// A nib's tab: "UITitle", "UIImage", "UIEnabled" and "UITag".
GuestAddr UITabBarItem_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr title = ui_nib_object(env, coder, "UITitle");
  GuestAddr image = ui_nib_object(env, coder, "UIImage");
  const bool enabled = ui_nib_flag(env, coder, "UIEnabled", true);
  const auto tag = int32_t(ui_nib_integer(env, coder, "UITag", 0));
  init_item(env, self, title, image, 0, 0, 0, -1);
  ui_ext_bar_item(env, self).disabled = !enabled;
  ui_ext_bar_item(env, self).tag = tag;
  ui_bar_item_changed(env, self);
  return self;
}
void UITabBarItem_setBadgeValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  store_copy<UiBarItemState, &UiBarItemState::badge_value>(env, self, value);
  ui_bar_item_changed(env, self);
}

// ---- UINavigationItem ----

GuestAddr UINavigationItem_init(Environment& env, GuestAddr self, GuestAddr) {
  nav(env, self);
  return self;
}
GuestAddr UINavigationItem_initWithTitle(Environment& env, GuestAddr self, GuestAddr, GuestAddr title) {
  store_copy<UiNavigationItemState, &UiNavigationItemState::title>(env, self, title);
  return self;
}
// A nib's navigation item: "UITitle", its bar "UINavigationBar" and one bar button item a side
// ("UILeftBarButtonItem", "UIRightBarButtonItem", "UIBackBarButtonItem"), each item owned by the
// bar as the plain setters make it.
GuestAddr UINavigationItem_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr title = ui_nib_object(env, coder, "UITitle");
  GuestAddr bar = ui_nib_object(env, coder, "UINavigationBar");
  GuestAddr left = ui_nib_object(env, coder, "UILeftBarButtonItem");
  GuestAddr right = ui_nib_object(env, coder, "UIRightBarButtonItem");
  GuestAddr back = ui_nib_object(env, coder, "UIBackBarButtonItem");
  // The values go straight into the fields rather than through the setters, which would each ask
  // for a layout; the single call at the end covers them all.
  store_copy<UiNavigationItemState, &UiNavigationItemState::title>(env, self, title);
  // Has to come before the loop below, which reads the bar back from the record to hand it to the
  // items.
  if (bar) ui_navigation_item_set_bar(env, self, bar);
  store_retained<UiNavigationItemState, &UiNavigationItemState::left_bar_button_item>(env, self, left);
  store_retained<UiNavigationItemState, &UiNavigationItemState::right_bar_button_item>(env, self, right);
  store_retained<UiNavigationItemState, &UiNavigationItemState::back_bar_button_item>(env, self, back);
  for (GuestAddr item : {left, right, back})
    if (item) ui_bar_item_set_owner(env, item, nav(env, self).navigation_bar);
  ui_navigation_item_changed(env, self);
  return self;
}
// Setter for the string fields; the template argument picks the title or the prompt. The text is
// copied, then the bar is laid out with it.
template <GuestAddr UiNavigationItemState::*F>
void UINavigationItem_setCopied(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  store_copy<UiNavigationItemState, F>(env, self, value);
  ui_navigation_item_changed(env, self);
}
// The view is retained and not copied, since the bar has to show the very object the caller
// passed.
void UINavigationItem_setTitleView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  store_retained<UiNavigationItemState, &UiNavigationItemState::title_view>(env, self, view);
  ui_navigation_item_changed(env, self);
}
// The plain bar-button setters hand the new item the navigation item's bar as its owner.
template <GuestAddr UiNavigationItemState::*F>
void UINavigationItem_setBarItem(Environment& env, GuestAddr self, GuestAddr, GuestAddr item) {
  store_retained<UiNavigationItemState, F>(env, self, item);
  // Passing nil just empties the slot. While the navigation item has no bar yet, the item's owner
  // becomes 0, and changes to the item then lay nothing out.
  if (item) ui_bar_item_set_owner(env, item, nav(env, self).navigation_bar);
  ui_navigation_item_changed(env, self);
}
// The last argument, the animated flag, is not read: the change shows at once with the layout.
template <GuestAddr UiNavigationItemState::*F>
void UINavigationItem_setBarItemAnimated(Environment& env, GuestAddr self, GuestAddr, GuestAddr item, uint32_t) {
  store_retained<UiNavigationItemState, F>(env, self, item);
  ui_navigation_item_changed(env, self);
}
bool UINavigationItem_hidesBackButton(Environment& env, GuestAddr self, GuestAddr) {
  return nav(env, self).hides_back_button;
}
void UINavigationItem_setHidesBackButton(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  // As with the enabled flag, only the low byte of the word is the BOOL.
  nav(env, self).hides_back_button = (flag & 0xff) != 0;
  ui_navigation_item_changed(env, self);
}
// Drops the animated flag and makes the change through the plain setter.
void UINavigationItem_setHidesBackButtonAnimated(Environment& env, GuestAddr self, GuestAddr sel, uint32_t flag,
                                                 uint32_t) {
  UINavigationItem_setHidesBackButton(env, self, sel, flag);
}
void UINavigationItem_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<UiNavigationItemState> r = objc_record_take<UiNavigationItemState>(env, self)) {
    // Takes this address out of the bar's list while it is still valid, as UIBarItem_dealloc does
    // for its owner.
    if (r->navigation_bar)
      if (UiBarState* bar = objc_record_peek_mut<UiBarState>(env, r->navigation_bar))
        std::erase(bar->linked_items, self);
    // navigation_bar is missing from this list because it was stored without a retain; releasing
    // it would take away a reference that belongs to someone else.
    for (GuestAddr o : {r->title, r->title_view, r->left_bar_button_item, r->right_bar_button_item,
                        r->back_bar_button_item, r->prompt})
      objc_release(env, o);
  }
  ui_bar_extras_drop(env, self);
  objc_free_object(env, self);
}

using Item = UiBarItemState;
using Nav = UiNavigationItemState;

// The entries marked leaf only read or write a record field. Those that retain or release objects,
// send messages or lay out a bar go without the mark; keep to this when a setter gains such a
// step.
constexpr HostMethod kBarItemMethods[] = {
    {"init", host_fn<&UIBarItem_init>},
    {"title", host_fn<&get_field<Item, &Item::title>>, HostCallKind::leaf},
    {"setTitle:", host_fn<&UIBarItem_setTitle>},
    {"image", host_fn<&get_field<Item, &Item::image>>, HostCallKind::leaf},
    {"setImage:", host_fn<&UIBarItem_setImage>},
    {"tag", host_fn<&UIBarItem_tag>, HostCallKind::leaf},
    {"setTag:", host_fn<&UIBarItem_setTag>, HostCallKind::leaf},
    {"isEnabled", host_fn<&UIBarItem_isEnabled>, HostCallKind::leaf},
    {"setEnabled:", host_fn<&UIBarItem_setEnabled>},
    {"dealloc", host_fn<&UIBarItem_dealloc>},
};
// init, title, image, tag, enabled state and dealloc come from UIBarItem. The last entry is not
// part of UIKit: it is the selector ui_bar_item_view gives each button as its action, so the name
// has to match there.
constexpr HostMethod kBarButtonItemMethods[] = {
    {"initWithTitle:style:target:action:", host_fn<&UIBarButtonItem_initWithTitle>},
    {"initWithImage:style:target:action:", host_fn<&UIBarButtonItem_initWithImage>},
    {"initWithBarButtonSystemItem:target:action:", host_fn<&UIBarButtonItem_initWithSystemItem>},
    {"initWithCustomView:", host_fn<&UIBarButtonItem_initWithCustomView>},
    {"initWithCoder:", host_fn<&UIBarButtonItem_initWithCoder>},
    {"style", host_fn<&UIBarButtonItem_style>, HostCallKind::leaf},
    {"setStyle:", host_fn<&UIBarButtonItem_setStyle>, HostCallKind::leaf},
    {"target", host_fn<&UIBarButtonItem_target>, HostCallKind::leaf},
    {"setTarget:", host_fn<&UIBarButtonItem_setTarget>, HostCallKind::leaf},
    {"action", host_fn<&UIBarButtonItem_action>, HostCallKind::leaf},
    {"setAction:", host_fn<&UIBarButtonItem_setAction>, HostCallKind::leaf},
    {"width", host_fn<&UIBarButtonItem_width>, HostCallKind::leaf},
    {"setWidth:", host_fn<&UIBarButtonItem_setWidth>},
    {"customView", host_fn<&get_field<Item, &Item::custom_view>>, HostCallKind::leaf},
    {"setCustomView:", host_fn<&UIBarButtonItem_setCustomView>},
    {"_vornhavenFire:", host_fn<&UIBarButtonItem_fire>},
};
// Like the bar button table, this one relies on UIBarItem for the title, image, tag, enabled state
// and dealloc.
constexpr HostMethod kTabBarItemMethods[] = {
    {"initWithTitle:image:tag:", host_fn<&UITabBarItem_initWithTitle>},
    {"initWithTabBarSystemItem:tag:", host_fn<&UITabBarItem_initWithSystemItem>},
    {"initWithCoder:", host_fn<&UITabBarItem_initWithCoder>},
    {"badgeValue", host_fn<&get_field<Item, &Item::badge_value>>, HostCallKind::leaf},
    {"setBadgeValue:", host_fn<&UITabBarItem_setBadgeValue>},
};
// UINavigationItem derives from NSObject and not from UIBarItem, so it brings its own title
// accessors and dealloc, which work on a different record type.
constexpr HostMethod kNavigationItemMethods[] = {
    {"init", host_fn<&UINavigationItem_init>},
    {"initWithTitle:", host_fn<&UINavigationItem_initWithTitle>},
    {"initWithCoder:", host_fn<&UINavigationItem_initWithCoder>},
    {"title", host_fn<&get_field<Nav, &Nav::title>>, HostCallKind::leaf},
    {"setTitle:", host_fn<&UINavigationItem_setCopied<&Nav::title>>},
    {"prompt", host_fn<&get_field<Nav, &Nav::prompt>>, HostCallKind::leaf},
    {"setPrompt:", host_fn<&UINavigationItem_setCopied<&Nav::prompt>>},
    {"titleView", host_fn<&get_field<Nav, &Nav::title_view>>, HostCallKind::leaf},
    {"setTitleView:", host_fn<&UINavigationItem_setTitleView>},
    {"leftBarButtonItem", host_fn<&get_field<Nav, &Nav::left_bar_button_item>>, HostCallKind::leaf},
    {"setLeftBarButtonItem:", host_fn<&UINavigationItem_setBarItem<&Nav::left_bar_button_item>>},
    {"setLeftBarButtonItem:animated:", host_fn<&UINavigationItem_setBarItemAnimated<&Nav::left_bar_button_item>>},
    {"rightBarButtonItem", host_fn<&get_field<Nav, &Nav::right_bar_button_item>>, HostCallKind::leaf},
    {"setRightBarButtonItem:", host_fn<&UINavigationItem_setBarItem<&Nav::right_bar_button_item>>},
    {"setRightBarButtonItem:animated:", host_fn<&UINavigationItem_setBarItemAnimated<&Nav::right_bar_button_item>>},
    {"backBarButtonItem", host_fn<&get_field<Nav, &Nav::back_bar_button_item>>, HostCallKind::leaf},
    {"setBackBarButtonItem:", host_fn<&UINavigationItem_setBarItem<&Nav::back_bar_button_item>>},
    {"hidesBackButton", host_fn<&UINavigationItem_hidesBackButton>, HostCallKind::leaf},
    {"setHidesBackButton:", host_fn<&UINavigationItem_setHidesBackButton>},
    {"setHidesBackButton:animated:", host_fn<&UINavigationItem_setHidesBackButtonAnimated>},
    {"dealloc", host_fn<&UINavigationItem_dealloc>},
};
// The last field names the superclass, through which the two item classes inherit UIBarItem's
// methods.
constexpr HostClassDescriptor kNavigationItemsClasses[] = {
    {"UIBarItem", {}, kBarItemMethods, "NSObject"},
    {"UIBarButtonItem", {}, kBarButtonItemMethods, "UIBarItem"},
    {"UITabBarItem", {}, kTabBarItemMethods, "UIBarItem"},
    {"UINavigationItem", {}, kNavigationItemMethods, "NSObject"},
};

}  // namespace

// Peeks at the record and does nothing if there is none or the item has no owner. Setters and
// initialisers can therefore call it before the item is placed in a bar.
void ui_bar_item_changed(Environment& env, GuestAddr item) {
  if (const UiBarItemState* r = objc_record_peek<UiBarItemState>(env, item); r && r->owner) ui_bar_layout(env, r->owner);
}

// The same for a navigation item, whose bar is kept in navigation_bar instead of owner.
void ui_navigation_item_changed(Environment& env, GuestAddr item) {
  if (const UiNavigationItemState* r = objc_record_peek<UiNavigationItemState>(env, item); r && r->navigation_bar)
    ui_bar_layout(env, r->navigation_bar);
}

namespace {
// Records the item in the bar's list, the counterpart of the item's own pointer to the bar.
// Neither direction holds a reference; the deallocs above use the item's pointer to find the list
// and take themselves out.
void link_to_bar(Environment& env, GuestAddr item, GuestAddr bar) {
  // With no bar there is no list to join, so callers may pass 0 and just set the item's pointer to
  // 0.
  if (!bar) return;
  std::vector<GuestAddr>& linked = ui_ext_bar(env, bar).linked_items;
  // Setting the same bar again must not add a second entry, so the list is searched first.
  if (std::find(linked.begin(), linked.end(), item) == linked.end()) linked.push_back(item);
}
}  // namespace

// Only makes the link and does not lay out the bar; the callers here do that once they have
// finished their changes.
void ui_bar_item_set_owner(Environment& env, GuestAddr item, GuestAddr bar) {
  ui_ext_bar_item(env, item).owner = bar;
  link_to_bar(env, item, bar);
}

// Like ui_bar_item_set_owner, this leaves the layout to the caller.
void ui_navigation_item_set_bar(Environment& env, GuestAddr item, GuestAddr bar) {
  nav(env, item).navigation_bar = bar;
  link_to_bar(env, item, bar);
}

// Sends the class message with the size as one raw word and returns the first part of the result,
// the font object.
GuestAddr ui_bar_bold_font(Environment& env, float size) {
  const uint32_t word = fbits(size);
  return objc_send_class_message(env, "UIFont", "boldSystemFontOfSize:", std::span<const uint32_t>(&word, 1)).first;
}

// Turns an item into the view a bar places, along with its width: either the item's custom view or
// a new button on every call. The height applies to the button only; a custom view keeps its
// frame.
UiBarItemView ui_bar_item_view(Environment& env, GuestAddr item, float height) {
  // Copied, because the messages sent below could change the record while its values are still
  // needed.
  const UiBarItemState r = ui_ext_bar_item(env, item);
  // A custom view wins over title, image and system item. Its width comes from its frame, not from
  // the item's width field.
  if (r.custom_view) return {true, r.custom_view, ui_view_frame(env, r.custom_view).size.width};
  // These two system items get no button. The default result goes back before any title, image or
  // width is looked at.
  if (r.system_item == 5 || r.system_item == 6) return {};
  std::string text;
  // A title set on the item replaces the system's word. Even an empty title counts as set: it
  // gives no text, and it also rules out the system picture further down.
  if (r.title) text = ns_string_to_utf8(env, r.title);
  else if (r.system_item >= 0 && size_t(r.system_item) < kSystemItemTexts.size())
    text = kSystemItemTexts[size_t(r.system_item)];
  // This font measures the text here and is set on the button's label below. Both must stay the
  // same, or the computed width no longer fits the text drawn.
  GuestAddr font = ui_bar_bold_font(env, 12.0f);
  const float text_width = ui_text_measure(env, text, font).width;
  const uint32_t type = 1;
  GuestAddr button =
      objc_send_class_message(env, "UIButton", "buttonWithType:", std::span<const uint32_t>(&type, 1)).first;
  // A width set on the item is taken as it is. Otherwise the text gets 20 points of padding and
  // the button at least 32: a text 50 wide gives 70, one 5 wide gives 32 and not 25.
  float width = r.width > 0 ? r.width : std::max(text_width + 20.0f, 32.0f);
  // A system item without an image or a title of its own shows the system's picture for it.
  const GuestAddr image =
      r.image ? r.image : !r.title && r.system_item >= 0 ? ui_system_item_image(env, false, r.system_item) : 0;
  if (image) {
    objc_send_named(env, button, "setImage:forState:", {image, 0});
    // A button with a picture is at least 40 wide, so 32 grows to 40 while 70 stays. A width set
    // on the item is not raised.
    if (!(r.width > 0)) width = std::max(width, 40.0f);
  }
  if (!text.empty())
    objc_send_named(env, button, "setTitle:forState:", {objc_autorelease(env, ns_string_from_utf8(env, text)), 0});
  objc_send_named(env, objc_send_named(env, button, "titleLabel"), "setFont:", {font});
  // The rectangle is passed as four words: x, y, width and height. The origin is 0, 0, so placing
  // the button is left to the caller.
  const std::array<uint32_t, 4> frame = ui_rect_words(CGRect{{0, 0}, {width, height}});
  objc_send_message(env, button, objc_intern_selector(env, "setFrame:"), frame);
  objc_send_named(env, button, "setEnabled:", {r.disabled ? 0u : 1u});
  // The button's target is the item, not the item's own target. UIBarButtonItem_fire then looks up
  // target and action at the time of the tap and uses the button, as sender, to search the
  // responder chain.
  objc_send_named(env, button, "addTarget:action:forControlEvents:",
       {item, objc_intern_selector(env, "_vornhavenFire:"), kTouchUpInside});
  return {true, button, width};
}

// The span points at a constant table with static lifetime, so callers may keep it.
std::span<const HostClassDescriptor> uikit_bar_item_classes() { return kNavigationItemsClasses; }

}  // namespace vh
