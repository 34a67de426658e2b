/*
 * Implements NSMethodSignature and NSInvocation for 32-bit guest code. A type encoding is parsed
 * into a list of elements: the return type first, then self, the selector and the explicit
 * arguments. An invocation copies that list and keeps each explicit argument as raw bytes of the
 * encoded size, with target and selector in fields of their own. Invoking packs the bytes into
 * words, sends the message and stores the result for getReturnValue:. Arguments are unowned until
 * retainArguments is called; from then on the setters and dealloc keep the reference counts
 * balanced.
 */
#include "runtime/foundation/minimal_invocation.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/objc/exception.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

VH_HOST_STATE_ACCESSORS(NsMethodSignatureState, nsmethodsignature)
VH_HOST_STATE_ACCESSORS(NsInvocationState, nsinvocation)

NsMethodSignatureState* ns_method_signature_state(Environment& env, GuestAddr obj) {
  // Nil is answered here without a lookup, so callers need one null check for both nil and an
  // object of another kind.
  return obj ? objc_host_object_get_nsmethodsignature(objc_runtime(env), obj) : nullptr;
}
NsInvocationState* ns_invocation_state(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsinvocation(objc_runtime(env), obj) : nullptr;
}

namespace {

GuestMemory& memory(Environment& env) { return env_cpu(env).memory(); }

// ---- type encodings (32-bit layout) ----

// No element of a signature is larger than this; an encoding that claims more is not a method's.
constexpr uint64_t kMaxTypeSize = 1u << 16;
// Bounds the recursion of TypeParser::type, so a long run of '^' or '[' ends in fail() instead of
// exhausting the host stack.
constexpr int kMaxTypeDepth = 32;

struct TypeLayout {
  uint64_t size = 0;
  uint64_t align = 1;
};

// A cursor over one encoding string. It holds a view, so the text must outlive the parser.
// Malformed input does not return an error: it ends in fail().
class TypeParser {
 public:
  TypeParser(Environment& env, std::string_view text) : env_(env), s_(text) {}

  bool at_end() const { return pos_ >= s_.size(); }
  size_t pos() const { return pos_; }
  // Qualifiers such as const ('r') or oneway ('V') do not change the layout, so "r*" is measured
  // as '*'.
  void skip_qualifiers() {
    while (!at_end() && std::strchr("rnNoORV", s_[pos_])) pos_++;
  }
  // In "v12@0:4i8" the digits after each type are frame offsets. They are passed over because
  // sizes are worked out from the types themselves.
  void skip_offset() {
    while (!at_end() && (s_[pos_] == '+' || s_[pos_] == '-' || (s_[pos_] >= '0' && s_[pos_] <= '9'))) pos_++;
  }
  uint64_t number() {
    uint64_t n = 0;
    while (!at_end() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      n = n * 10 + uint64_t(s_[pos_++] - '0');
      // Checked after each digit, so n cannot overflow however long the run is. Without digits the
      // result is 0.
      if (n > kMaxTypeSize) fail();
    }
    return n;
  }

