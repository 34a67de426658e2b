/*
 * Gives guest code method signatures and invocations, and turns a message its receiver doesn't
 * implement into an invocation passed to forwardInvocation:. A signature holds its type texts with
 * the return type first, then self, _cmd and the declared arguments, so argument buffer i of an
 * invocation belongs to text i + 1. An invocation retains its signature and keeps raw bytes for
 * each argument and for the result. Invoking packs the buffers from index 2 on into words, sends
 * the message and stores the result bytes back; forwarding does the reverse, filling buffers from
 * the caller's registers and stack and returning what forwardInvocation: left. Sending, retaining
 * and releasing can run guest code, so state is often looked up again afterwards.
 */
#include "runtime/foundation/invocation.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/arg_cursor.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "cpu/cpu.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/services.h"
#include "runtime/foundation/signature_types.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

namespace {
}  // namespace

VH_HOST_STATE_ACCESSORS(NsMethodSignatureState, nsmethodsignature)
VH_HOST_STATE_ACCESSORS(NsInvocationState, nsinvocation)

NsMethodSignatureState* ns_method_signature_state(Environment& env, GuestAddr obj) {
  // Nil is answered here with null, which lets isEqual: pass its argument on unchecked.
  return obj ? objc_host_object_get_nsmethodsignature(objc_runtime(env), obj) : nullptr;
}
NsInvocationState* ns_invocation_state(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsinvocation(objc_runtime(env), obj) : nullptr;
}

namespace {

// No argument or result of a message is larger; a type text that measures more is refused
// before any buffer is sized from it.
constexpr uint32_t kMaxTypeSize = 65536;

// For methods that can't go on without state: a receiver that has none stops the guest, so callers
// may use the reference without a test. Dealloc and isEqual: use the pointer form instead, because
// they accept an object without state.
NsMethodSignatureState& signature_of(Environment& env, GuestAddr sig) {
  NsMethodSignatureState* s = ns_method_signature_state(env, sig);
  if (!s) env_guest_crash(env, "NSMethodSignature method on an invalid signature");
  return *s;
}
NsInvocationState& invocation_of(Environment& env, GuestAddr inv) {
  NsInvocationState* s = ns_invocation_state(env, inv);
  if (!s) env_guest_crash(env, "NSInvocation method on an invocation without a method signature");
  return *s;
}

// The size of a type text an invocation or forward makes a buffer of.
uint32_t buffer_size(Environment& env, const std::string& text) {
  uint32_t n = ns_signature_type_size(text);
  if (n > kMaxTypeSize) env_guest_crash(env, "NSMethodSignature: type " + text + " is too large");
  return n;
}

// Reads a buffer as a little-endian word. Shorter buffers are zero-extended, so the single byte 05
// gives 5; longer ones give their first four bytes, and an index past the end gives 0.
uint32_t word_value(const std::vector<std::vector<uint8_t>>& buffers, size_t index) {
  uint32_t v = 0;
  if (index < buffers.size()) std::memcpy(&v, buffers[index].data(), std::min<size_t>(buffers[index].size(), 4));
  return v;
}
std::vector<uint8_t> word_bytes(uint32_t v) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}

// ---- NSMethodSignature ----

