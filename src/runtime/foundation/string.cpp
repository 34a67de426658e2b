/*
 * Makes, reads and edits the guest's string objects and lists the host methods behind NSString,
 * NSMutableString and the literal class. A read tries the object's host state first, then the
 * decoded literal, and last the messages the object answers itself. New text goes in as a whole
 * new NsStringState, which drops the cached units and C string with the old one; an append edits
 * the state in place and has to bring both up to date by hand. The instance methods and the ns_
 * functions share these paths, so a size check or cache rule changed here reaches both.
 */
#include "runtime/foundation/string.h"

#include <cstring>

#include "cpu/cpu.h"
#include "macho/macho.h"
#include "runtime/abi/adapter.h"
#include "cpu/guest_addr.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/pending_frees.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/state.h"
#include "runtime/foundation/string_text.h"
#include "common/text.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr std::string_view kConstantClass = "__NSCFConstantString";
// The bit of a literal's flags word that chooses two-byte units over single bytes. The other bits
// are masked off when the word is read, so they play no part in the decoding or in the test for a
// change.
constexpr uint32_t kLiteralUtf16 = 0x10;

GuestAddr isa_of(Environment& env, GuestAddr obj) { return env_memory(env).read_u32(obj); }

bool is_literal(Environment& env, GuestAddr str) {
  GuestAddr& cls = env_foundation(env).constant_string_class;
  // A failed lookup leaves 0, which is looked up again on the next call, so asking before the
  // class exists does not fix the answer.
  if (!cls) cls = objc_find_class_by_name(objc_runtime(env), kConstantClass).value_or(0);
  // The match is on the exact class, not on descent. Testing cls first keeps an isa of 0 from
  // matching a class that was not found.
  return cls && isa_of(env, str) == cls;
}

bool in_app_text(Environment& env, GuestAddr data, uint64_t size) {
  auto& text = env_foundation(env).app_text;
  if (!text) {
    const MachOSegment* seg = env_app_image(env).find_segment("__TEXT");
    // An image without the segment gets the empty range [0, 0), so a literal that has characters
    // is never kept and is decoded on each read.
    text = seg ? std::make_pair(seg->vmaddr, seg->vmaddr + seg->vmsize) : std::make_pair(uint64_t(0), uint64_t(0));
  }
  // The sum is made in 64 bits because size is 64 bits wide, so a range that runs past the top of
  // the guest's address space does not wrap round and pass.
  return data >= text->first && data + size <= text->second;
}

