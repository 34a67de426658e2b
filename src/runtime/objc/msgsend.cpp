#include "runtime/objc/msgsend.h"

#include <array>
#include <vector>

#include "common/panic.h"
#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "cpu/cpu.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime_api.h"
#include "runtime/objc/runtime.h"
#include "runtime/core/run_loop.h"

namespace vh {

namespace {

uint64_t cache_key(GuestAddr cls, GuestAddr sel) { return (uint64_t(cls) << 32) | sel; }

// The words of a host-side send, kept on the host stack for the usual few arguments.
class WordList {
 public:
  WordList(std::initializer_list<uint32_t> head, std::span<const uint32_t> tail) {
    size_t n = head.size() + tail.size();
    uint32_t* out = n <= kInline ? inline_ : (heap_.resize(n), heap_.data());
    for (uint32_t w : head) *out++ = w;
    for (uint32_t w : tail) *out++ = w;
    view_ = {n <= kInline ? inline_ : heap_.data(), n};
  }
  std::span<const uint32_t> span() const { return view_; }

 private:
  static constexpr size_t kInline = 16;
  uint32_t inline_[kInline];
  std::vector<uint32_t> heap_;
  std::span<const uint32_t> view_;
};

// While a host method runs in place for host code, the thread counts as inside a nested call:
// a blocking wait there cannot set the thread aside and repeat the call, so the wait protocol
// stops with its "cannot block on" text instead of answering as if the call had finished.
class NestedCallMark {
 public:
  NestedCallMark(Environment& env, GuestAddr sp) : env_(env), depth_(env_nested_calls(env).size()) {
    env_nested_calls(env).push_back(sp);
  }
  ~NestedCallMark() {
    std::vector<GuestAddr>& calls = env_nested_calls(env_);
    if (calls.size() > depth_) calls.resize(depth_);
  }
  NestedCallMark(const NestedCallMark&) = delete;
  NestedCallMark& operator=(const NestedCallMark&) = delete;

