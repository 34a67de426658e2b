/*
 * Implements UIActionSheet, whose button titles sit in one list where a button is known by its
 * index. Showing marks the sheet visible, retains it and hands its texts to the dialog code; a tap
 * comes back through ui_action_sheet_button_clicked, which informs the delegate and dismisses the
 * sheet. Dismissal takes it off the overlay and drops the retain made on showing. The functions
 * share the UiActionSheetState found through ui_ext_action_sheet, which owns the titles but not
 * the delegate.
 */
#include "runtime/uikit/picker_sheet.h"

#include <optional>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/alert_dialog.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/records/content_views.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// Does nothing unless the sheet is visible, since otherwise there is no retain from show to give
// back. The delegate is read anew for the second message, so a change made during the first takes
// effect. The release comes last because it may free the sheet.
void dismiss(Environment& env, GuestAddr sheet, int32_t index) {
  if (!ui_ext_action_sheet(env, sheet).visible) return;
  ui_dialog_tell_delegate(env, ui_ext_action_sheet(env, sheet).delegate, sheet, "actionSheet:willDismissWithButtonIndex:", index);
  ui_ext_action_sheet(env, sheet).visible = false;
  ui_dialog_overlay_remove_owner(env, sheet);
  ui_dialog_tell_delegate(env, ui_ext_action_sheet(env, sheet).delegate, sheet, "actionSheet:didDismissWithButtonIndex:", index);
  objc_release(env, sheet);
}

// Button order is destructive, others, cancel. With Delete, A, B and Cancel, destructive is 0,
// first other 1 and cancel 3; a missing destructive or cancel button gets -1. Titles are copied,
// while the delegate is stored without a retain.
GuestAddr UIActionSheet_init(Environment& env, GuestAddr self, GuestAddr, GuestAddr title, GuestAddr delegate,
                             GuestAddr cancel, GuestAddr destructive, GuestAddr first_other, GuestVarArgs others) {
  ui_view_create_layer(env, self, {{0, 0}, {320, 200}});
  GuestAddr title_copy = objc_copy(env, title);
  std::vector<GuestAddr> buttons;
  if (destructive) buttons.push_back(objc_copy(env, destructive));
  // The first other title is a named argument and the rest follow as varargs up to a nil. If the
  // first is nil, the varargs are not read at all.
  for (GuestAddr t = first_other; t; t = others.next_u32()) buttons.push_back(objc_copy(env, t));
  if (cancel) buttons.push_back(objc_copy(env, cancel));
  UiActionSheetState& s = ui_ext_action_sheet(env, self);
  // Earlier titles are set aside and released once the new ones are in, so a repeated init does
  // not leak them.
  std::vector<GuestAddr> old_buttons = std::move(s.button_titles);
  GuestAddr old_title = s.title;
  s.title = title_copy;
  s.delegate = delegate;
  s.destructive_button_index = destructive ? 0 : -1;
  s.first_other_button_index = destructive ? 1 : 0;
  s.cancel_button_index = cancel ? int32_t(buttons.size() - 1) : -1;
  s.button_titles = std::move(buttons);
  for (GuestAddr b : old_buttons) objc_release(env, b);
  objc_release(env, old_title);
  return self;
}

