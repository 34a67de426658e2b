/*
 * Rebuilds objects from a parsed keyed archive and supplies the NSCoder methods that app code
 * calls while that happens. A decoder's state holds the archive, one slot per archived object and
 * a stack whose last entry is the object being decoded; key lookups read that entry.
 * ns_coder_decode_object_value turns a reference into an object by pushing its index and sending
 * initWithCoder:, whose own decode calls come back here for the nested values. Slots make each
 * archived object once and let cycles resolve. The decoder owns what it decodes until its dealloc,
 * so callers that keep a result must retain it.
 */
#include "runtime/foundation/coder.h"

#include <array>
#include <bit>
#include <cmath>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env_core.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/archiver.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/functions.h"
#include "runtime/foundation/value.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/geometry_values.h"
#include "runtime/libc/libc_env.h"
#include "common/text.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"
#include "runtime/core/run_loop.h"
#include "runtime/alloc/heap.h"

namespace vh {

VH_HOST_STATE_ACCESSORS(KeyedDecoderState, keyed_decoder)

namespace {

// +setClass:forClassName:'s classes, shared by every unarchiver.
struct UnarchiverClasses {
  // The transparent comparison lets a string_view find its entry without building a std::string.
  std::map<std::string, GuestAddr, std::less<>> classes;
};

// The class an archived name decodes as: the unarchiver's own for it, else the shared one, else
// the registered class of that name.
std::optional<GuestAddr> class_for_archived_name(Environment& env, const KeyedDecoderState& s, std::string_view name) {
  // The order is the rule here: a mapping on the unarchiver hides a shared one, and either hides a
  // registered class of the same name. An empty result means that no class was found, and the
  // caller decides whether that is fatal.
  if (auto it = s.classes.find(name); it != s.classes.end()) return it->second;
  const auto& shared = env_state<UnarchiverClasses>(env).classes;
  if (auto it = shared.find(name); it != shared.end()) return it->second;
  return objc_find_class_by_name(objc_runtime(env), name);
}
// A nil class removes the mapping, after which the name falls through to the next level of
// class_for_archived_name.
void set_class(Environment& env, std::map<std::string, GuestAddr, std::less<>>& classes, GuestAddr cls, GuestAddr name) {
  std::string text = ns_string_to_utf8(env, name);
  if (cls) classes[text] = cls;
  else classes.erase(text);
}
// Reports explicit mappings only: a name that would decode through the registered class still
// gives 0 here.
GuestAddr class_or_nil(Environment& env, const std::map<std::string, GuestAddr, std::less<>>& classes, GuestAddr name) {
  auto it = classes.find(ns_string_to_utf8(env, name));
  return it == classes.end() ? 0 : it->second;
}
void NSKeyedUnarchiver_class_setClass(Environment& env, GuestAddr, GuestAddr, GuestAddr cls, GuestAddr name) {
  set_class(env, env_state<UnarchiverClasses>(env).classes, cls, name);
}
GuestAddr NSKeyedUnarchiver_class_classForClassName(Environment& env, GuestAddr, GuestAddr, GuestAddr name) {
  return class_or_nil(env, env_state<UnarchiverClasses>(env).classes, name);
}
void NSKeyedUnarchiver_setClass(Environment& env, GuestAddr self, GuestAddr, GuestAddr cls, GuestAddr name) {
  std::string text = ns_string_to_utf8(env, name);
  // The name is converted before the state is fetched, so the reference is used at once with no
  // other call in between.
  KeyedDecoderState& s = ns_coder_state(env, self);
  if (cls) s.classes[text] = cls;
  else s.classes.erase(text);
}
GuestAddr NSKeyedUnarchiver_classForClassName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  std::string text = ns_string_to_utf8(env, name);
  const KeyedDecoderState& s = ns_coder_state(env, self);
  auto it = s.classes.find(text);
  return it == s.classes.end() ? 0 : it->second;
}

constexpr std::string_view kIncomprehensible =
    "*** -[NSKeyedUnarchiver initForReadingWithData:]: incomprehensible archive";

// Reads the class from the first word of the object, so obj must not be nil.
GuestAddr class_of(Environment& env, GuestAddr obj) { return env_memory(env).read_u32(obj); }
// x truncated toward zero and clamped to the signed 64-bit range; NaN gives 0.
int64_t trunc64(double x) {
  if (std::isnan(x)) return 0;
  // The bounds are plus and minus 2^63, both exact as doubles, while INT64_MAX is not. Converting
  // a double outside the range is undefined in C++, so these tests must come before the cast.
  if (x >= 9223372036854775808.0) return INT64_MAX;
  if (x <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(x);
}

using Kind = ArchiveValue::Kind;

int64_t value_int64(const std::optional<ArchiveValue>& v) {
  // A missing key reads as 0, the same as a value that is no number, so callers that must tell
  // them apart use containsValueForKey:.
  if (!v) return 0;
  switch (v->kind) {
    case Kind::Integer: return v->integer;
    case Kind::Boolean: return v->boolean ? 1 : 0;
    case Kind::Real: return trunc64(v->real);
    default: return 0;
  }
}
double value_double(const std::optional<ArchiveValue>& v) {
  if (!v) return 0;
  switch (v->kind) {
    case Kind::Integer: return double(v->integer);
    case Kind::Boolean: return v->boolean ? 1.0 : 0.0;
    case Kind::Real: return v->real;
    default: return 0;
  }
}
bool value_bool(const std::optional<ArchiveValue>& v) {
  if (!v) return false;
  switch (v->kind) {
    case Kind::Integer: return v->integer != 0;
    case Kind::Boolean: return v->boolean;
    // Truncation comes first, so 0.5 reads as false while 1.5 and -1.5 read as true.
    case Kind::Real: return trunc64(v->real) != 0;
    default: return false;
  }
}

std::string key_text(Environment& env, GuestAddr key) { return ns_string_to_utf8(env, key); }
std::optional<ArchiveValue> lookup(Environment& env, GuestAddr self, GuestAddr key) {
  return ns_coder_lookup_key(env, self, key_text(env, key));
}

// The first of the keys that is present.
std::optional<ArchiveValue> first_present(Environment& env, GuestAddr decoder,
                                          std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys)
    if (auto v = ns_coder_lookup_key(env, decoder, k)) return v;
  return std::nullopt;
}

KeyedDecoderState* decoder_state(Environment& env, GuestAddr obj) {
  // Null for nil and for an object that carries no keyed decoder state, which is how the rest of
  // the code tells a keyed decoder from a coder the app wrote.
  return obj ? objc_host_object_get_keyed_decoder(objc_runtime(env), obj) : nullptr;
}

// ---- NSCoder ----

bool NSCoder_requiresSecureCoding(Environment&, GuestAddr, GuestAddr) { return false; }
bool NSCoder_allowsKeyedCoding(Environment&, GuestAddr, GuestAddr) { return true; }
[[noreturn]] void unkeyed(Environment& env, GuestAddr self) {
  // Called for its check, not its result: a coder of the app's own raises a catchable exception
  // there, so only a real keyed decoder reaches the crash below.
  ns_coder_state(env, self);
  env_guest_crash(env, env_current_host_call_name(env) +
                           " on a keyed decoder: unkeyed coding is not available on this coder");
}
void NSCoder_decodeValueOfObjCType(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  unkeyed(env, self);
}

// ---- NSCoder's own forms, for coders the app makes ----
// The primitives (encodeValueOfObjCType:at:, encodeDataObject:, decodeDataObject,
// versionForClassName:) and the keyed forms belong to the concrete coder: here they raise, as
// they do on the abstract class. The other unkeyed forms are made of the primitives, sent to the
// receiver, so an app coder that answers the primitives answers them all.

[[noreturn]] void abstract_coder(Environment& env, GuestAddr self) {
  // The method name comes from the host call being served and the class name from the receiver, so
  // one function can back many selectors and still name the app's subclass in the message.
  std::string method = env_current_host_call_name(env);
  objc_raise_exception(env, "NSInvalidArgumentException",
                       "*** " + method + ": cannot be sent to an abstract object of class " +
                           std::string(objc_class_name(objc_runtime(env), env_memory(env).read_u32(self))) +
                           ": Create a concrete instance!");
}
// The three forms differ only in the return type and arguments their selectors need; none of them
// returns.
void NSCoder_abstract(Environment& env, GuestAddr self, GuestAddr) { abstract_coder(env, self); }
GuestAddr NSCoder_abstract_object(Environment& env, GuestAddr self, GuestAddr) { abstract_coder(env, self); }
int32_t NSCoder_versionForClassName(Environment& env, GuestAddr self, GuestAddr, GuestAddr) { abstract_coder(env, self); }

// Guest memory for the arguments a form passes on: a type text and the value it describes.
struct Scratch {
  Environment& env;
  GuestAddr at;
  Scratch(Environment& e, GuestSize size) : env(e), at(env_heap(e).alloc(size)) {}
  // Freeing in the destructor also covers the case where the message sent with this memory raises
  // and unwinds through the caller.
  ~Scratch() { env_heap(env).free(at); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};
// One word of the given type ("@" or "I"), through the receiver's primitive.
void encode_word(Environment& env, GuestAddr self, char type, uint32_t value) {
  // The eight bytes hold the value at offset 0 and the type text at offset 4, one letter and its
  // terminating zero. The primitive receives the addresses of both, type first.
  Scratch s(env, 8);
  env_memory(env).write_u32(s.at, value);
  env_memory(env).write_u8(s.at + 4, uint8_t(type));
  env_memory(env).write_u8(s.at + 5, 0);
  objc_send_named(env, self, "encodeValueOfObjCType:at:", {s.at + 4, s.at});
}
uint32_t decode_word(Environment& env, GuestAddr self, char type) {
  Scratch s(env, 8);
  // Cleared first, so a primitive that stores nothing yields 0 and not leftover heap content.
  env_memory(env).write_u32(s.at, 0);
  env_memory(env).write_u8(s.at + 4, uint8_t(type));
  env_memory(env).write_u8(s.at + 5, 0);
  objc_send_named(env, self, "decodeValueOfObjCType:at:", {s.at + 4, s.at});
  return env_memory(env).read_u32(s.at);
}

// A keyed decoder keeps its own answer (it has no unkeyed values); any other coder decodes the
// object through its primitive, which hands over a reference the caller then owns.
GuestAddr NSCoder_decodeObject(Environment& env, GuestAddr self, GuestAddr) {
  if (decoder_state(env, self)) unkeyed(env, self);
  return objc_autorelease(env, decode_word(env, self, '@'));
}
GuestAddr NSCoder_decodePropertyList(Environment& env, GuestAddr self, GuestAddr) {
  // Sent as a message and not called directly, so a subclass that overrides decodeObject answers
  // this form too.
  return objc_send_named(env, self, "decodeObject", {});
}
void NSCoder_encodeObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) { encode_word(env, self, '@', obj); }
// The root, by-copy, by-reference, conditional and property-list forms are plain objects to a
// coder that does not tell them apart.
void NSCoder_encodeObjectForm(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  objc_send_named(env, self, "encodeObject:", {obj});
}
void NSCoder_encodeBytes(Environment& env, GuestAddr self, GuestAddr, GuestAddr bytes, uint32_t length) {
  // The length goes first as an 'I' word and the bytes follow as an array of 'c'.
  // NSCoder_decodeBytesWithReturnedLength reads them in that order, so the two must change
  // together.
  encode_word(env, self, 'I', length);
  Scratch type(env, 2);
  env_memory(env).write_u8(type.at, 'c');
  env_memory(env).write_u8(type.at + 1, 0);
  objc_send_named(env, self, "encodeArrayOfObjCType:count:at:", {type.at, length, bytes});
}
// The bytes live in an autoreleased data object of the decoded length; nil and 0 when it
// cannot be made.
GuestAddr NSCoder_decodeBytesWithReturnedLength(Environment& env, GuestAddr self, GuestAddr, GuestAddr length_out) {
  uint32_t length = decode_word(env, self, 'I');
  GuestAddr data = objc_send_named(env, objc_class_by_name(env, "NSMutableData"), "dataWithLength:", {length});
  GuestAddr bytes = data ? objc_send_named(env, data, "mutableBytes", {}) : 0;
  // The length reported must describe the buffer returned, so it drops to 0 when there is no
  // buffer, whatever the stream said.
  if (!data) length = 0;
  // A zero length has no bytes to fetch, so the array message is not sent.
  if (length && bytes) {
    Scratch type(env, 2);
    env_memory(env).write_u8(type.at, 'c');
    env_memory(env).write_u8(type.at + 1, 0);
    objc_send_named(env, self, "decodeArrayOfObjCType:count:at:", {type.at, length, bytes});
  }
  if (length_out) env_memory(env).write_u32(length_out, length);
  return bytes;
}
// count elements of one type, one after another from array, each through the primitive.
template <bool Encode>
void NSCoder_array(Environment& env, GuestAddr self, GuestAddr, GuestAddr type, uint32_t count, GuestAddr array) {
  // The text is needed only for the element size, before the first message goes out.
  // NSCoder_values keeps using its text between messages and therefore makes a copy.
  std::string_view text = env_memory(env).cstr_bytes(type);
  size_t cursor = 0;
  const uint32_t size = ns_type_encoding_size_align(text, cursor).size;
  const std::string_view sel = Encode ? "encodeValueOfObjCType:at:" : "decodeValueOfObjCType:at:";
  // Elements lie size bytes apart: with a 4-byte type the third is passed as array + 8. The same
  // type pointer goes along each time, and a count of 0 sends nothing.
  for (uint32_t i = 0; i < count; i++) objc_send_named(env, self, sel, {type, array + i * size});
}
// Each type of the text takes the next pointer of the variable arguments.
template <bool Encode>
void NSCoder_values(Environment& env, GuestAddr self, GuestAddr, GuestAddr types, GuestVarArgs args) {
  const std::string text(env_memory(env).cstr_bytes(types));
  const std::string_view sel = Encode ? "encodeValueOfObjCType:at:" : "decodeValueOfObjCType:at:";
  // Sized for the whole text and a terminating zero, so any single type cut from it fits and one
  // buffer serves the entire loop.
  Scratch one(env, GuestSize(text.size() + 1));
  size_t cursor = 0;
  while (cursor < text.size()) {
    const size_t start = cursor;
    ns_type_encoding_size_align(text, cursor);
    // Moves on by at least one character and never past the end, so a type the parser does not
    // advance over cannot stall the loop.
    cursor = std::min(std::max(cursor, start + 1), text.size());
    env_memory(env).write_bytes(one.at, std::string_view(text).substr(start, cursor - start));
    env_memory(env).write_u8(one.at + GuestAddr(cursor - start), 0);
    // Takes exactly one 32-bit pointer per type: "i@" sends "i" with the first argument and "@"
    // with the second.
    objc_send_named(env, self, sel, {one.at, args.next_u32()});
  }
}
GuestAddr NSCoder_objectZone(Environment& env, GuestAddr, GuestAddr) { return ns_default_zone(env); }
// The version of the archiving format a coder writes when nothing else is known.
uint32_t NSCoder_systemVersion(Environment&, GuestAddr, GuestAddr) { return 1000; }

// UIKit's geometry forms: each value as its text, an object under the key, read back by the
// matching decode form.
std::string numbers_text(std::initializer_list<float> values) {
  std::string out = "{";
  // A size above 1 means that a number already follows the brace, so the separator stands between
  // numbers and not before the first.
  for (float v : values) out += (out.size() > 1 ? ", " : "") + ns_archiver_number_text(v);
  return out + "}";
}
void encode_text(Environment& env, GuestAddr self, GuestAddr key, const std::string& text) {
  // Goes to the receiver's keyed form. A concrete coder stores the text, while a plain NSCoder
  // raises from its own encodeObject:forKey:.
  objc_send_named(env, self, "encodeObject:forKey:", {ns_string_new_autoreleased(env, text), key});
}
void NSCoder_encodeCGPoint(Environment& env, GuestAddr self, GuestAddr, CGPoint p, GuestAddr key) {
  encode_text(env, self, key, numbers_text({p.x, p.y}));
}
void NSCoder_encodeCGSize(Environment& env, GuestAddr self, GuestAddr, CGSize v, GuestAddr key) {
  encode_text(env, self, key, numbers_text({v.width, v.height}));
}
void NSCoder_encodeCGRect(Environment& env, GuestAddr self, GuestAddr, CGRect r, GuestAddr key) {
  // A rectangle nests two pairs, origin and size, in an outer pair of braces. The decode side
  // reads four numbers in this order.
  encode_text(env, self, key,
              "{" + numbers_text({r.origin.x, r.origin.y}) + ", " + numbers_text({r.size.width, r.size.height}) + "}");
}
void NSCoder_encodeCGAffineTransform(Environment& env, GuestAddr self, GuestAddr, CGAffineTransform t, GuestAddr key) {
  encode_text(env, self, key, numbers_text({t.a, t.b, t.c, t.d, t.tx, t.ty}));
}
void NSCoder_encodeUIEdgeInsets(Environment& env, GuestAddr self, GuestAddr, UIEdgeInsets e, GuestAddr key) {
  encode_text(env, self, key, numbers_text({e.top, e.left, e.bottom, e.right}));
}

int32_t NSCoder_decodeInt(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  // Keeps the low 32 bits and does not clamp: an archived 4294967295 comes back as -1, and
  // 0x100000005 as 5. The steps through unsigned types make the cut explicit.
  return int32_t(uint32_t(uint64_t(value_int64(lookup(env, self, key)))));
}
int64_t NSCoder_decodeInt64(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return value_int64(lookup(env, self, key));
}
bool NSCoder_decodeBool(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return value_bool(lookup(env, self, key));
}
float NSCoder_decodeFloat(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return static_cast<float>(value_double(lookup(env, self, key)));
}
double NSCoder_decodeDouble(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return value_double(lookup(env, self, key));
}
GuestAddr NSCoder_decodeObjectForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  std::optional<ArchiveValue> v = lookup(env, self, key);
  // The result is borrowed from the decoder, which releases it in dealloc; a missing key gives
  // nil.
  return v ? ns_coder_decode_object_value(env, self, *v) : 0;
}
bool NSCoder_containsValueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  // Any value found counts, whatever its kind, which is what separates a stored 0 from an absent
  // key.
  return lookup(env, self, key).has_value();
}
GuestAddr NSCoder_decodeBytes(Environment& env, GuestAddr self, GuestAddr, GuestAddr key, GuestAddr length_out) {
  std::optional<ArchiveValue> v = lookup(env, self, key);
  GuestAddr block = 0;
  uint32_t length = 0;
  if (v && v->is(Kind::Data)) {
    // Guest lengths are 32 bits wide, so a larger value must stop here before the cast below would
    // shorten it.
    if (v->data.size() > UINT32_MAX) env_guest_crash(env, "guest heap exhausted");
    length = uint32_t(v->data.size());
    block = env_heap(env).alloc(length);
    env_memory(env).write_bytes(block, v->data);
    // The decoder owns the copy and frees it in dealloc, so the pointer handed out is good only
    // while the decoder lives. Each call makes another copy, even for the same key.
    ns_coder_state(env, self).buffers.push_back(block);
  }
  if (length_out) env_memory(env).write_u32(length_out, length);
  return block;
}
CGRect NSCoder_decodeCGRect(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return ns_coder_decode_rect(env, self, key_text(env, key));
}
CGSize NSCoder_decodeCGSize(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return ns_coder_decode_size(env, self, key_text(env, key));
}
CGPoint NSCoder_decodeCGPoint(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return ns_coder_decode_point(env, self, key_text(env, key));
}
CGAffineTransform NSCoder_decodeCGAffineTransform(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return ns_coder_decode_affine_transform(env, self, key_text(env, key));
}
UIEdgeInsets NSCoder_decodeUIEdgeInsets(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  // Four elements are certain because the helper pads with zeros. Their order is top, left,
  // bottom, right, as NSCoder_encodeUIEdgeInsets writes them.
  std::vector<float> n = ns_coder_decode_numbers(env, self, key_text(env, key), 4);
  return UIEdgeInsets{n[0], n[1], n[2], n[3]};
}

