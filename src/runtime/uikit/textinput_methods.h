// The guest methods of the text inputs that live outside textinput.cpp, for its class tables.
#pragma once
#include <cstdint>

#include "cpu/guest_addr.h"
#include "runtime/foundation/range.h"
#include "runtime/cg/geometry.h"

namespace vh {

struct Environment;

// Editing (textinput_edit.cpp).
void UITextInput_setText(Environment& env, GuestAddr self, GuestAddr, GuestAddr text);
void UITextInput_insertText(Environment& env, GuestAddr self, GuestAddr, GuestAddr text);
void UITextInput_deleteBackward(Environment& env, GuestAddr self, GuestAddr);
NsRange UITextView_selectedRange(Environment& env, GuestAddr self, GuestAddr);
void UITextView_setSelectedRange(Environment& env, GuestAddr self, GuestAddr, NsRange range);
void UITextView_scrollRangeToVisible(Environment& env, GuestAddr self, GuestAddr, NsRange range);

// Drawing (textinput_draw.cpp).
void UITextField_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect);
void UITextView_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect rect);

}  // namespace vh
