// The three bars: their shared record and methods, the one layout that rebuilds their button
// views from their items, the navigation bar's item stack and back action, the tab bar's
// selection and the drawn backgrounds.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/controls.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/navigation.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/records/bars.h"
#include "runtime/uikit/records/controls.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/text.h"
#include "runtime/uikit/system_item_images.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// Holds each bar's state in one record and rebuilds the bar's subviews from it. Setting items,
// pushing, popping or selecting a tab edits the record first and then calls ui_bar_layout, which
// drops the views of the last layout and makes new ones for the bar's class. The back and tab
// buttons made here target the bar itself, so a tap comes back as a message to it. There an owning
// controller takes over if one is set; otherwise the bar changes its own record and tells its
// delegate. The record holds a retain for its items, its laid-out views and its tint, but none for
// the delegate or the owner.
constexpr uint32_t kTouchUpInside = 0x40;

GuestAddr class_send(Environment& env, std::string_view cls, std::string_view selector,
                     std::initializer_list<uint32_t> args = {}) {
  return objc_send_class_message(env, cls, selector, std::span<const uint32_t>(args.begin(), args.size())).first;
}
// Message arguments travel as 32-bit words, so a float is handed over by its bit pattern and not
// converted: 1.0f goes as 0x3F800000.
uint32_t fbits(float f) { return std::bit_cast<uint32_t>(f); }

// App code run by a message can change this record. The layouts therefore copy the items out
// before they send anything, and the pop looks the record up again after asking the delegate.
UiBarState& rec(Environment& env, GuestAddr bar) { return ui_ext_bar(env, bar); }
// An object without view state gives a zero rectangle, so the layouts need no check of their own.
CGRect bounds_of(Environment& env, GuestAddr view) {
  const UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), view);
  return s ? s->bounds : CGRect{};
}
// The delegate's answer to a question it implements; YES when it does not implement it.
bool delegate_allows(Environment& env, GuestAddr delegate, std::string_view selector, GuestAddr a, GuestAddr b) {
  // The answer is a BOOL, which fills only the low byte of the returned word; the mask keeps the
  // other bits from turning a NO into a YES.
  if (!objc_responds_to_selector_named(env, delegate, selector)) return true;
  return (objc_send_named(env, delegate, selector, {a, b}) & 0xff) != 0;
}
void delegate_tell(Environment& env, GuestAddr delegate, std::string_view selector, GuestAddr a, GuestAddr b) {
  if (objc_responds_to_selector_named(env, delegate, selector)) objc_send_named(env, delegate, selector, {a, b});
}
// Leaves 7 points above and below the button, within 24 to 30 points: a 44-point bar gives 30, and
// a 32-point bar would give 18 and is raised to 24.
float button_height(float h) { return std::clamp(h - 14.0f, 24.0f, 30.0f); }
GuestAddr new_string(Environment& env, std::string_view text) {
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}

// ---- the toolbar's and the tab bar's layouts ----

void toolbar_layout(Environment& env, GuestAddr bar) {
  // Works in two passes. The first turns the items into slots and so learns the fixed widths and
  // the number of flexible spaces; only then can the second place views from left to right.
  const CGRect b = bounds_of(env, bar);
  const float x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  const float g = button_height(h), y0 = y + (h - g) / 2;
  // A slot without a view is a gap: it moves the cursor on but adds nothing to the bar.
  struct Slot {
    GuestAddr view = 0;
    float width = 0;
    bool flexible = false;
  };
  std::vector<Slot> slots;
  const std::vector<GuestAddr> items = rec(env, bar).items;
  for (GuestAddr item : items) {
    const UiBarItemState r = ui_ext_bar_item(env, item);
    // Kind 6 is a space of the item's own width and kind 5 a space that shares what is left over.
    // An item for which no view is made still takes a slot of width 0, so it counts for one more
    // 10-point gap.
    if (r.system_item == 6) slots.push_back({0, r.width, false});
    else if (r.system_item == 5) slots.push_back({0, 0, true});
    else if (UiBarItemView v = ui_bar_item_view(env, item, g); v.made) slots.push_back({v.view, v.width, false});
    else slots.push_back({});
  }
  float fixed = 0;
  size_t flexible = 0;
  for (const Slot& s : slots) {
    if (s.flexible) ++flexible;
    else fixed += s.width;
  }
  float share = 0;
  if (flexible) {
    const float gaps = slots.empty() ? 0.0f : 10.0f * float(slots.size() - 1);
    // Six points stay free at each end and ten between slots. With a width of 320 and two 50-point
    // buttons around one flexible space, the share is 320 - 12 - 100 - 20 = 188. The buttons then
    // start at 6 and 264, and the second ends at 314. When the fixed widths already overflow, the
    // share is 0 and the last views run past the right edge.
    share = std::max(w - 12.0f - fixed - gaps, 0.0f) / float(flexible);
  }
  float cursor = x + 6.0f;
  for (const Slot& s : slots) {
    const float width = s.flexible ? share : s.width;
    if (s.view) ui_bar_place_view(env, bar, s.view, cursor, y0, width, g);
    // The cursor moves on for spaces too; this is what pushes the later buttons to the right.
    cursor += width + 10.0f;
  }
}