  // One type from the current position.
  TypeLayout type(int depth = 0) {
    if (depth > kMaxTypeDepth || at_end()) fail();
    char c = s_[pos_++];
    switch (c) {
      case 'c': case 'C': case 'B': return {1, 1};
      case 's': case 'S': return {2, 2};
      case 'i': case 'I': case 'l': case 'L': case 'f': case '*': case '#': case ':': case '?':
        return {4, 4};
      // Eight bytes but aligned to 4: in {S=cd} the double sits at offset 4 and the struct takes
      // 12 bytes, not 16.
      case 'q': case 'Q': case 'd': return {8, 4};
      case 'v': return {0, 1};
      case '@':
        // "@?" is a block, and a quoted class name may follow '@'. Both are consumed here so that
        // they are not taken for the next type.
        if (!at_end() && s_[pos_] == '?') pos_++;
        else if (!at_end() && s_[pos_] == '"') skip_quoted();
        return {4, 4};
      case '^':
        skip_qualifiers();
        // The pointee's layout is dropped; parsing it moves the cursor past it. A pointee with an
        // unknown code therefore still fails.
        type(depth + 1);
        return {4, 4};
      case '[': {
        uint64_t n = number();
        TypeLayout e = type(depth + 1);
        expect(']');
        // "[12i]" gives 12 * 4 = 48 bytes with alignment 4. Both factors are at most kMaxTypeSize,
        // so the 64-bit product cannot overflow before the check.
        return bounded({n * e.size, e.align});
      }
      case '{': case '(': {
        // The tag name is skipped up to '=' or the closing bracket. A form without a body, such as
        // "{S}", has no known fields and comes out as size 0, alignment 1.
        char close = c == '{' ? '}' : ')';
        while (!at_end() && s_[pos_] != '=' && s_[pos_] != close) pos_++;
        TypeLayout agg;
        if (!at_end() && s_[pos_] == '=') {
          pos_++;
          while (!at_end() && s_[pos_] != close) {
            // Fields may carry a quoted name in front of their type.
            if (s_[pos_] == '"') skip_quoted();
            skip_qualifiers();
            TypeLayout f = type(depth + 1);
            agg.align = std::max(agg.align, f.align);
            // Struct fields follow one another at aligned offsets, while union members all start
            // at 0, so the maximum below yields the largest member.
            uint64_t at = c == '{' ? round_up(agg.size, f.align) : 0;
            agg.size = bounded({std::max(agg.size, at + f.size), 1}).size;
          }
        }
        expect(close);
        // Adds tail padding: {S=ic} ends at byte 5 and is rounded up to 8, which keeps array
        // elements aligned.
        return bounded({round_up(agg.size, agg.align), agg.align});
      }
      default: fail();
    }
  }

  [[noreturn]] void fail() const {
    env_guest_crash(env_, "unsupported Objective-C type encoding \"" + std::string(s_) + "\"");
  }

 private:
  // Works for any alignment of 1 or more; TypeLayout starts at 1, so the division is never by
  // zero.
  static uint64_t round_up(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }
  TypeLayout bounded(TypeLayout t) const {
    if (t.size > kMaxTypeSize) fail();
    return t;
  }
  void expect(char c) {
    if (at_end() || s_[pos_] != c) fail();
    pos_++;
  }
  // Expects the cursor on the opening quote and leaves it just after the closing one.
  void skip_quoted() {
    size_t end = s_.find('"', pos_ + 1);
    if (end == std::string_view::npos) fail();
    pos_ = end + 1;
  }