// Frees the buffers, releases what was decoded (archive order) and then the plain-value objects
// (in the order made), then frees the receiver.
void NSCoder_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The state leaves the object before anything is released. A release can run app code, and if
  // that reaches this decoder again it finds no state instead of lists that are being walked.
  std::unique_ptr<HostState> taken = objc_host_object_take(objc_runtime(env), self);
  if (KeyedDecoderState* s = host_state_cast<KeyedDecoderState>(taken.get())) {
    for (GuestAddr b : s->buffers) env_heap(env).free(b);
    for (const KeyedDecoderState::Decoded& d : s->decoded)
      if (d.done && d.object) objc_release(env, d.object);
    for (GuestAddr o : s->plain_objects) objc_release(env, o);
  }
  taken.reset();
  objc_free_object(env, self);
}

// ---- NSKeyedUnarchiver ----

GuestAddr NSKeyedUnarchiver_class_unarchiveObjectWithData(Environment& env, GuestAddr, GuestAddr, GuestAddr data) {
  ArchiveReadResult r = ns_keyed_archive_parse_data(env, data);
  if (!std::holds_alternative<DecodedArchive>(r)) {
    // Only nil data is forgiven and gives nil; any other data that does not parse raises.
    if (!data) return 0;
    objc_raise_exception(env, "NSInvalidArgumentException", std::string(kIncomprehensible));
  }
  return ns_keyed_unarchive_root(env, std::move(std::get<DecodedArchive>(r)));
}
GuestAddr NSKeyedUnarchiver_class_unarchiveObjectWithFile(Environment& env, GuestAddr, GuestAddr, GuestAddr path) {
  std::optional<std::vector<uint8_t>> bytes = ns_data_read_file(env, path);
  // Unlike the data form, a file that cannot be read or is no archive gives nil and raises
  // nothing.
  if (!bytes) return 0;
  ArchiveReadResult r = keyed_archive_parse(*bytes, !env_plain_engine(env));
  if (!std::holds_alternative<DecodedArchive>(r)) return 0;
  return ns_keyed_unarchive_root(env, std::move(std::get<DecodedArchive>(r)));
}