void tab_bar_layout(Environment& env, GuestAddr bar) {
  const CGRect b = bounds_of(env, bar);
  const std::vector<GuestAddr> items = rec(env, bar).items;
  // Leaving here also keeps the division below from dividing by zero.
  if (items.empty()) return;
  // The tabs share the width equally: four items in 320 points get 80 each, and the item at index
  // 2 starts at 160.
  const float tab = b.size.width / float(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const GuestAddr item = items[i];
    // A nil entry still gets a button, so that a button's tag stays the index of its item in the
    // list.
    const UiBarItemState r = item ? ui_ext_bar_item(env, item) : UiBarItemState{};
    GuestAddr button = class_send(env, "UIButton", "buttonWithType:", {0});
    // A system item shows the system's picture for it above its title, unless it has an image.
    const GuestAddr image = r.image ? r.image : r.system_item >= 0 ? ui_system_item_image(env, true, r.system_item) : 0;
    if (image) objc_send_named(env, button, "setImage:forState:", {image, 0});
    if (r.title) objc_send_named(env, button, "setTitle:forState:", {r.title, 0});
    // The test for nil matters: with nothing selected, selected_item is 0 and a nil entry would
    // otherwise count as selected.
    const bool selected = item && item == rec(env, bar).selected_item;
    // The look is 2 for the selected tab and 1 for the others. It is fixed when the button is
    // made, which is why a new selection needs a new layout.
    ui_ext_button(env, button).tab_look = selected ? 2 : 1;
    GuestAddr colour = selected
                           ? class_send(env, "UIColor", "colorWithRed:green:blue:alpha:",
                                        {fbits(0.2f), fbits(0.6f), fbits(1.0f), fbits(1.0f)})
                           : class_send(env, "UIColor", "colorWithWhite:alpha:", {fbits(0.6f), fbits(1.0f)});
    objc_send_named(env, button, "setTitleColor:forState:", {colour, 0});
    objc_send_named(env, objc_send_named(env, button, "titleLabel"), "setFont:", {ui_bar_bold_font(env, 10.0f)});
    // TabBar_selectTab reads this tag back to learn which tab was tapped.
    objc_send_named(env, button, "setTag:", {uint32_t(i)});
    objc_send_named(env, button, "addTarget:action:forControlEvents:",
         {bar, objc_intern_selector(env, "_vornhavenSelectTab:"), kTouchUpInside});
    ui_bar_place_view(env, bar, button, b.origin.x + tab * float(i), b.origin.y, tab, b.size.height);
  }
}

// ---- the shared methods ----