// A literal {isa, flags, data, length}, decoded again only when its words changed.
const LiteralText& literal_text(Environment& env, GuestAddr str) {
  const GuestMemory& mem = env_memory(env);
  uint32_t flags = mem.read_u32(str + 4) & kLiteralUtf16;
  GuestAddr data = mem.read_u32(str + 8);
  uint32_t length = mem.read_u32(str + 12);
  // The first read of a literal inserts an entry with kept false, so the test below fails and
  // decoding goes on. The caller gets a reference to this entry, and a later decode of the same
  // literal overwrites it.
  LiteralText& lit = env_foundation(env).literals[str];
  if (lit.kept && lit.flags == flags && lit.data == data && lit.length == length) return lit;
  lit.flags = flags, lit.data = data, lit.length = length;
  // The whole extent of the characters has to lie in the segment: a length of 5 covers 10 bytes
  // with the flag set and 5 without it.
  lit.kept = in_app_text(env, data, uint64_t(length) * (flags ? 2 : 1));
  // An empty literal is settled before its data pointer is used, so that pointer need not be
  // readable.
  if (length == 0) {
    lit.text.clear();
  } else if (flags) {
    const uint8_t* p = mem.check(data, uint64_t(length) * 2);
    std::u16string units(length, u'\0');
    // Each unit is put together low byte first, so the bytes 0x41 0x00 give 0x0041 whatever the
    // host's byte order or the alignment of the data.
    for (uint32_t i = 0; i < length; i++) units[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    lit.text = ns_text_from_units(units);
  } else {
    auto bytes = mem.bytes(data, length);
    lit.text = ns_text_from_utf8_or_latin1(std::string_view(reinterpret_cast<const char*>(bytes.data()), length));
  }
  // The units come from the decoded text, not from the raw characters, so the two forms agree even
  // where decoding changed something. A new array is made each time, so whoever still holds the
  // old one keeps it unchanged.
  lit.units = std::make_shared<const std::u16string>(ns_utf16_units(lit.text));
  return lit;
}

GuestAddr alloc_with_state(Environment& env, GuestAddr cls, std::string text) {
  // Checked before the allocation, so a text that is too large stops the app before a guest object
  // or a state exists for it.
  ns_check_text_size(env, text.size());
  GuestAddr obj = objc_alloc_instance(env, cls);
  // An empty text gets a state as well. That state is what tells a new string from an object
  // without contents, which foreign_text ends with a crash.
  objc_host_object_insert_nsstring(objc_runtime(env), obj, NsStringState{std::move(text), {}, 0, nullptr, {}});
  return obj;
}

// The text of a proxy that stands in for a string, read through the two messages every string
// answers (a proxy forwards them to the string it stands for).
std::string proxy_text(Environment& env, GuestAddr proxy) {
  uint32_t length = objc_send_message(env, proxy, objc_intern_selector(env, "length")).first;
  if (!length) return {};
  // Two bytes a unit, in the guest buffer and in the host's copy: a length no string could have
  // stops the app before either is made.
  ns_check_text_size(env, uint64_t(length) * 2);
  // The proxy's method writes to guest memory, so the units pass through a guest buffer, which is
  // freed as soon as the host has its copy.
  GuestAddr buffer = env_heap(env).alloc(2 * length);
  objc_send_message(env, proxy, objc_intern_selector(env, "getCharacters:range:"), {buffer, 0, length});
  std::u16string units(length, u'\0');
  std::span<const uint8_t> bytes = env_memory(env).bytes(buffer, 2 * length);
  std::memcpy(units.data(), bytes.data(), 2 * length);
  env_heap(env).free(buffer);
  return ns_text_from_units(units);
}

// Whether the string is an app subclass that keeps its own text and answers the two primitive
// methods itself: it is read through them while its host state is empty (what alloc and init
// give it). Text that an inherited initialiser put in the host state is the string's text.
bool own_text(Environment& env, GuestAddr str) {
  if (const NsStringState* s = objc_host_object_get_nsstring(objc_runtime(env), str); s && !s->text.empty())
    return false;
  return objc_app_class_overrides(env, str, {"length", "characterAtIndex:"});
}

// The units of such a string, through its length and characterAtIndex:.
std::u16string units_through_primitives(Environment& env, GuestAddr str) {
  // The length is asked once and fixes the number of messages: an answer of 3 sends
  // characterAtIndex: with 0, 1 and 2.
  uint32_t length = objc_send_message(env, str, objc_intern_selector(env, "length")).first;
  // Two bytes a unit the host holds: a length no string could have stops the app before the loop.
  ns_check_text_size(env, uint64_t(length) * 2);
  GuestAddr at = objc_intern_selector(env, "characterAtIndex:");
  std::u16string units;
  for (uint32_t i = 0; i < length; i++) units.push_back(char16_t(objc_send_message(env, str, at, {i}).first));
  return units;
}

// The text of a string without host text or literal form, by its own UTF8String.
std::string foreign_text(Environment& env, GuestAddr str) {
  ObjcRuntime& rt = objc_runtime(env);
  GuestAddr cls = isa_of(env, str);
  // Proxies are taken out first, because one that does not descend from NSString would be stopped
  // by the next test.
  if (objc_is_kind_of_class_named(env, str, "NSProxy")) return proxy_text(env, str);
  if (!objc_is_kind_of_class_named(env, str, "NSString"))
    env_guest_crash(env, "expected an NSString, got an instance of " + std::string(objc_class_name(rt, cls)));
  GuestAddr sel = objc_intern_selector(env, "UTF8String");
  // The method found for the object's class is compared with NSString's own. If they are the same,
  // sending UTF8String would run NSString_UTF8String, which reads the text through this function
  // again and would never end.
  std::optional<GuestAddr> own = objc_cached_method_lookup(rt, cls, sel);
  std::optional<GuestAddr> base = objc_cached_method_lookup(rt, objc_class_by_name(env, "NSString"), sel);
  if ((own && own != base) || (!own && base)) {
    GuestAddr c = objc_send_message(env, str, sel).first;
    // A NULL answer counts as an empty text.
    return c ? env_memory(env).read_cstring(c) : std::string();
  }
  env_guest_crash(env, std::string(objc_class_name(rt, cls)) + " instance " + hex_text(str) +
                           " has no string contents (it was freed or never initialized)");
}

NsStringState* string_state_of(Environment& env, GuestAddr obj) {
  return objc_host_object_get_nsstring(objc_runtime(env), obj);
}

// The units the host holds for the string (its state, its literal form, or its own UTF8String),
// without asking its primitive methods: what NSString's own length and characterAtIndex: answer.
std::shared_ptr<const std::u16string> stored_units(Environment& env, GuestAddr str) {
  if (str) {
    if (NsStringState* s = string_state_of(env, str)) {
      // Made non-const so that an append can extend the cache in place while nobody else holds it.
      if (!s->units) s->units = std::make_shared<std::u16string>(ns_utf16_units(s->text));
      return s->units;
    }
    if (is_literal(env, str)) return literal_text(env, str).units;
  }
  // Nil gives no units. A foreign string is read again on each call, since it has no state to keep
  // the result in.
  return std::make_shared<const std::u16string>(ns_utf16_units(str ? foreign_text(env, str) : std::string()));
}

bool is_mutable_class(Environment& env, GuestAddr obj) {
  ObjcRuntime& rt = objc_runtime(env);
  auto mutable_cls = objc_find_class_by_name(rt, "NSMutableString");
  GuestAddr cls = isa_of(env, obj);
  // The record test comes before the inheritance test, so an isa that is not a registered class
  // answers false.
  return mutable_cls && rt.record(cls) && objc_class_inherits(rt, cls, *mutable_cls);
}

// ---- class methods ----

GuestAddr NSString_class_alloc(Environment& env, GuestAddr self, GuestAddr) {
  // The state exists from alloc on, so a string can be read as empty before its init method has
  // run.
  return alloc_with_state(env, self, {});
}
GuestAddr NSString_class_allocWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return alloc_with_state(env, self, {});
}
GuestAddr NSString_class_string(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased_of_class(env, self, {});
}
// The capacity is ignored: the text lives in a host string that grows by itself.
GuestAddr NSMutableString_class_stringWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return ns_string_new_autoreleased_of_class(env, self, {});
}
GuestAddr NSString_class_stringWithString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return ns_string_new_autoreleased_of_class(env, self, ns_string_to_utf8(env, other));
}
// Strict UTF-8 up to the first NUL; NULL or invalid UTF-8 gives nil.
GuestAddr NSString_class_stringWithUTF8String(Environment& env, GuestAddr self, GuestAddr, GuestAddr cstr) {
  // NULL raises an exception, as there are no bytes to read; nil is the answer for bytes that are
  // not valid UTF-8.
  if (!cstr) objc_raise_exception(env, "NSInvalidArgumentException", "+[NSString stringWithUTF8String:]: NULL cString");
  std::string_view bytes = env_memory(env).cstr_bytes(cstr);
  if (!utf8_is_valid(bytes)) return 0;
  return ns_string_new_autoreleased_of_class(env, self, bytes);
}

