/*
 * Provides NSValue and NSNull to the guest as host methods. An NSValue's content is an
 * NsValueState, raw bytes plus a type encoding, attached to the guest object: constructors and
 * initialisers attach it, and the accessors read it back, answering zeros or nothing when it is
 * absent. NSNull has no content; its one shared object sits in the foundation state and is filled
 * by whichever of null or decoding comes first. The tables near the end bind selectors to these
 * functions, and foundation_value_classes hands them out.
 */
#include "runtime/foundation/value.h"

#include <cstring>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/state.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr std::string_view kPointEncoding = "{CGPoint=ff}";
constexpr std::string_view kSizeEncoding = "{CGSize=ff}";
constexpr std::string_view kRectEncoding = "{CGRect={CGPoint=ff}{CGSize=ff}}";
constexpr std::string_view kRangeEncoding = "{_NSRange=II}";
constexpr std::string_view kWordsEncoding = "{?=II}";

// Words of a structure argument or result, with the structure's encoding for the method's types.
template <const std::string_view& Encoding = kWordsEncoding>
struct TwoWordsOf {
  uint32_t w[2];
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = Encoding;
};
using TwoWords = TwoWordsOf<>;
struct FourWords {
  uint32_t w[4];
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = kRectEncoding;
};

// Null when the object has no value state attached; callers here check for that before reading.
NsValueState* value_state_of(Environment& env, GuestAddr obj) { return objc_host_object_get_nsvalue(objc_runtime(env), obj); }

// Lays the words out low byte first: 0x01020304 becomes 04 03 02 01. word() reads them back with a
// plain memory copy, so the two agree on a little-endian host.
template <size_t N>
std::vector<uint8_t> bytes_of_words(const uint32_t (&w)[N]) {
  std::vector<uint8_t> b(4 * N);
  for (size_t i = 0; i < 4 * N; i++) b[i] = uint8_t(w[i / 4] >> (8 * (i % 4)));
  return b;
}

// Word k of the stored bytes, 0 beyond them or without state.
uint32_t word(Environment& env, GuestAddr self, size_t k) {
  NsValueState* s = value_state_of(env, self);
  // Word k needs 4k + 4 bytes. Asking an 8-byte point for its rectangle therefore gives its x and
  // y, then 0 for words 2 and 3, which would need 12 and 16 bytes.
  if (!s || s->bytes.size() < 4 * k + 4) return 0;
  uint32_t w;
  std::memcpy(&w, s->bytes.data() + 4 * k, 4);
  return w;
}

// ---- constructors ----

template <const std::string_view* Encoding>
GuestAddr value_with_two(Environment& env, GuestAddr self, GuestAddr, TwoWords v) {
  // Points, sizes and ranges all arrive as two untyped words, and only the stored encoding tells
  // them apart afterwards. The receiver is passed on as the class to instantiate.
  return ns_value_new_autoreleased(env, self, bytes_of_words(v.w), std::string(*Encoding));
}
GuestAddr NSValue_class_valueWithCGRect(Environment& env, GuestAddr self, GuestAddr, FourWords v) {
  return ns_value_new_autoreleased(env, self, bytes_of_words(v.w), std::string(kRectEncoding));
}
GuestAddr NSValue_class_valueWithPointer(Environment& env, GuestAddr self, GuestAddr, uint32_t p) {
  uint32_t w[1] = {p};
  return ns_value_new_autoreleased(env, self, bytes_of_words(w), "^v");
}
// Keeps the object's address as a plain word and retains nothing, so the app must keep the object
// alive for as long as it uses the value.
GuestAddr NSValue_class_valueWithNonretainedObject(Environment& env, GuestAddr self, GuestAddr, uint32_t p) {
  uint32_t w[1] = {p};
  return ns_value_new_autoreleased(env, self, bytes_of_words(w), "@");
}
// The bytes and type of a value made from the app's buffer: as many bytes as the type takes.
NsValueState value_from_bytes(Environment& env, GuestAddr bytes, GuestAddr type) {
  std::string encoding = env_memory(env).read_cstring(type);
  size_t cursor = 0;
  // A type of size 0 skips the buffer entirely: the value then has no bytes but still keeps its
  // encoding.
  uint32_t size = ns_type_encoding_size_align(encoding, cursor).size;
  std::vector<uint8_t> copy;
  if (size) {
    const uint8_t* p = env_memory(env).check(bytes, size);  // a size past guest memory faults first
    // The bytes are copied, so the app may change or free its buffer afterwards.
    copy.assign(p, p + size);
  }
  return {std::move(copy), std::move(encoding)};
}
GuestAddr NSValue_class_valueWithBytes(Environment& env, GuestAddr self, GuestAddr, GuestAddr bytes, GuestAddr type) {
  NsValueState v = value_from_bytes(env, bytes, type);
  return ns_value_new_autoreleased(env, self, std::move(v.bytes), std::move(v.encoding));
}
// The initialiser behind valueWithBytes:objCType:: the value's bytes and type taken as they are.
GuestAddr NSValue_initWithBytes_objCType(Environment& env, GuestAddr self, GuestAddr, GuestAddr bytes,
                                         GuestAddr type) {
  // Attaches the state to the instance the caller already allocated, unlike the class
  // constructors, which allocate their own and return it autoreleased.
  objc_host_object_insert_nsvalue(objc_runtime(env), self, value_from_bytes(env, bytes, type));
  return self;
}

