// UITextField and UITextView: the record, the property methods both classes share, the delegate's
// questions, the font rule, nib keys, initialisers and dealloc, focus and the touch methods.
#include "runtime/uikit/textinput.h"

#include <bit>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/keyboard.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/records/content_views.h"
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/scrollview.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/textinput_methods.h"
#include "runtime/uikit/touch.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// Posts with no user info. The name goes through ns_string_intern, so callers may pass a temporary
// string, as ui_text_input_report does.
void post(Environment& env, std::string_view name, GuestAddr object) {
  ns_notification_center_post(env, ns_notification_new_autoreleased(env, ns_string_intern(env, name), object, 0));
}

// ---- the property methods ----

GuestAddr UITextInput_text(Environment& env, GuestAddr self, GuestAddr) {
  // The text is copied out of the record before the string object is made, so no reference into
  // the record is held across that call. The caller gets an autoreleased string.
  std::string text = ui_ext_text_input(env, self).text;
  return ns_string_new_autoreleased(env, text);
}

// One getter serves every plain field, with the member pointer choosing which. Object fields come
// back as the bare address, without a retain, so the caller must retain one it wants to keep.
template <auto F>
auto get_field(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_text_input(env, self).*F;
}
// Stores a word or a BOOL's low byte; marks the view for display when kMark.
template <int32_t UiTextInputState::*F, bool kMark = true>
void set_int(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  // An unchanged value returns here, which avoids a needless redraw. When the peek finds no record
  // there is nothing to compare, and the value is stored through ui_ext_text_input.
  if (const UiTextInputState* now = objc_record_peek<UiTextInputState>(env, self); now && now->*F == v) return;
  ui_ext_text_input(env, self).*F = v;
  // kMark is false for the spell checking type, whose change therefore causes no redraw.
  if (kMark) ui_mark_for_display(env, self);
}
// The bool counterpart of set_int: the same early return for an unchanged value, but a change
// always marks the view for display.
template <bool UiTextInputState::*F>
void set_flag(Environment& env, GuestAddr self, GuestAddr, bool v) {
  if (const UiTextInputState* now = objc_record_peek<UiTextInputState>(env, self); now && now->*F == v) return;
  ui_ext_text_input(env, self).*F = v;
  ui_mark_for_display(env, self);
}
// Setter for object fields the record owns. Each field set through it must also be in
// ui_text_input_drop's release list, or its last value would leak.
template <GuestAddr UiTextInputState::*F>
void set_retained(Environment& env, GuestAddr self, GuestAddr, GuestAddr v) {
  if (const UiTextInputState* now = objc_record_peek<UiTextInputState>(env, self); now && now->*F == v) return;
  // The new object is retained first and the old one released only after the field has been
  // replaced. Code run by the release therefore finds the new value in the record, never the
  // address of an object that may be gone.
  if (v) objc_retain(env, v);
  UiTextInputState& r = ui_ext_text_input(env, self);
  GuestAddr old = r.*F;
  r.*F = v;
  if (old) objc_release(env, old);
  ui_mark_for_display(env, self);
}

// The delegate is stored without a retain, which is why ui_text_input_drop does not release it.
// The delegate's owner has to clear it before the delegate goes away.
void UITextInput_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  UiTextInputState& r = ui_ext_text_input(env, self);
  r.delegate = delegate;
  // A text view is also a scroll view with a delegate field of its own, so both records must name
  // the same object. Setting only one would split the editing and scrolling messages between two
  // delegates.
  if (r.is_text_view) ui_ext_scroll_view(env, self).delegate = delegate;
}
bool UITextInput_hasText(Environment& env, GuestAddr self, GuestAddr) { return !ui_ext_text_input(env, self).text.empty(); }
bool UITextInput_canBecomeFirstResponder(Environment&, GuestAddr, GuestAddr) { return true; }
bool UITextInput_becomeFirstResponder(Environment& env, GuestAddr self, GuestAddr) {
  // All the work, including the delegate's question and the resigning of the previous responder,
  // is in ui_text_input_begin_editing. A false result means that focus was not taken.
  return ui_text_input_begin_editing(env, self);
}
bool UITextInput_resignFirstResponder(Environment& env, GuestAddr self, GuestAddr) {
  // Not forced, so the delegate may refuse, and the answer is then false with editing still on.
  return ui_text_input_end_editing(env, self, false);
}