// ---- instance methods ----

GuestAddr NSString_init(Environment& env, GuestAddr self, GuestAddr) {
  ns_string_replace_text(env, self, {});
  return self;
}
GuestAddr NSMutableString_initWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  ns_string_replace_text(env, self, {});
  return self;
}
GuestAddr NSString_initWithString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // The other string's text is read into an owned copy before the state is replaced, so passing
  // the receiver itself keeps its text.
  ns_string_replace_text(env, self, ns_string_to_utf8(env, other));
  return self;
}
void NSString_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The ticket is stored in the state, so the C string has to be freed before the object goes. A
  // pointer from UTF8String therefore ends with the string, even if the pool has not been popped
  // yet.
  if (NsStringState* s = string_state_of(env, self)) env_free_guest_ticket(env, s->c_buffer_ticket);
  objc_free_object(env, self);
}
GuestAddr NSString_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // A mutable string is copied into a new NSString so that later edits do not show in the copy.
  // Other strings return themselves with one more retain, so the caller owns the result either
  // way.
  if (is_mutable_class(env, self)) return ns_string_from_utf8(env, ns_string_to_utf8(env, self));
  return objc_retain(env, self);
}
GuestAddr NSString_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return ns_string_mutable_from_utf8(env, ns_string_to_utf8(env, self));
}
GuestAddr NSString_description(Environment&, GuestAddr self, GuestAddr) { return self; }
// Counts UTF-16 units, so a character beyond U+FFFF counts as two. It reads stored_units and not
// ns_string_units, because an app subclass may call this from its own length, and ns_string_units
// would send length to it again without end.
uint32_t NSString_length(Environment& env, GuestAddr self, GuestAddr) {
  return uint32_t(stored_units(env, self)->size());
}
uint16_t NSString_characterAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  auto units = stored_units(env, self);
  // An index equal to the length raises too; for a string of 3 units the last valid index is 2.
  if (index >= units->size())
    objc_raise_exception(env, "NSRangeException",
                         "-[NSString characterAtIndex:]: Range or index out of bounds (" + std::to_string(index) + ")");
  return (*units)[index];
}
void write_units(Environment& env, GuestAddr buffer, std::u16string_view units) {
  // With nothing to write the buffer is not looked at, so it may be NULL.
  if (units.empty()) return;
  // The whole range is checked before the first unit is stored. No terminator follows the units,
  // so the buffer needs exactly two bytes for each.
  uint8_t* p = env_memory(env).check_write(buffer, uint64_t(units.size()) * 2);
  for (size_t i = 0; i < units.size(); i++) p[2 * i] = uint8_t(units[i]), p[2 * i + 1] = uint8_t(units[i] >> 8);
}
void NSString_getCharacters(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer) {
  write_units(env, buffer, *ns_string_units(env, self));
}
void NSString_getCharacters_range(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, NsRange range) {
  auto units = ns_string_units(env, self);
  // Added in 64 bits: location 0xFFFFFFFF with length 2 gives 0x100000001 and raises, where a
  // 32-bit sum would be 1 and could pass. A location equal to the length with a range length of 0
  // is accepted and writes nothing.
  uint64_t end = uint64_t(range.location) + range.length;
  if (end > 0xFFFFFFFFu || end > units->size())
    objc_raise_exception(env, "NSRangeException", "-[NSString getCharacters:range:]: Range out of bounds");
  write_units(env, buffer, std::u16string_view(*units).substr(range.location, range.length));
}
// Compares the UTF-8 bytes without normalising, so a precomposed accented letter and the same
// letter with a combining accent are different.
bool NSString_isEqualToString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) return false;
  return ns_string_to_utf8(env, self) == ns_string_to_utf8(env, other);
}
bool NSString_isEqual(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr other) {
  if (other == self) return true;
  // The class is tested before the text is read, because ns_string_to_utf8 crashes the app for an
  // object that is no string.
  if (!other || !objc_is_kind_of_class_named(env, other, "NSString")) return false;
  return NSString_isEqualToString(env, self, cmd, other);
}
uint32_t NSString_hash(Environment& env, GuestAddr self, GuestAddr) {
  // Hashes the same text that isEqual: compares, so a literal, a mutable string and a plain one
  // with equal text have equal hashes, as keys in a collection require.
  return ns_string_hash(ns_string_to_utf8(env, self));
}
GuestAddr NSString_UTF8String(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_make_c_buffer(env, self, ns_string_to_utf8(env, self));
}