GuestAddr UINavigationBar_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  // The object that the superclass answers is the one used from here on, since an init method may
  // answer nil or another object.
  GuestAddr obj = ui_view_super_send(env, self, "initWithFrame:", ui_rect_words(frame));
  if (obj) rec(env, obj).bar_style = 0;
  return obj;
}
// A nib's bar: the view keys, then its items ("UIItems", linked to the bar as setItems: links
// them) and, by class, its delegate ("UIDelegate") and its look: style ("UIBarStyle"), tint
// ("UITintColor") and translucency ("UITranslucent").
template <bool Delegate, bool Look>
GuestAddr Bar_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Each class reads only the keys it has a use for: a toolbar is built without the delegate part,
  // a tab bar without the look part.
  ui_nib_decode_view_properties(env, self, coder);
  GuestAddr items = ui_nib_object(env, coder, "UIItems");
  GuestAddr delegate = Delegate ? ui_nib_object(env, coder, "UIDelegate") : 0;
  // The tint is retained because the record owns it; the delegate is stored without a retain, just
  // as setDelegate: stores it.
  GuestAddr tint = Look ? objc_retain(env, ui_nib_object(env, coder, "UITintColor")) : 0;
  const auto style = Look ? int32_t(ui_nib_integer(env, coder, "UIBarStyle", 0)) : 0;
  const bool translucent = Look && ui_nib_flag(env, coder, "UITranslucent", false);
  // The record is fetched after all the nib reads, so that nothing decoded can disturb the
  // reference while it is in use.
  UiBarState& r = rec(env, self);
  if (Delegate) r.delegate = delegate;
  if (Look) {
    r.bar_style = style;
    r.translucent = translucent;
    objc_release(env, std::exchange(r.tint_color, tint));
  }
  // This comes last because it also lays the bar out and retains the items. A nib without items
  // leaves the bar empty.
  ui_bar_set_items(env, self, items);
  return self;
}
GuestAddr Bar_items(Environment& env, GuestAddr self, GuestAddr) {
  // The answer is a new array, so a later push or pop does not change what the app already holds.
  const std::vector<GuestAddr> items = rec(env, self).items;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items));
}
void Bar_setItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) { ui_bar_set_items(env, self, array); }
void Bar_setItemsAnimated(Environment& env, GuestAddr self, GuestAddr, GuestAddr array, uint32_t) {
  ui_bar_set_items(env, self, array);
}
void Bar_layoutSubviews(Environment& env, GuestAddr self, GuestAddr) { ui_bar_layout(env, self); }

// Sixteen bands lightening to darkening from the top, and a dark line along the bottom.
void Bar_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  const UiBarState r = rec(env, self);
  CgColorValue base{0.43f, 0.52f, 0.64f, 1.0f};
  // Styles 1 and 2 are black whatever the tint is; the tint counts only for the other styles, and
  // without one the blue-grey base stays.
  if (r.bar_style == 1 || r.bar_style == 2) base = {0.08f, 0.08f, 0.08f, 1.0f};
  else if (r.tint_color) base = ui_color_rgba_or_clear(env, r.tint_color);
  const CGRect b = bounds_of(env, self);
  const float x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  for (int i = 0; i < 16; ++i) {
    // The factor falls from 1.25 in the top band to 0.90 in the bottom one. The default green of
    // 0.52 thus runs from 0.65 to about 0.47. Light tints would pass 1 near the top, so each
    // channel is capped.
    const float f = 1.25f - 0.35f * float(i) / 15.0f;
    const CgColorValue c{std::min(base.r * f, 1.0f), std::min(base.g * f, 1.0f), std::min(base.b * f, 1.0f), 1.0f};
    // Each band is half a point higher than its share, so neighbours overlap and no seam shows
    // where a band edge falls between pixels. Drawing downwards lets the next band cover the
    // excess.
    cg_fill_rect_rgba(env, ctx, CGRect{{x, y + h * float(i) / 16.0f}, {w, h / 16.0f + 0.5f}}, c);
  }
  // Drawn after the bands, or the last of them would cover it.
  cg_fill_rect_rgba(env, ctx, CGRect{{x, y + h - 1}, {w, 1}}, CgColorValue{0.18f, 0.21f, 0.27f, 1.0f});
}
void TabBar_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  const CGRect b = bounds_of(env, self);
  // The whole bar is filled dark first and its upper half is then painted over in a lighter grey,
  // so the order of the two fills matters.
  cg_fill_rect_rgba(env, ctx, b, CgColorValue{0.1f, 0.1f, 0.1f, 1.0f});
  cg_fill_rect_rgba(env, ctx, CGRect{b.origin, {b.size.width, b.size.height / 2}}, CgColorValue{0.2f, 0.2f, 0.2f, 1.0f});
}

