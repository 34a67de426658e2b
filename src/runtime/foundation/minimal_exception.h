// The least of NSException that the Objective-C runtime needs: the exception object with its
// name, reason and userInfo, raising it, and the app's uncaught-exception handler. Foundation's
// own NSException replaces this module.
#pragma once
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The host state of an NSException; each object may be nil.
struct NsExceptionState {
  GuestAddr name = 0;
  GuestAddr reason = 0;
  GuestAddr user_info = 0;
};

NsExceptionState* ns_exception_state(Environment& env, GuestAddr obj);
// A new NSException with NSStrings for the name and the reason and no userInfo, autoreleased.
GuestAddr ns_exception_new_autoreleased(Environment& env, std::string_view name, std::string_view reason);

std::span<const HostClassDescriptor> foundation_minimal_exception_classes();
// _NSSetUncaughtExceptionHandler, _NSGetUncaughtExceptionHandler.
std::span<const HostFunctionEntry> foundation_minimal_exception_functions();

}  // namespace vh