// ---- the literal class: never counted, never freed ----

GuestAddr literal_self(Environment&, GuestAddr self, GuestAddr) { return self; }
void literal_nothing(Environment&, GuestAddr, GuestAddr) {}
// The largest count stands for an object whose retains and releases are not counted.
uint32_t literal_retainCount(Environment&, GuestAddr, GuestAddr) { return 0xFFFFFFFFu; }

constexpr HostMethod kStringClassMethods[] = {
    {"alloc", host_fn<&NSString_class_alloc>},
    {"allocWithZone:", host_fn<&NSString_class_allocWithZone>},
    {"string", host_fn<&NSString_class_string>},
    {"stringWithString:", host_fn<&NSString_class_stringWithString>},
    {"stringWithUTF8String:", host_fn<&NSString_class_stringWithUTF8String>},
};
constexpr HostMethod kStringMethods[] = {
    {"init", host_fn<&NSString_init>},
    {"initWithString:", host_fn<&NSString_initWithString>},
    {"dealloc", host_fn<&NSString_dealloc>},
    {"copyWithZone:", host_fn<&NSString_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSString_mutableCopyWithZone>},
    {"description", host_fn<&NSString_description>},
    {"length", host_fn<&NSString_length>},
    {"characterAtIndex:", host_fn<&NSString_characterAtIndex>},
    {"getCharacters:", host_fn<&NSString_getCharacters>},
    {"getCharacters:range:", host_fn<&NSString_getCharacters_range>},
    {"isEqual:", host_fn<&NSString_isEqual>},
    {"isEqualToString:", host_fn<&NSString_isEqualToString>},
    {"hash", host_fn<&NSString_hash>},
    {"UTF8String", host_fn<&NSString_UTF8String>},
};
// The other constructors are inherited from NSString. They build an instance of the receiver's
// class, so string sent to NSMutableString gives a mutable string.
constexpr HostMethod kMutableClassMethods[] = {
    {"stringWithCapacity:", host_fn<&NSMutableString_class_stringWithCapacity>},
};
constexpr HostMethod kStringMutableMethods[] = {
    {"initWithCapacity:", host_fn<&NSMutableString_initWithCapacity>},
};
// Replaces the ownership methods alone. Reading methods are inherited from NSString, whose helpers
// recognise a literal by its class.
constexpr HostMethod kLiteralMethods[] = {
    {"retain", host_fn<&literal_self>},
    {"autorelease", host_fn<&literal_self>},
    {"release", host_fn<&literal_nothing>},
    {"dealloc", host_fn<&literal_nothing>},
    {"retainCount", host_fn<&literal_retainCount>},
};

