// What the process and the core ask of the Objective-C runtime beyond its registry
// (runtime/objc/registry.h, which registers the host classes) and the loading of the app's
// metadata and +load methods (runtime/objc/load.h): class symbols for the linker and live objects
// for the crash report. The core reaches these through its hook table (runtime/core/hooks.h),
// which objc_install_core_hooks fills. The exception-type records are not built yet:
// objc_hooks.cpp answers for them as a process whose app declares no exception types.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/core/hooks.h"

namespace vh {

struct Environment;

// The exception-type record of an `_OBJC_EHTYPE_$_` import for the class, or nothing.
std::optional<GuestAddr> objc_ehtype_record(Environment& env, std::string_view class_name);

// The class registered under the name, or nothing.
std::optional<GuestAddr> objc_class_address(Environment& env, std::string_view name);
// The metaclass of the class registered under the name, or nothing.
std::optional<GuestAddr> objc_metaclass_address(Environment& env, std::string_view name);
// For the crash report: when the value is an object with a retain count, the name of its class
// ("?" when its isa is no registered class); otherwise nothing.
std::optional<std::string> objc_live_object_class_name(Environment& env, GuestAddr value);

// For the linker: the guest-code fast path bound in place of the trampoline of a host function
// (_objc_msgSend, _objc_msgSendSuper2; runtime/objc/msgsend_fast.h), or nothing.
std::optional<GuestAddr> objc_send_fast_path(Environment& env, std::string_view name, uint32_t trampoline);

// Before a thread turn that interrupted the running guest code: a send fast path interrupted
// inside its probe of the send cache goes back to the probe's start, which it runs again.
void objc_restart_interrupted_send(Environment& env);

// For the statistics: the sends each fast path answered in guest code since the last call,
// counted as calls of its host function's trampoline.
std::vector<FastSendCount> objc_take_fast_send_counts(Environment& env);

// Fills the core's hooks (runtime/core/hooks.h) with the runtime's answers above, the release of
// a thread's object and the exchange of the runtime's per-thread state at each thread change.
void objc_install_core_hooks(Environment& env);

}  // namespace vh
