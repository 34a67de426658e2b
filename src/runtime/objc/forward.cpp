// The forwarding handler: it takes the pending forward, asks the receiver for the message's
// signature, turns the message in the registers and on the stack into an NSInvocation, hands it
// to the receiver's forwardInvocation: and returns the invocation's return value as the send's.
#include "runtime/objc/forward.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/arg_cursor.h"
#include "runtime/foundation/minimal_invocation.h"
#include "runtime/objc/exception.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

void ns_forward_invocation_handler(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  if (!rt.pending_forward) env_guest_crash(env, "message forwarding entered without a pending message");
  PendingForward f = *rt.pending_forward;
  rt.pending_forward.reset();
  Cpu& cpu = env_cpu(env);

  CpuContext saved = cpu.save_context();
  GuestAddr sig = objc_send_message(env, f.receiver, rt.sel_method_signature, {f.sel}).first;
  cpu.restore_context(saved);
  if (!sig) {
    GuestAddr isa = cpu.memory().read_u32(f.receiver);
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[" + std::string(objc_class_name(rt, isa)) + " " + objc_selector_name(env, f.sel) +
                             "]: unrecognized selector sent to instance " + objc_hex(f.receiver));
  }
  NsMethodSignatureState* sig_state = ns_method_signature_state(env, sig);
  if (!sig_state)
    env_guest_crash(env, "methodSignatureForSelector: for " + objc_selector_name(env, f.sel) + " answered " +
                             objc_hex(sig) + ", which is not an NSMethodSignature");

  // The arguments after self and _cmd, each in whole words, cut back to its size.
  ArgCursor args = ArgCursor::capture(cpu, f.stret ? 3 : 2);
  GuestAddr result_buffer = args.r[0];
  std::vector<std::vector<uint8_t>> arguments;
  const std::vector<NsSignatureElement>& elements = sig_state->elements;
  for (size_t i = 3; i < elements.size(); i++) {
    uint32_t size = elements[i].size;
    std::vector<uint8_t> bytes(size_t(size == 0 ? 1 : (size + 3) / 4) * 4);
    for (size_t w = 0; w < bytes.size() / 4; w++) {
      uint32_t word = args.take_u32();
      std::memcpy(&bytes[4 * w], &word, 4);
    }
    bytes.resize(size);
    arguments.push_back(std::move(bytes));
  }

  GuestAddr inv = ns_invocation_new(env, sig);
  GuestAddr target = objc_retain(env, f.receiver);
  if (NsInvocationState* s = ns_invocation_state(env, inv)) {
    s->target = target;
    s->target_retained = true;
    s->selector = f.sel;
    s->arguments = std::move(arguments);
  }
  objc_send_message(env, f.receiver, rt.sel_forward_invocation, {inv});
  std::vector<uint8_t> value;
  if (NsInvocationState* s = ns_invocation_state(env, inv)) value = s->return_value;
  objc_release(env, inv);

  if (f.stret) {
    cpu.memory().write_bytes(result_buffer, value);
    return;
  }
  uint8_t padded[8] = {};
  if (!value.empty()) std::memcpy(padded, value.data(), std::min<size_t>(value.size(), 8));
  uint32_t r0, r1;
  std::memcpy(&r0, padded, 4);
  std::memcpy(&r1, padded + 4, 4);
  cpu.set_reg(0, r0);
  cpu.set_reg(1, r1);
}

}  // namespace vh