// Appends after the present buttons, cancel included, so existing indexes keep their meaning: on a
// sheet with four buttons the new one gets 4.
int32_t UIActionSheet_addButton(Environment& env, GuestAddr self, GuestAddr, GuestAddr title) {
  GuestAddr c = objc_copy(env, title);
  std::vector<GuestAddr>& buttons = ui_ext_action_sheet(env, self).button_titles;
  buttons.push_back(c);
  return int32_t(buttons.size() - 1);
}
int32_t UIActionSheet_numberOfButtons(Environment& env, GuestAddr self, GuestAddr) {
  return int32_t(ui_ext_action_sheet(env, self).button_titles.size());
}
// An index out of range, such as the -1 of an absent cancel button, gives nil. The sign is tested
// first because the cast would turn -1 into a huge number.
GuestAddr UIActionSheet_buttonTitleAtIndex(Environment& env, GuestAddr self, GuestAddr, int32_t index) {
  const std::vector<GuestAddr>& buttons = ui_ext_action_sheet(env, self).button_titles;
  return index >= 0 && size_t(index) < buttons.size() ? buttons[size_t(index)] : 0;
}
GuestAddr UIActionSheet_title(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_action_sheet(env, self).title; }
void UIActionSheet_setTitle(Environment& env, GuestAddr self, GuestAddr, GuestAddr title) {
  GuestAddr c = objc_copy(env, title);
  GuestAddr old = ui_ext_action_sheet(env, self).title;
  ui_ext_action_sheet(env, self).title = c;
  objc_release(env, old);
}
template <auto Field>
int32_t get_index(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_action_sheet(env, self).*Field;
}
template <auto Field>
void set_index(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  ui_ext_action_sheet(env, self).*Field = v;
}
GuestAddr UIActionSheet_delegate(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_action_sheet(env, self).delegate; }
void UIActionSheet_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr d) { ui_ext_action_sheet(env, self).delegate = d; }
// The stored index is set even when there are no other buttons, so it is checked here. With just a
// destructive and a cancel button it is 1, which is the cancel button, and the answer is -1.
int32_t UIActionSheet_firstOther(Environment& env, GuestAddr self, GuestAddr) {
  const UiActionSheetState& s = ui_ext_action_sheet(env, self);
  int32_t i = s.first_other_button_index;
  return i >= 0 && size_t(i) < s.button_titles.size() && i != s.cancel_button_index ? i : -1;
}
bool UIActionSheet_isVisible(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_action_sheet(env, self).visible; }

// The sheet is marked visible and retained before the delegate hears of it: a second show from
// that callback returns at once, and a dismissal from there finds a visible sheet. The retain
// keeps the sheet alive while it is up, even if the app drops its own reference.
void show(Environment& env, GuestAddr self) {
  if (ui_ext_action_sheet(env, self).visible) return;
  ui_ext_action_sheet(env, self).visible = true;
  objc_retain(env, self);
  GuestAddr delegate = ui_ext_action_sheet(env, self).delegate;
  ui_dialog_tell_delegate(env, delegate, self, "willPresentActionSheet:");
  // A delegate that dismissed the sheet there leaves nothing to queue: a record would show a
  // hidden, perhaps freed, sheet.
  if (!ui_ext_action_sheet(env, self).visible) return;
  const UiActionSheetState& s = ui_ext_action_sheet(env, self);
  std::vector<std::string> titles;
  for (GuestAddr b : s.button_titles) titles.push_back(ui_dialog_text(env, b));
  // An absent button, stored as -1, becomes an empty optional instead of a large unsigned index.
  auto index = [](int32_t i) { return i >= 0 ? std::optional<uint32_t>(uint32_t(i)) : std::nullopt; };
  ui_action_sheet_present(env, self, ui_dialog_text(env, s.title), std::move(titles), index(s.cancel_button_index),
                          index(s.destructive_button_index));
  ui_dialog_tell_delegate(env, delegate, self, "didPresentActionSheet:");
}
void UIActionSheet_showIn(Environment& env, GuestAddr self, GuestAddr, GuestAddr) { show(env, self); }
void UIActionSheet_showFromRect(Environment& env, GuestAddr self, GuestAddr, CGRect, GuestAddr, uint32_t) {
  show(env, self);
}
// Goes through message dispatch with a nil view, so a subclass that overrides showInView: gets
// this call too.
void UIActionSheet_showFromBarButtonItem(Environment& env, GuestAddr self, GuestAddr, GuestAddr, uint32_t) {
  objc_send_message(env, self, objc_intern_selector(env, "showInView:"), {0});
}
void UIActionSheet_dismiss(Environment& env, GuestAddr self, GuestAddr, int32_t index, uint32_t) {
  dismiss(env, self, index);
}