GuestAddr Bar_delegate(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).delegate; }
// The delegate is not retained, as is usual for UIKit delegates, so the app has to clear it before
// the delegate goes away.
void Bar_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr d) { rec(env, self).delegate = d; }
int32_t Bar_barStyle(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).bar_style; }
void Bar_setBarStyle(Environment& env, GuestAddr self, GuestAddr, int32_t style) {
  // Setting the style that is already set returns before asking for a redraw; a bar without a
  // record simply goes on to the assignment.
  if (const UiBarState* now = objc_record_peek<UiBarState>(env, self); now && now->bar_style == style) return;
  rec(env, self).bar_style = style;
  ui_mark_for_display(env, self);
}
GuestAddr Bar_tintColor(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).tint_color; }
void Bar_setTintColor(Environment& env, GuestAddr self, GuestAddr, GuestAddr colour) {
  if (const UiBarState* now = objc_record_peek<UiBarState>(env, self); now && now->tint_color == colour) return;
  // The new colour is retained and stored before the old one is released, so the record never
  // names a released colour, even if that release runs other code.
  objc_retain(env, colour);
  UiBarState& r = rec(env, self);
  GuestAddr old = r.tint_color;
  r.tint_color = colour;
  objc_release(env, old);
  ui_mark_for_display(env, self);
}
bool Bar_isTranslucent(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).translucent; }
void Bar_setTranslucent(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  rec(env, self).translucent = (flag & 0xff) != 0;
}
GuestAddr TabBar_selectedItem(Environment& env, GuestAddr self, GuestAddr) { return rec(env, self).selected_item; }
void TabBar_setSelectedItem(Environment& env, GuestAddr self, GuestAddr, GuestAddr item) {
  // Set from code, the selection is only shown: the delegate is told of taps alone. The layout is
  // needed because the selected colours are given to the buttons as they are made.
  rec(env, self).selected_item = item;
  ui_bar_layout(env, self);
}

void TabBar_selectTab(Environment& env, GuestAddr self, GuestAddr, GuestAddr sender) {
  const uint32_t index = objc_send_named(env, sender, "tag");
  const UiBarState& r = rec(env, self);
  // The tag is read as unsigned, so a negative one becomes a very large index and is refused here
  // as well.
  if (index >= r.items.size()) return;
  // A controller that owns the bar decides what the tap means, so the bar neither changes its
  // selection nor tells its delegate on this path.
  if (GuestAddr owner = r.owning_controller) {
    ui_tab_bar_controller_select_tab(env, owner, index);
    return;
  }
  // The item is copied out because the layout below runs messages, after which the reference r
  // should not be relied on.
  const GuestAddr item = r.items[index];
  rec(env, self).selected_item = item;
  ui_bar_layout(env, self);
  delegate_tell(env, rec(env, self).delegate, "tabBar:didSelectItem:", self, item);
}

// Removes and releases the views of the last layout.
void clear_laid_out_views(Environment& env, GuestAddr bar) {
  // The list is emptied before any view is removed. Should a removal lead to another layout, that
  // one finds no old views and cannot release them a second time.
  const std::vector<GuestAddr> views = std::exchange(rec(env, bar).item_views, {});
  for (GuestAddr v : views) {
    // The view leaves its superview while the bar's own retain still keeps it alive.
    ui_view_remove_from_superview(env, v);
    objc_release(env, v);
  }
}

void Bar_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (objc_record_peek<UiBarState>(env, self)) clear_laid_out_views(env, self);
  // Taking the record out first means that nothing run by the releases below can find the dying
  // bar's state.
  if (std::optional<UiBarState> r = objc_record_take<UiBarState>(env, self)) {
    // Items usually outlive their bar: the links that still name it go first.
    for (GuestAddr item : r->linked_items) {
      // An item may have moved to another bar since it was linked, so its link is cleared only
      // while it still names this one. The list holds bar items and navigation items alike, hence
      // both records are tried.
      if (UiBarItemState* i = objc_record_peek_mut<UiBarItemState>(env, item); i && i->owner == self) i->owner = 0;
      if (UiNavigationItemState* n = objc_record_peek_mut<UiNavigationItemState>(env, item); n && n->navigation_bar == self)
        n->navigation_bar = 0;
    }
    for (GuestAddr item : r->items) objc_release(env, item);
    objc_release(env, r->tint_color);
  }
  ui_bar_extras_drop(env, self);
  // The superclass goes last, since its dealloc gives up the object itself.
  ui_view_super_send(env, self, "dealloc");
}

