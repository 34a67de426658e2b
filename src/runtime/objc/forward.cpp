// The least of the forwarding handler that dispatch needs: it takes the pending forward. Turning
// the message into an NSInvocation needs NSMethodSignature and NSInvocation, which Foundation's
// object services provide; until then a forwarded message stops the emulation with a text that
// names it.
#include "runtime/objc/forward.h"

#include "cpu/cpu.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

void ns_forward_invocation_handler(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  if (!rt.pending_forward) env_guest_crash(env, "message forwarding entered without a pending message");
  PendingForward f = *rt.pending_forward;
  rt.pending_forward.reset();
  GuestAddr isa = env_cpu(env).memory().read_u32(f.receiver);
  env_guest_crash(env, "forwarding -[" + std::string(objc_class_name(rt, isa)) + " " + objc_selector_name(env, f.sel) +
                           "] through forwardInvocation: is not implemented yet");
}

}  // namespace vh
