// The callback structures of CF's sets, bags and binary heaps: reading the app's, calling their
// fields, and the standard structures, whose fields are host functions answered without a guest
// call when a collection meets them.
#include "runtime/cf/callbacks.h"

#include <cstdio>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"

namespace vh {

using namespace cf_detail;

namespace {

// Lets the CF collections use an app's callback structure without caring whose functions it holds.
// A structure is read from guest memory into CfValueCallbacks, and the cf_callback_ functions then
// take one field each: zero gives a plain fallback, an address recorded in CfCallbackState runs
// the host function directly, and anything else is called as guest code. The comparison is made
// per field, so an app structure that borrows one standard field still gets the direct path for
// it. The recorded addresses come from callback_state, which registers them on first use.
GuestAddr type_retain(Environment& env, GuestAddr, GuestAddr value) { return value ? objc_retain(env, value) : 0; }
void type_release(Environment& env, GuestAddr, GuestAddr value) {
  if (value) objc_release(env, value);
}
// The description is retained because a copyDescription callback hands over an owned string;
// cf_callback_description releases it.
GuestAddr type_describe(Environment& env, GuestAddr value) {
  return value ? objc_retain(env, send(env, value, "description")) : 0;
}
// Identical addresses, two nulls included, are equal without asking the objects; one null against
// an object is unequal.
bool type_equal(Environment& env, GuestAddr a, GuestAddr b) { return a == b || (a && b && ns_object_is_equal(env, a, b)); }
uint32_t type_hash(Environment& env, GuestAddr value) { return value ? ns_object_hash(env, value) : 0; }
// kCFCopyString...'s retain keeps an immutable copy of the string.
GuestAddr string_copy(Environment& env, GuestAddr, GuestAddr value) { return value ? send(env, value, "copy") : 0; }
// kCFStringBinaryHeapCallBacks's compare: CFStringCompare with no options.
int32_t string_compare(Environment& env, GuestAddr a, GuestAddr b, GuestAddr) {
  return int32_t(send(env, a, "compare:", {b}));
}

// The standard fields' trampolines, registered with the first standard structure built, and the
// structures themselves.
struct CfCallbackState {
  GuestAddr retain = 0, release = 0, describe = 0, equal = 0, hash = 0, copy = 0, compare = 0;
  // Kept so that the set and bag symbols share one structure, whose address
  // cf_is_type_set_callbacks can compare.
  GuestAddr type_set = 0;
};

CfCallbackState& callback_state(Environment& env) {
  CfCallbackState& s = env_state<CfCallbackState>(env);
  // A zero retain stands for the whole group being unregistered, so a field added here must be
  // filled in this same block.
  if (!s.retain) {
    auto at = [&](std::string_view name, HostFn fn) {
      return dyld_trampoline_address(dyld_register_host_trampoline(env, name, fn));
    };
    s.retain = at("<CFType retain callback>", host_fn<&type_retain>);
    s.release = at("<CFType release callback>", host_fn<&type_release>);
    s.describe = at("<CFType copyDescription callback>", host_fn<&type_describe>);
    s.equal = at("<CFType equal callback>", host_fn<&type_equal>);
    s.hash = at("<CFType hash callback>", host_fn<&type_hash>);
    s.copy = at("<CFString copy callback>", host_fn<&string_copy>);
    s.compare = at("<CFString compare callback>", host_fn<&string_compare>);
  }
  return s;
}

// A structure of the static data region: the version word 0, then the fields.
GuestAddr structure_of(Environment& env, std::initializer_list<GuestAddr> fields) {
  // Five fields take 4 + 4 * 5 = 24 bytes, and the heap's four take 20.
  GuestAddr at = mem_static_alloc(env, GuestSize(4 + 4 * fields.size()));
  mem(env).write_u32(at, 0);
  uint32_t offset = 4;
  for (GuestAddr f : fields) mem(env).write_u32(at + offset, f), offset += 4;
  return at;
}

GuestAddr build_type_set(Environment& env) {
  CfCallbackState& s = callback_state(env);
  if (!s.type_set) s.type_set = structure_of(env, {s.retain, s.release, s.describe, s.equal, s.hash});
  return s.type_set;
}
// Nothing is recorded here, so each call lays out a new structure. Release is the ordinary one,
// since it balances the owned copy just as it balances a retain.
GuestAddr build_copy_string_set(Environment& env) {
  CfCallbackState& s = callback_state(env);
  return structure_of(env, {s.copy, s.release, s.describe, s.equal, s.hash});
}
// Compare sits in the fourth slot, so cf_read_heap_callbacks leaves it in equal. Pass that field
// to cf_callback_compare, as cf_callback_equal would turn an answer of -1 into true.
GuestAddr build_string_heap(Environment& env) {
  CfCallbackState& s = callback_state(env);
  return structure_of(env, {s.retain, s.release, s.describe, s.compare});
}

CfValueCallbacks read_fields(Environment& env, GuestAddr addr, int fields) {
  CfValueCallbacks cb;
  if (!addr) return cb;
  mem(env).check(addr, 4 + 4 * uint64_t(fields));
  // The slot order is the guest layout after the version word, which is skipped; with four fields,
  // hash stays zero.
  GuestAddr* slots[] = {&cb.retain, &cb.release, &cb.copy_description, &cb.equal, &cb.hash};
  for (int i = 0; i < fields; i++) *slots[i] = mem(env).read_u32(addr + 4 + 4 * uint32_t(i));
  return cb;
}

constexpr DataSymbolEntry kCallbackDataSymbols[] = {
    {"_kCFTypeSetCallBacks", &build_type_set},
    {"_kCFCopyStringSetCallBacks", &build_copy_string_set},
    {"_kCFTypeBagCallBacks", &build_type_set},
    {"_kCFCopyStringBagCallBacks", &build_copy_string_set},
    {"_kCFStringBinaryHeapCallBacks", &build_string_heap},
};

}  // namespace

CfValueCallbacks cf_read_set_callbacks(Environment& env, GuestAddr addr) { return read_fields(env, addr, 5); }
CfValueCallbacks cf_read_heap_callbacks(Environment& env, GuestAddr addr) { return read_fields(env, addr, 4); }

// The collection must store the answer, not the argument: the copy callback, or an app's own, may
// return a different object.
GuestAddr cf_callback_retain(Environment& env, const CfValueCallbacks& cb, GuestAddr value) {
  if (!cb.retain) return value;
  const CfCallbackState& s = callback_state(env);
  if (cb.retain == s.retain) return type_retain(env, 0, value);
  if (cb.retain == s.copy) return string_copy(env, 0, value);
  return GuestAddr(env_call_guest(env, cb.retain, {0, value}));
}

void cf_callback_release(Environment& env, const CfValueCallbacks& cb, GuestAddr value) {
  if (!cb.release) return;
  if (cb.release == callback_state(env).release) return type_release(env, 0, value);
  env_call_guest(env, cb.release, {0, value});
}

bool cf_callback_equal(Environment& env, const CfValueCallbacks& cb, GuestAddr a, GuestAddr b) {
  if (!cb.equal) return a == b;
  if (cb.equal == callback_state(env).equal) return type_equal(env, a, b);
  // A guest Boolean is one byte, so the upper bits are ignored: 0x100 reads as false and 0x101 as
  // true.
  return (env_call_guest(env, cb.equal, {a, b}) & 0xFF) != 0;
}

uint32_t cf_callback_hash(Environment& env, const CfValueCallbacks& cb, GuestAddr value) {
  // The address as hash agrees with the address comparison used when equal is null.
  if (!cb.hash) return value;
  if (cb.hash == callback_state(env).hash) return type_hash(env, value);
  return uint32_t(env_call_guest(env, cb.hash, {value}));
}

std::string cf_callback_description(Environment& env, GuestAddr copy_description, GuestAddr value) {
  GuestAddr text = 0;
  if (copy_description == callback_state(env).describe)
    text = type_describe(env, value);
  else if (copy_description)
    text = GuestAddr(env_call_guest(env, copy_description, {value}));
  // Reached without a callback and also when the callback answers null. Text such as <0x12345678>
  // needs 13 bytes with its terminator, within the 16.
  if (!text) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "<%p>", reinterpret_cast<void*>(uintptr_t(value)));
    return buf;
  }
  // The text is converted before the release, which may free the string.
  std::string out = ns_string_to_utf8(env, text);
  objc_release(env, text);
  return out;
}

int32_t cf_callback_compare(Environment& env, GuestAddr compare, GuestAddr a, GuestAddr b, GuestAddr info) {
  // Comparing avoids the wrap of a subtraction: 0x90000000 against 0x10000000 gives 1, while their
  // difference read as signed would be negative.
  if (!compare) return a < b ? -1 : a > b ? 1 : 0;
  if (compare == callback_state(env).compare) return string_compare(env, a, b, info);
  return int32_t(uint32_t(env_call_guest(env, compare, {a, b, info})));
}

// Null is answered before anything is built. An app's copy of the structure has another address
// and gives false, though its fields still match one by one.
bool cf_is_type_set_callbacks(Environment& env, GuestAddr addr) { return addr && addr == build_type_set(env); }

std::span<const DataSymbolEntry> cf_callback_data_symbols() { return kCallbackDataSymbols; }

}  // namespace vh
