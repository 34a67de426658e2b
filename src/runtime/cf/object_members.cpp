// The rest of CFData, CFDate, CFNumber, CFError, CFLocale and CFNull on the Foundation objects,
// and the type-identifier descriptions: each function sends the object the NSData, NSDate,
// NSNumber, NSError or NSLocale message that answers it (Create and Copy functions retain).
#include <array>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"

namespace vh {

using namespace cf_detail;

namespace {

// ---- data

GuestAddr CFDataCreateCopy(Environment& env, GuestAddr, GuestAddr data) { return data ? send(env, data, "copy") : 0; }
GuestAddr CFDataCreateMutableCopy(Environment& env, GuestAddr, int32_t, GuestAddr data) {
  return data ? send(env, data, "mutableCopy") : 0;
}
GuestAddr CFDataGetMutableBytePtr(Environment& env, GuestAddr data) { return data ? send(env, data, "mutableBytes") : 0; }
void CFDataSetLength(Environment& env, GuestAddr data, int32_t length) {
  if (length >= 0) send(env, data, "setLength:", {uint32_t(length)});
}
void CFDataIncreaseLength(Environment& env, GuestAddr data, int32_t extra) {
  if (extra > 0) send(env, data, "increaseLengthBy:", {uint32_t(extra)});
}
void CFDataReplaceBytes(Environment& env, GuestAddr data, uint32_t location, uint32_t length, GuestAddr bytes,
                        int32_t count) {
  send(env, data, "replaceBytesInRange:withBytes:length:", {location, length, bytes, uint32_t(std::max(count, 0))});
}
void CFDataDeleteBytes(Environment& env, GuestAddr data, uint32_t location, uint32_t length) {
  send(env, data, "replaceBytesInRange:withBytes:length:", {location, length, 0, 0});
}
struct DataRange {
  int32_t location = 0;
  int32_t length = 0;
  static constexpr bool guest_words = true;
};
// kCFDataSearchBackwards and kCFDataSearchAnchored are NSData's search options; kCFNotFound when
// there is no match.
DataRange CFDataFind(Environment& env, GuestAddr data, GuestAddr find, uint32_t location, uint32_t length,
                     uint32_t options) {
  GuestAddr scratch = env_heap(env).alloc(8);
  objc_send_message_stret(env, scratch, data, objc_intern_selector(env, "rangeOfData:options:range:"),
                          std::array<uint32_t, 4>{find, options, location, length});
  DataRange r{int32_t(mem(env).read_u32(scratch)), int32_t(mem(env).read_u32(scratch + 4))};
  env_heap(env).free(scratch);
  if (uint32_t(r.location) >= 0x7FFFFFFFu) return {-1, 0};
  return r;
}

// ---- dates

GuestAddr CFDateCreate(Environment& env, GuestAddr, double at) { return ns_date_new(env, at); }
double CFDateGetAbsoluteTime(Environment& env, GuestAddr date) { return date ? ns_date_reference_seconds(env, date) : 0; }
double CFDateGetTimeIntervalSinceDate(Environment& env, GuestAddr date, GuestAddr other) {
  return ns_date_reference_seconds(env, date) - ns_date_reference_seconds(env, other);
}
int32_t CFDateCompare(Environment& env, GuestAddr date, GuestAddr other, GuestAddr) {
  const double a = ns_date_reference_seconds(env, date), b = ns_date_reference_seconds(env, other);
  return a < b ? -1 : a > b ? 1 : 0;
}

// ---- numbers

int32_t CFNumberCompare(Environment& env, GuestAddr number, GuestAddr other, GuestAddr) {
  return int32_t(send(env, number, "compare:", {other}));
}
// The size and kind of the CFNumberType CFNumberGetType answers for the number.
int32_t CFNumberGetByteSize(Environment& env, GuestAddr number) {
  std::optional<NumberValue> v = ns_number_value_of(env, number);
  if (!v) return 0;
  switch (v->kind) {
    case NumberValue::Kind::Bool: return 1;
    case NumberValue::Kind::Int: return v->i == int32_t(v->i) ? 4 : 8;
    case NumberValue::Kind::UInt: return 8;
    case NumberValue::Kind::Float: return 4;
    case NumberValue::Kind::Double: return 8;
  }
  return 0;
}
bool CFNumberIsFloatType(Environment& env, GuestAddr number) {
  std::optional<NumberValue> v = ns_number_value_of(env, number);
  return v && (v->kind == NumberValue::Kind::Float || v->kind == NumberValue::Kind::Double);
}

// ---- errors

GuestAddr CFErrorCreate(Environment& env, GuestAddr, GuestAddr domain, int32_t code, GuestAddr user_info) {
  if (!domain) return 0;
  GuestAddr error = send(env, objc_class_by_name(env, "NSError"), "alloc");
  return send(env, error, "initWithDomain:code:userInfo:", {domain, uint32_t(code), user_info});
}
GuestAddr user_info_text(Environment& env, GuestAddr error, std::string_view key) {
  GuestAddr info = error ? send(env, error, "userInfo") : 0;
  return info ? objc_retain(env, send(env, info, "objectForKey:", {ns_string_intern(env, key)})) : 0;
}
GuestAddr CFErrorCopyFailureReason(Environment& env, GuestAddr error) {
  return user_info_text(env, error, "NSLocalizedFailureReason");
}
GuestAddr CFErrorCopyRecoverySuggestion(Environment& env, GuestAddr error) {
  return user_info_text(env, error, "NSLocalizedRecoverySuggestion");
}

// ---- locales

GuestAddr CFLocaleCopyCurrent(Environment& env) {
  return objc_retain(env, objc_send_class_message(env, "NSLocale", "currentLocale", {}).first);
}
GuestAddr CFLocaleCopyPreferredLanguages(Environment& env) {
  return objc_retain(env, objc_send_class_message(env, "NSLocale", "preferredLanguages", {}).first);
}
GuestAddr CFLocaleGetIdentifier(Environment& env, GuestAddr locale) { return locale ? send(env, locale, "localeIdentifier") : 0; }
GuestAddr CFLocaleGetValue(Environment& env, GuestAddr locale, GuestAddr key) {
  return locale ? send(env, locale, "objectForKey:", {key}) : 0;
}

// ---- type identifiers

// The name of each type identifier CFGetTypeID answers here; NULL for another number.
GuestAddr CFCopyTypeIDDescription(Environment& env, uint32_t type_id) {
  struct Name {
    uint32_t id;
    std::string_view name;
  };
  static constexpr Name kNames[] = {
      {2, "CFAllocator"}, {7, "CFString"},   {16, "CFNull"},   {17, "CFSet"},       {18, "CFDictionary"},      {19, "CFArray"},
      {20, "CFData"},    {24, "CFBitVector"},    {21, "CFBoolean"}, {22, "CFNumber"},   {29, "CFURL"},             {30, "CFBundle"},
      {31, "CFUUID"},    {34, "CFError"},  {38, "CFLocale"},    {39, "CFNumberFormatter"},    {42, "CFDate"},            {43, "CFRunLoop"},
      {45, "CFRunLoopSource"}, {46, "CFRunLoopObserver"}, {47, "CFRunLoopTimer"}, {48, "CFNotificationCenter"},
      {kCfBinaryHeapTypeId, "CFBinaryHeap"}, {kCfCharacterSetTypeId, "CFCharacterSet"}, {kCfBagTypeId, "CFBag"},
      {kCfTreeTypeId, "CFTree"}, {kCfAttributedStringTypeId, "CFAttributedString"},
      {kCfStringTokenizerTypeId, "CFStringTokenizer"},
      {kCfCalendarTypeId, "CFCalendar"}, {kCfDateFormatterTypeId, "CFDateFormatter"}, {kCfTimeZoneTypeId, "CFTimeZone"},
      {kCfReadStreamTypeId, "CFReadStream"}, {kCfWriteStreamTypeId, "CFWriteStream"}, {kCfSocketTypeId, "CFSocket"},
      {kCfMachPortTypeId, "CFMachPort"}, {kCfMessagePortTypeId, "CFMessagePort"},
      {kCfFileDescriptorTypeId, "CFFileDescriptor"},
  };
  for (const Name& n : kNames)
    if (n.id == type_id) return ns_string_from_utf8(env, n.name);
  return 0;
}
// Every object here comes from the default allocator, which NULL names.
GuestAddr CFGetAllocator(Environment&, GuestAddr) { return 0; }

constexpr HostFunctionEntry kObjectMemberFunctions[] = {
    {"_CFDataCreateCopy", host_fn<&CFDataCreateCopy>},
    {"_CFDataCreateMutableCopy", host_fn<&CFDataCreateMutableCopy>},
    {"_CFDataGetMutableBytePtr", host_fn<&CFDataGetMutableBytePtr>},
    {"_CFDataSetLength", host_fn<&CFDataSetLength>},
    {"_CFDataIncreaseLength", host_fn<&CFDataIncreaseLength>},
    {"_CFDataReplaceBytes", host_fn<&CFDataReplaceBytes>},
    {"_CFDataDeleteBytes", host_fn<&CFDataDeleteBytes>},
    {"_CFDataFind", host_fn<&CFDataFind>},
    {"_CFDateCreate", host_fn<&CFDateCreate>},
    {"_CFDateGetAbsoluteTime", host_fn<&CFDateGetAbsoluteTime>},
    {"_CFDateGetTimeIntervalSinceDate", host_fn<&CFDateGetTimeIntervalSinceDate>},
    {"_CFDateCompare", host_fn<&CFDateCompare>},
    {"_CFDateGetTypeID", host_fn<&cf_type_id<42>>, HostCallKind::leaf},
    {"_CFNumberCompare", host_fn<&CFNumberCompare>},
    {"_CFNumberGetByteSize", host_fn<&CFNumberGetByteSize>},
    {"_CFNumberIsFloatType", host_fn<&CFNumberIsFloatType>},
    {"_CFErrorCreate", host_fn<&CFErrorCreate>},
    {"_CFErrorCopyFailureReason", host_fn<&CFErrorCopyFailureReason>},
    {"_CFErrorCopyRecoverySuggestion", host_fn<&CFErrorCopyRecoverySuggestion>},
    {"_CFErrorGetTypeID", host_fn<&cf_type_id<34>>, HostCallKind::leaf},
    {"_CFLocaleCopyCurrent", host_fn<&CFLocaleCopyCurrent>},
    {"_CFLocaleCopyPreferredLanguages", host_fn<&CFLocaleCopyPreferredLanguages>},
    {"_CFLocaleGetIdentifier", host_fn<&CFLocaleGetIdentifier>},
    {"_CFLocaleGetValue", host_fn<&CFLocaleGetValue>},
    {"_CFLocaleGetTypeID", host_fn<&cf_type_id<38>>, HostCallKind::leaf},
    {"_CFNullGetTypeID", host_fn<&cf_type_id<16>>, HostCallKind::leaf},
    {"_CFUUIDGetTypeID", host_fn<&cf_type_id<31>>, HostCallKind::leaf},
    {"_CFCopyTypeIDDescription", host_fn<&CFCopyTypeIDDescription>},
    {"_CFGetAllocator", host_fn<&CFGetAllocator>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostFunctionEntry> cf_object_member_functions() { return kObjectMemberFunctions; }

}  // namespace vh