GuestAddr NSMethodSignature_class_signatureWithObjCTypes(Environment& env, GuestAddr, GuestAddr, GuestAddr types) {
  return ns_method_signature_new_autoreleased(env, env_memory(env).read_cstring(types));
}
// The return type is stored as entry 0 and isn't counted: "v@:" splits into three texts and gives
// 2, for self and _cmd. A signature with no texts gives 0 instead of wrapping below zero.
uint32_t NSMethodSignature_numberOfArguments(Environment& env, GuestAddr self, GuestAddr) {
  size_t n = signature_of(env, self).type_texts.size();
  return n == 0 ? 0 : uint32_t(n - 1);
}
GuestAddr NSMethodSignature_getArgumentTypeAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  const NsMethodSignatureState& s = signature_of(env, self);
  // The sum is made in 64 bits because index 0xFFFFFFFF plus 1 would wrap to 0 in 32 bits and hand
  // out the return type. With three strings, index 1 reads entry 2 and index 2 raises.
  if (uint64_t(index) + 1 >= s.type_cstrings.size())
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSMethodSignature getArgumentTypeAtIndex:]: index out of bounds");
  return s.type_cstrings[index + 1];
}
// The returned text belongs to the signature and is freed with it. A signature without any types
// answers "v" from a static two-byte string, letter and terminator, which is made on first use and
// then shared through the foundation services.
GuestAddr NSMethodSignature_methodReturnType(Environment& env, GuestAddr self, GuestAddr) {
  const NsMethodSignatureState& s = signature_of(env, self);
  if (!s.type_cstrings.empty()) return s.type_cstrings[0];
  GuestAddr& v = env_foundation_services(env).void_type_text;
  if (!v) {
    v = mem_static_alloc(env, 2);
    env_memory(env).write_cstr(v, "v");
  }
  return v;
}
uint32_t NSMethodSignature_methodReturnLength(Environment& env, GuestAddr self, GuestAddr) {
  const NsMethodSignatureState& s = signature_of(env, self);
  return s.type_texts.empty() ? 0 : ns_signature_type_size(s.type_texts[0]);
}
uint32_t NSMethodSignature_frameLength(Environment& env, GuestAddr self, GuestAddr) {
  const NsMethodSignatureState& s = signature_of(env, self);
  uint64_t n = 0;
  // Each argument is rounded up to whole 4-byte words, so sizes 1, 4 and 6 count as 4, 4 and 8.
  // Entry 0 is skipped because the result takes no argument space. The sum is kept in 64 bits and
  // capped on return, so a huge total can't wrap to a small one.
  for (size_t i = 1; i < s.type_texts.size(); i++) n += (uint64_t(ns_signature_type_size(s.type_texts[i])) + 3) / 4 * 4;
  return uint32_t(std::min<uint64_t>(n, 0xFFFFFFFFu));
}
bool NSMethodSignature_isOneway(Environment& env, GuestAddr self, GuestAddr) {
  const NsMethodSignatureState& s = signature_of(env, self);
  // In Objective-C type encodings a leading V is the oneway qualifier; the lowercase v of a plain
  // void result doesn't match.
  return !s.type_texts.empty() && !s.type_texts[0].empty() && s.type_texts[0][0] == 'V';
}
// Two signatures are equal when their split type texts match one by one, return type included. Nil
// or an object of another kind has no signature state and compares unequal.
bool NSMethodSignature_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  const NsMethodSignatureState& s = signature_of(env, self);
  const NsMethodSignatureState* o = ns_method_signature_state(env, other);
  return o && o->type_texts == s.type_texts;
}
void NSMethodSignature_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // These are the guest heap copies made in ns_method_signature_new_autoreleased. Pointers that
  // getArgumentTypeAtIndex: or methodReturnType took from them end here too.
  if (NsMethodSignatureState* s = ns_method_signature_state(env, self))
    for (GuestAddr text : s->type_cstrings) env_heap(env).free(text);
  objc_free_object(env, self);
}

// ---- NSInvocation ----

GuestAddr NSInvocation_class_invocationWithMethodSignature(Environment& env, GuestAddr self, GuestAddr,
                                                           GuestAddr sig) {
  // Nil raises an exception the guest can catch, while a non-nil object without signature state
  // stops the guest in signature_of.
  if (!sig)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "+[NSInvocation invocationWithMethodSignature:]: method signature argument cannot be nil");
  NsInvocationState st;
  {
    const std::vector<std::string>& texts = signature_of(env, sig).type_texts;
    // Starting at 1 leaves out the return type, so "v@:i" gives three zeroed buffers: self, _cmd
    // and the int. The sizes fixed here decide how many bytes setArgument:atIndex: and
    // getArgument:atIndex: later move.
    for (size_t i = 1; i < texts.size(); i++) st.argument_buffers.emplace_back(buffer_size(env, texts[i]), 0);
    if (!texts.empty()) st.return_buffer.assign(buffer_size(env, texts[0]), 0);
  }
  GuestAddr inv = objc_alloc_instance(env, self);
  // The invocation owns this reference until its dealloc, because argument types are read from the
  // signature throughout its life.
  st.signature_id = objc_retain(env, sig);
  objc_host_object_insert_nsinvocation(objc_runtime(env), inv, std::move(st));
  return objc_autorelease(env, inv);
}
GuestAddr NSInvocation_methodSignature(Environment& env, GuestAddr self, GuestAddr) {
  return invocation_of(env, self).signature_id;
}
GuestAddr NSInvocation_target(Environment& env, GuestAddr self, GuestAddr) {
  return word_value(invocation_of(env, self).argument_buffers, 0);
}
void NSInvocation_setTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target) {
  // Goes through the shared setter because a target that has been retained must be swapped with
  // its reference counts kept in balance.
  ns_invocation_set_word_argument(env, self, 0, target);
}
GuestAddr NSInvocation_selector(Environment& env, GuestAddr self, GuestAddr) {
  return word_value(invocation_of(env, self).argument_buffers, 1);
}
void NSInvocation_setSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  ns_invocation_set_word_argument(env, self, 1, sel);
}