  Environment& env_;
  std::string_view s_;
  size_t pos_ = 0;
};

// Argument words taken by an element: 5 bytes need 2 words, and even an empty element takes one.
uint32_t words_of(uint32_t size) { return size == 0 ? 1 : (size + 3) / 4; }

// Whether a return of this element comes back through a hidden buffer instead of r0 and r1.
bool returns_via_buffer(const NsSignatureElement& e) {
  // Size alone does not decide: a double ('d') comes back in r0 and r1, but an 8-byte struct such
  // as {P=ff} has kind '{' and needs the buffer. A struct of 4 bytes or less uses r0.
  return e.size > 4 && !(e.size == 8 && (e.kind == 'q' || e.kind == 'Q' || e.kind == 'd'));
}

std::string out_of_bounds(std::string_view method, int64_t index, size_t count) {
  // The count is made signed before the subtraction, so a count of 0 prints as -1 instead of
  // wrapping.
  return "-[" + std::string(method) + "]: index (" + std::to_string(index) + ") out of bounds [0, " +
         std::to_string(int64_t(count) - 1) + "]";
}

// ---- NSMethodSignature ----

GuestAddr NSMethodSignature_class_signatureWithObjCTypes(Environment& env, GuestAddr, GuestAddr, GuestAddr types) {
  if (!types) return 0;
  return ns_method_signature_new_autoreleased(env, memory(env).read_cstring(types));
}

const NsMethodSignatureState& signature_of(Environment& env, GuestAddr self) {
  NsMethodSignatureState* s = ns_method_signature_state(env, self);
  if (!s) env_guest_crash(env, "NSMethodSignature " + objc_hex(self) + " has no type encoding");
  return *s;
}
uint32_t NSMethodSignature_numberOfArguments(Environment& env, GuestAddr self, GuestAddr) {
  // Element 0 is the return type; "v@:i" has four elements and three arguments. The list is never
  // empty, since creation rejects an empty encoding.
  return uint32_t(signature_of(env, self).elements.size() - 1);
}
GuestAddr NSMethodSignature_getArgumentTypeAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  const auto& e = signature_of(env, self).elements;
  // The index is unsigned, so a negative guest value arrives as a huge one and this single
  // comparison covers both ends.
  if (index >= e.size() - 1)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         out_of_bounds("NSMethodSignature getArgumentTypeAtIndex:", index, e.size() - 1));
  // Points into the signature object's own storage, so the string is valid only while the
  // signature lives.
  return e[index + 1].type;
}
GuestAddr NSMethodSignature_methodReturnType(Environment& env, GuestAddr self, GuestAddr) {
  return signature_of(env, self).elements[0].type;
}
uint32_t NSMethodSignature_methodReturnLength(Environment& env, GuestAddr self, GuestAddr) {
  return signature_of(env, self).elements[0].size;
}
uint32_t NSMethodSignature_frameLength(Environment& env, GuestAddr self, GuestAddr) {
  const auto& e = signature_of(env, self).elements;
  uint32_t n = 0;
  // Leaves out the return value: "v@:d" gives 4 + 4 + 8 = 16.
  for (size_t i = 1; i < e.size(); i++) n += 4 * words_of(e[i].size);
  return n;
}

// ---- NSInvocation ----

NsInvocationState& invocation_of(Environment& env, GuestAddr self) {
  NsInvocationState* s = ns_invocation_state(env, self);
  if (!s) env_guest_crash(env, "NSInvocation " + objc_hex(self) + " has no method signature");
  return *s;
}

GuestAddr NSInvocation_class_invocationWithMethodSignature(Environment& env, GuestAddr, GuestAddr, GuestAddr sig) {
  // Raises an exception the guest can catch; ns_invocation_new would stop the guest for the same
  // argument.
  if (!ns_method_signature_state(env, sig))
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "+[NSInvocation invocationWithMethodSignature:]: method signature argument cannot be nil");
  return objc_autorelease(env, ns_invocation_new(env, sig));
}
GuestAddr NSInvocation_methodSignature(Environment& env, GuestAddr self, GuestAddr) {
  return invocation_of(env, self).signature;
}
GuestAddr NSInvocation_target(Environment& env, GuestAddr self, GuestAddr) { return invocation_of(env, self).target; }
void NSInvocation_setTarget(Environment& env, GuestAddr self, GuestAddr, GuestAddr target) {
  if (!invocation_of(env, self).target_retained) {
    invocation_of(env, self).target = target;
    return;
  }
  // Retain first, release last: setting the same target again must not drop its last reference.
  // The state is looked up afresh after the retain, so no reference to it is kept across that
  // call.
  GuestAddr retained = objc_retain(env, target);
  NsInvocationState& s = invocation_of(env, self);
  GuestAddr old = s.target;
  s.target = retained;
  objc_release(env, old);
}
GuestAddr NSInvocation_selector(Environment& env, GuestAddr self, GuestAddr) {
  return invocation_of(env, self).selector;
}
void NSInvocation_setSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  invocation_of(env, self).selector = sel;
}

void check_index(Environment& env, const NsInvocationState& s, std::string_view method, int32_t index) {
  // The two extra places are target and selector. "v@:ii" stores two arguments, so indexes 0 to 3
  // are valid.
  size_t count = s.arguments.size() + 2;
  if (index < 0 || size_t(index) >= count)
    objc_raise_exception(env, "NSInvalidArgumentException", out_of_bounds(method, index, count));
}

