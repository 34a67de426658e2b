/*
 * Backs the guest's UIAlertView with host functions that work on one record per alert, looked up
 * by the alert's guest address. The title, message and button titles are kept there as owned
 * copies, while the delegate is stored without a retain. Showing an alert retains it, tells the
 * delegate and queues a dialog record of host strings on the modal overlay; dismissing removes
 * that record, tells the delegate and gives the retain back. Guest code can run inside a delegate
 * callback, so show and dismiss read the visible flag again afterwards.
 */
#include "runtime/uikit/alert_view.h"

#include <string>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/alert_dialog.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/records/overlay.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

GuestAddr UIAlertView_init(Environment& env, GuestAddr self, GuestAddr, GuestAddr title, GuestAddr message,
                           GuestAddr delegate, GuestAddr cancel, GuestVarArgs others) {
  ui_view_create_layer(env, self, {{0, 0}, {284, 141}});
  // The copies are made before the record is fetched, so none of them runs between taking the
  // reference and filling it in. The argument list ends at its first null. A cancel title with
  // others A and B gives [cancel, A, B] and cancel index 0; without a cancel title it is [A, B]
  // and -1.
  GuestAddr title_copy = objc_copy(env, title), message_copy = objc_copy(env, message);
  std::vector<GuestAddr> buttons;
  if (cancel) buttons.push_back(objc_copy(env, cancel));
  for (GuestAddr t = others.next_u32(); t; t = others.next_u32()) buttons.push_back(objc_copy(env, t));
  UiAlertViewState& s = ui_alert_state(env, self);
  // The old values are set aside and released only after the new ones are stored, so the record
  // never points at a released object.
  std::vector<GuestAddr> old_buttons = std::move(s.button_titles);
  GuestAddr old_title = s.title, old_message = s.message;
  s.title = title_copy;
  s.message = message_copy;
  s.delegate = delegate;
  s.button_titles = std::move(buttons);
  s.cancel_button_index = cancel ? 0 : -1;
  for (GuestAddr b : old_buttons) objc_release(env, b);
  objc_release(env, old_title);
  objc_release(env, old_message);
  return self;
}

int32_t UIAlertView_addButton(Environment& env, GuestAddr self, GuestAddr, GuestAddr title) {
  // The record owns this copy. The result is the new title's index: 0 in an alert without buttons,
  // 2 after a cancel button and one other.
  GuestAddr c = objc_copy(env, title);
  std::vector<GuestAddr>& buttons = ui_alert_state(env, self).button_titles;
  buttons.push_back(c);
  return int32_t(buttons.size() - 1);
}
int32_t UIAlertView_cancelButtonIndex(Environment& env, GuestAddr self, GuestAddr) {
  return ui_alert_state(env, self).cancel_button_index;
}
void UIAlertView_setCancelButtonIndex(Environment& env, GuestAddr self, GuestAddr, int32_t index) {
  ui_alert_state(env, self).cancel_button_index = index;
}
int32_t UIAlertView_numberOfButtons(Environment& env, GuestAddr self, GuestAddr) {
  return int32_t(ui_alert_state(env, self).button_titles.size());
}
GuestAddr UIAlertView_buttonTitleAtIndex(Environment& env, GuestAddr self, GuestAddr, int32_t index) {
  const std::vector<GuestAddr>& buttons = ui_alert_state(env, self).button_titles;
  // An index out of range gives null, not an exception. The sign is tested before the cast, which
  // would turn -1 into a huge size_t.
  return index >= 0 && size_t(index) < buttons.size() ? buttons[size_t(index)] : 0;
}
GuestAddr UIAlertView_delegate(Environment& env, GuestAddr self, GuestAddr) {
  return ui_alert_state(env, self).delegate;
}
void UIAlertView_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  ui_alert_state(env, self).delegate = delegate;
}
bool UIAlertView_isVisible(Environment& env, GuestAddr self, GuestAddr) { return ui_alert_state(env, self).visible; }

