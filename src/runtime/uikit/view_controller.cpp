#include "runtime/uikit/view_controller.h"

#include <utility>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/kept_values.h"
#include "runtime/uikit/navigation.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/records/storyboard.h"
#include "runtime/uikit/records/view_controller.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/storyboard.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_controller_state.h"
#include "runtime/uikit/window.h"

namespace vh {

namespace {

// The controller's record, made (replacing a record of another type) when missing.
UiViewControllerCoreState& core(Environment& env, GuestAddr controller) {
  ObjcRuntime& rt = objc_runtime(env);
  if (UiViewControllerCoreState* c = objc_host_object_get_uiviewcontroller(rt, controller)) return *c;
  return objc_host_object_insert_uiviewcontroller(rt, controller, UiViewControllerCoreState{});
}
UiViewControllerCoreState* peek_core(Environment& env, GuestAddr controller) {
  return objc_host_object_get_uiviewcontroller(objc_runtime(env), controller);
}
UiViewControllerState& extra(Environment& env, GuestAddr controller) { return ui_ext_view_controller(env, controller); }
UiViewControllerState* peek_extra(Environment& env, GuestAddr controller) {
  return objc_record_peek_mut<UiViewControllerState>(env, controller);
}

GuestAddr UIViewController_init(Environment& env, GuestAddr self, GuestAddr) {
  return objc_send_named(env, self, "initWithNibName:bundle:", {0, 0});
}
GuestAddr UIViewController_initWithNibName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name, GuestAddr) {
  if (name) objc_send_named(env, name, "retain");
  objc_host_object_insert_uiviewcontroller(objc_runtime(env), self, UiViewControllerCoreState{0, name, 0});
  return self;
}
GuestAddr UIViewController_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr decoder) {
  auto object_for = [&](std::string_view key) -> GuestAddr {
    std::optional<ArchiveValue> v = ns_coder_lookup_key(env, decoder, key);
    return v ? ns_coder_decode_object_value(env, decoder, *v) : 0;
  };
  GuestAddr nib = object_for("UINibName");
  if (nib) nib = objc_send_named(env, nib, "copy");
  GuestAddr title = object_for("UITitle");
  if (title) title = objc_send_named(env, title, "copy");
  objc_host_object_insert_uiviewcontroller(objc_runtime(env), self, UiViewControllerCoreState{0, nib, title});
  // The view that came with the controller is loaded, but viewDidLoad is still owed: in a nib once
  // its outlets are connected, from any other archive at the first `view`.
  if (GuestAddr view = object_for("UIView")) {
    ui_view_controller_set_view(env, self, view);
    core(env, self).view_did_load_owed =
        ui_nib_decoding_in_progress(env, decoder) ? kViewDidLoadAfterConnections : kViewDidLoadAtNextView;
  }
  // A storyboard scene's controller names the objects of its view nib's placeholders; the
  // decoder answers the controller itself for references to it.
  if (GuestAddr table = object_for("UIExternalObjectsTableForViewLoading")) {
    objc_send_named(env, table, "retain");
    UiViewControllerStoryboardState& link = ui_ext_view_controller_storyboard(env, self);
    GuestAddr previous = link.view_nib_externals;
    link.view_nib_externals = table;
    if (previous) objc_send_named(env, previous, "release");
  }
  // Its navigation and tab bar items, as setTabBarItem: keeps them. The parent link is made by
  // the parent's own list of controllers ("UIViewControllers"), so the parent is only decoded.
  GuestAddr navigation_item = objc_retain(env, object_for("UINavigationItem"));
  GuestAddr tab_bar_item = objc_retain(env, object_for("UITabBarItem"));
  object_for("UIParentViewController");
  GuestAddr replaced[2] = {};
  if (navigation_item) replaced[0] = std::exchange(extra(env, self).navigation_item, navigation_item);
  if (tab_bar_item) replaced[1] = std::exchange(extra(env, self).tab_bar_item, tab_bar_item);
  for (GuestAddr old : replaced) objc_release(env, old);
  return self;
}

GuestAddr UIViewController_view(Environment& env, GuestAddr self, GuestAddr) {
  if (UiViewControllerCoreState& c = core(env, self); c.view) {
    if (c.view_did_load_owed == kViewDidLoadAfterConnections) c.view_did_load_owed = kViewDidLoadAskedEarly;
    if (c.view_did_load_owed != kViewDidLoadAtNextView) return c.view;
    c.view_did_load_owed = 0;
  } else {
    objc_send_named(env, self, "loadView");
    if (!core(env, self).view) env_guest_crash(env, "-[UIViewController loadView] did not set a view");
    core(env, self).view_did_load_owed = 0;
  }
  objc_send_named(env, self, "viewDidLoad");
  return core(env, self).view;
}