void NSInvocation_getArgument_atIndex(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, int32_t index) {
  NsInvocationState& s = invocation_of(env, self);
  check_index(env, s, "NSInvocation getArgument:atIndex:", index);
  if (index < 2) {
    memory(env).write_u32(buffer, index == 0 ? s.target : s.selector);
    return;
  }
  memory(env).write_bytes(buffer, s.arguments[size_t(index) - 2]);
}
void NSInvocation_setArgument_atIndex(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr buffer,
                                      int32_t index) {
  NsInvocationState& s = invocation_of(env, self);
  check_index(env, s, "NSInvocation setArgument:atIndex:", index);
  // Goes through the setter so that a retained target is exchanged with the right reference
  // counts.
  if (index == 0) return NSInvocation_setTarget(env, self, cmd, memory(env).read_u32(buffer));
  if (index == 1) {
    s.selector = memory(env).read_u32(buffer);
    return;
  }
  size_t i = size_t(index) - 2;
  // Reads exactly as many bytes as the encoding gives this argument; the caller's buffer must hold
  // that many.
  std::span<const uint8_t> bytes = memory(env).bytes(buffer, GuestSize(s.arguments[i].size()));
  // Index 2 is i = 0 here but elements[3], as the element list also has the return type, self and
  // the selector in front. Only '@' arguments are owned; a C string stays a bare pointer.
  bool owned = s.arguments_retained && s.elements[i + 3].kind == '@';
  if (!owned) {
    s.arguments[i].assign(bytes.begin(), bytes.end());
    return;
  }
  // Same order as in setTarget: retain the new object, look the state up again, store, then
  // release the old one.
  GuestAddr retained = objc_retain(env, memory(env).read_u32(buffer));
  NsInvocationState& again = invocation_of(env, self);
  GuestAddr old = 0;
  std::memcpy(&old, again.arguments[i].data(), 4);
  std::memcpy(again.arguments[i].data(), &retained, 4);
  objc_release(env, old);
}
void NSInvocation_getReturnValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer) {
  // Before the first invoke this writes zeros of the return type's size, and for a void method
  // nothing.
  memory(env).write_bytes(buffer, invocation_of(env, self).return_value);
}
void NSInvocation_setReturnValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer) {
  NsInvocationState& s = invocation_of(env, self);
  std::span<const uint8_t> bytes = memory(env).bytes(buffer, GuestSize(s.return_value.size()));
  s.return_value.assign(bytes.begin(), bytes.end());
}

// A guest heap block for the duration of a struct-return send.
class TemporaryBuffer {
 public:
  TemporaryBuffer(Environment& env, uint32_t size) : env_(env), addr_(env_heap(env).alloc(std::max(size, 4u))) {
    // Zeroed so that bytes the callee leaves unwritten read back as 0.
    memory(env).fill(addr_, 0, std::max(size, 4u));
  }
  ~TemporaryBuffer() { env_heap(env_).free(addr_); }
  // A copy would free the same heap block a second time.
  TemporaryBuffer(const TemporaryBuffer&) = delete;
  TemporaryBuffer& operator=(const TemporaryBuffer&) = delete;
  GuestAddr addr() const { return addr_; }

 private:
  Environment& env_;
  GuestAddr addr_;
};