 private:
  Environment& env_;
  size_t depth_;
};

// Runs the IMP of a guest send whose receiver register is `reg` and held `original` on entry.
void run_send_imp(Environment& env, GuestAddr imp, unsigned reg, GuestAddr original) {
  Cpu& cpu = env_cpu(env);
  if (!objc_imp_is_host(imp)) {
    cpu.set_pc(imp);
    return;
  }
  uint32_t index = (imp - kTrampolineBase) / 8;
  // On a secondary thread a blocking host method moves the PC back onto the SVC of this send's
  // own trampoline so that the whole send runs again later; a leaf method answered in the CPU's
  // interrupt hook that needs the ordinary path after all has the send run again at once. Either
  // way it must run again with the registers the app passed: put the original receiver word (the
  // objc_super pointer of a super send) back in place of the receiver this send wrote. A method
  // that ends in a send of its own through _objc_msgSend's trampoline (-[NSThread main]) moves the
  // PC to the same place when no fast path stands in for that trampoline; only a wait also asks
  // to end the thread's turn.
  bool secondary = env_on_secondary_thread(env) && !env_yield_requested(env);
  GuestAddr pc = secondary ? cpu.get_pc() : 0;
  try {
    env_dispatch_host_call(env, index);
  } catch (const HostCallRetry&) {
    cpu.set_reg(reg, original);
    throw;
  }
  if (secondary && cpu.get_pc() == pc - 4 && env_yield_requested(env)) cpu.set_reg(reg, original);
}

GuestAddr forward_trampoline(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  if (!rt.forward_trampoline)
    rt.forward_trampoline = dyld_register_host_trampoline(env, "<forwardInvocation>", rt.hooks.forward_invocation);
  return kTrampolineBase + 8 * rt.forward_trampoline;
}

[[noreturn]] void crash_invalid_pointer(Environment& env, GuestAddr receiver, GuestAddr sel) {
  std::string s = sel >= kGuestLowLimit && sel < env_cpu(env).memory().size() ? objc_selector_name(env, sel) : hex_text(sel);
  env_guest_crash(env, "message " + s + " sent to invalid object pointer " + hex_text(receiver));
}

}  // namespace

// ---- lookup ----

const MethodEntry* objc_find_method_in_class_chain(ObjcRuntime& rt, GuestAddr cls, GuestAddr sel) {
  while (cls) {
    ClassRecord* r = rt.record(cls);
    if (!r) return nullptr;
    if (const MethodEntry* m = r->methods.find(sel)) return m;
    cls = r->superclass;
  }
  return nullptr;
}

std::optional<GuestAddr> objc_cached_method_lookup(ObjcRuntime& rt, GuestAddr cls, GuestAddr sel) {
  uint64_t key = cache_key(cls, sel);
  if (GuestAddr* imp = rt.method_cache.find(key)) return *imp;
  const MethodEntry* m = objc_find_method_in_class_chain(rt, cls, sel);
  if (!m) return std::nullopt;
  GuestAddr imp = m->imp;
  rt.method_cache[key] = imp;
  return imp;
}

bool objc_app_class_overrides(Environment& env, GuestAddr obj, std::initializer_list<std::string_view> selectors) {
  if (!obj) return false;
  ObjcRuntime& rt = objc_runtime(env);
  GuestAddr cls = env_cpu(env).memory().read_u32(obj);
  const ClassRecord* r = rt.record(cls);
  if (!r || r->is_host) return false;
  for (std::string_view name : selectors) {
    std::optional<GuestAddr> imp = objc_cached_method_lookup(rt, cls, objc_intern_selector(env, name));
    if (imp && !objc_imp_is_host(*imp)) return true;
  }
  return false;
}

void objc_invalidate_method_cache(ObjcRuntime& rt) {
  rt.method_cache.clear();
  rt.root_lifecycle.clear();
  objc_send_cache_clear(rt);
}

void objc_initialize_class(Environment& env, GuestAddr cls) {
  ObjcRuntime& rt = objc_runtime(env);
  ClassRecord* r = rt.record(cls);
  if (!r) return;
  if (r->is_metaclass) {
    GuestAddr* c = rt.metaclass_to_class.find(cls);
    if (!c) return;
    cls = *c;
    r = rt.record(cls);
    if (!r) return;
  }
  if (r->initialized) return;
  r->initialized = true;  // before any send, so messages sent during +initialize do not start it again
  GuestAddr super = r->superclass, meta = r->metaclass;
  if (super) objc_initialize_class(env, super);
  if (!objc_cached_method_lookup(rt, meta, rt.sel_initialize)) return;
  Cpu& cpu = env_cpu(env);
  uint32_t saved[4];
  for (unsigned i = 0; i < 4; i++) saved[i] = cpu.get_reg(i);
  objc_send_message(env, cls, rt.sel_initialize);
  for (unsigned i = 0; i < 4; i++) cpu.set_reg(i, saved[i]);
}

namespace {

// True when the call must return at once and run again on the ordinary path; a nested call in
// the hook still unwinds (env_require_full_dispatch) to its caller.
bool leave_to_full_dispatch(Environment& env, bool defer) {
  if (defer) return env_defer_to_full_dispatch(env);
  env_require_full_dispatch(env);
  return false;
}

// The lookup of objc_lookup_imp. A send answered inside the CPU's interrupt hook (defer) that
// meets work for the ordinary path (+initialize, the miss path) leaves it to that path with no
// exception, when the send is the hook's own call: an exception thrown and caught for each first
// send to a class cost more than the rest of the send. Nothing is changed before that point.
// Deferred: nothing.
std::optional<ImpReceiver> lookup_imp(Environment& env, GuestAddr receiver, GuestAddr sel, bool stret, bool defer) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();
  if (receiver < kGuestLowLimit || uint64_t(receiver) + 4 > mem.size()) [[unlikely]]
    crash_invalid_pointer(env, receiver, sel);
  GuestAddr isa = mem.read_u32(receiver);
  ClassRecord* r = rt.record(isa);
  if (!r) [[unlikely]]
    env_guest_crash(env, "message " + objc_selector_name(env, sel) + " sent to invalid object " + hex_text(receiver) +
                             " (isa " + hex_text(isa) + ")");
  // +initialize: a class receiver initialises itself, an instance its class.
  ClassRecord* init = r->is_metaclass ? rt.record(receiver) : r;
  if (!init || !init->initialized) [[unlikely]] {
    if (leave_to_full_dispatch(env, defer)) return std::nullopt;  // +initialize is guest code
    objc_initialize_class(env, r->is_metaclass ? receiver : isa);
  }
  if (GuestAddr* imp = rt.method_cache.find(cache_key(isa, sel))) [[likely]]
    return ImpReceiver{*imp, receiver};
  if (auto imp = objc_cached_method_lookup(rt, isa, sel)) return ImpReceiver{*imp, receiver};
  if (leave_to_full_dispatch(env, defer)) return std::nullopt;  // the miss path may ask the receiver
  return objc_resolve_unrecognized(env, receiver, isa, sel, stret);
}

}  // namespace