GuestAddr UITextField_placeholder(Environment& env, GuestAddr self, GuestAddr) {
  // The optional keeps "no placeholder" apart from an empty one: the first is returned as nil, the
  // second as an empty string object.
  std::optional<std::string> p = ui_ext_text_input(env, self).placeholder;
  return p ? ns_string_new_autoreleased(env, *p) : 0;
}
void UITextField_setPlaceholder(Environment& env, GuestAddr self, GuestAddr, GuestAddr text) {
  std::optional<std::string> p;
  if (text) p = ns_string_to_utf8(env, text);
  // Compares the optionals as a whole, so going from nil to an empty string counts as a change and
  // is stored.
  if (const UiTextInputState* now = objc_record_peek<UiTextInputState>(env, self); now && now->placeholder == p) return;
  ui_ext_text_input(env, self).placeholder = std::move(p);
  ui_mark_for_display(env, self);
}
void UITextField_setMinimumFontSize(Environment& env, GuestAddr self, GuestAddr, float size) {
  // Unlike the setters above, this one does not mark the view for display, so a new minimum shows
  // only at the next redraw that something else causes.
  ui_ext_text_input(env, self).minimum_font_size = size;
}

// ---- touches ----

CGPoint viewport_point(Environment& env, GuestAddr view, GuestAddr touches) {
  // Only the first member of the set is used, so further fingers are ignored. An empty set, or a
  // member that is not a touch, leaves the window point at (0, 0), which is still converted to the
  // view's coordinates.
  std::vector<GuestAddr> members = ns_set_to_vec(env, touches);
  CGPoint window_point{};
  if (!members.empty())
    if (const UiTouchState* t = objc_host_object_get_uitouch(objc_runtime(env), members[0])) window_point = t->location;
  return ui_touch_point_in_view(env, view, window_point);
}

void UITextInput_touchesBegan(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr) {
  // Text fields do not scroll, so a touch that begins or moves on one does nothing; they react
  // only when it ends. In a text view the began, moved and ended calls feed the same scroll
  // tracking and have to arrive in that order.
  if (!ui_ext_text_input(env, self).is_text_view) return;
  ui_scroll_view_touch_began(env, self, viewport_point(env, self, touches));
}
void UITextInput_touchesMoved(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr) {
  if (!ui_ext_text_input(env, self).is_text_view) return;
  ui_scroll_view_touch_moved(env, self, viewport_point(env, self, touches));
}
void UITextInput_touchesEnded(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  // A true answer from the scroll view ends the handling here, so that touch does not also open
  // the keyboard. For a text field the second call is never made.
  if (ui_ext_text_input(env, self).is_text_view && ui_scroll_view_touch_ended(env, self)) return;
  const UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), self);
  if (!v || !v->user_interaction_enabled) return;
  // Read before focus is requested, because ui_text_input_begin_editing also returns true for an
  // input that is already editing. Without it, each later tap on a focused field would throw the
  // caret to the end.
  const bool was_editing = ui_ext_text_input(env, self).editing;
  // A text field focused by a touch types after its text, as on the phone.
  if (ui_text_input_begin_editing(env, self) && !was_editing && !ui_ext_text_input(env, self).is_text_view) {
    UiTextInputState& r = ui_ext_text_input(env, self);
    // The caret is counted in UTF-16 units, not bytes or characters: after "a" and one emoji
    // outside the basic plane it is 3.
    r.caret_position = int32_t(ns_utf16_length(r.text));
    // Beginning to edit has already updated the shift state, but with the earlier caret; the caret
    // has moved since, so it is worked out again.
    ui_keyboard_update_shift(env);
  }
}