constexpr HostClassDescriptor kStringClasses[] = {
    {"NSString", kStringClassMethods, kStringMethods, "NSObject"},
    {"NSMutableString", kMutableClassMethods, kStringMutableMethods, "NSString"},
    {kConstantClass, {}, kLiteralMethods, "NSString"},
};

}  // namespace

GuestAddr ns_receiver_class(Environment& env, GuestAddr receiver) {
  ClassRecord* r = objc_runtime(env).record(receiver);
  // A registered class that is no metaclass is used as it is; for other receivers, such as an
  // instance, the class is read from the isa.
  return r && !r->is_metaclass ? receiver : isa_of(env, receiver);
}

GuestAddr ns_string_from_utf8(Environment& env, std::string_view text) {
  return alloc_with_state(env, objc_class_by_name(env, "NSString"), std::string(text));
}

GuestAddr ns_string_mutable_from_utf8(Environment& env, std::string_view text) {
  return alloc_with_state(env, objc_class_by_name(env, "NSMutableString"), std::string(text));
}

NsStringState* ns_string_text_state(Environment& env, GuestAddr str) {
  // The pointer leads into the stored state, so fetch it again after ns_string_replace_text, which
  // puts a new state in its place.
  NsStringState* s = str ? string_state_of(env, str) : nullptr;
  return s && !own_text(env, str) ? s : nullptr;
}

std::string ns_string_to_utf8(Environment& env, GuestAddr str) {
  if (!str) return {};
  if (NsStringState* s = ns_string_text_state(env, str)) return s->text;
  if (is_literal(env, str)) return literal_text(env, str).text;
  // This has to come before foreign_text: a subclass that answers just the two primitives inherits
  // UTF8String, and foreign_text would find no contents in it.
  if (own_text(env, str)) return ns_text_from_units(units_through_primitives(env, str));
  return foreign_text(env, str);
}

