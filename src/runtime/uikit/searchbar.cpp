// UISearchBar: a coloured bar holding one rounded text field whose delegate it is. Text, keyboard
// and focus are the field's; the bar forwards its text properties to the field and turns the
// field's delegate messages into the search-bar delegate's. Cancel button, prompt, tint and style
// are stored only.
#include "runtime/uikit/searchbar.h"

#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/runloop.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/records/content_views.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// The bar's delegate when it implements the selector; 0 otherwise. Never makes a record.
GuestAddr delegate_for(Environment& env, GuestAddr bar, std::string_view selector) {
  // Peeking can find no record, and then d is 0. The function returns 0 in that case whatever the
  // responds check answers, so callers need only one test.
  const UiSearchBarState* s = objc_record_peek<UiSearchBarState>(env, bar);
  GuestAddr d = s ? s->delegate : 0;
  return objc_responds_to_selector_named(env, d, selector) ? d : 0;
}

// Sends the selector to the bar's delegate with the bar and the words, when it implements it.
std::optional<uint32_t> send_delegate(Environment& env, GuestAddr bar, std::string_view selector,
                                      std::span<const uint32_t> words) {
  // The empty optional keeps "no such method" apart from a delegate that answered 0.
  // ui_search_bar_ask_delegate depends on this to choose between its fallback and a real NO.
  GuestAddr d = delegate_for(env, bar, selector);
  if (!d) return std::nullopt;
  // The bar goes first because search-bar delegate methods take the sender as their first
  // argument. A text change at location 2, length 0 is sent as bar, 2, 0, string.
  std::vector<uint32_t> args{bar};
  args.insert(args.end(), words.begin(), words.end());
  return objc_send_message(env, d, objc_intern_selector(env, selector), args).first;
}

// Sets the bar's background and creates its one text field. h is the height used for layout and
// can differ from the bar's own frame height, see UISearchBar_initWithFrame.
void build(Environment& env, GuestAddr bar, float w, float h) {
  GuestAddr color = ui_color_new(env, objc_class_by_name(env, "UIColor"), {0.73f, 0.77f, 0.8f, 1});
  objc_send_named(env, bar, "setBackgroundColor:", {color});
  // Drops the creation reference. The view keeps its own hold on its background colour.
  objc_release(env, color);
  GuestAddr field = objc_send_named(env, objc_class_by_name(env, "UITextField"), "alloc");
  // Leaves a 7-point margin on each side: a 320 by 44 bar gets a 306 by 30 field at (7, 7). The
  // clamp keeps a bar narrower than 14 points from giving the field a negative width.
  CGRect frame{{7, 7}, {std::max(w - 14, 0.0f), std::max(h - 14, 0.0f)}};
  std::array<uint32_t, 4> words = ui_rect_words(frame);
  // An Objective-C initializer may return another object than the one allocated, so the result
  // replaces field before anything else is sent to it.
  field = objc_send_message(env, field, objc_intern_selector(env, "initWithFrame:"), words).first;
  objc_send_named(env, field, "setBorderStyle:", {3});
  objc_send_named(env, field, "setAutoresizingMask:", {2});
  objc_send_named(env, field, "setReturnKeyType:", {6});
  // From here the field reports editing to the bar, which answers with the textField... methods
  // below. The dealloc has to undo this link.
  objc_send_named(env, field, "setDelegate:", {bar});
  objc_send_named(env, bar, "addSubview:", {field});
  // The record takes over the reference from alloc, separate from the one the superview holds, and
  // UISearchBar_dealloc releases it. The forwarding functions find the field only once this is
  // stored.
  ui_ext_search_bar(env, bar).text_field = field;
}

// Shared by both initializers. The work continues on the object the UIView initializer returns,
// and a nil result is passed back without building a field.
GuestAddr init_with(Environment& env, GuestAddr self, CGRect frame, float build_height) {
  GuestAddr obj = ui_class_super_send(env, "UIView", "initWithFrame:", self, ui_rect_words(frame)).first;
  if (obj) build(env, obj, frame.size.width, build_height);
  return obj;
}
GuestAddr UISearchBar_init(Environment& env, GuestAddr self, GuestAddr) {
  return init_with(env, self, {{0, 0}, {320, 44}}, 44);
}
GuestAddr UISearchBar_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  // A height of zero or less is still passed to UIView unchanged; only the field's layout uses 44.
  // A 320 by 0 frame therefore gets a field 30 points high.
  return init_with(env, self, frame, frame.size.height > 0 ? frame.size.height : 44);
}

// A forwarded message: the same selector and argument words to the field; 0 without one.
uint32_t forward_get(Environment& env, GuestAddr self, GuestAddr cmd) {
  GuestAddr field = ui_ext_search_bar(env, self).text_field;
  // cmd is the selector the bar itself received, so one function serves many table rows. The raw
  // result word passes through untouched, whether it is an object, an integer or a BOOL, and a
  // missing field reads as nil, 0 or NO.
  return field ? objc_send_message(env, field, cmd).first : 0;
}
void forward_set(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t word) {
  if (GuestAddr field = ui_ext_search_bar(env, self).text_field) objc_send_message(env, field, cmd, {word});
}

