/*
 * Gives NSString its basic methods over two storage forms: strings made here, whose UTF-8 text
 * sits in host state, and compiled literals, whose characters lie in guest memory. own_text
 * presents both as UTF-8, and ns_string_to_utf8 asks other string objects by message. For a string
 * with host state, the C string handed to the guest is made on first request, kept in that state
 * and freed in dealloc, which works only while the text does not change.
 */
#include "runtime/foundation/minimal_string.h"

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

VH_HOST_STATE_ACCESSORS(NsStringState, nsstring)

namespace {

constexpr std::string_view kConstantClass = "__NSCFConstantString";
constexpr uint32_t kLiteralUtf16 = 0x10;

GuestMemory& memory(Environment& env) { return env_cpu(env).memory(); }

// A literal: {isa, flags, data, length}; data is UTF-16 when the flag says so, else bytes.
std::string literal_text(Environment& env, GuestAddr str) {
  const GuestMemory& mem = memory(env);
  uint32_t flags = mem.read_u32(str + 4);
  GuestAddr data = mem.read_u32(str + 8);
  uint32_t length = mem.read_u32(str + 12);
  if (!(flags & kLiteralUtf16)) {
    auto bytes = mem.bytes(data, length);
    return std::string(bytes.begin(), bytes.end());
  }
  std::string out;
  // The count is widened first: a length of 0x80000000 doubled in 32 bits would wrap to 0 and pass
  // the range check.
  mem.check(data, uint64_t(length) * 2);
  for (uint32_t i = 0; i < length; i++) {
    uint32_t c = mem.read_u16(data + 2 * i);
    // A high unit joins with the low unit after it: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600, written below as F0 9F 98 80. The i + 1 test keeps a high unit at the very end
    // from reading past the data.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
      uint32_t lo = mem.read_u16(data + 2 * (i + 1));
      if (lo >= 0xDC00 && lo < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        i++;
      }
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Only an exact isa match counts, as the field layout read by literal_text is that of this one
// class.
bool is_literal(Environment& env, GuestAddr str) {
  auto cls = objc_find_class_by_name(objc_runtime(env), kConstantClass);
  return cls && memory(env).read_u32(str) == *cls;
}

// The text of a string this module can read without a message, or nothing.
std::optional<std::string> own_text(Environment& env, GuestAddr str) {
  if (NsStringState* s = objc_host_object_get_nsstring(objc_runtime(env), str)) return s->text;
  if (is_literal(env, str)) return literal_text(env, str);
  return std::nullopt;
}

uint32_t utf16_length(std::string_view s) {
  uint32_t n = 0;
  // Continuation bytes (10xxxxxx) are skipped and a four-byte lead adds two: C3 A9 gives 1, and F0
  // 9F 98 80 gives 2, its surrogate pair.
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) n++;
    if ((c & 0xF8) == 0xF0) n++;  // a character outside the basic plane takes two units
  }
  return n;
}

GuestAddr NSString_UTF8String(Environment& env, GuestAddr self, GuestAddr) {
  ObjcRuntime& rt = objc_runtime(env);
  if (NsStringState* s = objc_host_object_get_nsstring(rt, self)) {
    if (!s->cstr) {
      GuestAddr buf = env_heap(env).alloc(GuestSize(s->text.size() + 1));
      memory(env).write_cstr(buf, s->text);
      objc_host_object_get_nsstring(rt, self)->cstr = buf;
    }
    return objc_host_object_get_nsstring(rt, self)->cstr;
  }
  // A byte literal already lies in guest memory with a terminating zero, so its own data address
  // is returned without a copy.
  if (is_literal(env, self) && !(memory(env).read_u32(self + 4) & kLiteralUtf16)) return memory(env).read_u32(self + 8);
  // A literal in UTF-16: a copy that lives as long as the process, like the literal itself.
  std::string text = own_text(env, self).value_or("");
  GuestAddr buf = env_heap(env).alloc(GuestSize(text.size() + 1));
  memory(env).write_cstr(buf, text);
  return buf;
}
uint32_t NSString_length(Environment& env, GuestAddr self, GuestAddr) {
  return utf16_length(own_text(env, self).value_or(""));
}
bool NSString_isEqualToString(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) return false;
  return own_text(env, self) == std::optional<std::string>(ns_string_to_utf8(env, other));
}
bool NSString_isEqual(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr other) {
  if (other == self) return true;
  // The class test keeps an object that is no string from being sent UTF8String by the comparison.
  if (!other || !objc_is_kind_of_class_named(env, other, "NSString")) return false;
  return NSString_isEqualToString(env, self, cmd, other);
}
uint32_t NSString_hash(Environment& env, GuestAddr self, GuestAddr) {
  // This is 32-bit FNV-1a over the UTF-8 bytes, its product wrapping modulo 2^32. Hashing the
  // converted text gives a UTF-16 literal and an equal string made here the same hash, as isEqual:
  // requires.
  uint32_t h = 2166136261u;
  for (unsigned char c : own_text(env, self).value_or("")) h = (h ^ c) * 16777619u;
  return h;
}
GuestAddr NSString_self(Environment&, GuestAddr self, GuestAddr) { return self; }
// Sharing the object is enough, as nothing here changes a string's text; the retain gives the
// caller the owned reference that a copy promises.
GuestAddr NSString_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return objc_retain(env, self);
}
void NSString_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The buffer goes first, while the state that holds its address can still be read.
  if (NsStringState* s = objc_host_object_get_nsstring(objc_runtime(env), self))
    if (s->cstr) env_heap(env).free(s->cstr);
  objc_free_object(env, self);
}
GuestAddr NSString_class_stringWithUTF8String(Environment& env, GuestAddr, GuestAddr, GuestAddr cstr) {
  if (!cstr) return 0;
  return objc_autorelease(env, ns_string_from_utf8(env, memory(env).read_cstring(cstr)));
}