void UIViewController_loadView(Environment& env, GuestAddr self, GuestAddr) {
  std::optional<std::string> name;
  if (GuestAddr nib = core(env, self).nib_name) name = ns_string_to_utf8(env, nib);
  else name = ui_view_controller_load_view_from_nib(env, self);
  if (!name) {
    const CGRect f = ui_application_frame(env);
    GuestAddr view = objc_send_named(env, objc_class_by_name(env, "UIView"), "alloc");
    view = objc_send_named(env, view, "initWithFrame:",
                {std::bit_cast<uint32_t>(f.origin.x), std::bit_cast<uint32_t>(f.origin.y),
                 std::bit_cast<uint32_t>(f.size.width), std::bit_cast<uint32_t>(f.size.height)});
    if (view) {
      ui_view_controller_set_view(env, self, view);
      objc_send_named(env, view, "release");
    }
    return;
  }
  // A controller from a storyboard finds its view nib inside the storyboard's folder.
  std::optional<std::string> folder;
  GuestAddr externals = 0;
  if (UiViewControllerStoryboardState* link = objc_record_peek_mut<UiViewControllerStoryboardState>(env, self)) {
    externals = std::exchange(link->view_nib_externals, 0);
    if (link->storyboard)
      if (const UiStoryboardState* board = objc_host_object_get_uistoryboard(objc_runtime(env), link->storyboard))
        folder = board->folder_name;
  }
  const bool found = ui_nib_load_into_owner(env, *name, folder, self, ui_nib_external_objects_from_table(env, externals));
  if (externals) objc_send_named(env, externals, "release");
  if (!found) {
    objc_raise_exception(env, "NSInternalInconsistencyException", "Could not load NIB in bundle with name '" + *name + "'");
  }
}

void UIViewController_setView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  ui_view_controller_set_view(env, self, view);
}
bool UIViewController_isViewLoaded(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerCoreState* c = peek_core(env, self);
  return c && c->view;
}
void UIViewController_nothing(Environment&, GuestAddr, GuestAddr) {}
void UIViewController_nothing_1(Environment&, GuestAddr, GuestAddr, uint32_t) {}
void UIViewController_nothing_2(Environment&, GuestAddr, GuestAddr, uint32_t, double) {}

GuestAddr UIViewController_title(Environment& env, GuestAddr self, GuestAddr) { return core(env, self).title; }
void UIViewController_setTitle(Environment& env, GuestAddr self, GuestAddr, GuestAddr title) {
  GuestAddr copy = title ? objc_send_named(env, title, "copy") : 0;
  UiViewControllerCoreState& c = core(env, self);
  GuestAddr previous = c.title;
  c.title = copy;
  if (previous) objc_send_named(env, previous, "release");
  // The navigation and tab bar items follow the title, and so does the tab of the navigation
  // controller whose root this is.
  const UiViewControllerState* e = peek_extra(env, self);
  const GuestAddr items[2] = {e ? e->navigation_item : 0, e ? e->tab_bar_item : 0};
  const GuestAddr parent = e ? e->parent_view_controller : 0;
  for (GuestAddr item : items)
    if (item) objc_send_named(env, item, "setTitle:", {copy});
  if (parent && ui_navigation_controller_root(env, parent) == self)
    if (const UiViewControllerState* pe = peek_extra(env, parent); pe && pe->tab_bar_item)
      objc_send_named(env, pe->tab_bar_item, "setTitle:", {copy});
}

