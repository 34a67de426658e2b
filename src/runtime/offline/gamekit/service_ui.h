// What the screens of the offline online services share (Game Center's screens, the composers,
// the store and the ads): messages by name and the alert that says a service cannot be used.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/uikit/control.h"
#include "runtime/objc/records.h"

namespace vh {

struct Environment;

// Sends the selector with the argument words and answers r0.
GuestAddr service_send(Environment& env, GuestAddr receiver, std::string_view selector,
                       std::initializer_list<uint32_t> args = {});
// Sends the selector to the named class and answers r0.
GuestAddr service_send_class(Environment& env, std::string_view cls, std::string_view selector);
// A new autoreleased NSString of the text.
GuestAddr service_text(Environment& env, std::string_view text);
// Shows an alert with the title, the message and one cancel button, the composer its delegate:
// `alloc`, initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:, `show`, `release`.
void service_show_alert(Environment& env, GuestAddr composer, std::string_view title, std::string_view message,
                        std::string_view button);

// Setters of one object field of a per-object record (made if missing): stored as it is (a delegate,
// not retained), or the copy stored and the old value released after the change.
template <class R, GuestAddr R::*F>
void service_set_field(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  objc_record<R>(env, self).*F = value;
}
template <class R, GuestAddr R::*F>
void service_set_copy(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  GuestAddr copy = objc_copy(env, value);
  objc_release(env, std::exchange(objc_record<R>(env, self).*F, copy));
}

}  // namespace vh