// A new title or message reaches the dialog on the screen too.
template <GuestAddr UiAlertViewState::*F>
void set_text(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  // F picks the record's field, and below it also decides which dialog field changes. Copying
  // before the release keeps the text alive when the guest passes back the very object the record
  // holds. A queued dialog has host strings taken at show time, so the new text must be written
  // into it; action sheets share the queue and are skipped.
  GuestAddr copy = objc_copy(env, text);
  GuestAddr old = std::exchange(ui_alert_state(env, self).*F, copy);
  objc_release(env, old);
  const std::string shown = ui_dialog_text(env, copy);
  ModalOverlayState& overlay = ui_modal_overlay_state(env);
  for (DialogRecord& d : overlay.dialog_queue)
    if (d.owner == self && !d.is_action_sheet) {
      (F == &UiAlertViewState::title ? d.title : d.message) = shown;
      overlay.redraw = true;
    }
}
template <GuestAddr UiAlertViewState::*F>
GuestAddr get_text(Environment& env, GuestAddr self, GuestAddr) {
  return ui_alert_state(env, self).*F;
}

// The first button that is not the cancel button; -1 without one.
int32_t UIAlertView_firstOtherButtonIndex(Environment& env, GuestAddr self, GuestAddr) {
  const UiAlertViewState& s = ui_alert_state(env, self);
  // With [cancel, A] and cancel index 0 the result is 1; with cancel index -1 it is 0; an alert
  // with only its cancel button gives -1.
  for (size_t i = 0; i < s.button_titles.size(); i++)
    if (int32_t(i) != s.cancel_button_index) return int32_t(i);
  return -1;
}
int32_t UIAlertView_alertViewStyle(Environment& env, GuestAddr self, GuestAddr) {
  return ui_alert_state(env, self).style;
}
void UIAlertView_setAlertViewStyle(Environment& env, GuestAddr self, GuestAddr, int32_t style) {
  ui_alert_state(env, self).style = style;
}
uint32_t text_field_count(int32_t style) { return style == 3 ? 2 : (style == 1 || style == 2) ? 1 : 0; }

// The style's text fields, made together on the first request: the password fields (the secure
// style's one, the login style's second) take secure entry.
GuestAddr UIAlertView_textFieldAtIndex(Environment& env, GuestAddr self, GuestAddr, int32_t index) {
  const int32_t style = ui_alert_state(env, self).style;
  // A style without fields has a count of 0, so every index raises there.
  const uint32_t count = text_field_count(style);
  if (index < 0 || uint32_t(index) >= count)
    objc_raise_exception(env, "NSRangeException",
                         "textFieldIndex (" + std::to_string(index) + ") is outside of the bounds of the array of text fields");
  // The fields are made as a whole set when the record has fewer than the style needs: one field
  // made under style 2 is replaced by two after a change to style 3. The record keeps the
  // reference from alloc, and the caller gets the pointer without a retain of its own.
  if (ui_alert_state(env, self).text_fields.size() < count) {
    std::vector<GuestAddr> made;
    for (uint32_t i = 0; i < count; i++) {
      GuestAddr field = objc_send_named(env, objc_class_by_name(env, "UITextField"), "alloc");
      field = objc_send_named(env, field, "initWithFrame:", ui_rect_words({{0, 0}, {260, 25}}));
      if (style == 1 || (style == 3 && i == 1)) objc_send_named(env, field, "setSecureTextEntry:", {1});
      made.push_back(field);
    }
    std::vector<GuestAddr> old = std::exchange(ui_alert_state(env, self).text_fields, std::move(made));
    for (GuestAddr f : old) objc_release(env, f);
  }
  return ui_alert_state(env, self).text_fields[size_t(index)];
}

void UIAlertView_show(Environment& env, GuestAddr self, GuestAddr) {
  if (ui_alert_state(env, self).visible) return;
  // Set before the delegate is told, so a show sent from a callback returns at once. The retain
  // keeps the alert alive on the screen even if the guest releases it; dismiss gives it back.
  ui_alert_state(env, self).visible = true;
  objc_retain(env, self);
  ui_alert_tell_delegate(env, self, "willPresentAlertView:");
  ui_alert_tell_delegate(env, self, "didPresentAlertView:");
  // A delegate that dismissed the alert while it was being presented leaves nothing to queue: a
  // record then would block every touch and outlive the alert.
  if (!ui_alert_state(env, self).visible) return;
  // The texts are read after both callbacks, so changes the delegate made in them are included.
  DialogRecord d;
  const UiAlertViewState& s = ui_alert_state(env, self);
  d.title = ui_dialog_text(env, s.title);
  d.message = ui_dialog_text(env, s.message);
  for (GuestAddr b : s.button_titles) d.button_titles.push_back(ui_dialog_text(env, b));
  d.owner = self;
  ModalOverlayState& overlay = ui_modal_overlay_state(env);
  overlay.dialog_queue.push_back(std::move(d));
  overlay.redraw = true;
}