GuestAddr UISearchBar_delegate(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_search_bar(env, self).delegate; }
// The delegate is stored without a retain, and the dealloc does not release it, so it must stay
// alive for as long as it is set here.
void UISearchBar_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr d) { ui_ext_search_bar(env, self).delegate = d; }
int32_t UISearchBar_barStyle(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_search_bar(env, self).bar_style; }
void UISearchBar_setBarStyle(Environment& env, GuestAddr self, GuestAddr, int32_t v) { ui_ext_search_bar(env, self).bar_style = v; }
GuestAddr UISearchBar_tintColor(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_search_bar(env, self).tint_color; }
void UISearchBar_setTintColor(Environment& env, GuestAddr self, GuestAddr, GuestAddr color) {
  // The new colour is retained before the old one is released, so setting the same colour again
  // cannot free it in between. The record is updated before the release, so code run by that
  // release already sees the new colour.
  if (color) objc_retain(env, color);
  GuestAddr old = ui_ext_search_bar(env, self).tint_color;
  ui_ext_search_bar(env, self).tint_color = color;
  if (old) objc_release(env, old);
}
GuestAddr UISearchBar_prompt(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_search_bar(env, self).prompt; }
void UISearchBar_setPrompt(Environment& env, GuestAddr self, GuestAddr, GuestAddr prompt) {
  // The record owns this copy until it is replaced or the bar is deallocated. Later edits to a
  // mutable string passed in do not reach the stored prompt.
  GuestAddr copy = objc_copy(env, prompt);
  GuestAddr old = ui_ext_search_bar(env, self).prompt;
  ui_ext_search_bar(env, self).prompt = copy;
  if (old) objc_release(env, old);
}
bool UISearchBar_showsCancelButton(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_search_bar(env, self).shows_cancel_button;
}
void UISearchBar_setShowsCancelButton(Environment& env, GuestAddr self, GuestAddr, bool shows) {
  ui_ext_search_bar(env, self).shows_cancel_button = shows;
}
// The animated flag is ignored, since the call only stores the value.
void UISearchBar_setShowsCancelButtonAnimated(Environment& env, GuestAddr self, GuestAddr, bool shows, bool) {
  ui_ext_search_bar(env, self).shows_cancel_button = shows;
}

void UISearchBar_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The record is taken out before anything is released, so its references are dropped from the
  // local copy r. A bar without a record goes straight to the UIView dealloc.
  if (std::optional<UiSearchBarState> r = ui_ext_take_search_bar(env, self)) {
    if (r->text_field) {
      // Someone else may still hold the field after the bar is gone. Clearing its delegate before
      // the release keeps it from messaging a dead bar.
      objc_send_named(env, r->text_field, "setDelegate:", {0});
      objc_release(env, r->text_field);
    }
    if (r->tint_color) objc_release(env, r->tint_color);
    if (r->prompt) objc_release(env, r->prompt);
  }
  // Must stay last, because the superclass dealloc ends the object.
  ui_class_super_send(env, "UIView", "dealloc", self);
}

// ---- the field's delegate messages ----

bool ask(Environment& env, GuestAddr bar, std::string_view selector) {
  // The fallback is true, so editing may begin and end freely when the delegate does not implement
  // the question.
  return ui_search_bar_ask_delegate(env, bar, selector, {}, true);
}
void tell(Environment& env, GuestAddr bar, std::string_view selector, std::initializer_list<uint32_t> words) {
  send_delegate(env, bar, selector, std::span<const uint32_t>(words.begin(), words.size()));
}

bool UISearchBar_textFieldShouldBeginEditing(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return ask(env, self, "searchBarShouldBeginEditing:");
}
void UISearchBar_textFieldDidBeginEditing(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  tell(env, self, "searchBarTextDidBeginEditing:", {});
}
bool UISearchBar_textFieldShouldEndEditing(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return ask(env, self, "searchBarShouldEndEditing:");
}
void UISearchBar_textFieldDidEndEditing(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  tell(env, self, "searchBarTextDidEndEditing:", {});
}
bool UISearchBar_textFieldShouldChange(Environment& env, GuestAddr self, GuestAddr, GuestAddr, NsRange range,
                                       GuestAddr string) {
  // The range travels as two separate words, location then length, followed by the replacement
  // string.
  const uint32_t words[] = {range.location, range.length, string};
  bool yes = ui_search_bar_ask_delegate(env, self, "searchBar:shouldChangeTextInRange:replacementText:", words, true);
  // The field asks before it applies the change, so its text is still the old one here. Going
  // through the run loop with no delay lets the edit land first, and textDidChange then carries
  // the new text. A refused change schedules nothing.
  if (yes) ns_schedule_perform_after_delay(env, self, objc_intern_selector(env, "_vornhavenSearchTextChanged:"), 0, 0);
  return yes;
}
// Return counts as the search button. The answer is true even when the delegate does not implement
// the click, and the bar does not give up focus here.
bool UISearchBar_textFieldShouldReturn(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  tell(env, self, "searchBarSearchButtonClicked:", {});
  return true;
}
// Runs from the run loop after an accepted edit and reads the text at that moment. If two edits
// were accepted before it runs, it reports the text after both.
void UISearchBar_searchTextChanged(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  const UiSearchBarState* s = objc_record_peek<UiSearchBarState>(env, self);
  GuestAddr field = s ? s->text_field : 0;
  GuestAddr text = field ? objc_send_named(env, field, "text") : 0;
  tell(env, self, "searchBar:textDidChange:", {text});
}