// ---- the navigation bar's stack ----

void NavigationBar_push(Environment& env, GuestAddr self, GuestAddr, GuestAddr item, uint32_t) {
  // The delegate is asked before anything changes, so a refusal leaves the stack and the views as
  // they were.
  if (!delegate_allows(env, rec(env, self).delegate, "navigationBar:shouldPushItem:", self, item)) return;
  // This retain belongs to the bar's item list; the pop hands it on and Bar_dealloc gives it back.
  objc_retain(env, item);
  ui_navigation_item_set_bar(env, item, self);
  rec(env, self).items.push_back(item);
  ui_bar_layout(env, self);
  delegate_tell(env, rec(env, self).delegate, "navigationBar:didPushItem:", self, item);
}
GuestAddr NavigationBar_pop(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return ui_navigation_bar_pop_item(env, self);
}
GuestAddr NavigationBar_topItem(Environment& env, GuestAddr self, GuestAddr) {
  const UiBarState& r = rec(env, self);
  return r.items.empty() ? 0 : r.items.back();
}
GuestAddr NavigationBar_backItem(Environment& env, GuestAddr self, GuestAddr) {
  const UiBarState& r = rec(env, self);
  // The back item is the one just under the top, so fewer than two items means there is none.
  return r.items.size() < 2 ? 0 : r.items[r.items.size() - 2];
}
void NavigationBar_back(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // With an owner the pop goes out as a message, so an app's override of it runs too. The
  // controller then removes the bar item itself, without the bar's shouldPopItem: question; a bar
  // without an owner pops its own item and asks.
  if (GuestAddr owner = rec(env, self).owning_controller) objc_send_named(env, owner, "popViewControllerAnimated:", {1});
  else ui_navigation_bar_pop_item(env, self);
}