// Ends editing when the first responder is this view or lies beneath it. With no responder, or one
// elsewhere in the tree, there is nothing to end and the answer is true.
bool UIView_endEditing(Environment& env, GuestAddr self, GuestAddr, bool force) {
  GuestAddr f = uikit_state(env).first_responder;
  if (!f) return true;
  bool inside = false;
  uint32_t depth = 0;
  // Walks from the responder up through the superviews rather than searching down from self, so
  // the cost is the depth of one branch. The depth check stops the walk if the chain is too long
  // or loops.
  for (GuestAddr v = f; v && !inside; ++depth) {
    if (depth > kUiViewMaxDepth) ui_view_tree_too_deep(env);
    if (v == self) inside = true;
    const UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), v);
    // A responder that is not a view has no superview to follow, so the walk ends there and it
    // counts as outside unless it is self.
    if (!s) break;
    v = s->superview;
  }
  if (!inside) return true;
  if (ui_view_is_text_input(env, f)) return ui_text_input_end_editing(env, f, force);
  // Only text inputs know about force; another responder is asked in the ordinary way and may
  // refuse. A BOOL fills just the low byte of the result word, hence the mask.
  return (objc_send_named(env, f, "resignFirstResponder") & 0xFF) != 0;
}

// ---- initialisers and dealloc ----

GuestAddr UITextField_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  // The superclass initialiser may return another object or nil, so the record is set up on what
  // it returned and not on self.
  GuestAddr obj = ui_class_super_send(env, "UIControl", "initWithFrame:", self, ui_rect_words(frame)).first;
  if (obj) ui_ext_text_input(env, obj).editable = true;
  return obj;
}
GuestAddr UITextField_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Unlike the text view's version, this one sends nothing to the superclass: the view's
  // properties are decoded directly, then the text input keys.
  ui_nib_decode_view_properties(env, self, coder);
  ui_text_input_decode(env, self, coder);
  return self;
}
void UITextField_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Must come before the superclass's dealloc, since dropping the input still uses its record and
  // may have to clear the focus that points at it.
  ui_text_input_drop(env, self);
  ui_class_super_send(env, "UIControl", "dealloc", self);
}

GuestAddr UITextView_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  GuestAddr obj = ui_class_super_send(env, "UIScrollView", "initWithFrame:", self, ui_rect_words(frame)).first;
  if (!obj) return 0;
  UiTextInputState& r = ui_ext_text_input(env, obj);
  // Set before anything asks for the font or a delegate selector, because both depend on this
  // flag: it picks 12 points over 17 and "textView" over "textField".
  r.is_text_view = true;
  r.editable = true;
  GuestAddr white = ui_color_new(env, objc_class_by_name(env, "UIColor"), {1, 1, 1, 1});
  UiViewState& v = ui_view_state(env, obj);
  GuestAddr old = v.background_color;
  // The colour goes in without a further retain, so the view takes over the reference that came
  // with it. The previous background is released only once the field no longer names it.
  v.background_color = white;
  v.content_mode = 3;
  if (old) objc_release(env, old);
  return obj;
}
GuestAddr UITextView_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  ui_class_super_send(env, "UIScrollView", "initWithCoder:", self, {coder});
  ui_text_input_decode(env, self, coder);
  // Has to precede the content size update below: with no font in the nib, the default size
  // depends on this flag. The update also needs the decoded text, so it comes last.
  ui_ext_text_input(env, self).is_text_view = true;
  if (UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), self)) v->content_mode = 3;
  ui_text_view_update_content_size(env, self);
  return self;
}
void UITextView_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The same order as in the text field: the input's focus and owned objects go first, the scroll
  // view's own state after.
  ui_text_input_drop(env, self);
  ui_class_super_send(env, "UIScrollView", "dealloc", self);
}

// ---- the class tables ----