// The index is signed, so the negative case is tested before the cast, which would turn -1 into a
// huge number. Indexes 0 and 1, the target and the selector, are accepted: with three buffers, 0
// to 2 pass.
void check_index(Environment& env, const NsInvocationState& s, std::string_view method, int32_t index) {
  if (index < 0 || size_t(index) >= s.argument_buffers.size())
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSInvocation " + std::string(method) + "]: index out of bounds");
}

// Stores an argument from guest memory. The byte count comes from the buffer, so the guest must
// supply as many bytes as the signature's type takes. The target takes the setter's path; other
// arguments need reference counting only if they are objects and retainArguments has run.
void NSInvocation_setArgument_atIndex(Environment& env, GuestAddr self, GuestAddr, GuestAddr source, int32_t index) {
  NsInvocationState& s = invocation_of(env, self);
  check_index(env, s, "setArgument:atIndex:", index);
  size_t i = size_t(index);
  std::span<const uint8_t> in = env_memory(env).bytes(source, GuestSize(s.argument_buffers[i].size()));
  // A private copy is taken first, since the retain and release below can run guest code that
  // changes the source memory.
  std::vector<uint8_t> bytes(in.begin(), in.end());
  if (i == 0) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data(), std::min<size_t>(bytes.size(), 4));
    return ns_invocation_set_word_argument(env, self, 0, v);
  }
  bool owned = false;
  // Before retainArguments the invocation holds plain bytes and owns none of its arguments. The
  // selector at index 1 is never counted.
  if (i >= 2 && s.arguments_retained) {
    std::vector<std::string> types = ns_invocation_argument_types(env, self);
    owned = i < types.size() && ns_signature_is_object_type(types[i]);
  }
  if (!owned) {
    s.argument_buffers[i] = std::move(bytes);
    return;
  }
  GuestAddr old = word_value(s.argument_buffers, i);
  GuestAddr value = 0;
  std::memcpy(&value, bytes.data(), std::min<size_t>(bytes.size(), 4));
  // The new value is retained before the old one is released. If both are the same object and this
  // is its last reference, the other order would destroy it before it is stored.
  objc_retain(env, value);
  objc_release(env, old);
  // The state is looked up again because the release can run a guest dealloc, after which the
  // earlier reference can't be relied on.
  invocation_of(env, self).argument_buffers[i] = std::move(bytes);
}
void NSInvocation_getArgument_atIndex(Environment& env, GuestAddr self, GuestAddr, GuestAddr dest, int32_t index) {
  const NsInvocationState& s = invocation_of(env, self);
  check_index(env, s, "getArgument:atIndex:", index);
  // Writes the whole buffer, so dest must have room for the argument's full size, not just one
  // word.
  env_memory(env).write_bytes(dest, s.argument_buffers[size_t(index)]);
}
void NSInvocation_getReturnValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr dest) {
  env_memory(env).write_bytes(dest, invocation_of(env, self).return_buffer);
}
// A forwardInvocation: method can leave its answer this way without invoking anything;
// forward_message reads this buffer once that method returns. The buffer's size stays as the
// signature set it.
void NSInvocation_setReturnValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr source) {
  NsInvocationState& s = invocation_of(env, self);
  std::span<const uint8_t> in = env_memory(env).bytes(source, GuestSize(s.return_buffer.size()));
  s.return_buffer.assign(in.begin(), in.end());
}
void NSInvocation_retainArguments(Environment& env, GuestAddr self, GuestAddr) {
  NsInvocationState& s = invocation_of(env, self);
  // A repeated call does nothing. Each object is therefore retained once, matching the single
  // release per argument in dealloc.
  if (s.arguments_retained) return;
  s.arguments_retained = true;
  // The target is taken whatever its type text says, the selector is skipped, and later arguments
  // count only if their type is an object. All values are collected before the first retain, so no
  // buffer is read once guest code may run.
  std::vector<GuestAddr> objects = {word_value(s.argument_buffers, 0)};
  std::vector<std::string> types = ns_invocation_argument_types(env, self);
  for (size_t i = 2; i < s.argument_buffers.size() && i < types.size(); i++)
    if (ns_signature_is_object_type(types[i])) objects.push_back(word_value(s.argument_buffers, i));
  for (GuestAddr obj : objects) objc_retain(env, obj);
}
bool NSInvocation_argumentsRetained(Environment& env, GuestAddr self, GuestAddr) {
  return invocation_of(env, self).arguments_retained;
}
void NSInvocation_invoke(Environment& env, GuestAddr self, GuestAddr) { ns_invocation_invoke(env, self, {}); }
// The target is stored and also passed on, so the message still goes to it when the signature has
// no argument buffer to store it in.
void NSInvocation_invokeWithTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target) {
  ns_invocation_set_word_argument(env, self, 0, target);
  ns_invocation_invoke(env, self, target);
}
// Gives back what retainArguments took, by the same rule, plus the signature, which is owned in
// either case. The list is complete before anything is released, because the argument types are
// read from the signature. An invocation without state is simply freed.
void NSInvocation_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> owned;
  if (NsInvocationState* s = ns_invocation_state(env, self)) {
    if (s->arguments_retained) {
      owned.push_back(word_value(s->argument_buffers, 0));
      std::vector<std::string> types = ns_invocation_argument_types(env, self);
      s = ns_invocation_state(env, self);
      for (size_t i = 2; i < s->argument_buffers.size() && i < types.size(); i++)
        if (ns_signature_is_object_type(types[i])) owned.push_back(word_value(s->argument_buffers, i));
    }
    owned.push_back(s->signature_id);
  }
  for (GuestAddr obj : owned) objc_release(env, obj);
  objc_free_object(env, self);
}