// The back button is wired to _vornhavenBack: by name in ui_navigation_bar_layout, so the name
// must stay the same in both places.
constexpr HostMethod kNavigationBarMethods[] = {
    {"initWithFrame:", host_fn<&UINavigationBar_initWithFrame>},
    {"initWithCoder:", host_fn<&Bar_initWithCoder<true, true>>},
    {"items", host_fn<&Bar_items>},
    {"setItems:", host_fn<&Bar_setItems>},
    {"setItems:animated:", host_fn<&Bar_setItemsAnimated>},
    {"layoutSubviews", host_fn<&Bar_layoutSubviews>},
    {"drawRect:", host_fn<&Bar_drawRect>},
    {"delegate", host_fn<&Bar_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&Bar_setDelegate>, HostCallKind::leaf},
    {"barStyle", host_fn<&Bar_barStyle>, HostCallKind::leaf},
    {"setBarStyle:", host_fn<&Bar_setBarStyle>, HostCallKind::leaf},
    {"tintColor", host_fn<&Bar_tintColor>, HostCallKind::leaf},
    {"setTintColor:", host_fn<&Bar_setTintColor>},
    {"isTranslucent", host_fn<&Bar_isTranslucent>, HostCallKind::leaf},
    {"setTranslucent:", host_fn<&Bar_setTranslucent>, HostCallKind::leaf},
    {"pushNavigationItem:animated:", host_fn<&NavigationBar_push>},
    {"popNavigationItemAnimated:", host_fn<&NavigationBar_pop>},
    {"topItem", host_fn<&NavigationBar_topItem>, HostCallKind::leaf},
    {"backItem", host_fn<&NavigationBar_backItem>, HostCallKind::leaf},
    {"_vornhavenBack:", host_fn<&NavigationBar_back>},
    {"sizeThatFits:", host_fn<&ui_view_fit_width_asked<44>>, HostCallKind::leaf},
    {"dealloc", host_fn<&Bar_dealloc>},
};
constexpr HostMethod kToolbarMethods[] = {
    {"initWithCoder:", host_fn<&Bar_initWithCoder<false, true>>},
    {"items", host_fn<&Bar_items>},
    {"setItems:", host_fn<&Bar_setItems>},
    {"setItems:animated:", host_fn<&Bar_setItemsAnimated>},
    {"layoutSubviews", host_fn<&Bar_layoutSubviews>},
    {"drawRect:", host_fn<&Bar_drawRect>},
    {"barStyle", host_fn<&Bar_barStyle>, HostCallKind::leaf},
    {"setBarStyle:", host_fn<&Bar_setBarStyle>, HostCallKind::leaf},
    {"tintColor", host_fn<&Bar_tintColor>, HostCallKind::leaf},
    {"setTintColor:", host_fn<&Bar_setTintColor>},
    {"isTranslucent", host_fn<&Bar_isTranslucent>, HostCallKind::leaf},
    {"setTranslucent:", host_fn<&Bar_setTranslucent>, HostCallKind::leaf},
    {"sizeThatFits:", host_fn<&ui_view_fit_width_asked<44>>, HostCallKind::leaf},
    {"dealloc", host_fn<&Bar_dealloc>},
};
// _vornhavenSelectTab: must match the action set in tab_bar_layout. This bar has a background of
// its own and no style or tint, and its fitting size is built on 49 points where the other two use
// 44.
constexpr HostMethod kTabBarMethods[] = {
    {"initWithCoder:", host_fn<&Bar_initWithCoder<true, false>>},
    {"items", host_fn<&Bar_items>},
    {"setItems:", host_fn<&Bar_setItems>},
    {"setItems:animated:", host_fn<&Bar_setItemsAnimated>},
    {"layoutSubviews", host_fn<&Bar_layoutSubviews>},
    {"drawRect:", host_fn<&TabBar_drawRect>},
    {"delegate", host_fn<&Bar_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&Bar_setDelegate>, HostCallKind::leaf},
    {"selectedItem", host_fn<&TabBar_selectedItem>, HostCallKind::leaf},
    {"setSelectedItem:", host_fn<&TabBar_setSelectedItem>},
    {"_vornhavenSelectTab:", host_fn<&TabBar_selectTab>},
    {"sizeThatFits:", host_fn<&ui_view_fit_width_asked<49>>, HostCallKind::leaf},
    {"dealloc", host_fn<&Bar_dealloc>},
};
constexpr HostClassDescriptor kNavigationBarsClasses[] = {
    {"UINavigationBar", {}, kNavigationBarMethods, "UIView"},
    {"UIToolbar", {}, kToolbarMethods, "UIView"},
    {"UITabBar", {}, kTabBarMethods, "UIView"},
};

}  // namespace

void ui_bar_place_view(Environment& env, GuestAddr bar, GuestAddr view, float x, float y, float w, float h) {
  ui_view_set_frame(env, view, CGRect{{x, y}, {w, h}});
  ui_view_add_subview(env, bar, view);
  // This retain is the one clear_laid_out_views gives back. It is separate from the caller's, so a
  // caller that made the view still releases its own, as the title label's code does.
  rec(env, bar).item_views.push_back(objc_retain(env, view));
}

void ui_bar_layout(Environment& env, GuestAddr bar) {
  enum class Kind { navigation, toolbar, tab, other };
  Kind kind = Kind::other;
  // Testing for a kind of class, not the exact class, gives an app's subclass of a bar the same
  // layout.
  if (objc_is_kind_of_class_named(env, bar, "UINavigationBar")) kind = Kind::navigation;
  else if (objc_is_kind_of_class_named(env, bar, "UIToolbar")) kind = Kind::toolbar;
  else if (objc_is_kind_of_class_named(env, bar, "UITabBar")) kind = Kind::tab;
  // The old views go before the new ones are made; otherwise both sets would stand in the bar, and
  // item_views would mix them.
  if (kind != Kind::other) clear_laid_out_views(env, bar);
  if (kind == Kind::navigation) ui_navigation_bar_layout(env, bar);
  else if (kind == Kind::toolbar) toolbar_layout(env, bar);
  else if (kind == Kind::tab) tab_bar_layout(env, bar);
  // Adding the new views marked the bar for layout again; the layout just made is current, so
  // the frame tick's layout pass must not rebuild it (and replace a button being pressed) each frame.
  if (kind != Kind::other)
    if (UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), bar)) s->needs_layout = false;
  ui_mark_for_display(env, bar);
}

