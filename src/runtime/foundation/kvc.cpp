/*
 * Reads and writes object properties by key or dotted path, for guest methods on NSObject, NSArray
 * and NSSet and for host callers. A key is tried as an accessor selector, then as an instance
 * variable found through the class records, and last goes out as an undefined-key message. The
 * accessor's or variable's type encoding decides how raw words become an NSNumber or NSValue, and
 * how a number becomes raw words again. Path lookups walk one component at a time, fan out over a
 * collection's elements, or hand the remaining path to a collection operator. Temporary objects
 * made on the way are autoreleased.
 */
#include "runtime/foundation/kvc.h"

#include <cmath>
#include <cstring>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/kvo.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/signature_types.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_search.h"
#include "runtime/foundation/value.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

GuestAddr isa_of(Environment& env, GuestAddr obj) { return env_memory(env).read_u32(obj); }
GuestAddr sel(Environment& env, std::string_view name) { return objc_intern_selector(env, name); }
GuestAddr key_string(Environment& env, std::string_view text) {
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}
GuestAddr null_object(Environment& env) { return objc_send_class_message(env, "NSNull", "null", {}).first; }
// Decides where a key fans out over elements. A dictionary does not count, so a key path reaches
// it through its own valueForKey: like any other object.
bool is_collection(Environment& env, GuestAddr obj) {
  return objc_is_kind_of_class_named(env, obj, "NSArray") || objc_is_kind_of_class_named(env, obj, "NSSet");
}
// Copies the element addresses into a host vector, so callers iterate over a list that stays the
// same even if a message they send changes the collection.
std::vector<GuestAddr> collection_elements(Environment& env, GuestAddr collection) {
  if (objc_is_kind_of_class_named(env, collection, "NSSet"))
    return ns_array_to_vec(env, objc_send_message(env, collection, sel(env, "allObjects")).first);
  return ns_array_to_vec(env, collection);
}

// ---- scalars ----

// The width in bytes of an instance variable of the type.
uint32_t ivar_width(char type) {
  switch (type) {
    case 'B': case 'c': case 'C': return 1;
    case 's': case 'S': return 2;
    case 'q': case 'Q': case 'd': return 8;
    // Covers int, long and float as well as object, class and other pointers, which are one 32-bit
    // word in the guest.
    default: return 4;
  }
}

// A boxed number for the scalar types; the first word itself for any other type.
GuestAddr box_scalar(Environment& env, char type, uint32_t r0, uint32_t r1) {
  // A 64-bit result arrives as two words, low word first: r0 = 0 and r1 = 1 make 4294967296.
  uint64_t wide = uint64_t(r0) | uint64_t(r1) << 32;
  NumberValue v;
  switch (type) {
    case 'B': v = NumberValue::of_bool((r0 & 0xFF) != 0); break;
    // The casts drop the bits above the type's width and choose the sign: r0 = 0xFF gives -1 for
    // 'c' but 255 for 'C'.
    case 'c': v = NumberValue::of_int(int8_t(r0)); break;
    case 'C': v = NumberValue::of_uint(uint8_t(r0)); break;
    case 's': v = NumberValue::of_int(int16_t(r0)); break;
    case 'S': v = NumberValue::of_uint(uint16_t(r0)); break;
    case 'i': case 'l': v = NumberValue::of_int(int32_t(r0)); break;
    case 'I': case 'L': v = NumberValue::of_uint(r0); break;
    case 'q': v = NumberValue::of_int(int64_t(wide)); break;
    case 'Q': v = NumberValue::of_uint(wide); break;
    case 'f': {
      float f;
      // A float result is carried as its bit pattern in r0, so the bits are copied; a numeric
      // conversion of the word would give another value.
      std::memcpy(&f, &r0, 4);
      v = NumberValue::of_float(f);
      break;
    }
    case 'd': {
      double d;
      std::memcpy(&d, &wide, 8);
      v = NumberValue::of_double(d);
      break;
    }
    default: return r0;
  }
  return ns_number_new_autoreleased(env, v);
}

