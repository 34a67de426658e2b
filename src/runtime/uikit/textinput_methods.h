// The guest methods of the text inputs that live outside textinput.cpp, for its class tables.
#pragma once
#include <cstdint>

#include "cpu/guest_addr.h"
#include "runtime/foundation/range.h"
#include "runtime/cg/geometry.h"

namespace vh {

// Declared only, as the functions here take it by reference and need no definition of it.
struct Environment;

// Editing (textinput_edit.cpp).
void UITextInput_setText(Environment& env, GuestAddr self, GuestAddr, GuestAddr text);
// Works only while the input is editing, and appends to the end of the text instead of inserting
// at the caret. The delegate can refuse it, which it cannot do for setText:.
void UITextInput_insertText(Environment& env, GuestAddr self, GuestAddr, GuestAddr text);
// Does the same as the backspace key, and nothing unless self is the first responder.
void UITextInput_deleteBackward(Environment& env, GuestAddr self, GuestAddr);
// The length is 0 in every answer, since the record keeps a caret and no selection.
NsRange UITextView_selectedRange(Environment& env, GuestAddr self, GuestAddr);
// Stores range.location as the caret, limited to the text's length in UTF-16 units, and drops the
// length.
void UITextView_setSelectedRange(Environment& env, GuestAddr self, GuestAddr, NsRange range);
// Brings the line where the range starts into view. It limits the offset by the stored content
// size, so that must be brought up to date after a text change before this is called.
void UITextView_scrollRangeToVisible(Environment& env, GuestAddr self, GuestAddr, NsRange range);

// Drawing, the field's rectangles and its side views (textinput_draw.cpp).
void UITextField_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect);
void UITextView_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect);
void UITextField_drawTextInRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect);
void UITextField_drawPlaceholderInRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect);
CGRect UITextField_borderRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds);
CGRect UITextField_textRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds);
CGRect UITextField_placeholderRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds);
CGRect UITextField_editingRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds);
CGRect UITextField_clearButtonRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds);
CGRect UITextField_leftViewRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds);
CGRect UITextField_rightViewRectForBounds(Environment& env, GuestAddr self, GuestAddr, CGRect bounds);
void UITextField_setLeftView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view);
void UITextField_setRightView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view);
void UITextField_setLeftViewMode(Environment& env, GuestAddr self, GuestAddr, int32_t mode);
void UITextField_setRightViewMode(Environment& env, GuestAddr self, GuestAddr, int32_t mode);
void UITextField_layoutSubviews(Environment& env, GuestAddr self, GuestAddr);
CGSize UITextField_sizeThatFits(Environment& env, GuestAddr self, GuestAddr, CGSize asked);
void UITextView_setDataDetectorTypes(Environment& env, GuestAddr self, GuestAddr, uint32_t types);
// A field's side views show by their modes and the editing flag: laid out again at the next pass.
void ui_text_field_side_views_changed(Environment& env, GuestAddr field);

}  // namespace vh