ImpReceiver objc_lookup_imp(Environment& env, GuestAddr receiver, GuestAddr sel, bool stret) {
  return *lookup_imp(env, receiver, sel, stret, false);
}

ImpReceiver objc_resolve_unrecognized(Environment& env, GuestAddr receiver, GuestAddr cls, GuestAddr sel,
                                      bool stret) {
  ObjcRuntime& rt = objc_runtime(env);
  ClassRecord* r = rt.record(cls);
  bool meta = r && r->is_metaclass;
  const char* sign = meta ? "+" : "-";

  GuestAddr c = cls;
  for (int i = 0; i < 64 && c; i++) {
    if (rt.placeholders.count(c))
      env_guest_crash(env, "Objective-C class " + std::string(objc_class_name(rt, c)) +
                               " is not implemented (the app called " + sign + "[" +
                               std::string(objc_class_name(rt, cls)) + " " + objc_selector_name(env, sel) + "])");
    ClassRecord* cr = rt.record(c);
    c = cr ? cr->superclass : 0;
  }

  // A forward handler of the app's own takes every message no class answers, as the method would.
  const ApiState& st = rt.api.get();
  if (GuestAddr handler = stret ? st.forward_handler_stret : st.forward_handler) return {handler, receiver};

  // A class forwards when it (or a superclass below NSObject) implements these itself.
  auto forwards = [&](GuestAddr question, GuestAddr root_imp) {
    std::optional<GuestAddr> imp = objc_cached_method_lookup(rt, cls, question);
    return imp && *imp != root_imp;
  };
  if (!meta && sel != rt.sel_forwarding_target && forwards(rt.sel_forwarding_target, rt.root_forwarding_target_imp)) {
    Cpu& cpu = env_cpu(env);
    CpuContext saved = cpu.save_context();
    GuestAddr t = objc_send_message(env, receiver, rt.sel_forwarding_target, {sel}).first;
    cpu.restore_context(saved);
    if (t != 0 && t != receiver) return objc_lookup_imp(env, t, sel, stret);
  }

  if (!meta && rt.hooks.forward_invocation && sel != rt.sel_method_signature && sel != rt.sel_forward_invocation &&
      forwards(rt.sel_forward_invocation, rt.root_forward_invocation_imp)) {
    rt.pending_forward = PendingForward{receiver, sel, stret};
    return {forward_trampoline(env), receiver};
  }

  objc_raise_exception(env, "NSInvalidArgumentException",
                       std::string(sign) + "[" + std::string(objc_class_name(rt, cls)) + " " +
                           objc_selector_name(env, sel) + "]: unrecognized selector sent to " +
                           (meta ? "class " : "instance ") + hex_text(receiver));
}

// ---- host-side sends ----

GuestWords objc_call_imp(Environment& env, GuestAddr imp, std::span<const uint32_t> words) {
  if (!objc_imp_is_host(imp)) {
    uint64_t r = env_call_guest(env, imp, words);
    return {uint32_t(r), uint32_t(r >> 32)};
  }
  Cpu& cpu = env_cpu(env);
  GuestAddr caller_sp = cpu.get_sp(), caller_pc = cpu.get_pc();
  uint32_t stacked = words.size() > 4 ? uint32_t(words.size() - 4) : 0;
  GuestAddr sp = ((caller_sp - 4 * stacked) & ~7u) - 64;
  for (uint32_t k = 0; k < stacked; k++) env_cpu(env).memory().write_u32(sp + 4 * k, words[4 + k]);
  CpuKeptState kept(cpu);
  for (size_t i = 0; i < words.size() && i < 4; i++) cpu.set_reg(unsigned(i), words[i]);
  cpu.set_sp(sp);
  // A host function that continues in guest code (a tail send) sets the PC; with the link
  // register at the return-to-host trampoline that continuation runs here to its end, so its
  // result is the call's result instead of being lost.
  cpu.set_lr(kTrampolineBase);  // the "<return to host>" trampoline
  GuestWords result;
  try {
    NestedCallMark mark(env, caller_sp);
    env_dispatch_host_call(env, (imp - kTrampolineBase) / 8);
    if (cpu.get_pc() != caller_pc) env_run_until_return(env);
    uint64_t r = cpu.get_result();
    result = {uint32_t(r), uint32_t(r >> 32)};
  } catch (const HostCallRetry&) {
    kept.restore_at_end();  // the abandoned call runs again from the registers it had
    throw;
  }
  kept.restore_at_end();
  return result;
}