// ---- NSObject ----

GuestAddr NSObject_methodSignatureForSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  // The first word of an object is its class. For a class object that word is the metaclass, so
  // this same function also finds class methods when the receiver is a class. A selector with no
  // method gives nil.
  return ns_method_signature_for_selector(env, env_memory(env).read_u32(self), sel).value_or(0);
}
GuestAddr NSObject_class_instanceMethodSignatureForSelector(Environment& env, GuestAddr self, GuestAddr,
                                                            GuestAddr sel) {
  // Here self is the class to search, so it is passed directly and its instance methods are found.
  return ns_method_signature_for_selector(env, self, sel).value_or(0);
}

constexpr HostMethod kSignatureClassMethods[] = {
    {"signatureWithObjCTypes:", host_fn<&NSMethodSignature_class_signatureWithObjCTypes>},
};
constexpr HostMethod kSignatureInstanceMethods[] = {
    {"numberOfArguments", host_fn<&NSMethodSignature_numberOfArguments>},
    {"getArgumentTypeAtIndex:", host_fn<&NSMethodSignature_getArgumentTypeAtIndex>},
    {"methodReturnType", host_fn<&NSMethodSignature_methodReturnType>},
    {"methodReturnLength", host_fn<&NSMethodSignature_methodReturnLength>},
    {"frameLength", host_fn<&NSMethodSignature_frameLength>},
    {"isOneway", host_fn<&NSMethodSignature_isOneway>},
    {"isEqual:", host_fn<&NSMethodSignature_isEqual>},
    {"dealloc", host_fn<&NSMethodSignature_dealloc>},
};
constexpr HostMethod kInvocationClassMethods[] = {
    {"invocationWithMethodSignature:", host_fn<&NSInvocation_class_invocationWithMethodSignature>},
};
constexpr HostMethod kInvocationInstanceMethods[] = {
    {"methodSignature", host_fn<&NSInvocation_methodSignature>},
    {"target", host_fn<&NSInvocation_target>},
    {"setTarget:", host_fn<&NSInvocation_setTarget>},
    {"selector", host_fn<&NSInvocation_selector>},
    {"setSelector:", host_fn<&NSInvocation_setSelector>},
    {"setArgument:atIndex:", host_fn<&NSInvocation_setArgument_atIndex>},
    {"getArgument:atIndex:", host_fn<&NSInvocation_getArgument_atIndex>},
    {"retainArguments", host_fn<&NSInvocation_retainArguments>},
    {"argumentsRetained", host_fn<&NSInvocation_argumentsRetained>},
    {"invoke", host_fn<&NSInvocation_invoke>},
    {"invokeWithTarget:", host_fn<&NSInvocation_invokeWithTarget>},
    {"getReturnValue:", host_fn<&NSInvocation_getReturnValue>},
    {"setReturnValue:", host_fn<&NSInvocation_setReturnValue>},
    {"dealloc", host_fn<&NSInvocation_dealloc>},
};
constexpr HostClassDescriptor kInvocationClasses[] = {
    {"NSMethodSignature", kSignatureClassMethods, kSignatureInstanceMethods, "NSObject"},
    {"NSInvocation", kInvocationClassMethods, kInvocationInstanceMethods, "NSObject"},
};

