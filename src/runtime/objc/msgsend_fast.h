// The guest-code fast paths of _objc_msgSend and _objc_msgSendSuper2. Bound in place of the host
// functions' trampolines, they answer a send in guest code when the host path has sent it before
// and found guest code or a host method that is a leaf: a nil receiver returns 0 in r0 and r1;
// otherwise a probe of the send cache in guest memory ((class, SEL) -> IMP, 4096 slots) and a
// jump to the IMP, a host method's being its trampoline (answered in the CPU's hook, without the
// send's host function). NSObject's -init and -autorelease are guest routines beside the paths.
// Anything else (a receiver outside guest memory, a miss, a host method that is not a leaf, a
// forwarded send) runs the host function through its trampoline, which fills the cache after a
// lookup for the receiver itself.
//
// Coherence: the send cache only holds entries that the host method cache holds as well, and
// it is emptied wherever that is (objc_invalidate_method_cache: categories, class_addMethod,
// class_replaceMethod, method_setImplementation, method_exchangeImplementations). The plain engine
// (RunOptions::plain_engine) binds no fast path at all. While the run traces, nothing enters it, so every send reaches the host and its trace line. Statistics add
// the sends the fast paths answered to their host functions' calls (each slot counts the sends it
// answered, only while they are on). The linker and the statistics reach them through runtime/objc/objc_hooks.h.
#pragma once
#include <cstdint>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

class GuestMemory;
struct Environment;
struct ObjcRuntime;

struct SendCache {
  const GuestMemory* mem = nullptr;
  GuestAddr table = 0;  // 4096 slots of {key, SEL, IMP, sends answered}; 0 until a path is placed
  GuestAddr code = 0;   // both fast paths, on a code page of their own
  uint64_t folded[2] = {0, 0};       // sends counted by slots since emptied, by fast path
  uint32_t trampolines[2] = {0, 0};  // the host functions' trampolines, by the same order
  std::vector<GuestAddr> filled;     // the slots holding an entry
  bool enabled = true;               // entries are made (off while tracing)
  bool counting = true;              // the code counts answered sends (statistics on)
};

// The key of a super send: the objc_super's class with bit 0 set (a plain send's key is the isa).
constexpr GuestAddr objc_super_send_key(GuestAddr current_class) { return current_class | 1; }
// Enters key/SEL -> IMP when the fast paths exist and entries are made: guest code, NSObject's
// -init and -autorelease (as their guest routines), or a leaf host method while no statistics
// count host calls.
void objc_send_cache_fill(Environment& env, GuestAddr key, GuestAddr sel, GuestAddr imp);
// Empties every slot (objc_invalidate_method_cache calls it).
void objc_send_cache_clear(ObjcRuntime& rt);
// Stops or resumes making entries; stopping empties the cache.
void objc_send_cache_enable(ObjcRuntime& rt, bool enabled);

}  // namespace vh