// The delegate was not retained, so just the title copies are released, before the superclass ends
// the object's life.
void UIActionSheet_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<UiActionSheetState> s = ui_ext_take_action_sheet(env, self)) {
    objc_release(env, s->title);
    for (GuestAddr b : s->button_titles) objc_release(env, b);
  }
  ui_class_super_send(env, "UIView", "dealloc", self);
}

// The view, tab bar and toolbar selectors share one function because it ignores its argument.
constexpr HostMethod kPickerSheetMethods[] = {
    {"initWithTitle:delegate:cancelButtonTitle:destructiveButtonTitle:otherButtonTitles:",
     host_fn<&UIActionSheet_init>},
    {"addButtonWithTitle:", host_fn<&UIActionSheet_addButton>},
    {"numberOfButtons", host_fn<&UIActionSheet_numberOfButtons>, HostCallKind::leaf},
    {"buttonTitleAtIndex:", host_fn<&UIActionSheet_buttonTitleAtIndex>, HostCallKind::leaf},
    {"title", host_fn<&UIActionSheet_title>, HostCallKind::leaf},
    {"setTitle:", host_fn<&UIActionSheet_setTitle>},
    {"delegate", host_fn<&UIActionSheet_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&UIActionSheet_setDelegate>, HostCallKind::leaf},
    {"cancelButtonIndex", host_fn<&get_index<&UiActionSheetState::cancel_button_index>>, HostCallKind::leaf},
    {"setCancelButtonIndex:", host_fn<&set_index<&UiActionSheetState::cancel_button_index>>, HostCallKind::leaf},
    {"destructiveButtonIndex", host_fn<&get_index<&UiActionSheetState::destructive_button_index>>, HostCallKind::leaf},
    {"setDestructiveButtonIndex:", host_fn<&set_index<&UiActionSheetState::destructive_button_index>>, HostCallKind::leaf},
    {"firstOtherButtonIndex", host_fn<&UIActionSheet_firstOther>, HostCallKind::leaf},
    {"actionSheetStyle", host_fn<&get_index<&UiActionSheetState::action_sheet_style>>, HostCallKind::leaf},
    {"setActionSheetStyle:", host_fn<&set_index<&UiActionSheetState::action_sheet_style>>, HostCallKind::leaf},
    {"isVisible", host_fn<&UIActionSheet_isVisible>, HostCallKind::leaf},
    {"showInView:", host_fn<&UIActionSheet_showIn>},
    {"showFromTabBar:", host_fn<&UIActionSheet_showIn>},
    {"showFromToolbar:", host_fn<&UIActionSheet_showIn>},
    {"showFromRect:inView:animated:", host_fn<&UIActionSheet_showFromRect>},
    {"showFromBarButtonItem:animated:", host_fn<&UIActionSheet_showFromBarButtonItem>},
    {"dismissWithClickedButtonIndex:animated:", host_fn<&UIActionSheet_dismiss>},
    {"dealloc", host_fn<&UIActionSheet_dealloc>},
};

constexpr HostClassDescriptor kPickerSheetClasses[] = {
    {"UIActionSheet", {}, kPickerSheetMethods, "UIView"},
};

}  // namespace

// A tap on the cancel button sends actionSheetCancel: first and then, as for other buttons,
// actionSheet:clickedButtonAtIndex:. Both come before the two messages sent by dismiss, which also
// runs when there is no delegate.
void ui_action_sheet_button_clicked(Environment& env, GuestAddr sheet, uint32_t index) {
  GuestAddr delegate = ui_ext_action_sheet(env, sheet).delegate;
  if (delegate) {
    if (int32_t(index) == ui_ext_action_sheet(env, sheet).cancel_button_index) ui_dialog_tell_delegate(env, delegate, sheet, "actionSheetCancel:");
    ui_dialog_tell_delegate(env, delegate, sheet, "actionSheet:clickedButtonAtIndex:", int32_t(index));
  }
  dismiss(env, sheet, int32_t(index));
}

std::span<const HostClassDescriptor> uikit_action_sheet_classes() { return kPickerSheetClasses; }

}  // namespace vh