KeyedDecoderState fresh_state(DecodedArchive archive, GuestAddr owner,
                              std::vector<std::pair<std::string, GuestAddr>> external) {
  KeyedDecoderState s;
  // These fields are read from the archive before it is moved into the state; after the move they
  // could no longer be relied on.
  s.top = archive.top;
  s.from_nib = archive.from_nib;
  s.decoded.resize(archive.objects.size());
  // The stack starts with the top entry, so lookups made before any object is being decoded read
  // the archive's top-level keys.
  s.stack = {archive.top};
  s.archive = std::move(archive);
  s.external = std::move(external);
  s.owner = owner;
  return s;
}

GuestAddr NSKeyedUnarchiver_initForReadingWithData(Environment& env, GuestAddr self, GuestAddr, GuestAddr data) {
  ArchiveReadResult r = ns_keyed_archive_parse_data(env, data);
  if (!std::holds_alternative<DecodedArchive>(r)) {
    // A failed init uses up its receiver. It is freed before the raise because control does not
    // come back here afterwards.
    objc_free_object(env, self);
    objc_raise_exception(env, "NSInvalidArgumentException", std::string(kIncomprehensible));
  }
  objc_host_object_insert_keyed_decoder(objc_runtime(env), self,
                                        fresh_state(std::move(std::get<DecodedArchive>(r)), 0, {}));
  return self;
}
void NSKeyedUnarchiver_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  // Stored without a retain, so the app must keep the delegate alive itself.
  ns_coder_state(env, self).delegate = delegate;
}
GuestAddr NSKeyedUnarchiver_delegate(Environment& env, GuestAddr self, GuestAddr) {
  return ns_coder_state(env, self).delegate;
}
// Does nothing because buffers and decoded objects stay valid until the decoder is deallocated.
void NSKeyedUnarchiver_finishDecoding(Environment&, GuestAddr, GuestAddr) {}

