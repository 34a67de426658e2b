// The bridge: CFRetain, CFRelease and CFGetTypeID on Foundation objects, the callback-structure
// and null-allocator constants other CF functions compare with, the isa of the image's string
// literals, and the NoCopy buffer hand-over.
#include <algorithm>
#include <cstring>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/stdio.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/cf/state.h"
#include "runtime/cf/systemconfiguration/reachability.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"

namespace vh {

// The state belongs to the environment and not to a global, so constant addresses and buffer
// records of one environment mean nothing in another.
CfState& cf_state(Environment& env) { return env_state<CfState>(env); }

namespace cf_detail {

// The instance comes back without having been sent an init message. The caller sends one and keeps
// that message's answer as the object, as CFAttributedStringCreate does.
GuestAddr alloc_of(Environment& env, std::string_view class_name) {
  return objc_alloc_instance(env, objc_class_by_name(env, class_name));
}

// Reads a CF client context of 32-bit words: version at 0, info at 4, retain at 8, release at 12.
// A null context gives an empty result, and the version is not looked at.
CfClientInfo read_client_context(Environment& env, GuestAddr context) {
  if (!context) return {};
  CfClientInfo c{mem(env).read_u32(context + 4), mem(env).read_u32(context + 12)};
  // The retain callback's answer replaces info, because a CF retain callback may return a
  // different pointer from the one it was given. A null callback leaves info as read. Both kept
  // words are read before the guest code runs.
  if (GuestAddr retain = mem(env).read_u32(context + 8)) c.info = GuestAddr(env_call_guest(env, retain, {c.info}));
  return c;
}

// The result is a host copy, so later guest writes don't reach it. A zero or negative count gives
// an empty vector before the address is looked at.
std::vector<GuestAddr> read_words(Environment& env, GuestAddr addr, int32_t n) {
  if (n <= 0) return {};
  // The count is widened before multiplying: 0x40000000 words are 0x100000000 bytes, which in 32
  // bits would wrap to 0 and make the check cover nothing.
  const uint8_t* p = mem(env).check(addr, uint64_t(n) * 4);
  std::vector<GuestAddr> out(static_cast<size_t>(n));
  std::memcpy(out.data(), p, size_t(n) * 4);
  return out;
}

// A null address gives an empty result here even with a positive count, whereas read_words and
// read_units pass it on to the memory check.
std::vector<uint8_t> read_bytes(Environment& env, GuestAddr addr, int32_t n) {
  if (n <= 0 || !addr) return {};
  const uint8_t* p = mem(env).check(addr, uint64_t(n));
  return std::vector<uint8_t>(p, p + n);
}

// The count is in UTF-16 units, not bytes: 3 units check and copy 6 bytes. Surrogates are copied
// as they stand, with no validation.
std::u16string read_units(Environment& env, GuestAddr addr, int32_t n) {
  if (n <= 0) return {};
  const uint8_t* p = mem(env).check(addr, uint64_t(n) * 2);
  std::u16string out(size_t(n), u'\0');
  std::memcpy(out.data(), p, size_t(n) * 2);
  return out;
}

}  // namespace cf_detail

using namespace cf_detail;

namespace {

// A zero-filled block of the static data region (16-byte aligned).
GuestAddr zero_block(Environment& env, GuestSize size) {
  GuestAddr at = mem_static_alloc(env, size);
  mem(env).fill(at, 0, size);
  return at;
}

// Builds a constant once for each environment and records its address in the given slot, where 0
// means not built yet. Later calls return the recorded address, which is what lets other functions
// recognise the constant by comparing addresses. The size counts only on the first call.
GuestAddr built(Environment& env, GuestAddr CfBuiltConstants::*slot, GuestSize size) {
  GuestAddr& recorded = cf_state(env).built.*slot;
  if (!recorded) recorded = zero_block(env, size);
  return recorded;
}

// The 24 bytes are the six words of a CFDictionaryKeyCallBacks: version, retain, release,
// copyDescription, equal and hash. All stay zero, since the structure is recognised by its
// address.
GuestAddr build_type_key_callbacks(Environment& env) {
  return built(env, &CfBuiltConstants::type_key_callbacks, 24);
}
GuestAddr build_copy_string_key_callbacks(Environment& env) {
  return built(env, &CfBuiltConstants::copy_string_key_callbacks, 24);
}
// Value callbacks have no hash word, hence five words, 20 bytes.
GuestAddr build_type_value_callbacks(Environment& env) {
  return built(env, &CfBuiltConstants::type_value_callbacks, 20);
}
// The default allocator is the NULL reference, as every allocator argument may be.
GuestAddr build_allocator_default(Environment& env) { return zero_block(env, 4); }
// The symbol is a pointer variable, so the guest loads this cell to get the allocator reference.
// The cell therefore holds the address of the null allocator's block, the same one
// cf_take_app_buffer compares with.
GuestAddr build_allocator_null(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  mem(env).write_u32(cell, cf_null_allocator_address(env));
  return cell;
}
// The isa of the image's string literals.
GuestAddr constant_string_class(Environment& env) { return objc_class_by_name(env, "__NSCFConstantString"); }

// The free observer that cf_take_app_buffer registers. It can be called for objects that never
// took a buffer, and those return early.
void free_buffer_of_freed_object(Environment& env, GuestAddr obj) {
  CfState* s = env_state_if<CfState>(env);
  if (!s || s->buffers_freed_with.empty()) return;
  auto it = s->buffers_freed_with.find(obj);
  if (it == s->buffers_freed_with.end()) return;
  GuestAddr buffer = it->second;
  // The record goes together with its object, so a new object at the same address doesn't inherit
  // the buffer. The buffer's address is copied out first because erasing invalidates the iterator.
  s->buffers_freed_with.erase(it);
  cf_free_if_heap_block(env, buffer);
}

// ---- guest functions ----

GuestAddr CFRetain(Environment& env, GuestAddr obj) {
  // A message to nil does nothing in Objective-C, but CF functions crash on NULL, so the test
  // comes before the object is touched.
  if (!obj) env_guest_crash(env, "CFRetain called with NULL");
  return objc_retain(env, obj);
}

void CFRelease(Environment& env, GuestAddr obj) {
  if (!obj) env_guest_crash(env, "CFRelease called with NULL");
  objc_release(env, obj);
}

uint32_t CFGetRetainCount(Environment& env, GuestAddr obj) {
  if (!obj) env_guest_crash(env, "CFGetRetainCount called with NULL");
  return send(env, obj, "retainCount");
}

// The object's description, as the object answers it.
GuestAddr CFCopyDescription(Environment& env, GuestAddr obj) {
  if (!obj) env_guest_crash(env, "CFCopyDescription called with NULL");
  // The description message gives a reference the caller doesn't own; the Copy rule requires one
  // it does, hence the retain.
  return objc_retain(env, send(env, obj, "description"));
}

// The description on standard error, a line of its own; a NULL object prints "(null)".
void CFShow(Environment& env, GuestAddr obj) {
  std::string line = obj ? ns_string_to_utf8(env, send(env, obj, "description")) : "(null)";
  line += '\n';
  libc_write_host_stderr(line);
}

// A string's particulars on standard error, a line each: its length in UTF-16 units, whether
// it is eight-bit (ASCII), mutable, and its text; a NULL string prints "(null)".
void CFShowStr(Environment& env, GuestAddr str) {
  if (!str) return libc_write_host_stderr("(null)\n");
  std::string text = ns_string_to_utf8(env, str);
  const uint32_t length = send(env, str, "length");
  // UTF-8 bytes are all below 0x80 exactly when the text is ASCII. "é" has length 1 but two bytes
  // above 0x7F, so it reports 0; an empty string reports 1.
  const bool eight_bit = std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
  const bool is_mutable = objc_is_kind_of_class_named(env, str, "NSMutableString");
  std::string out = "Length " + std::to_string(length) + "\nIsEightBit " + (eight_bit ? "1" : "0") +
                    "\nHasLengthByte 0\nHasNullByte " + (eight_bit ? "1" : "0") +
                    "\nInlineContents 0\nAllocator SystemDefault\nMutable " + (is_mutable ? "1" : "0") +
                    "\nContents \"" + text + "\"\n";
  libc_write_host_stderr(out);
}

bool CFEqual(Environment& env, GuestAddr a, GuestAddr b) {
  if (!a || !b) env_guest_crash(env, "CFEqual called with NULL");
  // Only the low byte of a BOOL answer has meaning, so the rest of the register is masked off:
  // 0x100 counts as false. Identical references are equal without asking the object.
  return a == b || (send(env, a, "isEqual:", {b}) & 0xFF) != 0;
}

uint32_t CFHash(Environment& env, GuestAddr obj) {
  if (!obj) env_guest_crash(env, "CFHash called with NULL");
  return send(env, obj, "hash");
}

// A class and the CF type number that it and its subclasses answer to.
struct TypeFamily {
  std::string_view class_name;
  uint32_t type_id;
};
// The first matching row wins, so a class must stand before any listed ancestor that has a
// different number. Numbers must agree with the matching GetTypeID functions, such as 7 for
// NSString and _CFStringGetTypeID. NSNumber has no row because its number depends on the value.
constexpr TypeFamily kFamilies[] = {
    {"NSString", 7}, {"NSArray", 19}, {"NSDictionary", 18}, {"NSData", 20}, {"NSDate", 42}, {"NSURL", 29},
    {"NSNull", 16},  {"NSSet", 17},   {"__NSCFUUID", 31},   {"NSError", 34}, {"NSTimer", 47},
    {"NSBundle", 30}, {"NSRunLoop", 43}, {"__CFRunLoopSource", 45}, {"__CFRunLoopObserver", 46},
    {"NSLocale", 38}, {"NSNumberFormatter", kCfNumberFormatterTypeId}, {"__CFBitVector", 24},
    {"__CFSet", kCfSetTypeId}, {"__CFBag", kCfBagTypeId}, {"__CFBinaryHeap", kCfBinaryHeapTypeId},
    {"__CFTree", kCfTreeTypeId}, {"NSCharacterSet", kCfCharacterSetTypeId},
    {"NSAttributedString", kCfAttributedStringTypeId}, {"__CFStringTokenizer", kCfStringTokenizerTypeId},
    {"__CFAllocator", 2}, {"NSNotificationCenter", 48}, {"__SCNetworkReachability", kScNetworkReachabilityTypeId},
    {"NSTimeZone", kCfTimeZoneTypeId}, {"NSCalendar", kCfCalendarTypeId}, {"NSDateFormatter", kCfDateFormatterTypeId},
    {"NSInputStream", kCfReadStreamTypeId}, {"__CFHTTPReadStream", kCfReadStreamTypeId},
    {"NSOutputStream", kCfWriteStreamTypeId}, {"__CFSocket", kCfSocketTypeId}, {"__CFMachPort", kCfMachPortTypeId},
    {"__CFMessagePort", kCfMessagePortTypeId}, {"__CFFileDescriptor", kCfFileDescriptorTypeId},
    {"__CFHTTPMessage", kCfHttpMessageTypeId}, {"__CFHTTPAuthentication", kCfHttpAuthenticationTypeId},
    {"CFHost", kCfHostTypeId}, {"__CFNetService", kCfNetServiceTypeId},
    {"__CFNetServiceBrowser", kCfNetServiceBrowserTypeId}, {"__CFNetServiceMonitor", kCfNetServiceMonitorTypeId},
    // Core Graphics' objects, with the numbers its GetTypeID functions answer (cg/type_ids.h).
    {"UIColor", 269}, {"CGColorSpace", 270}, {"CGContext", 271}, {"CGDataProvider", 272}, {"CGFont", 273},
    {"CGGradient", 274}, {"CGImage", 275}, {"CGLayer", 276}, {"CGPath", 277},
    {"CGFunction", 278}, {"CGShading", 279}, {"CGPattern", 280}, {"CGDataConsumer", 281},
};

uint32_t CFGetTypeID(Environment& env, GuestAddr obj) {
  if (!obj) env_guest_crash(env, "CFGetTypeID called with NULL");
  // Booleans and numbers are both NSNumber objects but two CF types, so the value's kind decides:
  // a Bool gives 21, an integer 1 gives 22. A number whose value can't be read also gives 22.
  if (objc_is_kind_of_class_named(env, obj, "NSNumber")) {
    std::optional<NumberValue> v = ns_number_value_of(env, obj);
    return v && v->kind == NumberValue::Kind::Bool ? 21 : 22;
  }
  // The test accepts subclasses, so an NSMutableString matches the NSString row and gives 7.
  for (const TypeFamily& f : kFamilies)
    if (objc_is_kind_of_class_named(env, obj, f.class_name)) return f.type_id;
  // An object's first word is its isa; it is read here to name the class in the crash message. A
  // class new to the bridge needs a row in kFamilies to avoid ending here.
  GuestAddr isa = mem(env).read_u32(obj);
  env_guest_crash(env, "CFGetTypeID on an instance of " + std::string(objc_class_name(objc_runtime(env), isa)) +
                           " is not implemented");
}

constexpr HostFunctionEntry kBridgeFunctions[] = {
    {"_CFRetain", host_fn<&CFRetain>},
    {"_CFRelease", host_fn<&CFRelease>},
    {"_CFGetTypeID", host_fn<&CFGetTypeID>},
    {"_CFGetRetainCount", host_fn<&CFGetRetainCount>},
    {"_CFCopyDescription", host_fn<&CFCopyDescription>},
    {"_CFShow", host_fn<&CFShow>},
    {"_CFShowStr", host_fn<&CFShowStr>},
    {"_CFEqual", host_fn<&CFEqual>},
    {"_CFHash", host_fn<&CFHash>},
    {"_CFStringGetTypeID", host_fn<&cf_type_id<7>>, HostCallKind::leaf},
    {"_CFBooleanGetTypeID", host_fn<&cf_type_id<21>>, HostCallKind::leaf},
    {"_CFNumberGetTypeID", host_fn<&cf_type_id<22>>, HostCallKind::leaf},
    {"_CFDataGetTypeID", host_fn<&cf_type_id<20>>, HostCallKind::leaf},
    {"_CFDictionaryGetTypeID", host_fn<&cf_type_id<18>>, HostCallKind::leaf},
    {"_CFArrayGetTypeID", host_fn<&cf_type_id<19>>, HostCallKind::leaf},
};

// Each builder returns the address its symbol stands for. The string class reference is the class
// itself, so a literal's isa word points straight at it.
constexpr DataSymbolEntry kBridgeDataSymbols[] = {
    {"_kCFTypeDictionaryKeyCallBacks", &build_type_key_callbacks},
    {"_kCFCopyStringDictionaryKeyCallBacks", &build_copy_string_key_callbacks},
    {"_kCFTypeDictionaryValueCallBacks", &build_type_value_callbacks},
    {"_kCFAllocatorNull", &build_allocator_null},
    {"_kCFAllocatorDefault", &build_allocator_default},
    {"___CFConstantStringClassReference", &constant_string_class},
};

}  // namespace

// The structures are compared by address, not content: an app's own copy of a standard structure
// is not recognised. Either key structure will do, but the value structure must match too.
bool cf_is_type_dictionary_callbacks(Environment& env, GuestAddr key_callbacks, GuestAddr value_callbacks) {
  const CfBuiltConstants& b = cf_state(env).built;
  return (key_callbacks == b.type_key_callbacks || key_callbacks == b.copy_string_key_callbacks) &&
         value_callbacks == b.type_value_callbacks;
}

GuestAddr cf_null_allocator_address(Environment& env) { return built(env, &CfBuiltConstants::null_allocator, 16); }

// Five zero words, the size of a CFArrayCallBacks.
GuestAddr cf_array_callbacks_address(Environment& env) {
  return built(env, &CfBuiltConstants::array_callbacks, 20);
}

void cf_free_if_heap_block(Environment& env, GuestAddr addr) {
  if (addr) env_heap(env).free(addr);
}

// Settles who frees a buffer given to a NoCopy creation. With the null allocator as deallocator
// the app keeps it; otherwise a heap buffer is freed when the object is.
void cf_take_app_buffer(Environment& env, GuestAddr obj, GuestAddr buffer, GuestAddr deallocator) {
  if (!buffer || deallocator == cf_null_allocator_address(env)) return;
  // With no object to tie the buffer to, it is released at once.
  if (!obj) {
    cf_free_if_heap_block(env, buffer);
    return;
  }
  if (!env_heap(env).block_size(buffer)) return;  // static data, the stack: nothing to free
  CfState& s = cf_state(env);
  s.buffers_freed_with[obj] = buffer;
  // The observer is registered at the first buffer that needs it, and once only for each
  // environment.
  if (!s.free_observer_added) {
    objc_add_free_observer(env, &free_buffer_of_freed_object);
    s.free_observer_added = true;
  }
}

std::span<const HostFunctionEntry> cf_bridge_functions() { return kBridgeFunctions; }
std::span<const DataSymbolEntry> cf_bridge_data_symbols() { return kBridgeDataSymbols; }

}  // namespace vh