void ui_bar_set_items(Environment& env, GuestAddr bar, GuestAddr array) {
  std::vector<GuestAddr> items = ns_array_to_vec(env, array);
  const bool navigation = objc_is_kind_of_class_named(env, bar, "UINavigationBar");
  for (GuestAddr item : items) {
    if (!item) continue;
    // New items are retained before the old list is released, so an item that stands in both lists
    // survives the change.
    objc_retain(env, item);
    if (navigation) ui_navigation_item_set_bar(env, item, bar);
    else ui_bar_item_set_owner(env, item, bar);
  }
  // The new list is in place before the first release, so code run by a release sees the finished
  // state.
  const std::vector<GuestAddr> old = std::exchange(rec(env, bar).items, std::move(items));
  for (GuestAddr item : old) objc_release(env, item);
  ui_bar_layout(env, bar);
}

void ui_bar_set_owner(Environment& env, GuestAddr bar, GuestAddr controller) {
  // The owner is not retained: the controller retains its bar, and a retain back would keep both
  // alive for good. NC_dealloc clears the link instead and may pass a bar of 0, which is ignored.
  if (bar) rec(env, bar).owning_controller = controller;
}

GuestAddr ui_navigation_bar_pop_item(Environment& env, GuestAddr bar) {
  if (rec(env, bar).items.empty()) return 0;
  const GuestAddr top = rec(env, bar).items.back();
  if (!delegate_allows(env, rec(env, bar).delegate, "navigationBar:shouldPopItem:", bar, top)) return 0;
  // The record is looked up afresh because the delegate's answer may have run code that pushed or
  // popped.
  std::vector<GuestAddr>& items = rec(env, bar).items;
  if (items.empty() || items.back() != top) return 0;  // the delegate changed the stack meanwhile
  // The item leaves the list without a release. The list's retain keeps it alive through the
  // layout and the delegate message, and is then turned into the autorelease of the answer.
  items.pop_back();
  ui_bar_layout(env, bar);
  delegate_tell(env, rec(env, bar).delegate, "navigationBar:didPopItem:", bar, top);
  return objc_autorelease(env, top);
}