// ---- the value classes' initWithCoder: ----

// A receiver that initWithCoder: replaces: freed, unless a reference reached it while it was
// being decoded (a collection inside itself), when it is released so no freed id is handed out.
void drop_receiver(Environment& env, GuestAddr decoder, GuestAddr self) {
  KeyedDecoderState* s = decoder_state(env, decoder);
  // The last stack entry is the object whose initWithCoder: is running. The bounds test covers an
  // entry that has no slot.
  if (s && !s->stack.empty() && s->stack.back() < s->decoded.size()) {
    const KeyedDecoderState::Decoded& d = s->decoded[s->stack.back()];
    // Both conditions count: the slot must still name this receiver, and someone must have been
    // handed it while it was in progress. A reference that was retained then outlives this
    // release.
    if (d.object == self && d.back_referenced) {
      objc_release(env, self);
      return;
    }
  }
  objc_free_object(env, self);
}

GuestAddr NSString_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // The text may be stored under either key, as a string or as raw bytes. With neither, the
  // receiver becomes an empty string and decoding goes on. The state is put into the receiver
  // itself, so no replacement is needed.
  std::optional<ArchiveValue> v = first_present(env, coder, {"NS.bytes", "NS.string"});
  std::string text;
  if (v && v->is(Kind::String)) text = utf8_lossy(v->text);
  else if (v && v->is(Kind::Data))
    text = utf8_lossy(std::string_view(reinterpret_cast<const char*>(v->data.data()), v->data.size()));
  NsStringState state;
  state.text = std::move(text);
  objc_host_object_insert_nsstring(objc_runtime(env), self, std::move(state));
  return self;
}
GuestAddr NSData_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  std::optional<ArchiveValue> v = first_present(env, coder, {"NS.bytes", "NS.data"});
  std::vector<uint8_t> bytes;
  if (v && v->is(Kind::Data)) bytes = std::move(v->data);
  // The new object takes the receiver's class, so a subclass survives decoding. The class is read
  // here because drop_receiver may free self.
  GuestAddr made = ns_data_new_with_bytes(env, class_of(env, self), bytes);
  drop_receiver(env, coder, self);
  return made;
}
GuestAddr NSNumber_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NumberValue n;
  // The keys are tried from real to boolean to integer, and the first one present fixes the kind
  // of the number. With none of them the number is the integer 0.
  if (auto real = first_present(env, coder, {"NS.dblval", "NS.floatval"})) {
    n = NumberValue::of_double(real->is(Kind::Integer) ? double(real->integer)
                               : real->is(Kind::Real)  ? real->real
                                                       : 0.0);
  } else if (auto b = ns_coder_lookup_key(env, coder, "NS.boolval")) {
    n = NumberValue::of_bool((b->is(Kind::Boolean) && b->boolean) || (b->is(Kind::Integer) && b->integer != 0));
  } else {
    n = NumberValue::of_int(value_int64(ns_coder_lookup_key(env, coder, "NS.intval")));
  }
  objc_host_object_insert_nsnumber(objc_runtime(env), self, n);
  return self;
}
GuestAddr NSDate_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  double seconds = value_double(ns_coder_lookup_key(env, coder, "NS.time"));
  objc_host_object_insert<NsDateState>(objc_runtime(env), self, NsDateState{seconds});
  return self;
}
GuestAddr NSArray_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Members are decoded before the array exists, so an exception from one of them leaves no
  // half-filled array behind. A member that refers back to this array receives the receiver, which
  // drop_receiver then takes into account.
  std::vector<GuestAddr> members = ns_coder_decode_members(env, coder);
  GuestAddr made = ns_array_new_with_objects(env, class_of(env, self), members);
  drop_receiver(env, coder, self);
  return made;
}
GuestAddr NSSet_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  std::vector<GuestAddr> members = ns_coder_decode_members(env, coder);
  GuestAddr made = objc_alloc_instance(env, class_of(env, self));
  // The state must be in place before the first ns_set_add, which works on an existing set.
  objc_host_object_insert_nsset(objc_runtime(env), made, NsSetState{});
  for (GuestAddr m : members) ns_set_add(env, made, m);
  drop_receiver(env, coder, self);
  return made;
}
GuestAddr NSDictionary_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  std::vector<NsPair> pairs;
  if (ns_coder_state(env, coder).from_nib) {
    std::vector<GuestAddr> members = ns_coder_decode_members(env, coder);
    // A nib stores keys and values in one alternating list. The bound i + 1 keeps the step inside
    // it: five members give two pairs, and the last one is left out.
    for (size_t i = 0; i + 1 < members.size(); i += 2) pairs.emplace_back(members[i], members[i + 1]);
  } else {
    std::optional<ArchiveValue> keys = ns_coder_lookup_key(env, coder, "NS.keys");
    std::optional<ArchiveValue> objects = ns_coder_lookup_key(env, coder, "NS.objects");
    if (keys && objects && keys->is(Kind::Array) && objects->is(Kind::Array)) {
      // Keys and values are parallel arrays joined by index, so the shorter one sets the number of
      // pairs. If either is missing or is no array, the dictionary comes out empty.
      size_t n = std::min(keys->items.size(), objects->items.size());
      for (size_t i = 0; i < n; i++) {
        // The key is decoded before its value, and decoding may run app code, so this order
        // decides whose initWithCoder: runs first.
        GuestAddr k = ns_coder_decode_object_value(env, coder, keys->items[i]);
        GuestAddr v = ns_coder_decode_object_value(env, coder, objects->items[i]);
        pairs.emplace_back(k, v);
      }
    }
  }
  GuestAddr made = ns_dictionary_new_with_pairs(env, class_of(env, self), pairs);
  drop_receiver(env, coder, self);
  return made;
}