constexpr HostMethod kSharedMethods[] = {
    {"text", host_fn<&UITextInput_text>},
    {"setText:", host_fn<&UITextInput_setText>},
    {"font", host_fn<&get_field<&UiTextInputState::font>>, HostCallKind::leaf},
    {"setFont:", host_fn<&set_retained<&UiTextInputState::font>>},
    {"textColor", host_fn<&get_field<&UiTextInputState::text_color>>, HostCallKind::leaf},
    {"setTextColor:", host_fn<&set_retained<&UiTextInputState::text_color>>},
    {"textAlignment", host_fn<&get_field<&UiTextInputState::text_alignment>>, HostCallKind::leaf},
    {"setTextAlignment:", host_fn<&set_int<&UiTextInputState::text_alignment>>},
    {"delegate", host_fn<&get_field<&UiTextInputState::delegate>>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&UITextInput_setDelegate>},
    {"isEditing", host_fn<&get_field<&UiTextInputState::editing>>, HostCallKind::leaf},
    {"isSecureTextEntry", host_fn<&get_field<&UiTextInputState::secure_text_entry>>, HostCallKind::leaf},
    {"setSecureTextEntry:", host_fn<&set_flag<&UiTextInputState::secure_text_entry>>},
    {"keyboardType", host_fn<&get_field<&UiTextInputState::keyboard_type>>, HostCallKind::leaf},
    {"setKeyboardType:", host_fn<&set_int<&UiTextInputState::keyboard_type>>},
    {"returnKeyType", host_fn<&get_field<&UiTextInputState::return_key_type>>, HostCallKind::leaf},
    {"setReturnKeyType:", host_fn<&set_int<&UiTextInputState::return_key_type>>},
    {"autocapitalizationType", host_fn<&get_field<&UiTextInputState::autocapitalization_type>>, HostCallKind::leaf},
    {"setAutocapitalizationType:", host_fn<&set_int<&UiTextInputState::autocapitalization_type>>},
    {"autocorrectionType", host_fn<&get_field<&UiTextInputState::autocorrection_type>>, HostCallKind::leaf},
    {"setAutocorrectionType:", host_fn<&set_int<&UiTextInputState::autocorrection_type>>},
    {"keyboardAppearance", host_fn<&get_field<&UiTextInputState::keyboard_appearance>>, HostCallKind::leaf},
    {"setKeyboardAppearance:", host_fn<&set_int<&UiTextInputState::keyboard_appearance>>},
    {"enablesReturnKeyAutomatically", host_fn<&get_field<&UiTextInputState::enables_return_key_automatically>>, HostCallKind::leaf},
    {"setEnablesReturnKeyAutomatically:", host_fn<&set_flag<&UiTextInputState::enables_return_key_automatically>>},
    {"inputView", host_fn<&get_field<&UiTextInputState::input_view>>, HostCallKind::leaf},
    {"setInputView:", host_fn<&set_retained<&UiTextInputState::input_view>>},
    {"inputAccessoryView", host_fn<&get_field<&UiTextInputState::input_accessory_view>>, HostCallKind::leaf},
    {"setInputAccessoryView:", host_fn<&set_retained<&UiTextInputState::input_accessory_view>>},
    {"hasText", host_fn<&UITextInput_hasText>, HostCallKind::leaf},
    {"isFirstResponder", host_fn<&UIResponder_isFirstResponder>, HostCallKind::leaf},
    {"canBecomeFirstResponder", host_fn<&UITextInput_canBecomeFirstResponder>, HostCallKind::leaf},
    {"becomeFirstResponder", host_fn<&UITextInput_becomeFirstResponder>},
    {"resignFirstResponder", host_fn<&UITextInput_resignFirstResponder>},
    {"touchesBegan:withEvent:", host_fn<&UITextInput_touchesBegan>},
    {"touchesMoved:withEvent:", host_fn<&UITextInput_touchesMoved>},
    {"touchesEnded:withEvent:", host_fn<&UITextInput_touchesEnded>},
    {"insertText:", host_fn<&UITextInput_insertText>},
    {"deleteBackward", host_fn<&UITextInput_deleteBackward>},
};
// Fails the build when a row is added or removed without changing the count, so a method cannot
// drop out of the shared table unnoticed.
static_assert(std::size(kSharedMethods) == 39);