// The argument words of a number (or string, or anything else as 0) for a scalar of the type.
std::vector<uint32_t> unbox_scalar(Environment& env, char type, GuestAddr value) {
  // The inverse of box_scalar: one word, or two with the low word first for the 64-bit types. A
  // value without a number becomes 0, so nil has to be dealt with by the caller before this point.
  NumberValue n = ns_number_value_of(env, value).value_or(NumberValue::of_int(0));
  auto split = [](uint64_t w) { return std::vector<uint32_t>{uint32_t(w), uint32_t(w >> 32)}; };
  switch (type) {
    case 'q': case 'Q': return split(uint64_t(ns_number_to_int64(n)));
    case 'd': {
      double d = ns_number_to_double(n);
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      return split(bits);
    }
    case 'f': {
      float f = float(ns_number_to_double(n));
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      return {bits};
    }
    // Keeps the low 32 bits, so -1 becomes 0xFFFFFFFF. Narrower types are not cut down here; a
    // store into a variable does that, and 300 written to a 'c' variable leaves 44.
    default: return {uint32_t(ns_number_to_int64(n))};
  }
}

// The number of a value for @sum and @avg: a number's or a string's value, else 0.
double numeric_value(Environment& env, GuestAddr value) {
  std::optional<NumberValue> n = ns_number_value_of(env, value);
  return n ? ns_number_to_double(*n) : 0.0;
}

// ---- the class records ----

// The first type character of an encoding at a guest address (null counts as "@"), after at
// most one qualifier when skip_qualifier is set.
char type_char(Environment& env, GuestAddr types, bool skip_qualifier) {
  // Falling back to '@' makes a method without a known encoding count as returning an object, so
  // its first result word is passed on unboxed.
  if (!types) return '@';
  std::string_view t = env_memory(env).cstr_bytes(types);
  if (t.empty()) return '@';
  // With the flag set, "r*" gives '*'; without it the qualifier itself, 'r', is the answer.
  if (skip_qualifier && std::string_view("NORVnor").find(t[0]) != std::string_view::npos) t.remove_prefix(1);
  return t.empty() ? '@' : t[0];
}

// A setter's argument type: the first character, after its qualifiers, of the encoding's fourth
// type text (result, self, _cmd, the value).
char setter_argument_type(Environment& env, GuestAddr types) {
  // For "v12@0:4f8" the fourth type text starts with 'f', so the setter takes a float. An encoding
  // with fewer than four texts is treated as taking an object.
  if (!types) return '@';
  std::vector<std::string> texts = ns_signature_split_types(env_memory(env).cstr_bytes(types));
  if (texts.size() < 4) return '@';
  size_t q = texts[3].find_first_not_of("NORVnor");
  return q == std::string::npos ? '@' : texts[3][q];
}

// The first type text of an encoding at a guest address (a method's result, an ivar's type).
std::string first_type_text(Environment& env, GuestAddr types) {
  // Qualifiers stay in the text; plain_struct_type removes them when the encoding goes into an
  // NSValue.
  if (!types) return "@";
  std::vector<std::string> texts = ns_signature_split_types(env_memory(env).cstr_bytes(types));
  return texts.empty() ? "@" : texts[0];
}
// A structure's encoding without qualifiers and without the quoted member and class names that
// an instance variable's encoding carries ({CGSize="width"f"height"f} is {CGSize=ff}).
std::string plain_struct_type(std::string_view type) {
  size_t q = type.find_first_not_of("NORVnor");
  // A text made up of nothing but qualifiers becomes empty.
  type.remove_prefix(q == std::string_view::npos ? type.size() : q);
  std::string out;
  for (size_t i = 0; i < type.size(); i++) {
    if (type[i] != '"') {
      out += type[i];
      continue;
    }
    size_t close = type.find('"', i + 1);
    // Without a closing quote the rest of the text is dropped and what was copied so far is
    // returned.
    if (close == std::string_view::npos) break;
    // Continues from the closing quote, which the loop's own increment then steps over, so neither
    // quote is copied.
    i = close;
  }
  return out;
}
// A structure as NSValue: its bytes with its encoding.
GuestAddr box_struct(Environment& env, std::string type, std::vector<uint8_t> bytes) {
  return ns_value_new_autoreleased(env, objc_class_by_name(env, "NSValue"), std::move(bytes), std::move(type));
}
// The result of a structure getter as NSValue: through a result buffer when it is wider than a
// word, else from r0.
GuestAddr struct_getter_value(Environment& env, GuestAddr obj, GuestAddr getter, const std::string& type) {
  // The size comes from the encoding and fixes how many bytes are taken from the result, whichever
  // way it is returned.
  uint32_t size = ns_signature_type_size(type);
  std::vector<uint8_t> bytes(size);
  if (ns_signature_returns_via_pointer(type)) {
    // The getter runs in the guest and writes its result through a guest address, so the buffer
    // must come from the guest heap. The bytes are copied to the host before the block is freed.
    GuestAddr block = env_heap(env).alloc(size);
    objc_send_message_stret(env, block, obj, getter, {});
    std::span<const uint8_t> in = env_memory(env).bytes(block, size);
    bytes.assign(in.begin(), in.end());
    env_heap(env).free(block);
  } else {
    uint32_t r0 = objc_send_message(env, obj, getter).first;
    // Bounded by both sides: a 2-byte structure takes only the first two bytes of the word, and no
    // copy reads past the four bytes of r0.
    std::memcpy(bytes.data(), &r0, std::min<size_t>(size, 4));
  }
  return box_struct(env, plain_struct_type(type), std::move(bytes));
}