GuestAddr NSCoder_decodeObjectOfClass_forKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr key) {
  // The class argument is not consulted. Sending the plain form lets a subclass that overrides
  // decodeObjectForKey: serve this one as well.
  return objc_send_named(env, self, "decodeObjectForKey:", {key});
}

// Shared by the keyed decoders through inheritance. The decode entries read decoder state, while
// the keyed encode entries raise until a concrete coder overrides them. int, integer and int32
// share one function because all three are 32 bits here.
constexpr HostMethod kCoderMethods[] = {
    {"requiresSecureCoding", host_fn<&NSCoder_requiresSecureCoding>, HostCallKind::leaf},
    {"allowsKeyedCoding", host_fn<&NSCoder_allowsKeyedCoding>, HostCallKind::leaf},
    {"dealloc", host_fn<&NSCoder_dealloc>},
    {"decodeObject", host_fn<&NSCoder_decodeObject>},
    {"decodeValueOfObjCType:at:", host_fn<&NSCoder_decodeValueOfObjCType>},
    {"decodeIntForKey:", host_fn<&NSCoder_decodeInt>},
    {"decodeIntegerForKey:", host_fn<&NSCoder_decodeInt>},
    {"decodeInt32ForKey:", host_fn<&NSCoder_decodeInt>},
    {"decodeInt64ForKey:", host_fn<&NSCoder_decodeInt64>},
    {"decodeBoolForKey:", host_fn<&NSCoder_decodeBool>},
    {"decodeFloatForKey:", host_fn<&NSCoder_decodeFloat>},
    {"decodeDoubleForKey:", host_fn<&NSCoder_decodeDouble>},
    {"decodeObjectForKey:", host_fn<&NSCoder_decodeObjectForKey>},
    {"decodeObjectOfClass:forKey:", host_fn<&NSCoder_decodeObjectOfClass_forKey>},
    {"decodeBytesForKey:returnedLength:", host_fn<&NSCoder_decodeBytes>},
    {"containsValueForKey:", host_fn<&NSCoder_containsValueForKey>},
    {"decodeCGRectForKey:", host_fn<&NSCoder_decodeCGRect>},
    {"decodeCGSizeForKey:", host_fn<&NSCoder_decodeCGSize>},
    {"decodeCGPointForKey:", host_fn<&NSCoder_decodeCGPoint>},
    {"decodeCGAffineTransformForKey:", host_fn<&NSCoder_decodeCGAffineTransform>},
    {"decodeUIEdgeInsetsForKey:", host_fn<&NSCoder_decodeUIEdgeInsets>},
    {"encodeValueOfObjCType:at:", host_fn<&NSCoder_abstract>},
    {"encodeDataObject:", host_fn<&NSCoder_abstract>},
    {"decodeDataObject", host_fn<&NSCoder_abstract_object>},
    {"versionForClassName:", host_fn<&NSCoder_versionForClassName>},
    {"encodeObject:forKey:", host_fn<&NSCoder_abstract>},
    {"encodeConditionalObject:forKey:", host_fn<&NSCoder_abstract>},
    {"encodeBool:forKey:", host_fn<&NSCoder_abstract>},
    {"encodeInt:forKey:", host_fn<&NSCoder_abstract>},
    {"encodeInteger:forKey:", host_fn<&NSCoder_abstract>},
    {"encodeInt32:forKey:", host_fn<&NSCoder_abstract>},
    {"encodeInt64:forKey:", host_fn<&NSCoder_abstract>},
    {"encodeFloat:forKey:", host_fn<&NSCoder_abstract>},
    {"encodeDouble:forKey:", host_fn<&NSCoder_abstract>},
    {"encodeBytes:length:forKey:", host_fn<&NSCoder_abstract>},
    {"encodeObject:", host_fn<&NSCoder_encodeObject>},
    {"encodeRootObject:", host_fn<&NSCoder_encodeObjectForm>},
    {"encodeBycopyObject:", host_fn<&NSCoder_encodeObjectForm>},
    {"encodeByrefObject:", host_fn<&NSCoder_encodeObjectForm>},
    {"encodeConditionalObject:", host_fn<&NSCoder_encodeObjectForm>},
    {"encodePropertyList:", host_fn<&NSCoder_encodeObjectForm>},
    {"decodePropertyList", host_fn<&NSCoder_decodePropertyList>},
    {"encodeBytes:length:", host_fn<&NSCoder_encodeBytes>},
    {"decodeBytesWithReturnedLength:", host_fn<&NSCoder_decodeBytesWithReturnedLength>},
    {"encodeArrayOfObjCType:count:at:", host_fn<&NSCoder_array<true>>},
    {"decodeArrayOfObjCType:count:at:", host_fn<&NSCoder_array<false>>},
    {"encodeValuesOfObjCTypes:", host_fn<&NSCoder_values<true>>},
    {"decodeValuesOfObjCTypes:", host_fn<&NSCoder_values<false>>},
    {"objectZone", host_fn<&NSCoder_objectZone>, HostCallKind::leaf},
    {"setObjectZone:", &host_stub_return_void, HostCallKind::leaf},
    {"systemVersion", host_fn<&NSCoder_systemVersion>, HostCallKind::leaf},
    {"encodeCGPoint:forKey:", host_fn<&NSCoder_encodeCGPoint>},
    {"encodeCGSize:forKey:", host_fn<&NSCoder_encodeCGSize>},
    {"encodeCGRect:forKey:", host_fn<&NSCoder_encodeCGRect>},
    {"encodeCGAffineTransform:forKey:", host_fn<&NSCoder_encodeCGAffineTransform>},
    {"encodeUIEdgeInsets:forKey:", host_fn<&NSCoder_encodeUIEdgeInsets>},
};
constexpr HostMethod kUnarchiverClassMethods[] = {
    {"unarchiveObjectWithData:", host_fn<&NSKeyedUnarchiver_class_unarchiveObjectWithData>},
    {"unarchiveObjectWithFile:", host_fn<&NSKeyedUnarchiver_class_unarchiveObjectWithFile>},
    {"setClass:forClassName:", host_fn<&NSKeyedUnarchiver_class_setClass>},
    {"classForClassName:", host_fn<&NSKeyedUnarchiver_class_classForClassName>},
};
constexpr HostMethod kUnarchiverMethods[] = {
    {"initForReadingWithData:", host_fn<&NSKeyedUnarchiver_initForReadingWithData>},
    {"setDelegate:", host_fn<&NSKeyedUnarchiver_setDelegate>},
    {"delegate", host_fn<&NSKeyedUnarchiver_delegate>},
    {"finishDecoding", host_fn<&NSKeyedUnarchiver_finishDecoding>},
    {"setClass:forClassName:", host_fn<&NSKeyedUnarchiver_setClass>},
    {"classForClassName:", host_fn<&NSKeyedUnarchiver_classForClassName>},
};
// Superclass links carry most of the behaviour: UINibDecoder adds no methods and differs only
// through its state, which is lenient and usually holds a nib archive.
constexpr HostClassDescriptor kCoderClasses[] = {
    {"NSCoder", {}, kCoderMethods, "NSObject"},
    {"NSKeyedUnarchiver", kUnarchiverClassMethods, kUnarchiverMethods, "NSCoder"},
    {"UINibDecoder", {}, {}, "NSCoder"},
};