// Methods only the text field has. The view setters for the left and right side have functions of
// their own instead of set_retained, yet ui_text_input_drop still releases both fields.
constexpr HostMethod kTextFieldMethods[] = {
    {"initWithFrame:", host_fn<&UITextField_initWithFrame>},
    {"initWithCoder:", host_fn<&UITextField_initWithCoder>},
    {"dealloc", host_fn<&UITextField_dealloc>},
    {"drawRect:", host_fn<&UITextField_drawRect>},
    {"placeholder", host_fn<&UITextField_placeholder>},
    {"setPlaceholder:", host_fn<&UITextField_setPlaceholder>},
    {"borderStyle", host_fn<&get_field<&UiTextInputState::border_style>>, HostCallKind::leaf},
    {"setBorderStyle:", host_fn<&set_int<&UiTextInputState::border_style>>},
    {"clearButtonMode", host_fn<&get_field<&UiTextInputState::clear_button_mode>>, HostCallKind::leaf},
    {"setClearButtonMode:", host_fn<&set_int<&UiTextInputState::clear_button_mode>>},
    {"clearsOnBeginEditing", host_fn<&get_field<&UiTextInputState::clears_on_begin_editing>>, HostCallKind::leaf},
    {"setClearsOnBeginEditing:", host_fn<&set_flag<&UiTextInputState::clears_on_begin_editing>>},
    {"background", host_fn<&get_field<&UiTextInputState::background>>, HostCallKind::leaf},
    {"setBackground:", host_fn<&set_retained<&UiTextInputState::background>>},
    {"adjustsFontSizeToFitWidth", host_fn<&get_field<&UiTextInputState::adjusts_font_size_to_fit_width>>, HostCallKind::leaf},
    {"setAdjustsFontSizeToFitWidth:", host_fn<&set_flag<&UiTextInputState::adjusts_font_size_to_fit_width>>},
    {"minimumFontSize", host_fn<&get_field<&UiTextInputState::minimum_font_size>>, HostCallKind::leaf},
    {"setMinimumFontSize:", host_fn<&UITextField_setMinimumFontSize>, HostCallKind::leaf},
    {"disabledBackground", host_fn<&get_field<&UiTextInputState::disabled_background>>, HostCallKind::leaf},
    {"setDisabledBackground:", host_fn<&set_retained<&UiTextInputState::disabled_background>>},
    {"spellCheckingType", host_fn<&get_field<&UiTextInputState::spell_checking_type>>, HostCallKind::leaf},
    {"setSpellCheckingType:", host_fn<&set_int<&UiTextInputState::spell_checking_type, false>>, HostCallKind::leaf},
    {"leftView", host_fn<&get_field<&UiTextInputState::left_view>>, HostCallKind::leaf},
    {"setLeftView:", host_fn<&UITextField_setLeftView>},
    {"rightView", host_fn<&get_field<&UiTextInputState::right_view>>, HostCallKind::leaf},
    {"setRightView:", host_fn<&UITextField_setRightView>},
    {"leftViewMode", host_fn<&get_field<&UiTextInputState::left_view_mode>>, HostCallKind::leaf},
    {"setLeftViewMode:", host_fn<&UITextField_setLeftViewMode>},
    {"rightViewMode", host_fn<&get_field<&UiTextInputState::right_view_mode>>, HostCallKind::leaf},
    {"setRightViewMode:", host_fn<&UITextField_setRightViewMode>},
    {"layoutSubviews", host_fn<&UITextField_layoutSubviews>},
    {"sizeThatFits:", host_fn<&UITextField_sizeThatFits>},
    {"borderRectForBounds:", host_fn<&UITextField_borderRectForBounds>, HostCallKind::leaf},
    {"textRectForBounds:", host_fn<&UITextField_textRectForBounds>},
    {"placeholderRectForBounds:", host_fn<&UITextField_placeholderRectForBounds>},
    {"editingRectForBounds:", host_fn<&UITextField_editingRectForBounds>},
    {"clearButtonRectForBounds:", host_fn<&UITextField_clearButtonRectForBounds>, HostCallKind::leaf},
    {"leftViewRectForBounds:", host_fn<&UITextField_leftViewRectForBounds>},
    {"rightViewRectForBounds:", host_fn<&UITextField_rightViewRectForBounds>},
    {"drawTextInRect:", host_fn<&UITextField_drawTextInRect>},
    {"drawPlaceholderInRect:", host_fn<&UITextField_drawPlaceholderInRect>},
};