// ---- keyed coding: the type encoding and the bytes ----

void NSValue_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NsValueState* s = value_state_of(env, self);
  // Works on a copy, with an empty state standing in when none is attached, so both keys are
  // written in either case.
  NsValueState v = s ? *s : NsValueState{};
  GuestAddr type = ns_string_new_autoreleased(env, v.encoding);
  GuestAddr data = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), v.bytes));
  objc_send_named(env, coder, "encodeObject:forKey:", {type, ns_string_intern(env, "NS.objctype")});
  objc_send_named(env, coder, "encodeObject:forKey:", {data, ns_string_intern(env, "NS.data")});
}
GuestAddr NSValue_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Both keys must match the ones encodeWithCoder: writes. A key that decodes to null leaves its
  // half of the state empty instead of failing the initialiser.
  GuestAddr type = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NS.objctype")});
  GuestAddr data = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NS.data")});
  NsValueState v{data ? ns_data_bytes(env, data) : std::vector<uint8_t>{}, type ? ns_string_to_utf8(env, type) : ""};
  objc_host_object_insert_nsvalue(objc_runtime(env), self, std::move(v));
  return self;
}

// ---- accessors ----

void NSValue_getValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr out) {
  // Writes exactly the stored byte count, 16 for a rectangle, so the app's buffer must hold at
  // least that much. With no state or no bytes the buffer is left untouched.
  NsValueState* s = value_state_of(env, self);
  if (s && !s->bytes.empty()) env_memory(env).write_bytes(out, std::span<const uint8_t>(s->bytes));
}
// The encoding here only declares the method's return type; the stored one is not checked and
// nothing is converted. Asking a point of (1.0, 2.0) for its rangeValue gives the raw float bits,
// 1065353216 and 1073741824.
template <const std::string_view& Encoding>
TwoWordsOf<Encoding> NSValue_twoWords(Environment& env, GuestAddr self, GuestAddr) {
  return {{word(env, self, 0), word(env, self, 1)}};
}
FourWords NSValue_CGRectValue(Environment& env, GuestAddr self, GuestAddr) {
  return {{word(env, self, 0), word(env, self, 1), word(env, self, 2), word(env, self, 3)}};
}
// Also serves nonretainedObjectValue, since both kinds of value hold a single address word.
uint32_t NSValue_pointerValue(Environment& env, GuestAddr self, GuestAddr) { return word(env, self, 0); }
// One static C string per encoding text, placed the first time it is asked for.
GuestAddr NSValue_objCType(Environment& env, GuestAddr self, GuestAddr) {
  NsValueState* s = value_state_of(env, self);
  std::string encoding = s ? s->encoding : std::string();
  // Keyed by the text rather than the object, so values with equal encodings return the same guest
  // address and repeated calls allocate nothing new.
  StringMap<GuestAddr>& types = env_foundation(env).value_types;
  if (auto it = types.find(encoding); it != types.end()) return it->second;
  // One extra byte for the terminator: "^v" takes 3. The text is moved into the map only after its
  // size and content have been used.
  GuestAddr at = mem_static_alloc(env, GuestSize(encoding.size() + 1));
  env_memory(env).write_cstr(at, encoding);
  types.emplace(std::move(encoding), at);
  return at;
}
// Equality is bitwise and includes the type. A pointer value and a nonretained-object value of the
// same address differ, as do points holding 0.0 and -0.0. An object without value state equals
// nothing, not even itself.
bool NSValue_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) return false;
  NsValueState* a = value_state_of(env, self);
  NsValueState* b = value_state_of(env, other);
  return a && b && a->bytes == b->bytes && a->encoding == b->encoding;
}

// ---- NSNull ----