void objc_call_quiet_host_imp(Environment& env, GuestAddr imp, GuestAddr self, GuestAddr sel) {
  Cpu& cpu = env_cpu(env);
  std::array<uint32_t, 4> r;
  GuestAddr caller_sp;
  cpu.get_args(r, caller_sp);
  GuestAddr caller_lr = cpu.get_lr();
  auto put_back = [&] {
    cpu.set_reg(0, r[0]);
    cpu.set_reg(1, r[1]);
    cpu.set_sp(caller_sp);
    cpu.set_lr(caller_lr);
  };
  cpu.set_reg(0, self);
  cpu.set_reg(1, sel);
  cpu.set_sp((caller_sp & ~7u) - 64);
  cpu.set_lr(kTrampolineBase);
  try {
    NestedCallMark mark(env, caller_sp);
    env_dispatch_host_call(env, (imp - kTrampolineBase) / 8);
  } catch (const HostCallRetry&) {
    put_back();
    throw;
  }
  put_back();
}

GuestWords objc_send_message(Environment& env, GuestAddr receiver, GuestAddr sel, std::span<const uint32_t> args) {
  if (!receiver) return {0, 0};
  ImpReceiver t = objc_lookup_imp(env, receiver, sel, false);
  WordList words({t.receiver, sel}, args);
  return objc_call_imp(env, t.imp, words.span());
}

void objc_send_message_stret(Environment& env, GuestAddr buffer, GuestAddr receiver, GuestAddr sel,
                             std::span<const uint32_t> args) {
  if (!receiver) return;
  ImpReceiver t = objc_lookup_imp(env, receiver, sel, true);
  WordList words({buffer, t.receiver, sel}, args);
  objc_call_imp(env, t.imp, words.span());
}

GuestAddr objc_send_named(Environment& env, GuestAddr receiver, std::string_view sel,
                          std::span<const uint32_t> args) {
  return objc_send_message(env, receiver, objc_intern_selector(env, sel), args).first;
}

GuestWords objc_send_class_message(Environment& env, std::string_view class_name, std::string_view sel,
                                   std::span<const uint32_t> args) {
  GuestAddr cls = objc_class_by_name(env, class_name);
  return objc_send_message(env, cls, objc_intern_selector(env, sel), args);
}

GuestAddr objc_guest_msgsend_address(Environment& env, std::string_view user) {
  auto target = dyld_resolve_symbol(env, "_objc_msgSend");
  if (auto* error = std::get_if<std::string>(&target))
    env_guest_crash(env, std::string(user) + " cannot resolve objc_msgSend: " + *error);
  return std::get<GuestAddr>(target);
}

void thread_tail_send_message(Environment& env, GuestAddr receiver, GuestAddr sel, std::span<const uint32_t> words) {
  GuestAddr target = objc_guest_msgsend_address(env, "NSThread");
  Cpu& cpu = env_cpu(env);
  cpu.set_reg(0, receiver);
  cpu.set_reg(1, sel);
  if (words.size() > 0) cpu.set_reg(2, words[0]);
  if (words.size() > 1) cpu.set_reg(3, words[1]);
  cpu.set_pc(target);
}

// ---- the guest's send functions ----