constexpr HostMethod kStringCoding[] = {{"initWithCoder:", host_fn<&NSString_initWithCoder>}};
constexpr HostMethod kDataCoding[] = {{"initWithCoder:", host_fn<&NSData_initWithCoder>}};
constexpr HostMethod kNumberCoding[] = {{"initWithCoder:", host_fn<&NSNumber_initWithCoder>}};
constexpr HostMethod kDateCoding[] = {{"initWithCoder:", host_fn<&NSDate_initWithCoder>}};
constexpr HostMethod kArrayCoding[] = {{"initWithCoder:", host_fn<&NSArray_initWithCoder>}};
constexpr HostMethod kSetCoding[] = {{"initWithCoder:", host_fn<&NSSet_initWithCoder>}};
constexpr HostMethod kDictionaryCoding[] = {{"initWithCoder:", host_fn<&NSDictionary_initWithCoder>}};
// Adding initWithCoder: to the value classes lets ns_coder_decode_object_value send one message to
// every class, built in or app-defined.
constexpr HostCategoryDescriptor kCoderCategories[] = {
    {"NSString", {}, kStringCoding},   {"NSData", {}, kDataCoding}, {"NSNumber", {}, kNumberCoding},
    {"NSDate", {}, kDateCoding},       {"NSArray", {}, kArrayCoding}, {"NSSet", {}, kSetCoding},
    {"NSDictionary", {}, kDictionaryCoding},
};

}  // namespace

KeyedDecoderState& ns_coder_state(Environment& env, GuestAddr decoder) {
  // There are three outcomes: a keyed decoder yields its state, an app-made coder raises, and
  // anything else, nil included, stops the guest. Callers may therefore use the reference without
  // a test, but must fetch it again after app code has run.
  if (KeyedDecoderState* s = decoder_state(env, decoder)) return *s;
  // A coder the app made itself (NSCoder or its own subclass) decodes nothing: the app hears it
  // as NSCoder's abstract methods raise it, and may catch it.
  if (decoder && objc_is_kind_of_class_named(env, decoder, "NSCoder") &&
      !objc_is_kind_of_class_named(env, decoder, "NSKeyedArchiver")) {
    std::string method = env_current_host_call_name(env);
    // Value classes also arrive here from their own initWithCoder:, where the current call is no
    // NSCoder method. The message then names decodeObjectForKey: instead.
    if (!method.starts_with("-[NSCoder ")) method = "-[NSCoder decodeObjectForKey:]";
    ObjcRuntime& rt = objc_runtime(env);
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "*** " + method + ": cannot be sent to an abstract object of class " +
                             std::string(objc_class_name(rt, env_memory(env).read_u32(decoder))) +
                             ": Create a concrete instance!");
  }
  env_guest_crash(env, "NSCoder method on an object that is not a keyed decoder (" + hex_text(decoder) + ")");
}

ArchiveReadResult ns_keyed_archive_parse_data(Environment& env, GuestAddr data) {
  std::vector<uint8_t> bytes = ns_data_bytes(env, data);
  return keyed_archive_parse(bytes, !env_plain_engine(env));
}

GuestAddr ns_coder_new_decoder(Environment& env, std::string_view class_name, DecodedArchive archive, GuestAddr owner,
                               std::vector<std::pair<std::string, GuestAddr>> external) {
  GuestAddr d = objc_alloc_instance(env, objc_class_by_name(env, class_name));
  objc_host_object_insert_keyed_decoder(objc_runtime(env), d,
                                        fresh_state(std::move(archive), owner, std::move(external)));
  // Only nib decoding is lenient: an object whose class is unknown becomes nil and is noted, where
  // a keyed unarchiver stops the guest. The caller owns the decoder returned.
  ns_coder_state(env, d).lenient = class_name == "UINibDecoder";
  return d;
}

std::optional<ArchiveValue> ns_coder_lookup_key(Environment& env, GuestAddr decoder, std::string_view key) {
  KeyedDecoderState& s = ns_coder_state(env, decoder);
  if (s.stack.empty()) return std::nullopt;
  // The key is searched in the object on top of the stack only, so the same key in an enclosing
  // object is not seen.
  return s.archive.lookup(s.stack.back(), key);
}