uint64_t ns_string_utf8_size(Environment& env, GuestAddr str) {
  if (!str) return 0;
  if (NsStringState* s = ns_string_text_state(env, str)) return s->text.size();
  if (is_literal(env, str)) return literal_text(env, str).text.size();
  // For the remaining kinds the text is built in full just to be measured. The result is in bytes,
  // so a single accented letter can count 2 here and 1 in length.
  return ns_string_to_utf8(env, str).size();
}

std::shared_ptr<const std::u16string> ns_string_units(Environment& env, GuestAddr str) {
  // These units are not cached, since the app can change its own text without the host noticing.
  if (str && own_text(env, str)) return std::make_shared<const std::u16string>(units_through_primitives(env, str));
  return stored_units(env, str);
}

GuestAddr ns_string_new_autoreleased_of_class(Environment& env, GuestAddr receiver, std::string_view text) {
  GuestAddr cls = ns_receiver_class(env, receiver);
  // An instance of the literal class ignores release and dealloc, so a new object of that class
  // could never be freed.
  if (objc_class_name(objc_runtime(env), cls) == kConstantClass) cls = objc_class_by_name(env, "NSString");
  return objc_autorelease(env, alloc_with_state(env, cls, std::string(text)));
}

GuestAddr ns_string_new_autoreleased(Environment& env, std::string_view text) {
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}

GuestAddr ns_string_intern(Environment& env, std::string_view text) {
  StringMap<GuestAddr>& map = env_foundation(env).interned;
  if (auto it = map.find(text); it != map.end()) return it->second;
  GuestAddr obj = ns_string_from_utf8(env, text);
  // The map hands out the same object for as long as it holds the text, so the object must not
  // depend on any caller's retain.
  objc_make_permanent(env, obj);
  env_foundation(env).interned.emplace(std::string(text), obj);
  return obj;
}

std::vector<GuestAddr> ns_autoreleased_strings(Environment& env, std::span<const std::string> texts) {
  std::vector<GuestAddr> out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(objc_autorelease(env, ns_string_from_utf8(env, t)));
  return out;
}

GuestAddr ns_string_make_c_buffer(Environment& env, GuestAddr obj, std::string_view bytes) {
  // The NUL is counted in 64 bits. A text of 0xFFFFFFFF bytes would need 0x100000000, which would
  // become 0 when cast to the guest's size type.
  if (uint64_t(bytes.size()) + 1 > 0xFFFFFFFFu) env_guest_crash(env, "C string of a string too long for the guest heap");
  GuestAddr buf = env_heap(env).alloc(GuestSize(bytes.size() + 1));
  env_memory(env).write_cstr(buf, bytes);
  NsStringState* s = string_state_of(env, obj);
  uint64_t ticket = objc_list_guest_free_in_pool(env, buf, s != nullptr);
  if (s) {
    // The previous buffer is let go, not freed, so a pointer the app got from an earlier
    // UTF8String call stays valid until its pool is popped. ns_string_replace_text and
    // ns_string_append_text free it at once instead.
    env_disown_guest_ticket(env, s->c_buffer_ticket);
    s->c_buffer = buf;
    s->c_buffer_ticket = ticket;
  }
  return buf;
}

void ns_check_text_size(Environment& env, uint64_t bytes, std::string_view owner) {
  // The limit itself is already too large.
  if (bytes >= kGuestGrowthLimit) [[unlikely]]
    env_crash_too_large(env, bytes, std::string(owner) + ": a text");
}

void ns_text_append(Environment& env, std::string& out, std::initializer_list<std::string_view> pieces) {
  uint64_t size = out.size();
  for (std::string_view p : pieces) size += p.size();
  ns_check_text_size(env, size);
  // Nothing is added until the sum of all pieces has passed the check. A piece must not point into
  // out, because an earlier append may move its storage.
  for (std::string_view p : pieces) out += p;
}

namespace {

// Writes the text's units to the app's buffer under the string; a text longer than the buffer
// leaves it, and the string keeps the text alone from then on.
void write_external_units(Environment& env, GuestAddr obj) {
  NsStringState* s = string_state_of(env, obj);
  if (!s || !s->external) return;
  const NsExternalUnits to = *s->external;
  std::shared_ptr<const std::u16string> units = ns_string_units(env, obj);
  // A text of exactly capacity units still fits, as no terminator is written: capacity 4 takes 4
  // units, while 5 write nothing and detach the buffer.
  if (units->size() > to.capacity) {
    s->external.reset();
    return;
  }
  // An emptied string leaves the old units in the app's buffer.
  if (units->empty()) return;
  env_cpu(env).memory().write_bytes(to.chars,
                                    std::span(reinterpret_cast<const uint8_t*>(units->data()), units->size() * 2));
}

}  // namespace