void ui_navigation_bar_layout(Environment& env, GuestAddr bar) {
  const std::vector<GuestAddr> items = rec(env, bar).items;
  if (items.empty()) return;
  const CGRect b = bounds_of(env, bar);
  const float x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  const GuestAddr top = items.back();
  // The item below gives the back button its title; the root item has none below it and so shows
  // no back button.
  const GuestAddr below = items.size() > 1 ? items[items.size() - 2] : 0;
  const UiNavigationItemState t = ui_ext_navigation_item(env, top);
  const float g = button_height(h), y0 = y + (h - g) / 2;
  // left and right mark the edges of the space still free and already include a 5-point gap beside
  // each button. The title is placed between them at the end.
  float left = x + 5.0f;
  // A left item takes the place of the back button, even when no view can be made for it.
  if (t.left_bar_button_item) {
    // Linking the button item to this bar lets a later change of the item lay the bar out again.
    ui_bar_item_set_owner(env, t.left_bar_button_item, bar);
    if (UiBarItemView v = ui_bar_item_view(env, t.left_bar_button_item, g); v.made) {
      ui_bar_place_view(env, bar, v.view, left, y0, v.width, g);
      left += v.width + 5.0f;
    }
  } else if (below && !t.hides_back_button) {
    const UiNavigationItemState lower = ui_ext_navigation_item(env, below);
    GuestAddr title_object = lower.title;
    // The lower item's own back item goes before its title. If that back item has no title the
    // button reads "Back", and the lower item's title is not used.
    if (lower.back_bar_button_item) {
      const UiBarItemState* back = objc_record_peek<UiBarItemState>(env, lower.back_bar_button_item);
      title_object = back ? back->title : 0;
    }
    const std::string text = title_object ? ns_string_to_utf8(env, title_object) : std::string("Back");
    GuestAddr button = class_send(env, "UIButton", "buttonWithType:", {1});
    objc_send_named(env, button, "setTitle:forState:", {new_string(env, text), 0});
    GuestAddr font = ui_bar_bold_font(env, 12.0f);
    objc_send_named(env, objc_send_named(env, button, "titleLabel"), "setFont:", {font});
    const float tw = ui_text_measure(env, text, font).width;
    objc_send_named(env, button, "addTarget:action:forControlEvents:",
         {bar, objc_intern_selector(env, "_vornhavenBack:"), kTouchUpInside});
    // The text gets 12 points at each side, but the button takes a third of the bar at most: in a
    // 320-point bar a 100-point title asks for 124 and gets about 106.7.
    const float width = std::min(tw + 24.0f, w / 3.0f);
    // A title too long for the button is cut short with "…" within its 12-point sides.
    UiButtonExtrasState& look = ui_ext_button(env, button);
    look.content_edge_insets = {0, 12, 0, 12};
    look.truncates_title = true;
    ui_bar_place_view(env, bar, button, left, y0, width, g);
    left += width + 5.0f;
  }
  float right = x + w - 5.0f;
  if (t.right_bar_button_item) {
    ui_bar_item_set_owner(env, t.right_bar_button_item, bar);
    if (UiBarItemView v = ui_bar_item_view(env, t.right_bar_button_item, g); v.made) {
      ui_bar_place_view(env, bar, v.view, right - v.width, y0, v.width, g);
      right -= v.width + 5.0f;
    }
  }
  // The larger of the two side margins is used on both sides, which keeps the title centred in the
  // bar. With a 60-point left button in a 320-point bar, left is 70 and right is 315, so the
  // margin is 70 and the area runs from 70 to 250.
  const float margin = std::max(x + w - right, left - x);
  const CGRect area{{x + margin, y}, {std::max(w - 2 * margin, 0.0f), h}};
  if (t.title_view) {
    // A title view keeps its own size and is only centred, so a view larger than the area reaches
    // past it on both sides.
    const CGSize size = ui_view_frame(env, t.title_view).size;
    ui_bar_place_view(env, bar, t.title_view, area.origin.x + (area.size.width - size.width) / 2,
                      y + (h - size.height) / 2, size.width, size.height);
  } else if (t.title) {
    const uint32_t o = ui_interface_orientation(env);
    GuestAddr font = ui_bar_bold_font(env, o == 3 || o == 4 ? 16.0f : 20.0f);
    // A title too wide for the centred area moves towards the freer side, as far as the free
    // space between the buttons allows, before it is cut short.
    CGRect place = area;
    // Rounded up so that a fraction of a point does not cut the last letter.
    const float tw = std::ceil(ui_text_measure(env, ns_string_to_utf8(env, t.title), font).width);
    // Having right beyond left also keeps the clamp's limits in order. Carrying on the case above,
    // a 220-point title does not fit in 180. Centred it would start at 50, the limits are 70 and
    // 315 - 220 = 95, and so it stands from 70 to 290.
    if (tw > area.size.width && right > left) {
      const float width = std::min(tw, right - left);
      place = {{std::clamp(x + (w - width) / 2, left, right - width), y}, {width, h}};
    }
    GuestAddr label = ui_new_with_frame(env, "UILabel", place);
    if (!label) return;
    objc_send_named(env, label, "setBackgroundColor:", {class_send(env, "UIColor", "clearColor")});
    objc_send_named(env, label, "setTextColor:", {class_send(env, "UIColor", "whiteColor")});
    objc_send_named(env, label, "setFont:", {font});
    objc_send_named(env, label, "setTextAlignment:", {1});
    objc_send_named(env, label, "setText:", {t.title});
    ui_bar_place_view(env, bar, label, place.origin.x, place.origin.y, place.size.width, place.size.height);
    // Gives back the retain from making the label; the one taken by ui_bar_place_view keeps it
    // until the next layout.
    objc_release(env, label);
  }
}

std::span<const HostClassDescriptor> uikit_bar_classes() { return kNavigationBarsClasses; }

}  // namespace vh