// Builds a new object that the caller must release or hand to the decoder. Arrays are converted by
// recursion, and a reference inside one gives nil because no decoder is at hand to resolve it.
GuestAddr ns_archive_value_to_object(Environment& env, const ArchiveValue& value) {
  auto number = [&](const NumberValue& n) {
    GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSNumber"));
    objc_host_object_insert_nsnumber(objc_runtime(env), obj, n);
    return obj;
  };
  switch (value.kind) {
    case Kind::Integer: return number(NumberValue::of_int(value.integer));
    case Kind::Boolean: return number(NumberValue::of_bool(value.boolean));
    case Kind::Real: return number(NumberValue::of_double(value.real));
    case Kind::Data: return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), value.data);
    case Kind::String: return ns_string_from_utf8(env, utf8_lossy(value.text));
    case Kind::Array: {
      std::vector<GuestAddr> items;
      for (const ArchiveValue& e : value.items) items.push_back(ns_archive_value_to_object(env, e));
      GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items);
      // The array keeps its own references to the elements, so the ones from their creation are
      // given back here; otherwise each element would leak.
      for (GuestAddr o : items) objc_release(env, o);
      return array;
    }
    case Kind::Nil:
    case Kind::ObjectRef: return 0;
  }
  return 0;
}

// Inline values are converted on the spot. A reference is looked up in its slot and decoded only
// the first time, so two keys that name one archived object yield the same instance. A new
// instance goes through alloc, initWithCoder: and, where implemented, awakeAfterUsingCoder:, and
// the last result fills the slot.
GuestAddr ns_coder_decode_object_value(Environment& env, GuestAddr decoder, const ArchiveValue& value) {
  if (value.is(Kind::Nil)) return 0;
  if (!value.is(Kind::ObjectRef)) {
    GuestAddr obj = ns_archive_value_to_object(env, value);
    // Inline values have no slot, so the decoder keeps them in a separate list to release them in
    // dealloc. Asking for the same key twice makes two objects.
    if (obj) ns_coder_state(env, decoder).plain_objects.push_back(obj);
    return obj;
  }
  const uint64_t i = value.ref;
  KeyedDecoderState* s = &ns_coder_state(env, decoder);
  if (i >= s->decoded.size())
    env_guest_crash(env, "archive object reference " + std::to_string(i) + " is out of range");
  if (s->decoded[i].done) {
    // done is set before initWithCoder: runs, so a cycle ends here: the child gets its parent's
    // unfinished instance. The mark tells drop_receiver that the instance is now known elsewhere.
    if (s->decoded[i].in_progress) s->decoded[i].back_referenced = true;
    return s->decoded[i].object;
  }
  if (const std::optional<ArchiveValue> plain = s->archive.plain(i)) {
    GuestAddr obj = ns_archive_value_to_object(env, *plain);
    s = &ns_coder_state(env, decoder);
    s->decoded[i].done = true;
    // The slot takes over the reference from the conversion, and dealloc releases it with the
    // other decoded objects.
    s->decoded[i].object = obj;
    return obj;
  }
  // The names are looked up in place: a long fallback list shared by many objects is not copied
  // for each.
  GuestAddr cls = 0;
  std::span<const uint32_t> ids = s->archive.object_class_ids(i);
  // Names are tried in archive order, the object's own class first and its fallbacks after it, and
  // the first that resolves wins.
  for (uint32_t id : ids)
    if (std::optional<GuestAddr> c = class_for_archived_name(env, *s, s->archive.class_names[id])) {
      cls = *c;
      // A later name was used, so the object is not of the class it was archived as. Only a
      // lenient decoder keeps a note of that.
      if (s->lenient && id != ids.front())
        ns_coder_note_substitution(env, decoder, s->archive.class_names[ids.front()], s->archive.class_names[id]);
      break;
    }
  if (!cls && s->lenient) {
    if (!ids.empty()) ns_coder_note_substitution(env, decoder, s->archive.class_names[ids.front()], "");
    s = &ns_coder_state(env, decoder);
    // Marking the slot done with nil makes later references return at once, without another search
    // through the names.
    s->decoded[i].done = true;
    s->decoded[i].object = 0;
    return 0;
  }
  if (!cls) {
    std::string joined;
    // Lists every name that was tried, as in "A / B", so the message shows the whole fallback
    // chain.
    for (const std::string& n : s->archive.object_class_names(i)) joined += (joined.empty() ? "" : " / ") + n;
    env_guest_crash(env, "archived object of class " + joined + " cannot be decoded: the class is not implemented");
  }
  // Each level nests a guest call within host calls, so depth must be bounded. The stack's first
  // entry is the archive's top and no open object, so kArchiveMaxNesting objects may be open and
  // the next one stops the guest.
  if (s->stack.size() > kArchiveMaxNesting)
    env_guest_crash(env, "archive nesting deeper than " + std::to_string(kArchiveMaxNesting) + " objects");

  GuestAddr instance = objc_send_named(env, cls, "alloc");
  // alloc is a message and may run app code, so the state is fetched again before it is written.
  s = &ns_coder_state(env, decoder);
  // In order: done, the instance, in progress, not yet back-referenced. This has to stand before
  // initWithCoder: is sent, or a cycle would decode the same object without end.
  s->decoded[i] = {true, instance, true, false};
  // From here until the pop, key lookups read this object's entries.
  s->stack.push_back(i);
  // The object stops being current when its initWithCoder: returns, or when an exception leaves
  // it that the app may catch further out and go on decoding.
  struct Current {
    Environment& env;
    GuestAddr decoder;
    uint64_t index;
    ~Current() {
      // Looks the state up again and accepts its absence, because app code ran in between and a
      // destructor must not raise.
      if (KeyedDecoderState* st = decoder_state(env, decoder)) {
        if (!st->stack.empty()) st->stack.pop_back();
        st->decoded[index].in_progress = false;
      }
    }
  };
  GuestAddr r = 0;
  {
    // The inner block ends before awakeAfterUsingCoder: is sent, so by then the object is no
    // longer in progress and lookups read the enclosing object again.
    Current current{env, decoder, i};
    r = objc_send_named(env, instance, "initWithCoder:", {decoder});
  }
  if (r) {
    GuestAddr awake = objc_intern_selector(env, "awakeAfterUsingCoder:");
    // Sent only when the class implements it. Its result replaces the object, while references
    // handed out during decoding still point to the earlier one.
    if (objc_cached_method_lookup(objc_runtime(env), class_of(env, r), awake))
      r = objc_send_message(env, r, awake, {decoder}).first;
  }
  s = &ns_coder_state(env, decoder);
  // initWithCoder: may return another object or nil, so the slot is overwritten with the final
  // result. Later references then receive that and not the instance from alloc.
  s->decoded[i].object = r;
  return r;
}

void ns_coder_replace_current_object(Environment& env, GuestAddr decoder, GuestAddr object) {
  KeyedDecoderState& s = ns_coder_state(env, decoder);
  // Lets a running initWithCoder: swap the object that back references will receive, before it
  // starts on its children. The value it finally returns still overwrites the slot.
  if (!s.stack.empty() && s.stack.back() < s.decoded.size()) s.decoded[s.stack.back()].object = object;
}

