// UITableViewController, a view controller whose view is a table view wired to it as data source
// and delegate.
#include "runtime/uikit/controls.h"

#include <array>
#include <bit>
#include <optional>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/navigation.h"
#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/screen.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view_controller.h"
#include "runtime/uikit/view_controller_state.h"

namespace vh {

namespace {

// Gives the guest a table view controller on top of UIViewController's host implementation. The
// initialisers go through initWithNibName:bundle: and record the style; loadView later either
// takes the nib's table or builds one with that style and names the controller as its data source
// and delegate. The record behind rec holds one reference to the table and the selection flag, and
// keep_table_view and dealloc are where that reference is given up. Asking for tableView loads the
// view when no table is held yet, and viewWillAppear: fills the table and clears its selection.
UiTableViewControllerState& rec(Environment& env, GuestAddr self) { return ui_ext_table_view_controller(env, self); }
// The flag defaults to YES until the app sets it.
bool clears_selection(const UiTableViewControllerState& r) {
  return r.clears_selection_on_view_will_appear_set ? r.clears_selection_on_view_will_appear : true;
}
// Keeps `table` (whose reference the caller hands over) as the controller's table view.
void keep_table_view(Environment& env, GuestAddr self, GuestAddr table) {
  // The new table is stored before the old one is released, because a release can run dealloc code
  // that asks this controller for its table. Passing the table already held balances out: the
  // caller's retain adds one reference and this release takes one away.
  UiTableViewControllerState& r = rec(env, self);
  GuestAddr old = r.table_view;
  r.table_view = table;
  objc_release(env, old);
}

GuestAddr TVC_init(Environment& env, GuestAddr self, GuestAddr) {
  // Sent as a message, so a subclass's own initWithNibName:bundle: runs. The record belongs to the
  // object answered, which need not be the receiver.
  GuestAddr obj = objc_send_named(env, self, "initWithNibName:bundle:", {0, 0});
  if (obj) rec(env, obj);
  return obj;
}
GuestAddr TVC_initWithStyle(Environment& env, GuestAddr self, GuestAddr, int32_t style) {
  GuestAddr obj = objc_send_named(env, self, "initWithNibName:bundle:", {0, 0});
  if (obj) rec(env, obj).style = style;
  return obj;
}
void TVC_loadView(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerCoreState* core = objc_host_object_get_uiviewcontroller(objc_runtime(env), self);
  // The nib lookup runs only when the record names no nib; either one hands the loading to
  // UIViewController's loadView.
  const bool from_nib = (core && core->nib_name) || ui_view_controller_load_view_from_nib(env, self).has_value();
  if (from_nib) {
    ui_view_controller_super_send(env, self, "loadView");
    GuestAddr view = ui_controller_loaded_view(env, self);
    // The nib's root view is retained as the table only if it is a table view and loading has not
    // already set one. With any other root, tableView can answer nil.
    if (view && objc_is_kind_of_class_named(env, view, "UITableView") && !rec(env, self).table_view)
      rec(env, self).table_view = objc_retain(env, view);
    return;
  }
  const UiScreenGeometry g = ui_screen_geometry(env);
  const float top = uikit_state(env).app.status_bar_hidden ? 0.0f : 20.0f;
  // On a 320 by 480 screen the frame is 0, 20, 320, 460 with the status bar showing, and 0, 0,
  // 320, 480 with it hidden.
  const std::array<uint32_t, 4> frame = ui_rect_words(CGRect{{0, top}, {g.portrait_width, g.portrait_height - top}});
  GuestAddr table = objc_send_named(env, objc_class_by_name(env, "UITableView"), "alloc");
  table = objc_send_named(env, table, "initWithFrame:style:", {frame[0], frame[1], frame[2], frame[3], uint32_t(rec(env, self).style)});
  objc_send_named(env, table, "setDataSource:", {self});
  objc_send_named(env, table, "setDelegate:", {self});
  // 18 is 2 + 16, flexible width and flexible height.
  objc_send_named(env, table, "setAutoresizingMask:", {18});
  objc_send_named(env, self, "setView:", {table});
  // The reference from alloc passes to the record here, so no release follows.
  keep_table_view(env, self, table);
}
GuestAddr TVC_tableView(Environment& env, GuestAddr self, GuestAddr) {
  if (!rec(env, self).table_view) objc_send_named(env, self, "view");
  return rec(env, self).table_view;
}
void TVC_setTableView(Environment& env, GuestAddr self, GuestAddr, GuestAddr table) {
  keep_table_view(env, self, objc_retain(env, table));
  objc_send_named(env, self, "setView:", {table});
}
bool TVC_clearsSelection(Environment& env, GuestAddr self, GuestAddr) { return clears_selection(rec(env, self)); }
void TVC_setClearsSelection(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  UiTableViewControllerState& r = rec(env, self);
  // A BOOL fills only the low byte of its argument word, so 0x100 counts as NO.
  r.clears_selection_on_view_will_appear = (flag & 0xff) != 0;
  r.clears_selection_on_view_will_appear_set = true;
}
void TVC_viewWillAppear(Environment& env, GuestAddr self, GuestAddr, uint32_t animated) {
  const uint32_t flag = (animated & 0xff) != 0 ? 1 : 0;
  ui_view_controller_super_send(env, self, "viewWillAppear:", {flag});
  GuestAddr table = rec(env, self).table_view;
  if (!table) return;
  // A table whose data source has no sections answers 0 every time, and so is reloaded at each
  // appearance.
  if (objc_send_named(env, table, "numberOfSections") == 0) objc_send_named(env, table, "reloadData");
  // The record is fetched again because the messages above can run app code.
  if (!clears_selection(rec(env, self))) return;
  if (GuestAddr path = objc_send_named(env, table, "indexPathForSelectedRow"))
    objc_send_named(env, table, "deselectRowAtIndexPath:animated:", {path, flag});
}
void TVC_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The record is taken out before the table goes, and both before UIViewController's dealloc ends
  // the object.
  if (std::optional<UiTableViewControllerState> r = ui_ext_take_table_view_controller(env, self))
    objc_release(env, r->table_view);
  ui_view_controller_super_send(env, self, "dealloc");
}

// Only the two selection flag accessors are leaf calls: they touch the record and send no message.
constexpr HostMethod kTableViewControllerMethods[] = {
    {"init", host_fn<&TVC_init>},
    {"initWithStyle:", host_fn<&TVC_initWithStyle>},
    {"loadView", host_fn<&TVC_loadView>},
    {"tableView", host_fn<&TVC_tableView>},
    {"setTableView:", host_fn<&TVC_setTableView>},
    {"clearsSelectionOnViewWillAppear", host_fn<&TVC_clearsSelection>, HostCallKind::leaf},
    {"setClearsSelectionOnViewWillAppear:", host_fn<&TVC_setClearsSelection>, HostCallKind::leaf},
    {"viewWillAppear:", host_fn<&TVC_viewWillAppear>},
    {"dealloc", host_fn<&TVC_dealloc>},
};
constexpr HostClassDescriptor kControlsClasses[] = {
    {"UITableViewController", {}, kTableViewControllerMethods, "UIViewController"},
};

}  // namespace

std::span<const HostClassDescriptor> uikit_table_view_controller_classes() { return kControlsClasses; }

}  // namespace vh
