// The forwarding trampoline "<forwardInvocation>": the IMP the miss path hands out when the
// receiver implements forwardInvocation:. Its host function takes the runtime's pending forward.
#pragma once

namespace vh {

struct Environment;

// The host function of "<forwardInvocation>".
void ns_forward_invocation_handler(Environment& env);

}  // namespace vh