// Keeps the name that matched, since either spelling can win and the type is afterwards looked up
// by that exact name. The offset counts from the start of the object.
struct FoundIvar {
  std::string name;
  uint32_t offset = 0;
};

// The instance variable named _key or key, nearest class first, in declaration order.
std::optional<FoundIvar> find_ivar(Environment& env, GuestAddr cls, std::string_view key) {
  ObjcRuntime& rt = objc_runtime(env);
  std::string underscored = "_" + std::string(key);
  for (GuestAddr c = cls; c;) {
    ClassRecord* r = rt.record(c);
    // A class address without a record ends the search as not found, even if superclasses might
    // follow.
    if (!r) return std::nullopt;
    // Neither spelling has priority within a class: if name is declared before _name, name is
    // found. A variable in a subclass hides one of either spelling further up. The offset is read
    // from guest memory at each lookup, and variables without an offset word are passed over.
    for (const IvarRecord& iv : r->ivars)
      if ((iv.name == underscored || iv.name == key) && iv.offset_word)
        return FoundIvar{iv.name, env_memory(env).read_u32(iv.offset_word)};
    c = r->superclass;
  }
  return std::nullopt;
}

// The type encoding of the first variable of that name up the chain (0 when none).
GuestAddr ivar_types(Environment& env, GuestAddr cls, std::string_view name) {
  ObjcRuntime& rt = objc_runtime(env);
  for (GuestAddr c = cls; c;) {
    ClassRecord* r = rt.record(c);
    if (!r) break;
    for (const IvarRecord& iv : r->ivars)
      if (iv.name == name) return iv.entry ? env_memory(env).read_u32(iv.entry + 8) : 0;
    c = r->superclass;
  }
  return 0;
}
// Its type character ("@" when none).
char ivar_type(Environment& env, GuestAddr cls, std::string_view name) {
  return type_char(env, ivar_types(env, cls, name), false);
}

// ---- collections ----

GuestAddr new_set_autoreleased(Environment& env, std::span<const GuestAddr> members) {
  // The new instance gets its empty host-side state before the first member is added. The caller
  // receives an autoreleased set and must retain it to keep it.
  GuestAddr set = objc_alloc_instance(env, objc_class_by_name(env, "NSSet"));
  objc_host_object_insert_nsset(objc_runtime(env), set, NsSetState{});
  for (GuestAddr m : members) ns_set_add(env, set, m);
  return objc_autorelease(env, set);
}
GuestAddr new_array_autoreleased(Environment& env, std::span<const GuestAddr> ids) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}

// Each element's value for the key (NSNull for nil), as a set for a set, else as an array.
GuestAddr collection_value_for_key(Environment& env, GuestAddr collection, std::string_view key) {
  std::vector<GuestAddr> elements = collection_elements(env, collection);
  std::vector<GuestAddr> values;
  values.reserve(elements.size());
  // The key string, selector and NSNull are obtained once and shared by the messages to all
  // elements.
  GuestAddr key_object = key_string(env, key);
  GuestAddr value_for_key = sel(env, "valueForKey:");
  GuestAddr null = null_object(env);
  // NSNull stands for a nil met earlier in the key path and stays NSNull further along it.
  for (GuestAddr e : elements) {
    // Sent as a message, so an element's own valueForKey: decides the answer; an element that is
    // itself an array or set fans out again.
    GuestAddr v = e == null ? null : objc_send_message(env, e, value_for_key, {key_object}).first;
    values.push_back(v ? v : null);
  }
  if (objc_is_kind_of_class_named(env, collection, "NSSet")) return new_set_autoreleased(env, values);
  return new_array_autoreleased(env, values);
}