void ns_coder_note_substitution(Environment& env, GuestAddr decoder, std::string_view archived, std::string_view used) {
  KeyedDecoderState& s = ns_coder_state(env, decoder);
  // One note per archived class name, and the first stays: a hundred objects of the same unknown
  // class leave one entry. An empty used name means that nothing stood in for it.
  for (const auto& [name, _] : s.substitutions)
    if (name == archived) return;
  s.substitutions.emplace_back(std::string(archived), std::string(used));
}

GuestAddr ns_keyed_unarchive_root(Environment& env, DecodedArchive archive) {
  GuestAddr d = ns_coder_new_decoder(env, "NSKeyedUnarchiver", std::move(archive), 0, {});
  GuestAddr o = 0;
  if (std::optional<ArchiveValue> v = ns_coder_lookup_key(env, d, "root")) {
    o = ns_coder_decode_object_value(env, d, *v);
    // The retain has to come before the decoder's release, whose dealloc gives up the decoder's
    // reference to every decoded object. The final autorelease balances it and hands the caller an
    // unowned root.
    if (o) objc_send_named(env, o, "retain");
  }
  objc_send_named(env, d, "release");
  if (!o) return 0;
  return objc_send_named(env, o, "autorelease");
}

std::vector<float> ns_coder_decode_numbers(Environment& env, GuestAddr decoder, std::string_view key, size_t n) {
  std::vector<float> out;
  if (std::optional<ArchiveValue> v = ns_coder_lookup_key(env, decoder, key)) {
    if (v->is(Kind::ObjectRef)) {
      // A reference leads to a string object whose text holds the numbers, the form that the
      // encodeCG... methods write. Other kinds carry the numbers directly.
      GuestAddr obj = ns_coder_decode_object_value(env, decoder, *v);
      if (obj) out = archive_text_numbers(ns_string_to_utf8(env, obj));
    } else {
      out = archive_value_numbers(*v);
    }
  }
  // Guarantees at least n elements, so callers index without checking. Two numbers found for n = 4
  // are followed by 0 and 0, a missing key gives only zeros, and extra numbers are kept.
  if (out.size() < n) out.resize(n, 0.0f);
  return out;
}

CGRect ns_coder_decode_rect(Environment& env, GuestAddr decoder, std::string_view key) {
  std::vector<float> n = ns_coder_decode_numbers(env, decoder, key, 4);
  return CGRect{{n[0], n[1]}, {n[2], n[3]}};
}
CGSize ns_coder_decode_size(Environment& env, GuestAddr decoder, std::string_view key) {
  std::vector<float> n = ns_coder_decode_numbers(env, decoder, key, 2);
  return CGSize{n[0], n[1]};
}
CGPoint ns_coder_decode_point(Environment& env, GuestAddr decoder, std::string_view key) {
  std::vector<float> n = ns_coder_decode_numbers(env, decoder, key, 2);
  return CGPoint{n[0], n[1]};
}
CGAffineTransform ns_coder_decode_affine_transform(Environment& env, GuestAddr decoder, std::string_view key) {
  // A missing key gives the type's default value and not the six zeros that padding would produce.
  if (!ns_coder_lookup_key(env, decoder, key)) return CGAffineTransform{};
  std::vector<float> n = ns_coder_decode_numbers(env, decoder, key, 6);
  return CGAffineTransform{n[0], n[1], n[2], n[3], n[4], n[5]};
}

std::vector<GuestAddr> ns_coder_decode_members(Environment& env, GuestAddr decoder) {
  // Works in two passes: the values are first copied out of the state, then decoded. Decoding runs
  // app code and changes the stack, so neither the reference s nor the current entry could be
  // relied on in a single loop.
  std::vector<ArchiveValue> values;
  {
    KeyedDecoderState& s = ns_coder_state(env, decoder);
    if (s.stack.empty()) return {};
    if (s.from_nib) {
      // A nib repeats one key for each member, so every matching entry is collected in order; an
      // ordinary lookup returns a single value.
      for (const ArchiveEntry& e : s.archive.object_values(s.stack.back()))
        if (s.archive.key_of(e) == "UINibEncoderEmptyKey") values.push_back(s.archive.value_of(e.value));
    } else if (std::optional<ArchiveValue> v = s.archive.lookup(s.stack.back(), "NS.objects")) {
      if (v->is(Kind::Array)) values = std::move(v->items);
    }
  }
  std::vector<GuestAddr> out;
  // A member that decodes to nil stays in the list as 0, which keeps positions intact for the key
  // and value pairs of a nib dictionary.
  for (const ArchiveValue& v : values) out.push_back(ns_coder_decode_object_value(env, decoder, v));
  return out;
}

void ns_coder_put_object(Environment& env, GuestAddr coder, std::string_view key, GuestAddr object) {
  // These helpers go through messages, so they work with any coder, including one whose class the
  // app wrote.
  objc_send_named(env, coder, "encodeObject:forKey:", {object, ns_string_intern(env, key)});
}
void ns_coder_put_integer(Environment& env, GuestAddr coder, std::string_view key, int64_t value) {
  const uint64_t bits = uint64_t(value);
  // A 64-bit argument travels as two 32-bit words, low word first, ahead of the key: 0x100000002
  // is sent as 2 and then 1. Going through uint64_t keeps the bits of negative values.
  objc_send_named(env, coder, "encodeInt64:forKey:", {uint32_t(bits), uint32_t(bits >> 32), ns_string_intern(env, key)});
}
void ns_coder_put_double(Environment& env, GuestAddr coder, std::string_view key, double value) {
  // The bits are passed unchanged and not converted to an integer: 1.0 is 0x3FF0000000000000 and
  // is sent as 0 and then 0x3FF00000.
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  objc_send_named(env, coder, "encodeDouble:forKey:", {uint32_t(bits), uint32_t(bits >> 32), ns_string_intern(env, key)});
}
GuestAddr ns_coder_get_object(Environment& env, GuestAddr coder, std::string_view key) {
  return objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, key)});
}
int64_t ns_coder_get_integer(Environment& env, GuestAddr coder, std::string_view key) {
  const std::array<uint32_t, 1> args{ns_string_intern(env, key)};
  // Uses the lower-level send because it returns both result words; the named form used elsewhere
  // yields one and would lose the high half.
  auto [lo, hi] = objc_send_message(env, coder, objc_intern_selector(env, "decodeInt64ForKey:"), args);
  return int64_t(uint64_t(lo) | (uint64_t(hi) << 32));
}
double ns_coder_get_double(Environment& env, GuestAddr coder, std::string_view key) {
  const std::array<uint32_t, 1> args{ns_string_intern(env, key)};
  auto [lo, hi] = objc_send_message(env, coder, objc_intern_selector(env, "decodeDoubleForKey:"), args);
  // The reverse of ns_coder_put_double: the two words are joined first and then read as a double,
  // so the value comes back bit for bit.
  return std::bit_cast<double>(uint64_t(lo) | (uint64_t(hi) << 32));
}

std::span<const HostClassDescriptor> foundation_coder_classes() { return kCoderClasses; }
std::span<const HostCategoryDescriptor> foundation_coder_categories() { return kCoderCategories; }

}  // namespace vh