// Methods only the text view has. The spell checking rows repeat those of the text field's table,
// since they are not among the shared methods.
constexpr HostMethod kTextViewMethods[] = {
    {"initWithFrame:", host_fn<&UITextView_initWithFrame>},
    {"initWithCoder:", host_fn<&UITextView_initWithCoder>},
    {"dealloc", host_fn<&UITextView_dealloc>},
    {"drawRect:", host_fn<&UITextView_drawRect>},
    {"isEditable", host_fn<&get_field<&UiTextInputState::editable>>, HostCallKind::leaf},
    {"setEditable:", host_fn<&set_flag<&UiTextInputState::editable>>},
    {"selectedRange", host_fn<&UITextView_selectedRange>, HostCallKind::leaf},
    {"setSelectedRange:", host_fn<&UITextView_setSelectedRange>},
    {"scrollRangeToVisible:", host_fn<&UITextView_scrollRangeToVisible>},
    {"dataDetectorTypes", host_fn<&get_field<&UiTextInputState::data_detector_types>>, HostCallKind::leaf},
    {"setDataDetectorTypes:", host_fn<&UITextView_setDataDetectorTypes>, HostCallKind::leaf},
    {"spellCheckingType", host_fn<&get_field<&UiTextInputState::spell_checking_type>>, HostCallKind::leaf},
    {"setSpellCheckingType:", host_fn<&set_int<&UiTextInputState::spell_checking_type, false>>, HostCallKind::leaf},
};

// The last entry names the superclass, and it must match the class name that the initialisers and
// dealloc above pass to ui_class_super_send. Otherwise part of the chain would be skipped.
constexpr HostClassDescriptor kTextinputClasses[] = {
    {"UITextField", {}, kTextFieldMethods, "UIControl"},
    {"UITextView", {}, kTextViewMethods, "UIScrollView"},
};

constexpr HostMethod kViewMethods[] = {
    {"endEditing:", host_fn<&UIView_endEditing>},
};
// The shared table is installed on both classes, so one function serves either kind of object and
// has to check is_text_view wherever the two differ.
constexpr HostCategoryDescriptor kTextinputCategories[] = {
    {"UITextField", {}, kSharedMethods},
    {"UITextView", {}, kSharedMethods},
    {"UIView", {}, kViewMethods},
};

}  // namespace

// ---- the record and its helpers ----

bool ui_view_is_text_input(Environment& env, GuestAddr obj) {
  // Having a record is the test, not the class. The peek can come back empty, which makes this fit
  // for arbitrary objects, and 0 gives false.
  return obj && objc_record_peek<UiTextInputState>(env, obj) != nullptr;
}

GuestAddr ui_text_input_focused(Environment& env) {
  GuestAddr f = uikit_state(env).first_responder;
  if (!f) return 0;
  const UiTextInputState* r = objc_record_peek<UiTextInputState>(env, f);
  // Being first responder is not enough, as another kind of object may hold that place; the input
  // must also be in the middle of editing.
  return r && r->editing ? f : 0;
}

uint32_t ui_text_input_clamped_caret(Environment& env, GuestAddr input) {
  UiTextInputState& r = ui_ext_text_input(env, input);
  // The cast makes a negative caret huge, so it lands at the end: -1 in a text of length 5 gives
  // 5, as does 9. The result is written back, so the record stays in range after the text gets
  // shorter.
  uint32_t caret = std::min(uint32_t(r.caret_position), ns_utf16_length(r.text));
  r.caret_position = int32_t(caret);
  return caret;
}

bool ui_text_input_ask_delegate(Environment& env, GuestAddr input, std::string_view selector,
                                std::initializer_list<uint32_t> words) {
  GuestAddr d = ui_ext_text_input(env, input).delegate;
  // A delegate that does not implement the method counts as consent, so only an explicit NO can
  // stop the action.
  if (!objc_responds_to_selector_named(env, d, selector)) return true;
  // The input is always the first argument, as in textFieldShouldBeginEditing:, and any extra
  // words follow in the order given. A wide value must already be split into words by the caller.
  std::vector<uint32_t> args{input};
  args.insert(args.end(), words.begin(), words.end());
  return (objc_send_message(env, d, objc_intern_selector(env, selector), args).first & 0xFF) != 0;
}

void ui_text_input_tell_delegate(Environment& env, GuestAddr input, std::string_view selector) {
  GuestAddr d = ui_ext_text_input(env, input).delegate;
  // The delegate's field is read afresh for each message, so a delegate changed by an earlier
  // callback is the one told.
  if (objc_responds_to_selector_named(env, d, selector)) objc_send_message(env, d, objc_intern_selector(env, selector), {input});
}