// Evaluates an operator component, starting at its '@', with all of the path after it. For
// "@sum.price" op is "sum" and rest is "price": each element is first replaced by its value for
// rest, then the operator combines those values. Without a rest it works on the elements
// themselves.
GuestAddr collection_operator(Environment& env, GuestAddr collection, std::string_view path) {
  std::string_view op = path.substr(1), rest;
  if (size_t dot = op.find('.'); dot != std::string_view::npos) {
    rest = op.substr(dot + 1);
    op = op.substr(0, dot);
  }
  std::vector<GuestAddr> values = collection_elements(env, collection);
  if (!rest.empty())
    for (GuestAddr& v : values) v = ns_kvc_value_for_key_path(env, v, rest);
  // Counts one per element, including those whose value for the rest is nil.
  if (op == "count") return ns_number_new_autoreleased(env, NumberValue::of_int(int64_t(values.size())));
  if (op == "sum" || op == "avg") {
    // Negative zero is the true neutral element of floating-point addition: -0.0 + -0.0 stays
    // -0.0, whereas starting from 0.0 would lose the sign.
    double sum = -0.0;
    int64_t n = 0;
    // Nil values are left out of both the sum and the divisor, so 2, nil and 4 average to 3, not
    // 2.
    for (GuestAddr v : values)
      if (v) {
        sum += numeric_value(env, v);
        n++;
      }
    if (op == "sum") return ns_number_new_autoreleased(env, NumberValue::of_double(sum));
    // Avoids dividing by zero, which would give NaN when there is nothing to average.
    if (n == 0) return ns_number_new_autoreleased(env, NumberValue::of_int(0));
    return ns_number_new_autoreleased(env, NumberValue::of_double(sum / double(n)));
  }
  if (op == "max" || op == "min") {
    GuestAddr candidate = 0;
    GuestAddr compare = sel(env, "compare:");
    for (GuestAddr v : values) {
      // Nil values take no part; if there is no other value, the result is nil.
      if (!v) continue;
      if (!candidate) {
        candidate = v;
        continue;
      }
      int32_t r = int32_t(objc_send_message(env, v, compare, {candidate}).first);
      // The comparison is strict, so among values that compare equal the first one met is kept.
      if (op == "max" ? r > 0 : r < 0) candidate = v;
    }
    return candidate;
  }
  if (op == "unionOfObjects") return new_array_autoreleased(env, values);
  if (op == "distinctUnionOfObjects") {
    std::vector<GuestAddr> kept;
    for (GuestAddr v : values) {
      bool repeat = false;
      // Compares with each value kept so far, so the first of several equal values stays and order
      // is preserved. The work grows with the square of the number of distinct values.
      for (size_t i = 0; i < kept.size() && !repeat; i++) repeat = ns_object_is_equal(env, kept[i], v);
      if (!repeat) kept.push_back(v);
    }
    return new_array_autoreleased(env, kept);
  }
  objc_raise_exception(env, "NSUnknownKeyException",
                       "[<collection> valueForKeyPath:]: this class does not implement the " + std::string(op) +
                           " operation.");
}

// ---- guest methods ----