// The accessors marked leaf only read or write the bar's record. Setters that retain, copy or
// release objects, and rows that send messages, are left unmarked.
constexpr HostMethod kSearchbarMethods[] = {
    {"init", host_fn<&UISearchBar_init>},
    {"initWithFrame:", host_fn<&UISearchBar_initWithFrame>},
    {"text", host_fn<&forward_get>},
    {"setText:", host_fn<&forward_set>},
    {"placeholder", host_fn<&forward_get>},
    {"setPlaceholder:", host_fn<&forward_set>},
    {"keyboardType", host_fn<&forward_get>},
    {"setKeyboardType:", host_fn<&forward_set>},
    {"autocorrectionType", host_fn<&forward_get>},
    {"setAutocorrectionType:", host_fn<&forward_set>},
    {"autocapitalizationType", host_fn<&forward_get>},
    {"setAutocapitalizationType:", host_fn<&forward_set>},
    {"becomeFirstResponder", host_fn<&forward_get>},
    {"resignFirstResponder", host_fn<&forward_get>},
    {"isFirstResponder", host_fn<&forward_get>},
    {"delegate", host_fn<&UISearchBar_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&UISearchBar_setDelegate>, HostCallKind::leaf},
    {"barStyle", host_fn<&UISearchBar_barStyle>, HostCallKind::leaf},
    {"setBarStyle:", host_fn<&UISearchBar_setBarStyle>, HostCallKind::leaf},
    {"tintColor", host_fn<&UISearchBar_tintColor>, HostCallKind::leaf},
    {"setTintColor:", host_fn<&UISearchBar_setTintColor>},
    {"prompt", host_fn<&UISearchBar_prompt>, HostCallKind::leaf},
    {"setPrompt:", host_fn<&UISearchBar_setPrompt>},
    {"showsCancelButton", host_fn<&UISearchBar_showsCancelButton>, HostCallKind::leaf},
    {"setShowsCancelButton:", host_fn<&UISearchBar_setShowsCancelButton>, HostCallKind::leaf},
    {"setShowsCancelButton:animated:", host_fn<&UISearchBar_setShowsCancelButtonAnimated>, HostCallKind::leaf},
    {"sizeThatFits:", host_fn<&ui_view_fit_width_asked<44>>, HostCallKind::leaf},
    {"dealloc", host_fn<&UISearchBar_dealloc>},
    {"textFieldShouldBeginEditing:", host_fn<&UISearchBar_textFieldShouldBeginEditing>},
    {"textFieldDidBeginEditing:", host_fn<&UISearchBar_textFieldDidBeginEditing>},
    {"textFieldShouldEndEditing:", host_fn<&UISearchBar_textFieldShouldEndEditing>},
    {"textFieldDidEndEditing:", host_fn<&UISearchBar_textFieldDidEndEditing>},
    {"textField:shouldChangeCharactersInRange:replacementString:", host_fn<&UISearchBar_textFieldShouldChange>},
    {"textFieldShouldReturn:", host_fn<&UISearchBar_textFieldShouldReturn>},
    {"_vornhavenSearchTextChanged:", host_fn<&UISearchBar_searchTextChanged>},
};
// Adding or removing a row above means changing this count too.
static_assert(std::size(kSearchbarMethods) == 35);

// More of the field's traits the bar passes on.
constexpr HostMethod kSearchbarForwards[] = {
    {"inputAccessoryView", host_fn<&forward_get>},
    {"setInputAccessoryView:", host_fn<&forward_set>},
    {"spellCheckingType", host_fn<&forward_get>},
    {"setSpellCheckingType:", host_fn<&forward_set>},
};
constexpr HostCategoryDescriptor kSearchbarCategories[] = {
    {"UISearchBar", {}, kSearchbarForwards},
};

// init_with and UISearchBar_dealloc name UIView in their super sends, so a change of superclass
// here has to be made there as well.
constexpr HostClassDescriptor kSearchbarClasses[] = {
    {"UISearchBar", {}, kSearchbarMethods, "UIView"},
};

}  // namespace

bool ui_search_bar_ask_delegate(Environment& env, GuestAddr bar, std::string_view selector,
                                std::span<const uint32_t> words, bool fallback) {
  std::optional<uint32_t> r0 = send_delegate(env, bar, selector, words);
  // A BOOL answer occupies only the low byte of the result word, so the upper bits are masked off:
  // 0x100 reads as NO and 0x101 as YES.
  return r0 ? (*r0 & 0xFF) != 0 : fallback;
}

std::span<const HostClassDescriptor> uikit_searchbar_classes() { return kSearchbarClasses; }
std::span<const HostCategoryDescriptor> uikit_searchbar_categories() { return kSearchbarCategories; }

}  // namespace vh