void UIViewController_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (UiViewControllerCoreState* c = peek_core(env, self)) {
    const UiViewControllerCoreState held = *c;
    if (held.view) {
      if (UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), held.view)) v->view_controller = 0;
      objc_send_named(env, held.view, "release");
    }
    if (held.nib_name) objc_send_named(env, held.nib_name, "release");
    if (held.title) objc_send_named(env, held.title, "release");
    if (UiViewControllerCoreState* again = peek_core(env, self)) *again = {};
  }
  if (std::optional<UiViewControllerState> e = ui_ext_take_view_controller(env, self)) {
    for (GuestAddr child : e->child_view_controllers)
      if (UiViewControllerState* ce = peek_extra(env, child)) ce->parent_view_controller = 0;
    for (GuestAddr child : e->child_view_controllers)
      if (child) objc_send_named(env, child, "release");
    for (GuestAddr o : {e->presented_view_controller, e->navigation_item, e->tab_bar_item, e->edit_button_item,
                        e->covered_view})
      if (o) objc_send_named(env, o, "release");
  }
  if (std::optional<UiViewControllerStoryboardState> s = ui_ext_take_view_controller_storyboard(env, self))
    for (GuestAddr o : {s->storyboard, s->view_nib_externals})
      if (o) objc_send_named(env, o, "release");
  if (std::optional<UiViewControllerPopoverToolbarState> p = ui_ext_take_view_controller_popover_toolbar(env, self))
    if (p->toolbar_items) objc_send_named(env, p->toolbar_items, "release");
  ui_kept_values_drop(env, self);
  objc_records_remove_object(env, self);
  objc_free_object(env, self);
}

GuestAddr UIViewController_nextResponder(Environment& env, GuestAddr self, GuestAddr) {
  if (const UiViewControllerCoreState* c = peek_core(env, self); c && c->view)
    if (const UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), c->view); v && v->superview)
      return v->superview;
  if (const UiViewControllerState* e = peek_extra(env, self))
    return e->parent_view_controller ? e->parent_view_controller : e->presenting_view_controller;
  return 0;
}

uint32_t UIViewController_interfaceOrientation(Environment& env, GuestAddr self, GuestAddr) {
  if (const UiViewControllerState* e = peek_extra(env, self); e && e->interface_orientation)
    return uint32_t(e->interface_orientation);
  const uint32_t current = ui_interface_orientation(env);
  if (current != 1 && !(objc_send_named(env, self, "shouldAutorotateToInterfaceOrientation:", {current}) & 0xff)) return 1;
  return current;
}
bool UIViewController_shouldAutorotate(Environment&, GuestAddr, GuestAddr, uint32_t orientation) {
  return orientation == 1;
}

bool UIViewController_wantsFullScreenLayout(Environment& env, GuestAddr self, GuestAddr) {
  return extra(env, self).wants_full_screen_layout;
}
void UIViewController_setWantsFullScreenLayout(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  extra(env, self).wants_full_screen_layout = (flag & 0xff) != 0;
}
bool UIViewController_hidesBottomBarWhenPushed(Environment& env, GuestAddr self, GuestAddr) {
  return extra(env, self).hides_bottom_bar_when_pushed;
}
void UIViewController_setHidesBottomBarWhenPushed(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  extra(env, self).hides_bottom_bar_when_pushed = (flag & 0xff) != 0;
}
bool UIViewController_isEditing(Environment& env, GuestAddr self, GuestAddr) { return extra(env, self).editing; }

// The edit button's look follows the editing flag: "Edit" bordered, or "Done" in the done style.
void show_editing(Environment& env, GuestAddr item, bool editing) {
  objc_send_named(env, item, "setTitle:", {ns_string_intern(env, editing ? "Done" : "Edit")});
  objc_send_named(env, item, "setStyle:", {editing ? 2u : 1u});
}
void UIViewController_setEditing(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  UiViewControllerState& e = extra(env, self);
  e.editing = (flag & 0xff) != 0;
  if (e.edit_button_item) show_editing(env, e.edit_button_item, e.editing);
}
void UIViewController_setEditingAnimated(Environment& env, GuestAddr self, GuestAddr sel, uint32_t flag, uint32_t) {
  UIViewController_setEditing(env, self, sel, flag);
}

// One item per controller; its touch sends the controller setEditing:animated: with the flag
// turned over, so an app's override of it runs.
GuestAddr UIViewController_editButtonItem(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr item = extra(env, self).edit_button_item) return item;
  GuestAddr item = objc_send_class_message(env, "UIBarButtonItem", "alloc", {}).first;
  item = objc_send_named(env, item, "initWithTitle:style:target:action:",
                         {ns_string_intern(env, "Edit"), 1, self, objc_intern_selector(env, "_vornhavenToggleEditing:")});
  extra(env, self).edit_button_item = item;
  show_editing(env, item, extra(env, self).editing);
  return item;
}
void UIViewController_toggleEditing(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  const bool editing = objc_send_named(env, self, "isEditing") & 0xff;
  objc_send_named(env, self, "setEditing:animated:", {editing ? 0u : 1u, 1});
}
int32_t UIViewController_modalTransitionStyle(Environment& env, GuestAddr self, GuestAddr) {
  return extra(env, self).modal_transition_style;
}
void UIViewController_setModalTransitionStyle(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  extra(env, self).modal_transition_style = v;
}
int32_t UIViewController_modalPresentationStyle(Environment& env, GuestAddr self, GuestAddr) {
  return extra(env, self).modal_presentation_style;
}
void UIViewController_setModalPresentationStyle(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  extra(env, self).modal_presentation_style = v;
}