void NSInvocation_invoke(Environment& env, GuestAddr self, GuestAddr) {
  const NsInvocationState& s = invocation_of(env, self);
  // Target, selector and return element are copied out, because the method being called may change
  // or free this invocation.
  GuestAddr target = s.target, sel = s.selector;
  NsSignatureElement ret = s.elements[0];
  std::vector<uint32_t> words;
  for (const std::vector<uint8_t>& a : s.arguments) {
    size_t first = words.size();
    // Each argument starts on a new word: for "v@:cd" the char takes one word, padded with zeros,
    // and the double the next two.
    words.resize(first + words_of(uint32_t(a.size())), 0);
    if (!a.empty()) std::memcpy(&words[first], a.data(), a.size());
  }
  std::vector<uint8_t> result(ret.size, 0);
  if (returns_via_buffer(ret)) {
    TemporaryBuffer buffer(env, ret.size);
    objc_send_message_stret(env, buffer.addr(), target, sel, words);
    std::span<const uint8_t> bytes = memory(env).bytes(buffer.addr(), ret.size);
    // Copied while the block still exists; the buffer is freed at the end of this scope.
    result.assign(bytes.begin(), bytes.end());
  } else {
    auto [r0, r1] = objc_send_message(env, target, sel, words);
    // r0 holds the low half. The copy below stops at the encoded size, so a void result takes
    // nothing and a 4-byte one just r0.
    uint64_t bits = r0 | (uint64_t(r1) << 32);
    std::memcpy(result.data(), &bits, std::min<size_t>(result.size(), 8));
  }
  // Looked up again because the call may have released the invocation; in that case the result is
  // dropped.
  if (NsInvocationState* again = ns_invocation_state(env, self)) again->return_value = std::move(result);
}
void NSInvocation_invokeWithTarget(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr target) {
  // The new target stays set after the call, and is retained if retainArguments was called before.
  NSInvocation_setTarget(env, self, cmd, target);
  NSInvocation_invoke(env, self, cmd);
}

void NSInvocation_retainArguments(Environment& env, GuestAddr self, GuestAddr) {
  NsInvocationState& s = invocation_of(env, self);
  // A second call must not retain again, since dealloc releases each object once.
  if (s.arguments_retained) return;
  s.arguments_retained = true;
  // Objects are gathered first and retained after the loop, so the state is not touched once the
  // first retain has run.
  std::vector<GuestAddr> objects;
  if (!s.target_retained) {
    s.target_retained = true;
    objects.push_back(s.target);
  }
  for (size_t i = 0; i < s.arguments.size(); i++) {
    if (s.elements[i + 3].kind != '@') continue;
    GuestAddr obj = 0;
    std::memcpy(&obj, s.arguments[i].data(), 4);
    objects.push_back(obj);
  }
  for (GuestAddr obj : objects) objc_retain(env, obj);
}

void NSInvocation_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Collects exactly the references the invocation owns: the signature in every case, the target
  // and object arguments only once retained. The list is built before the object is freed, and the
  // releases come last.
  std::vector<GuestAddr> owned;
  if (NsInvocationState* s = ns_invocation_state(env, self)) {
    owned.push_back(s->signature);
    if (s->target_retained) owned.push_back(s->target);
    if (s->arguments_retained)
      for (size_t i = 0; i < s->arguments.size(); i++) {
        if (s->elements[i + 3].kind != '@') continue;
        GuestAddr obj = 0;
        std::memcpy(&obj, s->arguments[i].data(), 4);
        owned.push_back(obj);
      }
  }
  objc_free_object(env, self);
  for (GuestAddr obj : owned) objc_release(env, obj);
}

// ---- NSObject ----

GuestAddr NSObject_methodSignatureForSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  // The first word of an object is its class. For a class object that is the metaclass, so this
  // function also serves as the class method and then finds class methods.
  return ns_method_signature_for_method(env, memory(env).read_u32(self), sel);
}
GuestAddr NSObject_class_instanceMethodSignatureForSelector(Environment& env, GuestAddr self, GuestAddr,
                                                            GuestAddr sel) {
  // Here the receiver is itself the class to search, so its instance methods are found.
  return ns_method_signature_for_method(env, self, sel);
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
    {"getArgument:atIndex:", host_fn<&NSInvocation_getArgument_atIndex>},
    {"setArgument:atIndex:", host_fn<&NSInvocation_setArgument_atIndex>},
    {"getReturnValue:", host_fn<&NSInvocation_getReturnValue>},
    {"setReturnValue:", host_fn<&NSInvocation_setReturnValue>},
    {"invoke", host_fn<&NSInvocation_invoke>},
    {"invokeWithTarget:", host_fn<&NSInvocation_invokeWithTarget>},
    {"retainArguments", host_fn<&NSInvocation_retainArguments>},
    {"dealloc", host_fn<&NSInvocation_dealloc>},
};
constexpr HostClassDescriptor kClasses[] = {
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
constexpr HostCategoryDescriptor kCategories[] = {
    {"NSObject", kObjectClassMethods, kObjectInstanceMethods},
};

}  // namespace