constexpr HostMethod kObjectClassMethods[] = {
    {"methodSignatureForSelector:", host_fn<&NSObject_methodSignatureForSelector>},
    {"instanceMethodSignatureForSelector:", host_fn<&NSObject_class_instanceMethodSignatureForSelector>},
};
constexpr HostMethod kObjectInstanceMethods[] = {
    {"methodSignatureForSelector:", host_fn<&NSObject_methodSignatureForSelector>},
};
// The little-endian bytes of r0 then r1, cut or padded to n (at most 8).
std::vector<uint8_t> register_bytes(uint32_t r0, uint32_t r1, size_t n) {
  // The second register is widened before the shift, since shifting a 32-bit value by 32 is
  // undefined. With r0 = 0x101 and n = 1 the result is the single byte 01.
  uint64_t bits = r0 | (uint64_t(r1) << 32);
  std::vector<uint8_t> out(std::min<size_t>(n, 8));
  std::memcpy(out.data(), &bits, out.size());
  return out;
}

}  // namespace

// Builds a signature from an encoded type string. Each split text is kept twice at the same index:
// as a host string for size and type checks, and as a terminated copy in the guest heap whose
// address can be handed to guest code.
GuestAddr ns_method_signature_new_autoreleased(Environment& env, std::string_view types) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSMethodSignature"));
  NsMethodSignatureState st;
  st.type_texts = ns_signature_split_types(types);
  for (const std::string& t : st.type_texts) {
    GuestAddr c = env_heap(env).alloc(GuestSize(t.size() + 1));
    env_memory(env).write_cstr(c, t);
    st.type_cstrings.push_back(c);
  }
  objc_host_object_insert_nsmethodsignature(objc_runtime(env), obj, std::move(st));
  return objc_autorelease(env, obj);
}

// Finds the method for a selector along the class chain and makes its signature; no value means no
// class in the chain has the method.
std::optional<GuestAddr> ns_method_signature_for_selector(Environment& env, GuestAddr cls, GuestAddr sel) {
  const MethodEntry* m = objc_find_method_in_class_chain(objc_runtime(env), cls, sel);
  if (!m) return std::nullopt;
  // In a 32-bit method record the type string pointer follows the selector, hence offset 4. An
  // entry without a record, or with a null pointer there, goes to the fallback below.
  GuestAddr types = m->method ? env_memory(env).read_u32(m->method + 4) : 0;
  if (types) return ns_method_signature_new_autoreleased(env, env_memory(env).read_cstring(types));
  std::string name = objc_selector_name(env, sel);
  // Without an encoding, the result and all arguments are taken to be objects, one argument per
  // colon: setObject:forKey: gives "@@:@@", an object result, self, _cmd and two objects.
  return ns_method_signature_new_autoreleased(env, "@@:" + std::string(size_t(std::count(name.begin(), name.end(), ':')), '@'));
}

// Returns a copy that outlives changes to the signature. Dropping the return type makes entry i
// describe argument buffer i, which the loops over both rely on.
std::vector<std::string> ns_invocation_argument_types(Environment& env, GuestAddr invocation) {
  const std::vector<std::string>& texts = signature_of(env, invocation_of(env, invocation).signature_id).type_texts;
  if (texts.empty()) return {};
  return {texts.begin() + 1, texts.end()};
}

// Replaces a whole argument buffer with four bytes; an index without a buffer stores nothing. Only
// the target is reference counted here, and only after retainArguments, with the retain first so
// that setting the same target again can't destroy it.
void ns_invocation_set_word_argument(Environment& env, GuestAddr invocation, uint32_t index, GuestAddr value) {
  NsInvocationState& s = invocation_of(env, invocation);
  GuestAddr old = word_value(s.argument_buffers, index);
  bool balance = index == 0 && s.arguments_retained;
  if (index < s.argument_buffers.size()) s.argument_buffers[index] = word_bytes(value);
  if (!balance) return;
  objc_retain(env, value);
  objc_release(env, old);
}