void raise_undefined_key(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr key) {
  std::string key_text = key ? ns_string_to_utf8(env, key) : "(null)";
  objc_raise_exception(env, "NSUnknownKeyException",
                       "[<" + std::string(objc_class_name(objc_runtime(env), isa_of(env, self))) + " " +
                           hex_text(self) + "> " + objc_selector_name(env, cmd) +
                           "]: this class is not key value coding-compliant for the key " + key_text + ".");
}
void NSObject_valueForUndefinedKey(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr key) {
  raise_undefined_key(env, self, cmd, key);
}
void NSObject_setValue_forUndefinedKey(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr, GuestAddr key) {
  raise_undefined_key(env, self, cmd, key);
}
// The default answer when nil is set for a scalar. A class that overrides it can store a
// substitute value instead.
void NSObject_setNilValueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  std::string key_text = key ? ns_string_to_utf8(env, key) : "(null)";
  objc_raise_exception(env, "NSInvalidArgumentException",
                       "[<" + std::string(objc_class_name(objc_runtime(env), isa_of(env, self))) + " " +
                           hex_text(self) + "> setNilValueForKey:]: nil cannot stand for the scalar value of the key " +
                           key_text + ".");
}
GuestAddr NSObject_valueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  return ns_kvc_value_for_key(env, self, ns_string_to_utf8(env, key));
}
void NSObject_setValue_forKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr key) {
  ns_kvc_set_value_for_key(env, self, value, key);
}
GuestAddr NSObject_valueForKeyPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return ns_kvc_value_for_key_path(env, self, ns_string_to_utf8(env, path));
}
void NSObject_setValue_forKeyPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr path) {
  std::string text = ns_string_to_utf8(env, path);
  // Splits at the last dot: for "a.b.c" the object at "a.b" is looked up and then receives
  // setValue:forKey: with "c".
  size_t dot = text.rfind('.');
  if (dot == std::string::npos) {
    // A single component passes the caller's key object on as it is. Going through the message
    // lets a class's own setValue:forKey: take over.
    objc_send_message(env, self, sel(env, "setValue:forKey:"), {value, path});
    return;
  }
  GuestAddr target = ns_kvc_value_for_key_path(env, self, std::string_view(text).substr(0, dot));
  // A nil along the path makes the write do nothing, and no undefined-key message is sent.
  if (!target) return;
  objc_send_message(env, target, sel(env, "setValue:forKey:"),
                    {value, key_string(env, std::string_view(text).substr(dot + 1))});
}
GuestAddr NSObject_dictionaryWithValuesForKeys(Environment& env, GuestAddr self, GuestAddr, GuestAddr keys) {
  std::vector<NsPair> pairs;
  GuestAddr value_for_key = sel(env, "valueForKey:");
  for (GuestAddr k : ns_array_to_vec(env, keys)) {
    GuestAddr v = objc_send_message(env, self, value_for_key, {k}).first;
    // A dictionary cannot hold nil, so NSNull takes its place; setValuesForKeysWithDictionary:
    // turns it back into nil.
    pairs.emplace_back(k, v ? v : null_object(env));
  }
  return objc_autorelease(env, ns_dictionary_from_pairs(env, pairs));
}
void NSObject_setValuesForKeysWithDictionary(Environment& env, GuestAddr self, GuestAddr, GuestAddr dict) {
  GuestAddr null = null_object(env);
  GuestAddr set_value = sel(env, "setValue:forKey:");
  // An NSNull meant for a scalar property therefore arrives as nil and ends up in
  // setNilValueForKey:.
  for (auto [k, v] : ns_dictionary_keys(env, dict)) objc_send_message(env, self, set_value, {v == null ? 0 : v, k});
}

// A leading '@' addresses the collection itself: "@count" reads its own count, while "count" asks
// each element for its count.
GuestAddr Collection_valueForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  std::string text = ns_string_to_utf8(env, key);
  if (!text.empty() && text[0] == '@') return ns_kvc_value_for_key(env, self, std::string_view(text).substr(1));
  return collection_value_for_key(env, self, text);
}
// Passes the same value and key object to each element; an empty collection does nothing.
void Collection_setValue_forKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr key) {
  GuestAddr set_value = sel(env, "setValue:forKey:");
  for (GuestAddr e : collection_elements(env, self)) objc_send_message(env, e, set_value, {value, key});
}

constexpr HostMethod kObjectMethods[] = {
    {"valueForKey:", host_fn<&NSObject_valueForKey>},
    {"setValue:forKey:", host_fn<&NSObject_setValue_forKey>},
    {"valueForUndefinedKey:", host_fn<&NSObject_valueForUndefinedKey>},
    {"setValue:forUndefinedKey:", host_fn<&NSObject_setValue_forUndefinedKey>},
    {"setNilValueForKey:", host_fn<&NSObject_setNilValueForKey>},
    {"valueForKeyPath:", host_fn<&NSObject_valueForKeyPath>},
    {"setValue:forKeyPath:", host_fn<&NSObject_setValue_forKeyPath>},
    {"dictionaryWithValuesForKeys:", host_fn<&NSObject_dictionaryWithValuesForKeys>},
    {"setValuesForKeysWithDictionary:", host_fn<&NSObject_setValuesForKeysWithDictionary>},
};
// These replace the two single-key methods NSArray and NSSet would inherit from NSObject. The path
// and bulk methods are still inherited and reach these through messages.
constexpr HostMethod kCollectionMethods[] = {
    {"valueForKey:", host_fn<&Collection_valueForKey>},
    {"setValue:forKey:", host_fn<&Collection_setValue_forKey>},
};
constexpr HostCategoryDescriptor kKvcCategories[] = {
    {"NSObject", {}, kObjectMethods},
    {"NSArray", {}, kCollectionMethods},
    {"NSSet", {}, kCollectionMethods},
};

}  // namespace