void UIAlertView_dismiss(Environment& env, GuestAddr self, GuestAddr, int32_t index, uint32_t) {
  // This callback may itself dismiss the alert. The nested call has then done all the work and
  // given up the retain, so the second test keeps this one from releasing again.
  if (ui_alert_state(env, self).visible) ui_alert_tell_delegate(env, self, "alertView:willDismissWithButtonIndex:", index);
  if (!ui_alert_state(env, self).visible) return;
  // Cleared before the last callback, so a dismiss sent from there does nothing. The release comes
  // last because it may free the alert.
  ui_alert_state(env, self).visible = false;
  ui_dialog_overlay_remove_owner(env, self);
  ui_alert_tell_delegate(env, self, "alertView:didDismissWithButtonIndex:", index);
  objc_release(env, self);
}

void UIAlertView_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The lookup uses find, so an alert without a record does not get one here. The record leaves
  // the map before its objects are released, so nothing a release sets off can reach them through
  // it.
  auto& alerts = env_state<UiDialogsState>(env).alerts;
  if (auto it = alerts.find(self); it != alerts.end()) {
    UiAlertViewState s = std::move(it->second);
    alerts.erase(it);
    for (GuestAddr b : s.button_titles) objc_release(env, b);
    for (GuestAddr f : s.text_fields) objc_release(env, f);
    objc_release(env, s.title);
    objc_release(env, s.message);
  }
  ui_class_super_send(env, "UIView", "dealloc", self);
}

// The leaf entries only read or write the record; those that copy, release or send messages are
// left unmarked.
constexpr HostMethod kAlertViewMethods[] = {
    {"initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:", host_fn<&UIAlertView_init>},
    {"addButtonWithTitle:", host_fn<&UIAlertView_addButton>},
    {"cancelButtonIndex", host_fn<&UIAlertView_cancelButtonIndex>, HostCallKind::leaf},
    {"setCancelButtonIndex:", host_fn<&UIAlertView_setCancelButtonIndex>, HostCallKind::leaf},
    {"numberOfButtons", host_fn<&UIAlertView_numberOfButtons>, HostCallKind::leaf},
    {"buttonTitleAtIndex:", host_fn<&UIAlertView_buttonTitleAtIndex>, HostCallKind::leaf},
    {"delegate", host_fn<&UIAlertView_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&UIAlertView_setDelegate>, HostCallKind::leaf},
    {"show", host_fn<&UIAlertView_show>},
    {"dismissWithClickedButtonIndex:animated:", host_fn<&UIAlertView_dismiss>},
    {"isVisible", host_fn<&UIAlertView_isVisible>, HostCallKind::leaf},
    {"dealloc", host_fn<&UIAlertView_dealloc>},
    {"title", host_fn<&get_text<&UiAlertViewState::title>>, HostCallKind::leaf},
    {"setTitle:", host_fn<&set_text<&UiAlertViewState::title>>},
    {"message", host_fn<&get_text<&UiAlertViewState::message>>, HostCallKind::leaf},
    {"setMessage:", host_fn<&set_text<&UiAlertViewState::message>>},
    {"firstOtherButtonIndex", host_fn<&UIAlertView_firstOtherButtonIndex>, HostCallKind::leaf},
    {"alertViewStyle", host_fn<&UIAlertView_alertViewStyle>, HostCallKind::leaf},
    {"setAlertViewStyle:", host_fn<&UIAlertView_setAlertViewStyle>, HostCallKind::leaf},
    {"textFieldAtIndex:", host_fn<&UIAlertView_textFieldAtIndex>},
};

constexpr HostClassDescriptor kAlertViewClasses[] = {
    {"UIAlertView", {}, kAlertViewMethods, "UIView"},
};

}  // namespace

// The subscript inserts a missing record, so even a getter can create one.
UiAlertViewState& ui_alert_state(Environment& env, GuestAddr alert) {
  return env_state<UiDialogsState>(env).alerts[alert];
}

// The delegate is read anew for each callback, so one replaced between two callbacks gets the
// second.
void ui_alert_tell_delegate(Environment& env, GuestAddr alert, std::string_view selector, std::optional<int32_t> index) {
  ui_dialog_tell_delegate(env, ui_alert_state(env, alert).delegate, alert, selector, index);
}

std::span<const HostClassDescriptor> uikit_alert_classes() { return kAlertViewClasses; }

}  // namespace vh