// Sends the stored message, to new_target if one is given. Everything needed is copied out in the
// first block, since the message may run guest code that changes or frees the invocation.
void ns_invocation_invoke(Environment& env, GuestAddr invocation, std::optional<GuestAddr> new_target) {
  std::vector<uint32_t> words;
  GuestAddr target, sel;
  std::string return_type = "v";
  {
    const NsInvocationState& s = invocation_of(env, invocation);
    target = new_target ? *new_target : word_value(s.argument_buffers, 0);
    sel = word_value(s.argument_buffers, 1);
    for (size_t i = 2; i < s.argument_buffers.size(); i++) {
      const std::vector<uint8_t>& b = s.argument_buffers[i];
      // Every argument takes at least one word, even an empty one: sizes 0, 1, 4 and 12 take 1, 1,
      // 1 and 3 words. The words start as zero, so the unused high bytes of a short argument are
      // zero.
      size_t n = std::max<size_t>(1, (b.size() + 3) / 4);
      size_t at = words.size();
      words.resize(at + n, 0);
      std::memcpy(&words[at], b.data(), b.size());
    }
    const std::vector<std::string>& texts = signature_of(env, s.signature_id).type_texts;
    if (!texts.empty()) return_type = texts[0];
  }
  uint32_t size = buffer_size(env, return_type);
  std::vector<uint8_t> result;
  if (!target) {
    // A message to nil isn't sent; its result is zero bytes, so an earlier result doesn't remain.
    result.assign(invocation_of(env, invocation).return_buffer.size(), 0);
  } else if (ns_signature_returns_via_pointer(return_type)) {
    // The called method writes a result of this kind through a guest address, so it needs a block
    // in guest memory. The bytes are copied out before the block is freed.
    GuestAddr block = env_heap(env).alloc(size);
    objc_send_message_stret(env, block, target, sel, words);
    std::span<const uint8_t> bytes = env_memory(env).bytes(block, size);
    result.assign(bytes.begin(), bytes.end());
    env_heap(env).free(block);
  } else {
    auto [r0, r1] = objc_send_message(env, target, sel, words);
    result = register_bytes(r0, r1, size);
  }
  // The invocation may have been released during the call, so its state is looked up again and the
  // result is dropped if there is none.
  if (NsInvocationState* again = ns_invocation_state(env, invocation)) again->return_buffer = std::move(result);
}