// ---- the popover size, toolbar items and nib ----

// Whether the object's class has a method for the selector (a plain lookup, no forwarding).
bool implements(Environment& env, GuestAddr obj, std::string_view sel) {
  return obj && objc_responds_to_selector_named(env, obj, sel);
}

CGSize UIViewController_contentSizeForViewInPopover(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerPopoverToolbarState* r = objc_record_peek<UiViewControllerPopoverToolbarState>(env, self);
  if (!r || !r->popover_size_set) return {320, 1100};
  return {r->content_size_width, r->content_size_height};
}
void UIViewController_setContentSizeForViewInPopover(Environment& env, GuestAddr self, GuestAddr, CGSize size) {
  UiViewControllerPopoverToolbarState& r = ui_ext_view_controller_popover_toolbar(env, self);
  r.popover_size_set = 1;
  r.content_size_width = size.width;
  r.content_size_height = size.height;
}
GuestAddr UIViewController_toolbarItems(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerPopoverToolbarState* r = objc_record_peek<UiViewControllerPopoverToolbarState>(env, self);
  return r ? r->toolbar_items : 0;
}
// Stores a copy of the items; the navigation controller's toolbar shows them at once when the
// receiver is its top controller.
void UIViewController_setToolbarItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr items) {
  GuestAddr copy = items ? objc_send_named(env, items, "copy") : 0;
  UiViewControllerPopoverToolbarState& r = ui_ext_view_controller_popover_toolbar(env, self);
  GuestAddr old = r.toolbar_items;
  r.toolbar_items = copy;
  if (old) objc_release(env, old);
  GuestAddr nav = objc_send_named(env, self, "navigationController");
  if (!nav || !implements(env, nav, "topViewController") || objc_send_named(env, nav, "topViewController") != self) return;
  if (!implements(env, nav, "toolbar")) return;
  GuestAddr toolbar = objc_send_named(env, nav, "toolbar");
  if (implements(env, toolbar, "setItems:animated:")) objc_send_named(env, toolbar, "setItems:animated:", {copy, 0});
}
void UIViewController_setToolbarItems_animated(Environment& env, GuestAddr self, GuestAddr, GuestAddr items, uint32_t) {
  UIViewController_setToolbarItems(env, self, 0, items);
}
GuestAddr UIViewController_nibName(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerCoreState* c = objc_host_object_get_uiviewcontroller(objc_runtime(env), self);
  return c ? c->nib_name : 0;
}
GuestAddr UIViewController_nibBundle(Environment& env, GuestAddr, GuestAddr) {
  return objc_send_class_message(env, "NSBundle", "mainBundle", {}).first;
}