// Builds the accessor names: "frame" gives "Frame" for setFrame: and isFrame. Only the first
// character goes through the mapping, and the result can be longer than the key, as "ß" maps to
// "SS".
std::string ns_kvc_capitalize_key(std::string_view key) {
  if (key.empty()) return {};
  // The length of the first UTF-8 sequence (a stray byte counts as one).
  size_t n = 1;
  // The lead byte tells the sequence length: 0xC3 in "é" means two bytes.
  unsigned char c = static_cast<unsigned char>(key[0]);
  if (c >= 0xF0) n = 4;
  else if (c >= 0xE0) n = 3;
  else if (c >= 0xC0) n = 2;
  // A sequence cut off by the end of the key is limited to the bytes present.
  if (n > key.size()) n = key.size();
  if (c < 0x80) {
    std::string out(key);
    if (c >= 'a' && c <= 'z') out[0] = char(c - 'a' + 'A');
    return out;
  }
  return ns_text_uppercase(key.substr(0, n)) + std::string(key.substr(n));
}

GuestAddr ns_kvc_value_for_key(Environment& env, GuestAddr obj, std::string_view key) {
  GuestAddr cls = isa_of(env, obj);
  ObjcRuntime& rt = objc_runtime(env);
  // For "hidden" this tries hidden, then isHidden, and the first one the class answers wins over
  // any instance variable.
  for (const std::string& name : {std::string(key), "is" + ns_kvc_capitalize_key(key)}) {
    GuestAddr getter = sel(env, name);
    if (!objc_cached_method_lookup(rt, cls, getter)) continue;
    const MethodEntry* m = objc_find_method_in_class_chain(rt, cls, getter);
    // The encoding's address is the second word of the guest's method entry. With no entry the
    // type becomes '@' and the result is returned unboxed.
    GuestAddr types = m && m->method ? env_memory(env).read_u32(m->method + 4) : 0;
    char type = type_char(env, types, true);
    // Structures must branch off before the plain send, because a wide one is returned through a
    // buffer whose address the call has to supply.
    if (type == '{') return struct_getter_value(env, obj, getter, first_type_text(env, types));
    auto [r0, r1] = objc_send_message(env, obj, getter);
    return type == '@' || type == '#' ? r0 : box_scalar(env, type, r0, r1);
  }
  if (std::optional<FoundIvar> iv = find_ivar(env, cls, key)) {
    char type = ivar_type(env, cls, iv->name);
    GuestAddr at = obj + iv->offset;
    if (type == '{') {
      std::string text = plain_struct_type(first_type_text(env, ivar_types(env, cls, iv->name)));
      size_t cursor = 0;
      uint32_t size = ns_type_encoding_size_align(text, cursor).size;
      // Copies the bytes out of guest memory, so the NSValue is a snapshot that later writes to
      // the object do not change.
      std::span<const uint8_t> in = env_memory(env).bytes(at, size);
      return box_struct(env, std::move(text), std::vector<uint8_t>(in.begin(), in.end()));
    }
    uint32_t r0 = 0, r1 = 0;
    // Reads exactly the variable's width, so bytes of a neighbouring variable stay out of the
    // word. Sign extension is left to box_scalar: a 'c' byte of 0xFF is read as 255 and boxed as
    // -1.
    switch (ivar_width(type)) {
      case 1: r0 = env_memory(env).read_u8(at); break;
      case 2: r0 = env_memory(env).read_u16(at); break;
      case 8: r0 = env_memory(env).read_u32(at); r1 = env_memory(env).read_u32(at + 4); break;
      default: r0 = env_memory(env).read_u32(at); break;
    }
    return type == '@' ? r0 : box_scalar(env, type, r0, r1);
  }
  return objc_send_message(env, obj, sel(env, "valueForUndefinedKey:"), {key_string(env, key)}).first;
}