GuestAddr NSNull_class_null(Environment& env, GuestAddr self, GuestAddr) {
  // Made on the first call and permanent from then on. Decoding uses the same slot, so a null
  // decoded earlier is returned here and no second one is made.
  GuestAddr& null_object = env_foundation(env).null_object;
  if (!null_object) {
    GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
    objc_make_permanent(env, obj);
    env_foundation(env).null_object = obj;
  }
  return env_foundation(env).null_object;
}
GuestAddr NSNull_description(Environment& env, GuestAddr, GuestAddr) { return ns_string_intern(env, "<null>"); }
// Bound to both retain and autorelease; together with the empty release below, these messages
// leave the shared object's lifetime alone.
GuestAddr NSNull_self(Environment&, GuestAddr self, GuestAddr) { return self; }
GuestAddr NSNull_copyWithZone(Environment&, GuestAddr self, GuestAddr, GuestAddr) { return self; }
void NSNull_release(Environment&, GuestAddr, GuestAddr) {}
// Writes nothing, as there is no content to save; initWithCoder: likewise reads nothing from the
// coder.
void NSNull_encodeWithCoder(Environment&, GuestAddr, GuestAddr, GuestAddr) {}
// May return a different object from the one it was sent to: the first decoded null becomes the
// shared one, and later ones are given up in its favour. Callers must use the result, not the
// receiver.
GuestAddr NSNull_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  GuestAddr existing = env_foundation(env).null_object;
  if (!existing) {
    objc_make_permanent(env, self);
    env_foundation(env).null_object = self;
    return self;
  }
  if (existing != self) objc_release(env, self);
  return existing;
}

constexpr HostMethod kValueClassMethods[] = {
    {"valueWithCGPoint:", host_fn<&value_with_two<&kPointEncoding>>},
    {"valueWithCGSize:", host_fn<&value_with_two<&kSizeEncoding>>},
    {"valueWithCGRect:", host_fn<&NSValue_class_valueWithCGRect>},
    {"valueWithRange:", host_fn<&value_with_two<&kRangeEncoding>>},
    {"valueWithPointer:", host_fn<&NSValue_class_valueWithPointer>},
    {"valueWithNonretainedObject:", host_fn<&NSValue_class_valueWithNonretainedObject>},
    {"valueWithBytes:objCType:", host_fn<&NSValue_class_valueWithBytes>},
    {"value:withObjCType:", host_fn<&NSValue_class_valueWithBytes>},
};
// Several selectors share a function: isEqualToValue: is the same test as isEqual:, and the three
// two-word getters differ only in their declared return encoding.
constexpr HostMethod kValueMethods[] = {
    {"getValue:", host_fn<&NSValue_getValue>},
    {"CGPointValue", host_fn<&NSValue_twoWords<kPointEncoding>>},
    {"CGSizeValue", host_fn<&NSValue_twoWords<kSizeEncoding>>},
    {"rangeValue", host_fn<&NSValue_twoWords<kRangeEncoding>>},
    {"CGRectValue", host_fn<&NSValue_CGRectValue>},
    {"pointerValue", host_fn<&NSValue_pointerValue>},
    {"nonretainedObjectValue", host_fn<&NSValue_pointerValue>},
    {"objCType", host_fn<&NSValue_objCType>},
    {"isEqual:", host_fn<&NSValue_isEqual>},
    {"isEqualToValue:", host_fn<&NSValue_isEqual>},
    {"initWithBytes:objCType:", host_fn<&NSValue_initWithBytes_objCType>},
    {"encodeWithCoder:", host_fn<&NSValue_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSValue_initWithCoder>},
    // Immutable: its copy is itself, retained.
    {"copyWithZone:", &host_stub_retain_self},
};
constexpr HostMethod kNullClassMethods[] = {
    {"null", host_fn<&NSNull_class_null>},
};
constexpr HostMethod kNullMethods[] = {
    {"description", host_fn<&NSNull_description>},
    {"retain", host_fn<&NSNull_self>},
    {"autorelease", host_fn<&NSNull_self>},
    {"copyWithZone:", host_fn<&NSNull_copyWithZone>},
    {"release", host_fn<&NSNull_release>},
    {"encodeWithCoder:", host_fn<&NSNull_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSNull_initWithCoder>},
};

constexpr HostClassDescriptor kValueClasses[] = {
    {"NSValue", kValueClassMethods, kValueMethods, "NSObject"},
    {"NSNull", kNullClassMethods, kNullMethods, "NSObject"},
};

}  // namespace

// The common end of the class constructors above: allocates an instance of cls, moves the bytes
// and encoding into its state and autoreleases it. A caller that wants to keep the value must
// retain it.
GuestAddr ns_value_new_autoreleased(Environment& env, GuestAddr cls, std::vector<uint8_t> bytes,
                                    std::string encoding) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_nsvalue(objc_runtime(env), obj, NsValueState{std::move(bytes), std::move(encoding)});
  return objc_autorelease(env, obj);
}

// The span refers to a constant table with static storage, so it stays valid for the whole run.
std::span<const HostClassDescriptor> foundation_value_classes() { return kValueClasses; }

}  // namespace vh