void ns_string_replace_text(Environment& env, GuestAddr obj, std::string text) {
  ns_check_text_size(env, text.size(), "NSMutableString");
  std::optional<NsExternalUnits> external;
  if (NsStringState* s = string_state_of(env, obj)) {
    env_free_guest_ticket(env, s->c_buffer_ticket);
    // Taken out before the insert below, which replaces the state that holds it.
    external = s->external;
  }
  objc_host_object_insert_nsstring(objc_runtime(env), obj, NsStringState{std::move(text), {}, 0, nullptr, external});
  // Has to follow the insert, because it reads both the buffer and the new text back from the
  // stored state.
  write_external_units(env, obj);
}

void ns_string_set_external_units(Environment& env, GuestAddr obj, GuestAddr chars, uint32_t length,
                                  uint32_t capacity) {
  if (!chars) {
    // Detached first, since ns_string_replace_text would otherwise carry the old buffer over into
    // the new state.
    if (NsStringState* s = string_state_of(env, obj)) s->external.reset();
    ns_string_replace_text(env, obj, {});
    return;
  }
  // The app's length sizes the host's copy: one no string could have stops the app before it is
  // made, and the buffer is checked whole before anything is read.
  ns_check_text_size(env, uint64_t(length) * 2, "CFString");
  // With a length of 0 the buffer is neither checked nor read.
  const uint8_t* from = length ? env_cpu(env).memory().check(chars, uint64_t(length) * 2) : nullptr;
  std::u16string units(length, u'\0');
  if (length) std::memcpy(units.data(), from, size_t(length) * 2);
  std::string text = ns_text_from_units(units);
  // The old buffer is dropped before the text is replaced, or the new text would be written into
  // it.
  if (NsStringState* s = string_state_of(env, obj)) s->external.reset();
  ns_string_replace_text(env, obj, std::move(text));
  // Attached last, so the units just read are not written back over themselves. The state is
  // fetched again because the replacement stored a new one. A capacity below the length is raised
  // to it: length 5 with capacity 0 gives 5.
  if (NsStringState* s = string_state_of(env, obj)) s->external = NsExternalUnits{chars, std::max(capacity, length)};
}

void ns_string_append_text(Environment& env, GuestAddr obj, std::string_view extra) {
  NsStringState* s = string_state_of(env, obj);
  if (s) ns_check_text_size(env, uint64_t(s->text.size()) + extra.size(), "NSMutableString");
  // A string without host state gets one here, holding its present text and the addition; the size
  // is then checked in ns_string_replace_text.
  if (!s) {
    ns_string_replace_text(env, obj, ns_string_to_utf8(env, obj) + std::string(extra));
    return;
  }
  // In place, so that a loop of appends (and of length checks) costs what it appends: the C
  // string goes at once; the units grow with the text while nobody else holds them (they were
  // made non-const in ns_string_units), else they are made again on next use.
  env_free_guest_ticket(env, s->c_buffer_ticket);
  s->c_buffer.reset();
  // Cleared so that a later edit or dealloc does not free the same ticket again.
  s->c_buffer_ticket = 0;
  // A count of 1 means the state is the sole holder, so growing the units cannot change an array
  // someone else is reading. Converting the addition alone gives the right units because it is
  // valid UTF-8 by itself: adding a two-byte letter to "ab" takes the units from 2 to 3 and the
  // text from 2 bytes to 4.
  if (s->units && s->units.use_count() == 1)
    const_cast<std::u16string&>(*s->units) += ns_utf16_units(extra);
  else
    s->units.reset();
  s->text.append(extra);
  write_external_units(env, obj);
}

// The span points at a constant table with static storage, so it stays valid for the whole run.
std::span<const HostClassDescriptor> foundation_string_classes() { return kStringClasses; }

}  // namespace vh