constexpr HostMethod kControllerClassMethods[] = {
    {"attemptRotationToDeviceOrientation", host_fn<&UIViewController_nothing>, HostCallKind::leaf},
};
constexpr HostMethod kViewControllerMethods[] = {
    {"init", host_fn<&UIViewController_init>},
    {"initWithNibName:bundle:", host_fn<&UIViewController_initWithNibName>},
    {"initWithCoder:", host_fn<&UIViewController_initWithCoder>},
    {"view", host_fn<&UIViewController_view>},
    {"loadView", host_fn<&UIViewController_loadView>},
    {"setView:", host_fn<&UIViewController_setView>},
    {"isViewLoaded", host_fn<&UIViewController_isViewLoaded>, HostCallKind::leaf},
    {"viewDidLoad", host_fn<&UIViewController_nothing>, HostCallKind::leaf},
    {"viewDidUnload", host_fn<&UIViewController_nothing>, HostCallKind::leaf},
    {"viewWillAppear:", host_fn<&UIViewController_nothing_1>, HostCallKind::leaf},
    {"viewDidAppear:", host_fn<&UIViewController_nothing_1>, HostCallKind::leaf},
    {"viewWillDisappear:", host_fn<&UIViewController_nothing_1>, HostCallKind::leaf},
    {"viewDidDisappear:", host_fn<&UIViewController_nothing_1>, HostCallKind::leaf},
    {"didReceiveMemoryWarning", host_fn<&UIViewController_nothing>, HostCallKind::leaf},
    {"title", host_fn<&UIViewController_title>},
    {"setTitle:", host_fn<&UIViewController_setTitle>},
    {"dealloc", host_fn<&UIViewController_dealloc>},
    {"nextResponder", host_fn<&UIViewController_nextResponder>, HostCallKind::leaf},
    {"interfaceOrientation", host_fn<&UIViewController_interfaceOrientation>},
    {"shouldAutorotateToInterfaceOrientation:", host_fn<&UIViewController_shouldAutorotate>, HostCallKind::leaf},
    {"willRotateToInterfaceOrientation:duration:", host_fn<&UIViewController_nothing_2>, HostCallKind::leaf},
    {"willAnimateRotationToInterfaceOrientation:duration:", host_fn<&UIViewController_nothing_2>, HostCallKind::leaf},
    {"didRotateFromInterfaceOrientation:", host_fn<&UIViewController_nothing_1>, HostCallKind::leaf},
    {"wantsFullScreenLayout", host_fn<&UIViewController_wantsFullScreenLayout>},
    {"setWantsFullScreenLayout:", host_fn<&UIViewController_setWantsFullScreenLayout>},
    {"hidesBottomBarWhenPushed", host_fn<&UIViewController_hidesBottomBarWhenPushed>},
    {"setHidesBottomBarWhenPushed:", host_fn<&UIViewController_setHidesBottomBarWhenPushed>},
    {"isEditing", host_fn<&UIViewController_isEditing>},
    {"setEditing:", host_fn<&UIViewController_setEditing>},
    {"setEditing:animated:", host_fn<&UIViewController_setEditingAnimated>},
    {"editButtonItem", host_fn<&UIViewController_editButtonItem>},
    {"_vornhavenToggleEditing:", host_fn<&UIViewController_toggleEditing>},
    {"modalTransitionStyle", host_fn<&UIViewController_modalTransitionStyle>},
    {"setModalTransitionStyle:", host_fn<&UIViewController_setModalTransitionStyle>},
    {"modalPresentationStyle", host_fn<&UIViewController_modalPresentationStyle>},
    {"setModalPresentationStyle:", host_fn<&UIViewController_setModalPresentationStyle>},
    {"contentSizeForViewInPopover", host_fn<&UIViewController_contentSizeForViewInPopover>, HostCallKind::leaf},
    {"setContentSizeForViewInPopover:", host_fn<&UIViewController_setContentSizeForViewInPopover>,
     HostCallKind::leaf},
    {"toolbarItems", host_fn<&UIViewController_toolbarItems>, HostCallKind::leaf},
    {"setToolbarItems:", host_fn<&UIViewController_setToolbarItems>},
    {"setToolbarItems:animated:", host_fn<&UIViewController_setToolbarItems_animated>},
    {"nibName", host_fn<&UIViewController_nibName>, HostCallKind::leaf},
    {"nibBundle", host_fn<&UIViewController_nibBundle>},
};
constexpr HostClassDescriptor kViewControllerClasses[] = {
    {"UIViewController", kControllerClassMethods, kViewControllerMethods, "UIResponder"},
};

}  // namespace

void ui_view_controller_nib_connected(Environment& env, GuestAddr object) {
  UiViewControllerCoreState* c = peek_core(env, object);
  if (!c || !c->view) return;
  if (c->view_did_load_owed == kViewDidLoadAfterConnections) c->view_did_load_owed = kViewDidLoadAtNextView;
  if (c->view_did_load_owed != kViewDidLoadAskedEarly) return;
  c->view_did_load_owed = 0;
  objc_send_named(env, object, "viewDidLoad");
}

std::optional<std::string> ui_view_controller_load_view_from_nib(Environment& env, GuestAddr controller) {
  GuestAddr cls = env_cpu(env).memory().read_u32(controller);
  std::string name(objc_class_name(objc_runtime(env), cls));
  if (ui_nib_find_bytes(env, name, std::nullopt)) return name;
  constexpr std::string_view kSuffix = "Controller";
  if (name.size() >= kSuffix.size() && name.ends_with(kSuffix)) {
    std::string shorter = name.substr(0, name.size() - kSuffix.size());
    if (ui_nib_find_bytes(env, shorter, std::nullopt)) return shorter;
  }
  return std::nullopt;
}

std::span<const HostClassDescriptor> uikit_view_controller_classes() { return kViewControllerClasses; }

}  // namespace vh