// Takes the key as a guest string because the fallback messages and the observers get that same
// object; the UTF-8 copy is used for the name lookups.
void ns_kvc_set_value_for_key(Environment& env, GuestAddr obj, GuestAddr value, GuestAddr key) {
  std::string text = ns_string_to_utf8(env, key);
  GuestAddr cls = isa_of(env, obj);
  GuestAddr setter = sel(env, "set" + ns_kvc_capitalize_key(text) + ":");
  // nil for a scalar is the receiver's to decide (NSObject raises).
  auto nil_for_scalar = [&](char type) {
    // A non-nil value, or an object or class type, goes on to be stored. Otherwise the receiver is
    // told and the caller returns without storing or notifying.
    if (value || type == '@' || type == '#') return false;
    objc_send_message(env, obj, sel(env, "setNilValueForKey:"), {key});
    return true;
  };
  if (const MethodEntry* m = objc_find_method_in_class_chain(objc_runtime(env), cls, setter)) {
    // The declared argument type decides the form of the argument: an object is passed as its
    // address, a double as two words.
    char type = m->method ? setter_argument_type(env, env_memory(env).read_u32(m->method + 4)) : '@';
    if (nil_for_scalar(type)) return;
    if (type == '@')
      objc_send_message(env, obj, setter, {value});
    else
      objc_send_message(env, obj, setter, unbox_scalar(env, type, value));
  } else if (std::optional<FoundIvar> iv = find_ivar(env, cls, text)) {
    char type = ivar_type(env, cls, iv->name);
    GuestAddr at = obj + iv->offset;
    if (nil_for_scalar(type)) return;
    if (type == '@') {
      GuestAddr old = env_memory(env).read_u32(at);
      // Retains the new value before releasing the old one. If both are the same object and this
      // variable holds its last reference, releasing first would destroy it. The variable is also
      // updated before the release, so code run by a deallocation does not find the old address
      // there.
      objc_retain(env, value);
      env_memory(env).write_u32(at, value);
      objc_release(env, old);
    } else {
      std::vector<uint32_t> words = unbox_scalar(env, type, value);
      // Writes only the variable's own width, since a full word over a 1-byte variable would
      // overwrite the ones next to it.
      switch (ivar_width(type)) {
        case 1: env_memory(env).write_u8(at, uint8_t(words[0])); break;
        case 2: env_memory(env).write_u16(at, uint16_t(words[0])); break;
        case 8:
          env_memory(env).write_u32(at, words[0]);
          env_memory(env).write_u32(at + 4, words.size() > 1 ? words[1] : 0);
          break;
        default: env_memory(env).write_u32(at, words[0]); break;
      }
    }
  } else {
    objc_send_message(env, obj, sel(env, "setValue:forUndefinedKey:"), {value, key});
    // Returns before the notification, as nothing was stored under this key here.
    return;
  }
  // Comes after the store, so an observer that reads the key gets the new value.
  ns_kvo_notify_observer(env, obj, text, key, false);
}

// Each round replaces obj by the value of the first component and path by what follows the dot.
// For "items.price" the first round yields the array, the second an array of its elements' prices.
GuestAddr ns_kvc_value_for_key_path(Environment& env, GuestAddr obj, std::string_view path) {
  for (;;) {
    // Checked at the start of each round, so a nil met midway ends the walk with nil and no
    // further messages.
    if (!obj) return 0;
    bool collection = is_collection(env, obj);
    if (collection && !path.empty() && path[0] == '@') return collection_operator(env, obj, path);
    std::string_view key = path, rest;
    size_t dot = path.find('.');
    if (dot != std::string_view::npos) {
      key = path.substr(0, dot);
      rest = path.substr(dot + 1);
    }
    if (collection && (key.empty() || key[0] != '@'))
      obj = collection_value_for_key(env, obj, key);
    else
      obj = objc_send_message(env, obj, sel(env, "valueForKey:"), {key_string(env, key)}).first;
    // The end is recognised by the missing dot, not by an empty rest, so "a." still looks up an
    // empty key on the value of a.
    if (dot == std::string_view::npos) return obj;
    path = rest;
  }
}

// Uses the same search as reading and writing by key, so it names the storage they fall back to.
// Accessors are not considered: an offset can be returned even when a getter or setter would take
// precedence.
std::optional<uint32_t> ns_kvc_ivar_offset(Environment& env, GuestAddr cls, std::string_view key) {
  std::optional<FoundIvar> iv = find_ivar(env, cls, key);
  return iv ? std::optional<uint32_t>(iv->offset) : std::nullopt;
}

// The span points at a table with static storage, so it stays valid for the life of the program.
std::span<const HostCategoryDescriptor> foundation_kvc_categories() { return kKvcCategories; }

}  // namespace vh