namespace {

// The message (receiver, selector and the argument words the cursor gives, past self and _cmd)
// made into an invocation and handed to the receiver's forwardInvocation:; the bytes of the
// result it left, sized by the signature's return type.
std::vector<uint8_t> forward_message(Environment& env, GuestAddr receiver, GuestAddr sel, ArgCursor args) {
  ObjcRuntime& rt = objc_runtime(env);
  Cpu& cpu = env_cpu(env);
  // Asking for the signature runs guest code on the same CPU and overwrites registers. They are
  // put back before the answer is examined, so the rest continues with the state of the original
  // call.
  CpuContext saved = cpu.save_context();
  GuestAddr sig = objc_send_message(env, receiver, rt.sel_method_signature, {sel}).first;
  cpu.restore_context(saved);
  // No signature means the receiver can't describe the message, so it is reported as an
  // unrecognized selector with the receiver's class and address.
  if (!sig) {
    GuestAddr isa = cpu.memory().read_u32(receiver);
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[" + std::string(objc_class_name(rt, isa)) + " " + objc_selector_name(env, sel) +
                             "]: unrecognized selector sent to instance " + hex_text(receiver));
  }
  std::vector<std::string> texts = signature_of(env, sig).type_texts;

  NsInvocationState st;
  // Receiver and selector are known already and the cursor stands past them, so the loop starts at
  // text 3, the first declared argument.
  st.argument_buffers = {word_bytes(receiver), word_bytes(sel)};
  for (size_t i = 3; i < texts.size(); i++) {
    uint32_t n = buffer_size(env, texts[i]);
    // Takes whole words from the cursor, then cuts to the real size: a 1-byte argument uses one
    // word and keeps one byte, a 12-byte one uses three. This matches the packing in
    // ns_invocation_invoke, so a forwarded message can be sent on with the same layout.
    std::vector<uint8_t> bytes(size_t(std::max<uint32_t>(1, (n + 3) / 4)) * 4);
    for (size_t w = 0; w < bytes.size() / 4; w++) {
      uint32_t word = args.take_u32();
      std::memcpy(&bytes[4 * w], &word, 4);
    }
    bytes.resize(n);
    st.argument_buffers.push_back(std::move(bytes));
  }
  // Starts as zeros, which is what the caller receives if forwardInvocation: neither invokes nor
  // sets a return value.
  if (!texts.empty()) st.return_buffer.assign(buffer_size(env, texts[0]), 0);

  GuestAddr inv = objc_alloc_instance(env, objc_class_by_name(env, "NSInvocation"));
  st.signature_id = objc_retain(env, sig);
  objc_host_object_insert_nsinvocation(rt, inv, std::move(st));
  objc_send_message(env, receiver, rt.sel_forward_invocation, {inv});
  std::vector<uint8_t> value;
  // The result is copied before the release, which may destroy the invocation. The invocation
  // isn't autoreleased, so it lives on only if forwardInvocation: kept a reference.
  if (NsInvocationState* s = ns_invocation_state(env, inv)) value = s->return_buffer;
  objc_release(env, inv);
  return value;
}

// NSProxy's introspection is the represented object's: each question goes to forwardInvocation:
// as an invocation of its own, and the BOOL it leaves there is the answer.
bool forward_question(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr argument) {
  ArgCursor args;
  args.r = {self, cmd, argument, 0};
  // The first two slots hold self and _cmd, so reading begins at the third, the question's
  // argument.
  args.next = 2;
  args.mem = &env_memory(env);
  std::vector<uint8_t> value = forward_message(env, self, cmd, args);
  // A BOOL is one byte, so only the first is tested; an empty result counts as no.
  return !value.empty() && value[0] != 0;
}
// One function serves all four selectors in the table below, because cmd tells which question was
// asked.
bool NSProxy_forwardedQuestion(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr argument) {
  return forward_question(env, self, cmd, argument);
}
constexpr HostMethod kProxyInstanceMethods[] = {
    {"isKindOfClass:", host_fn<&NSProxy_forwardedQuestion>},
    {"isMemberOfClass:", host_fn<&NSProxy_forwardedQuestion>},
    {"respondsToSelector:", host_fn<&NSProxy_forwardedQuestion>},
    {"conformsToProtocol:", host_fn<&NSProxy_forwardedQuestion>},
};
constexpr HostCategoryDescriptor kInvocationCategories[] = {
    {"NSObject", kObjectClassMethods, kObjectInstanceMethods},
    {"NSProxy", {}, kProxyInstanceMethods},
};

}  // namespace

void ns_forward_invocation(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  if (!rt.pending_forward) env_guest_crash(env, "message forwarding entered without a pending message");
  PendingForward f = *rt.pending_forward;
  // Cleared before any message is sent, because forward_message runs guest code that may itself
  // start another forward.
  rt.pending_forward.reset();
  Cpu& cpu = env_cpu(env);
  // Read before forwarding overwrites the registers. It is used only when the result is returned
  // through memory, where the caller passes the result address in r0.
  GuestAddr result_address = cpu.get_reg(0);
  // The words to skip are self and _cmd, plus the result address in front of them when there is
  // one.
  std::vector<uint8_t> value = forward_message(env, f.receiver, f.sel, ArgCursor::capture(cpu, f.stret ? 3 : 2));

  if (f.stret) {
    cpu.memory().write_bytes(result_address, value);
    return;
  }
  // Padding to 8 bytes gives both registers a defined value: a one-byte result 01 sets r0 to 1 and
  // r1 to 0. Longer values are cut to what the two registers hold.
  value.resize(8, 0);
  uint32_t r0, r1;
  std::memcpy(&r0, value.data(), 4);
  std::memcpy(&r1, value.data() + 4, 4);
  cpu.set_reg(0, r0);
  cpu.set_reg(1, r1);
}

// Both spans view constant tables that last as long as the program, so callers may keep them.
std::span<const HostClassDescriptor> foundation_invocation_classes() { return kInvocationClasses; }
std::span<const HostCategoryDescriptor> foundation_invocation_categories() { return kInvocationCategories; }

}  // namespace vh
