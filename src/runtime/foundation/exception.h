// NSException, with which every Objective-C exception of the guest travels, and
// NSAssertionHandler, which turns failed NSAssert and NSCAssert into raised exceptions.
//
//   objc_raise_exception(env, "NSRangeException", reason);  // runtime/objc/raise.h: makes one
//   GuestAddr e = ns_exception_new_autoreleased(env, name, reason);  // the maker behind it
#pragma once
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The host state of an NSException; each object owned, each may be nil.
struct NsExceptionState {
  GuestAddr name = 0;
  GuestAddr reason = 0;
  GuestAddr user_info = 0;
};

NsExceptionState* ns_exception_state(Environment& env, GuestAddr obj);
// A new NSException with new NSStrings for the name and the reason and no userInfo, autoreleased.
GuestAddr ns_exception_new_autoreleased(Environment& env, std::string_view name, std::string_view reason);
// A new empty NSArray, autoreleased (-[NSException callStackSymbols] and its kin).
GuestAddr ns_empty_array_autoreleased(Environment& env);

std::span<const HostClassDescriptor> foundation_exception_classes();

// Fills Foundation's entries of the Objective-C runtime's hooks (runtime/objc/runtime_hooks.h):
// the exceptions it raises, their text for the trace and the uncaught path, and forwarding
// through NSInvocation.
void foundation_install_objc_hooks(Environment& env);

}  // namespace vh