GuestAddr ns_method_signature_new_autoreleased(Environment& env, std::string_view types) {
  TypeParser p(env, types);
  std::vector<NsSignatureElement> elements;
  std::string texts;  // each element's encoding, NUL-terminated, in order
  std::vector<uint32_t> text_offsets;
  while (!p.at_end()) {
    size_t start = p.pos();
    p.skip_qualifiers();
    // Taken after the qualifiers, so "r@" counts as an object, while the text kept for the guest
    // still includes the 'r'. If nothing follows the qualifiers, type() below fails.
    char kind = p.at_end() ? 0 : types[p.pos()];
    TypeLayout t = p.type();
    text_offsets.push_back(uint32_t(texts.size()));
    texts.append(types.substr(start, p.pos() - start));
    texts.push_back('\0');
    // The type address stays 0 until the object that will hold the text exists. For "v12@0:4i8"
    // the texts are v, @, : and i at offsets 0, 2, 4 and 6.
    elements.push_back({0, uint32_t(t.size), kind});
    p.skip_offset();
  }
  if (elements.empty()) p.fail();
  // The strings are placed in extra bytes of the object, right after its 4-byte class word, so
  // they share its lifetime.
  GuestAddr obj = objc_alloc_instance_extra(env, objc_class_by_name(env, "NSMethodSignature"), uint32_t(texts.size()));
  GuestAddr at = obj + 4;
  memory(env).write_bytes(at, texts);
  for (size_t i = 0; i < elements.size(); i++) elements[i].type = at + text_offsets[i];
  objc_host_object_insert_nsmethodsignature(objc_runtime(env), obj, NsMethodSignatureState{std::move(elements)});
  return objc_autorelease(env, obj);
}

GuestAddr ns_method_signature_for_method(Environment& env, GuestAddr cls, GuestAddr sel) {
  const MethodEntry* m = objc_find_method_in_class_chain(objc_runtime(env), cls, sel);
  if (!m) return 0;
  // The type string is the second word of a guest method record, after the selector.
  GuestAddr types = m->method ? memory(env).read_u32(m->method + 4) : 0;
  if (types) return ns_method_signature_new_autoreleased(env, memory(env).read_cstring(types));
  std::string name = objc_selector_name(env, sel);
  // Without an encoding, the return value and each argument are taken to be objects: a selector
  // with two colons, such as "setX:y:", gives "@@:@@".
  return ns_method_signature_new_autoreleased(env, "@@:" + std::string(size_t(std::count(name.begin(), name.end(), ':')), '@'));
}

// Returns an object the caller owns. The retained signature must stay alive as long as the
// invocation, because the copied elements hold addresses of strings inside it.
GuestAddr ns_invocation_new(Environment& env, GuestAddr signature) {
  GuestAddr retained = objc_retain(env, signature);
  NsMethodSignatureState* sig = ns_method_signature_state(env, retained);
  if (!sig) env_guest_crash(env, "an NSInvocation needs an NSMethodSignature, not " + objc_hex(signature));
  NsInvocationState s;
  s.signature = retained;
  s.elements = sig->elements;
  // Skips the return type, self and the selector: "v@:ci" creates two zeroed arguments of 1 and 4
  // bytes.
  for (size_t i = 3; i < s.elements.size(); i++) s.arguments.emplace_back(s.elements[i].size, 0);
  s.return_value.assign(s.elements[0].size, 0);
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSInvocation"));
  objc_host_object_insert_nsinvocation(objc_runtime(env), obj, std::move(s));
  return obj;
}

std::span<const HostClassDescriptor> foundation_minimal_invocation_classes() { return kClasses; }
std::span<const HostCategoryDescriptor> foundation_minimal_invocation_categories() { return kCategories; }

}  // namespace vh