std::string ui_text_input_selector(Environment& env, GuestAddr input, std::string_view suffix) {
  // For example, the suffix "ShouldEndEditing:" gives "textFieldShouldEndEditing:" for a field and
  // "textViewShouldEndEditing:" for a view.
  return std::string(ui_ext_text_input(env, input).is_text_view ? "textView" : "textField") + std::string(suffix);
}

// Returns the font without giving the caller a reference to release. The default is not stored in
// the record, so the font property still reads nil when none was set.
GuestAddr ui_text_input_font(Environment& env, GuestAddr input) {
  const UiTextInputState& r = ui_ext_text_input(env, input);
  if (r.font) return r.font;
  float size = r.is_text_view ? 12.0f : 17.0f;
  // The message takes raw words, so the float is passed as its bit pattern: 17.0 travels as
  // 0x41880000. A plain integer conversion would hand over 17, which reads as a size close to
  // zero.
  const uint32_t word = std::bit_cast<uint32_t>(size);
  return objc_send_class_message(env, "UIFont", "systemFontOfSize:", std::span<const uint32_t>(&word, 1)).first;
}

void ui_text_input_report(Environment& env, GuestAddr input, uint32_t field_events, std::string_view suffix) {
  bool view = ui_ext_text_input(env, input).is_text_view;
  // Only the text field descends from UIControl and has actions to send; for a view this step is
  // left out and the notification alone goes out.
  if (!view) ui_control_send_actions(env, input, field_events, 0);
  // The suffix "TextDidEndEditingNotification" becomes "UITextFieldTextDidEndEditingNotification"
  // or its UITextView form.
  post(env, std::string(view ? "UITextView" : "UITextField") + std::string(suffix), input);
}

// ---- focus ----

bool ui_text_input_begin_editing(Environment& env, GuestAddr input) {
  {
    // The inner block ends this reference before the delegate is asked. The delegate can run any
    // code, so the record is fetched again afterwards.
    const UiTextInputState& r = ui_ext_text_input(env, input);
    if (r.editing) return true;
    if (r.is_text_view && !r.editable) return false;
  }
  // Asked before the current responder is disturbed, so a refusal leaves the existing focus and
  // keyboard as they were.
  if (!ui_text_input_ask_delegate(env, input, ui_text_input_selector(env, input, "ShouldBeginEditing:"))) return false;
  GuestAddr f = uikit_state(env).first_responder;
  // The old responder may refuse to resign, and then nothing here has changed yet. When it is a
  // text input, its whole end of editing, keyboard hiding included, runs before this one starts.
  if (f && f != input && (objc_send_named(env, f, "resignFirstResponder") & 0xFF) == 0) return false;
  uikit_state(env).first_responder = input;
  UiTextInputState& r = ui_ext_text_input(env, input);
  // Set before the messages below, so that a callback which asks for focus again returns at the
  // top instead of starting over.
  r.editing = true;
  if (r.clears_on_begin_editing) r.text.clear();
  ui_mark_for_display(env, input);
  ui_text_field_side_views_changed(env, input);
  ui_keyboard_show(env);
  ui_keyboard_update_shift(env);
  // Delegate first, then control actions and the notification, and all of them after the state and
  // keyboard are settled, so listeners see an input that is already editing.
  ui_text_input_tell_delegate(env, input, ui_text_input_selector(env, input, "DidBeginEditing:"));
  ui_text_input_report(env, input, kUiControlEventEditingDidBegin, "TextDidBeginEditingNotification");
  return true;
}

bool ui_text_input_end_editing(Environment& env, GuestAddr input, bool force) {
  // Ending twice is harmless: the second call returns true without questions or messages.
  if (!ui_ext_text_input(env, input).editing) return true;
  // Force skips only the question; the delegate is still told and the notification still posted
  // further down.
  if (!force && !ui_text_input_ask_delegate(env, input, ui_text_input_selector(env, input, "ShouldEndEditing:")))
    return false;
  // Cleared before the messages, so resigning again from inside DidEndEditing does not recurse.
  ui_ext_text_input(env, input).editing = false;
  // The focus is cleared only if it still belongs to this input, since the delegate's answer may
  // have run code that moved it.
  if (uikit_state(env).first_responder == input) uikit_state(env).first_responder = 0;
  ui_mark_for_display(env, input);
  ui_text_field_side_views_changed(env, input);
  ui_keyboard_hide(env);
  ui_text_input_tell_delegate(env, input, ui_text_input_selector(env, input, "DidEndEditing:"));
  ui_text_input_report(env, input, kUiControlEventEditingDidEnd, "TextDidEndEditingNotification");
  return true;
}