namespace {

// A send answered inside the CPU's interrupt hook runs a host method there only when that
// method is a leaf too; decided before the send changes any register. True when the send must
// return at once and run again on the ordinary path.
bool defer_unless_leaf(Environment& env, GuestAddr imp) {
  return objc_imp_is_host(imp) && !env_host_call_is_leaf(env, (imp - kTrampolineBase) / 8) &&
         env_defer_to_full_dispatch(env);
}

void send_plain(Environment& env, GuestAddr receiver, GuestAddr sel, unsigned reg, bool stret) {
  std::optional<ImpReceiver> found = lookup_imp(env, receiver, sel, stret, true);
  if (!found) return;
  const ImpReceiver t = *found;
  if (defer_unless_leaf(env, t.imp)) return;
  // The last release deallocates, which may run guest code: inside the hook it is left to the
  // ordinary path before anything changes, instead of unwinding from the release itself.
  if (sel == objc_runtime(env).sel_release) [[unlikely]] {
    const uint32_t* n = objc_runtime(env).retain_counts.find(receiver);
    if (n && *n == 1 && env_defer_to_full_dispatch(env)) return;
  }
  if (!stret && t.receiver == receiver) objc_send_cache_fill(env, env_cpu(env).memory().read_u32(receiver), sel, t.imp);
  if (t.receiver != receiver) env_cpu(env).set_reg(reg, t.receiver);
  run_send_imp(env, t.imp, reg, receiver);
}

// The super variants: no receiver checks, no +initialize.
void send_super(Environment& env, GuestAddr super_rec, GuestAddr sel, unsigned reg, bool stret, bool second) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestMemory& mem = env_cpu(env).memory();
  GuestAddr receiver = mem.read_u32(super_rec);
  GuestAddr cls = mem.read_u32(super_rec + 4);
  if (second) {
    ClassRecord* r = rt.record(cls);
    cls = r ? r->superclass : 0;
  }
  Cpu& cpu = env_cpu(env);
  if (!receiver) {
    if (!stret) {
      cpu.set_reg(0, 0);
      cpu.set_reg(1, 0);
    }
    return;
  }
  ImpReceiver t;
  if (auto imp = objc_cached_method_lookup(rt, cls, sel)) {
    t = {*imp, receiver};
    if (second && !stret) objc_send_cache_fill(env, objc_super_send_key(mem.read_u32(super_rec + 4)), sel, t.imp);
  } else {
    env_require_full_dispatch(env);
    t = objc_resolve_unrecognized(env, receiver, cls, sel, stret);
  }
  if (defer_unless_leaf(env, t.imp)) return;
  cpu.set_reg(reg, t.receiver);
  run_send_imp(env, t.imp, reg, super_rec);
}

void _objc_msgSend(Environment& env, GuestAddr receiver, GuestAddr sel) {
  if (!receiver) {
    env_cpu(env).set_reg(0, 0);
    env_cpu(env).set_reg(1, 0);
    return;
  }
  send_plain(env, receiver, sel, 0, false);
}

void _objc_msgSend_stret(Environment& env, GuestAddr, GuestAddr receiver, GuestAddr sel) {
  if (receiver) send_plain(env, receiver, sel, 1, true);
}

void _objc_msgSendSuper(Environment& env, GuestAddr super_rec, GuestAddr sel) {
  send_super(env, super_rec, sel, 0, false, false);
}
void _objc_msgSendSuper2(Environment& env, GuestAddr super_rec, GuestAddr sel) {
  send_super(env, super_rec, sel, 0, false, true);
}
void _objc_msgSendSuper_stret(Environment& env, GuestAddr, GuestAddr super_rec, GuestAddr sel) {
  send_super(env, super_rec, sel, 1, true, false);
}
void _objc_msgSendSuper2_stret(Environment& env, GuestAddr, GuestAddr super_rec, GuestAddr sel) {
  send_super(env, super_rec, sel, 1, true, true);
}

// Sends the message in the registers again through _objc_msgSend, which takes the miss path.
void _objc_msgForward(Environment& env) {
  if (GuestAddr handler = objc_runtime(env).api.get().forward_handler) return env_cpu(env).set_pc(handler);
  env_cpu(env).set_pc(dyld_lookup_symbol(env, "_objc_msgSend").value_or(0));
}

// The sends are leaf calls: a send that needs more than a cache hit (+initialize, the miss path,
// a host method that is not a leaf) leaves the interrupt hook for the ordinary path before it
// changes anything.
constexpr HostFunctionEntry kMsgsendFunctions[] = {
    {"_objc_msgSend", host_fn<&_objc_msgSend>, HostCallKind::leaf},
    {"_objc_msgSend_stret", host_fn<&_objc_msgSend_stret>, HostCallKind::leaf},
    {"_objc_msgSendSuper", host_fn<&_objc_msgSendSuper>, HostCallKind::leaf},
    {"_objc_msgSendSuper2", host_fn<&_objc_msgSendSuper2>, HostCallKind::leaf},
    {"_objc_msgSendSuper_stret", host_fn<&_objc_msgSendSuper_stret>, HostCallKind::leaf},
    {"_objc_msgSendSuper2_stret", host_fn<&_objc_msgSendSuper2_stret>, HostCallKind::leaf},
    {"_objc_msgForward", &_objc_msgForward},
};

}  // namespace

std::span<const HostFunctionEntry> objc_msgsend_functions() { return kMsgsendFunctions; }

}  // namespace vh