constexpr HostMethod kStringClassMethods[] = {
    {"stringWithUTF8String:", host_fn<&NSString_class_stringWithUTF8String>},
};
constexpr HostMethod kStringMethods[] = {
    {"UTF8String", host_fn<&NSString_UTF8String>},
    {"length", host_fn<&NSString_length>},
    {"isEqualToString:", host_fn<&NSString_isEqualToString>},
    {"isEqual:", host_fn<&NSString_isEqual>},
    {"hash", host_fn<&NSString_hash>},
    {"description", host_fn<&NSString_self>},
    {"copyWithZone:", host_fn<&NSString_copyWithZone>},
    {"dealloc", host_fn<&NSString_dealloc>},
};

constexpr HostClassDescriptor kClasses[] = {
    {"NSString", kStringClassMethods, kStringMethods, "NSObject"},
    {kConstantClass, {}, {}, "NSString"},
};

GuestAddr constant_string_class(Environment& env) { return objc_class_by_name(env, kConstantClass); }

// Compiled literals take their isa from this symbol; binding it to the same class that is_literal
// looks up is what makes them recognisable.
constexpr DataSymbolEntry kDataSymbols[] = {
    {"___CFConstantStringClassReference", &constant_string_class},
};

}  // namespace

GuestAddr ns_string_from_utf8(Environment& env, std::string_view text) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSString"));
  objc_host_object_insert_nsstring(objc_runtime(env), obj, NsStringState{std::string(text), 0});
  return obj;
}

std::string ns_string_to_utf8(Environment& env, GuestAddr str) {
  if (!str) return {};
  if (auto t = own_text(env, str)) return *t;
  // Neither storage form applies, so the object answers for itself; a null answer reads as an
  // empty text.
  GuestAddr c = objc_send_message(env, str, objc_intern_selector(env, "UTF8String")).first;
  return c ? memory(env).read_cstring(c) : std::string();
}

std::span<const HostClassDescriptor> foundation_minimal_string_classes() { return kClasses; }
std::span<const DataSymbolEntry> foundation_minimal_string_data_symbols() { return kDataSymbols; }

}  // namespace vh