// ---- nib keys and dealloc ----

void ui_text_input_decode(Environment& env, GuestAddr input, GuestAddr coder) {
  // All nib values are read into locals before the record is touched, so no reference to it is
  // held while objects are decoded. Missing keys give empty text, no placeholder, zero numbers and
  // false flags, except that editable defaults to true.
  std::string text = ui_nib_string(env, coder, "UIText").value_or(std::string());
  std::optional<std::string> placeholder = ui_nib_string(env, coder, "UIPlaceholder");
  GuestAddr font = ui_nib_object(env, coder, "UIFont");
  // The record will own the font and the colour, so each takes a retain here. The delegate below
  // gets none, in line with setDelegate:.
  if (font) objc_retain(env, font);
  GuestAddr color = ui_nib_object(env, coder, "UITextColor");
  if (color) objc_retain(env, color);
  GuestAddr delegate = ui_nib_object(env, coder, "UIDelegate");
  auto integer = [&](std::string_view key) { return int32_t(ui_nib_integer(env, coder, key, 0)); };
  int32_t alignment = integer("UITextAlignment"), border = integer("UIBorderStyle");
  int32_t keyboard = integer("UIKeyboardType"), return_key = integer("UIReturnKeyType");
  int32_t clear = integer("UIClearButtonMode");
  bool secure = ui_nib_flag(env, coder, "UISecureTextEntry", false);
  bool editable = ui_nib_flag(env, coder, "UIEditable", true);
  bool clears = ui_nib_flag(env, coder, "UIClearsOnBeginEditing", false);
  int32_t capitalization = integer("UIAutocapitalizationType"), correction = integer("UIAutocorrectionType");
  bool adjusts = ui_nib_flag(env, coder, "UIAdjustsFontSizeToFit", false);
  float minimum = ui_nib_number(env, coder, "UIMinimumFontSize", 0.0f);
  UiTextInputState& r = ui_ext_text_input(env, input);
  GuestAddr old_font = r.font, old_color = r.text_color;
  r.text = std::move(text);
  r.placeholder = std::move(placeholder);
  r.font = font;
  r.text_color = color;
  r.text_alignment = alignment;
  r.border_style = border;
  r.secure_text_entry = secure;
  r.keyboard_type = keyboard;
  r.return_key_type = return_key;
  r.clear_button_mode = clear;
  r.editable = editable;
  r.delegate = delegate;
  r.clears_on_begin_editing = clears;
  r.autocapitalization_type = capitalization;
  r.autocorrection_type = correction;
  r.adjusts_font_size_to_fit_width = adjusts;
  r.minimum_font_size = minimum;
  // Released last, after the new values are in place, so a font or colour that was decoded again
  // as the same object survives.
  if (old_font) objc_release(env, old_font);
  if (old_color) objc_release(env, old_color);
}

void ui_text_input_drop(Environment& env, GuestAddr input) {
  // An input that goes away while focused loses the focus quietly: no delegate message, action or
  // notification is sent. Leaving the address in place would make later key input reach a dead
  // object.
  if (uikit_state(env).first_responder == input) {
    uikit_state(env).first_responder = 0;
    ui_keyboard_hide(env);
  }
  // The record is taken out before its objects are released, so code run by a release cannot reach
  // half-freed fields. A second call finds no record and returns.
  std::optional<UiTextInputState> r = ui_ext_take_text_input(env, input);
  if (!r) return;
  // The list must match the fields that hold a retain. The delegate is absent because it was never
  // retained.
  for (GuestAddr o : {r->font, r->text_color, r->background, r->input_view, r->input_accessory_view,
                      r->disabled_background, r->left_view, r->right_view})
    if (o) objc_release(env, o);
}

std::span<const HostClassDescriptor> uikit_textinput_classes() { return kTextinputClasses; }
std::span<const HostCategoryDescriptor> uikit_textinput_categories() { return kTextinputCategories; }

}  // namespace vh
