#include "runtime/foundation/functions.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "cpu/cpu.h"
#include "runtime/core/env_core.h"
#include "runtime/core/fs.h"
#include "runtime/libc/libc_env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/process_info.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/services.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/value.h"
#include "runtime/libc/format.h"
#include "runtime/libc/stdio.h"
#include "runtime/libc/stdlib.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/runtime_api.h"
#include "runtime/objc/unwind.h"

namespace vh {

namespace {
}  // namespace

void ns_log_write(Environment& env, std::string_view message) {
  std::string line = env_fs(env).executable_name + "[4242] ";
  line += message;
  line += '\n';
  libc_write_host_stderr(line);
}

namespace {

GuestAddr new_string(Environment& env, std::string_view text) {
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}

// ---- logging ----

void _NSLog(Environment& env, GuestAddr format, GuestVarArgs args) {
  ns_log_write(env, ns_string_format(env, format, args));
}
void _NSLogv(Environment& env, GuestAddr format, GuestAddr va_list) {
  GuestVarArgs args = libc_va_list_args(env, va_list);
  ns_log_write(env, ns_string_format(env, format, args));
}

// ---- classes and selectors ----

GuestAddr _NSStringFromClass(Environment& env, GuestAddr cls) {
  return cls ? new_string(env, objc_class_name(objc_runtime(env), cls)) : 0;
}
// The name of a protocol_t is its second word.
GuestAddr _NSStringFromProtocol(Environment& env, GuestAddr p) {
  if (!p) return 0;
  GuestAddr name = env_memory(env).read_u32(p + 4);
  return new_string(env, name ? env_memory(env).read_cstring(name) : std::string());
}
GuestAddr _NSClassFromString(Environment& env, GuestAddr name) {
  if (!name) return 0;
  return objc_find_class_by_name(objc_runtime(env), ns_string_to_utf8(env, name)).value_or(0);
}
GuestAddr _NSSelectorFromString(Environment& env, GuestAddr name) {
  return name ? objc_intern_selector(env, ns_string_to_utf8(env, name)) : 0;
}
GuestAddr _NSStringFromSelector(Environment& env, GuestAddr sel) {
  return sel ? new_string(env, objc_selector_name(env, sel)) : 0;
}
// An instance of the class with `extra` bytes after its instance variables, made by the runtime's
// allocation; the zone is ignored.
GuestAddr _NSAllocateObject(Environment& env, GuestAddr cls, uint32_t extra, GuestAddr) {
  return objc_alloc_instance_extra(env, cls, extra);
}

// The documented shallow copy; the zone is ignored.
GuestAddr _NSCopyObject(Environment& env, GuestAddr obj, uint32_t extra, GuestAddr) {
  return objc_object_copy(env, obj, extra);
}
void _NSDeallocateObject(Environment& env, GuestAddr obj) {
  if (obj) objc_free_object(env, obj);
}
// One zone: every object is in the zone it would be copied into.
bool _NSShouldRetainWithZone(Environment&, GuestAddr, GuestAddr) { return true; }
// The extra references are those beyond the first; an untracked object keeps its maximum count.
uint32_t _NSExtraRefCount(Environment& env, GuestAddr obj) {
  uint32_t count = objc_retain_count(env, obj);
  return count == 0xFFFFFFFFu ? count : count ? count - 1 : 0;
}
void _NSIncrementExtraRefCount(Environment& env, GuestAddr obj) { objc_retain_reference(env, obj); }
// True, without a change, when no extra reference is left; otherwise one is dropped.
bool _NSDecrementExtraRefCountWasZero(Environment& env, GuestAddr obj) {
  uint32_t count = objc_retain_count(env, obj);
  if (count == 0xFFFFFFFFu) return false;
  if (count <= 1) return true;
  objc_release_reference(env, obj);
  return false;
}
GuestAddr _NSProtocolFromString(Environment& env, GuestAddr name) {
  if (!name) return 0;
  const auto& protocols = objc_runtime(env).protocols_by_name;
  auto it = protocols.find(ns_string_to_utf8(env, name));
  return it == protocols.end() ? 0 : it->second;
}

// ---- the user, and the device's memory and pages ----

constexpr uint32_t kPageSize = 4096;

GuestAddr _NSUserName(Environment& env) { return new_string(env, "mobile"); }
GuestAddr _NSFullUserName(Environment& env) { return new_string(env, "Mobile User"); }
GuestAddr _NSOpenStepRootDirectory(Environment& env) { return new_string(env, "/"); }
uint32_t _NSPageSize(Environment&) { return kPageSize; }
uint32_t _NSLogPageSize(Environment&) { return 12; }
uint32_t _NSRoundUpToMultipleOfPageSize(Environment&, uint32_t bytes) { return (bytes + kPageSize - 1) & ~(kPageSize - 1); }
uint32_t _NSRoundDownToMultipleOfPageSize(Environment&, uint32_t bytes) { return bytes & ~(kPageSize - 1); }
uint32_t _NSRealMemoryAvailable(Environment&) { return uint32_t(kNsPhysicalMemory); }
// Zero-filled whole pages from the guest heap; NULL when the size does not round within 32 bits
// or the heap has no room.
GuestAddr _NSAllocateMemoryPages(Environment& env, uint32_t bytes) {
  if (bytes > 0xFFFFFFFFu - (kPageSize - 1)) return 0;
  uint32_t size = std::max(kPageSize, (bytes + kPageSize - 1) & ~(kPageSize - 1));
  GuestAddr p = libc_malloc(env, size);
  if (p) env_memory(env).fill(p, 0, size);
  return p;
}
void _NSDeallocateMemoryPages(Environment& env, GuestAddr p, uint32_t) {
  if (p) libc_free_checked(env, p, "NSDeallocateMemoryPages");
}
void _NSCopyMemoryPages(Environment& env, GuestAddr source, GuestAddr dest, uint32_t bytes) {
  env_memory(env).copy_within(source, dest, bytes);
}

// ---- standard directories ----

GuestAddr _NSSearchPathForDirectoriesInDomains(Environment& env, uint32_t directory, uint32_t, bool expand_tilde) {
  const std::string& home = env_fs(env).home_path;
  std::vector<GuestAddr> paths;
  const char* suffix = directory == 1    ? "/Applications"
                       : directory == 5  ? "/Library"
                       : directory == 9  ? "/Documents"
                       : directory == 13 ? "/Library/Caches"
                       : directory == 14 ? "/Library/Application Support"
                                         : nullptr;
  if (suffix) {
    std::string path = home + suffix;
    if (directory == 14) {
      if (std::optional<MappedPath> m = fs_host_path(env_fs(env), path)) {
        std::error_code ec;
        std::filesystem::create_directories(m->host, ec);
      }
    }
    if (!expand_tilde) {
      if (size_t at = path.find(home); at != std::string::npos) path.replace(at, home.size(), "~");
    }
    paths.push_back(new_string(env, path));
  }
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), paths));
}
GuestAddr _NSHomeDirectory(Environment& env) { return new_string(env, env_fs(env).home_path); }
GuestAddr _NSTemporaryDirectory(Environment& env) { return new_string(env, env_fs(env).home_path + "/tmp/"); }
// The app's user is the one user; nil names it too.
GuestAddr _NSHomeDirectoryForUser(Environment& env, GuestAddr name) {
  if (name && ns_string_to_utf8(env, name) != "mobile") return 0;
  return _NSHomeDirectory(env);
}

// ---- uncaught-exception handler ----

void _NSSetUncaughtExceptionHandler(Environment& env, GuestAddr handler) {
  unwind_state(env).uncaught_handler = handler;
}
GuestAddr _NSGetUncaughtExceptionHandler(Environment& env) { return unwind_state(env).uncaught_handler; }

// ---- ranges ----

GuestAddr _NSStringFromRange(Environment& env, NsRange r) {
  return new_string(env, "{" + std::to_string(r.location) + ", " + std::to_string(r.length) + "}");
}

// The ends are summed in 64 bits and the result cut back to the guest's 32-bit fields.
NsRange _NSUnionRange(Environment&, NsRange a, NsRange b) {
  uint64_t lo = std::min(a.location, b.location);
  uint64_t hi = std::max(uint64_t(a.location) + a.length, uint64_t(b.location) + b.length);
  return {uint32_t(lo), uint32_t(hi - lo)};
}
// Ranges apart intersect in {0, 0}; ranges that only touch in an empty range where they meet.
NsRange _NSIntersectionRange(Environment&, NsRange a, NsRange b) {
  uint64_t end_a = uint64_t(a.location) + a.length, end_b = uint64_t(b.location) + b.length;
  if (end_a < b.location || end_b < a.location) return {0, 0};
  uint64_t lo = std::max(a.location, b.location), hi = std::min(end_a, end_b);
  return {uint32_t(lo), uint32_t(hi - lo)};
}

// "{location, length}" and any text with two integers in it, read as NSScanner reads them: the
// characters before each skipped, a missing one 0, one past NSIntegerMax cut to it.
NsRange _NSRangeFromString(Environment& env, GuestAddr text) {
  uint32_t values[2] = {};
  if (text) {
    std::string s = ns_string_to_utf8(env, text);
    size_t at = 0;
    for (uint32_t& v : values) {
      at = s.find_first_of("0123456789", at);
      if (at == std::string::npos) break;
      uint64_t n = 0;
      for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at) n = std::min<uint64_t>(n * 10 + uint64_t(s[at] - '0'), 0x7FFFFFFF);
      v = uint32_t(n);
    }
  }
  return {values[0], values[1]};
}

// ---- zones: one zone, the default, over the guest heap ----

GuestAddr default_zone(Environment& env) {
  GuestAddr& zone = env_foundation_services(env).default_zone;
  if (!zone) {
    zone = mem_static_alloc(env, 16);
    env_memory(env).fill(zone, 0, 16);
  }
  return zone;
}
GuestAddr _NSDefaultMallocZone(Environment& env) { return default_zone(env); }
GuestAddr _NSZoneFromPointer(Environment& env, GuestAddr) { return default_zone(env); }
GuestAddr _NSZoneMalloc(Environment& env, GuestAddr, GuestSize size) { return libc_malloc(env, size); }
GuestAddr _NSZoneCalloc(Environment& env, GuestAddr, GuestSize count, GuestSize size) {
  const uint64_t total = uint64_t(count) * size;
  if (total > 0xFFFFFFFFu) env_guest_crash(env, "NSZoneCalloc size overflow");
  GuestAddr p = libc_malloc(env, GuestSize(total));
  env_memory(env).fill(p, 0, *env_heap(env).block_size(p));
  return p;
}
GuestAddr _NSZoneRealloc(Environment& env, GuestAddr, GuestAddr p, GuestSize size) {
  return libc_realloc_block(env, p, size);
}
void _NSZoneFree(Environment& env, GuestAddr, GuestAddr p) { libc_free_checked(env, p, "NSZoneFree"); }
// A new zone is the default zone, which is never recycled.
GuestAddr _NSCreateZone(Environment& env, uint32_t, uint32_t, bool) { return default_zone(env); }
void _NSRecycleZone(Environment&, GuestAddr) {}
void _NSSetZoneName(Environment& env, GuestAddr, GuestAddr name) {
  env_foundation_services(env).zone_name = name ? ns_string_to_utf8(env, name) : std::string();
}
GuestAddr _NSZoneName(Environment& env, GuestAddr) { return new_string(env, env_foundation_services(env).zone_name); }

// ---- type encodings ----

GuestAddr _NSGetSizeAndAlignment(Environment& env, GuestAddr text, GuestAddr size_out, GuestAddr align_out) {
  std::string_view bytes = env_memory(env).cstr_bytes(text);
  size_t cursor = 0;
  TypeSizeAlign t = ns_type_encoding_size_align(bytes, cursor);
  if (size_out) env_memory(env).write_u32(size_out, t.size);
  if (align_out) env_memory(env).write_u32(align_out, t.align);
  return text + GuestAddr(std::min(cursor, bytes.size()));
}

constexpr HostFunctionEntry kFunctionsFunctions[] = {
    {"_NSLog", host_fn<&_NSLog>},
    {"_NSLogv", host_fn<&_NSLogv>},
    {"_NSStringFromClass", host_fn<&_NSStringFromClass>},
    {"_NSStringFromSelector", host_fn<&_NSStringFromSelector>},
    {"_NSStringFromProtocol", host_fn<&_NSStringFromProtocol>},
    {"_NSSelectorFromString", host_fn<&_NSSelectorFromString>},
    {"_NSClassFromString", host_fn<&_NSClassFromString>},
    {"_NSAllocateObject", host_fn<&_NSAllocateObject>},
    {"_NSSearchPathForDirectoriesInDomains", host_fn<&_NSSearchPathForDirectoriesInDomains>},
    {"_NSHomeDirectory", host_fn<&_NSHomeDirectory>},
    {"_NSTemporaryDirectory", host_fn<&_NSTemporaryDirectory>},
    {"_NSSetUncaughtExceptionHandler", host_fn<&_NSSetUncaughtExceptionHandler>},
    {"_NSGetUncaughtExceptionHandler", host_fn<&_NSGetUncaughtExceptionHandler>},
    {"_NSStringFromRange", host_fn<&_NSStringFromRange>},
    {"_NSUnionRange", host_fn<&_NSUnionRange>},
    {"_NSIntersectionRange", host_fn<&_NSIntersectionRange>},
    {"_NSDefaultMallocZone", host_fn<&_NSDefaultMallocZone>},
    {"_NSZoneFromPointer", host_fn<&_NSZoneFromPointer>},
    {"_NSZoneMalloc", host_fn<&_NSZoneMalloc>},
    {"_NSZoneCalloc", host_fn<&_NSZoneCalloc>},
    {"_NSZoneRealloc", host_fn<&_NSZoneRealloc>},
    {"_NSZoneFree", host_fn<&_NSZoneFree>},
    {"_NSGetSizeAndAlignment", host_fn<&_NSGetSizeAndAlignment>},
    {"_NSCopyObject", host_fn<&_NSCopyObject>},
    {"_NSDeallocateObject", host_fn<&_NSDeallocateObject>},
    {"_NSShouldRetainWithZone", host_fn<&_NSShouldRetainWithZone>},
    {"_NSExtraRefCount", host_fn<&_NSExtraRefCount>},
    {"_NSIncrementExtraRefCount", host_fn<&_NSIncrementExtraRefCount>},
    {"_NSDecrementExtraRefCountWasZero", host_fn<&_NSDecrementExtraRefCountWasZero>},
    {"_NSProtocolFromString", host_fn<&_NSProtocolFromString>},
    {"_NSUserName", host_fn<&_NSUserName>},
    {"_NSFullUserName", host_fn<&_NSFullUserName>},
    {"_NSHomeDirectoryForUser", host_fn<&_NSHomeDirectoryForUser>},
    {"_NSOpenStepRootDirectory", host_fn<&_NSOpenStepRootDirectory>},
    {"_NSPageSize", host_fn<&_NSPageSize>},
    {"_NSLogPageSize", host_fn<&_NSLogPageSize>},
    {"_NSRoundUpToMultipleOfPageSize", host_fn<&_NSRoundUpToMultipleOfPageSize>},
    {"_NSRoundDownToMultipleOfPageSize", host_fn<&_NSRoundDownToMultipleOfPageSize>},
    {"_NSRealMemoryAvailable", host_fn<&_NSRealMemoryAvailable>},
    {"_NSAllocateMemoryPages", host_fn<&_NSAllocateMemoryPages>},
    {"_NSDeallocateMemoryPages", host_fn<&_NSDeallocateMemoryPages>},
    {"_NSCopyMemoryPages", host_fn<&_NSCopyMemoryPages>},
    {"_NSRangeFromString", host_fn<&_NSRangeFromString>},
    {"_NSCreateZone", host_fn<&_NSCreateZone>},
    {"_NSRecycleZone", host_fn<&_NSRecycleZone>},
    {"_NSSetZoneName", host_fn<&_NSSetZoneName>},
    {"_NSZoneName", host_fn<&_NSZoneName>},
};

// ---- exported constants ----

struct StringConstant {
  std::string_view symbol;
  std::string_view text;
};
constexpr StringConstant kFunctionsStringConstants[] = {
    {"_NSDefaultRunLoopMode", "kCFRunLoopDefaultMode"},
    {"_NSRunLoopCommonModes", "kCFRunLoopCommonModes"},
    {"_NSGregorianCalendar", "gregorian"},
    {"_NSInternalInconsistencyException", "NSInternalInconsistencyException"},
    {"_NSInvalidArgumentException", "NSInvalidArgumentException"},
    {"_NSRangeException", "NSRangeException"},
    {"_NSGenericException", "NSGenericException"},
    {"_NSMallocException", "NSMallocException"},
    {"_NSObjectInaccessibleException", "NSObjectInaccessibleException"},
    {"_NSKeyValueChangeNotificationIsPriorKey", "notificationIsPrior"},
    {"_NSKeyValueChangeNewKey", "new"},
    {"_NSKeyValueChangeOldKey", "old"},
    {"_NSKeyValueChangeKindKey", "kind"},
    {"_NSKeyValueChangeIndexesKey", "indexes"},
    {"_NSLocaleCountryCode", "locale:countryCode"},
    {"_NSLocaleLanguageCode", "locale:languageCode"},
    {"_NSLocaleCurrencyCode", "locale:currencyCode"},
    {"_NSLocalizedDescriptionKey", "NSLocalizedDescription"},
    {"_NSUnderlyingErrorKey", "NSUnderlyingError"},
    {"_NSURLErrorDomain", "NSURLErrorDomain"},
    {"_NSURLFileSizeKey", "NSURLFileSizeKey"},
    {"_NSURLIsRegularFileKey", "NSURLIsRegularFileKey"},
    {"_NSCocoaErrorDomain", "NSCocoaErrorDomain"},
    {"_NSNetServicesErrorCode", "NSNetServicesErrorCode"},
    {"_NSNetServicesErrorDomain", "NSNetServicesErrorDomain"},
    {"_NSFileSize", "NSFileSize"},
    {"_NSFileType", "NSFileType"},
    {"_NSFileTypeDirectory", "NSFileTypeDirectory"},
    {"_NSFileTypeRegular", "NSFileTypeRegular"},
    {"_NSFileTypeSymbolicLink", "NSFileTypeSymbolicLink"},
    {"_NSFileModificationDate", "NSFileModificationDate"},
    {"_NSFileSystemNodes", "NSFileSystemNodes"},
    {"_NSFileSystemFreeNodes", "NSFileSystemFreeNodes"},
    {"_NSFileSystemNumber", "NSFileSystemNumber"},
    {"_NSFileHandleOperationException", "NSFileHandleOperationException"},
    {"_NSFileHandleReadCompletionNotification", "NSFileHandleReadCompletionNotification"},
    {"_NSFileHandleReadToEndOfFileCompletionNotification", "NSFileHandleReadToEndOfFileCompletionNotification"},
    {"_NSFileHandleConnectionAcceptedNotification", "NSFileHandleConnectionAcceptedNotification"},
    {"_NSFileHandleDataAvailableNotification", "NSFileHandleDataAvailableNotification"},
    {"_NSFileHandleNotificationDataItem", "NSFileHandleNotificationDataItem"},
    {"_NSFileHandleNotificationFileHandleItem", "NSFileHandleNotificationFileHandleItem"},
    {"_NSFileHandleNotificationMonitorModes", "NSFileHandleNotificationMonitorModes"},
    {"_NSLocalizedFailureReasonErrorKey", "NSLocalizedFailureReason"},
    {"_NSLocalizedRecoverySuggestionErrorKey", "NSLocalizedRecoverySuggestion"},
    {"_NSLocalizedRecoveryOptionsErrorKey", "NSLocalizedRecoveryOptions"},
    {"_NSRecoveryAttempterErrorKey", "NSRecoveryAttempter"},
    {"_NSHelpAnchorErrorKey", "NSHelpAnchor"},
    {"_NSOSStatusErrorDomain", "NSOSStatusErrorDomain"},
    {"_NSPOSIXErrorDomain", "NSPOSIXErrorDomain"},
    {"_NSMachErrorDomain", "NSMachErrorDomain"},
    {"_NSFilePathErrorKey", "NSFilePath"},
    {"_NSErrorFailingURLStringKey", "NSErrorFailingURLStringKey"},
    {"_NSFileCreationDate", "NSFileCreationDate"},
    {"_NSFilePosixPermissions", "NSFilePosixPermissions"},
    {"_NSFileSystemFreeSize", "NSFileSystemFreeSize"},
    {"_NSFileSystemSize", "NSFileSystemSize"},
    {"_NSURLIsDirectoryKey", "NSURLIsDirectoryKey"},
    {"_NSURLIsExcludedFromBackupKey", "NSURLIsExcludedFromBackupKey"},
    {"_NSURLNameKey", "NSURLNameKey"},
    {"_NSURLParentDirectoryURLKey", "NSURLParentDirectoryURLKey"},
    {"_NSFontAttributeName", "NSFont"},
    {"_NSForegroundColorAttributeName", "NSColor"},
    {"_NSLocaleCurrencySymbol", "locale:currencySymbol"},
    {"_NSLocaleIdentifier", "locale:identifier"},
    {"_NSParagraphStyleAttributeName", "NSParagraphStyle"},
    {"_NSURLErrorFailingURLStringErrorKey", "NSErrorFailingURLStringKey"},
    {"_NSURLErrorKey", "NSURL"},
    // The locale's keys, the calendar identifiers (the device computes in the Gregorian calendar
    // whichever it is given), the notifications of a locale and zone that never change here,
    // and the decimal numbers' exception names.
    {"_NSLocaleScriptCode", "locale:scriptCode"},
    {"_NSLocaleVariantCode", "locale:variantCode"},
    {"_NSLocaleDecimalSeparator", "locale:decimalSeparator"},
    {"_NSLocaleGroupingSeparator", "locale:groupingSeparator"},
    {"_NSLocaleUsesMetricSystem", "locale:usesMetricSystem"},
    {"_NSLocaleMeasurementSystem", "locale:measurementSystem"},
    {"_NSLocaleCalendar", "locale:calendar"},
    {"_NSLocaleQuotationBeginDelimiterKey", "locale:quotationBeginDelimiter"},
    {"_NSLocaleQuotationEndDelimiterKey", "locale:quotationEndDelimiter"},
    {"_NSLocaleAlternateQuotationBeginDelimiterKey", "locale:alternateQuotationBeginDelimiter"},
    {"_NSLocaleAlternateQuotationEndDelimiterKey", "locale:alternateQuotationEndDelimiter"},
    {"_NSCurrentLocaleDidChangeNotification", "kCFLocaleCurrentLocaleDidChangeNotification"},
    {"_NSSystemTimeZoneDidChangeNotification", "kCFTimeZoneSystemTimeZoneDidChangeNotification"},
    {"_NSBuddhistCalendar", "buddhist"},
    {"_NSChineseCalendar", "chinese"},
    {"_NSHebrewCalendar", "hebrew"},
    {"_NSIslamicCalendar", "islamic"},
    {"_NSIslamicCivilCalendar", "islamic-civil"},
    {"_NSJapaneseCalendar", "japanese"},
    {"_NSRepublicOfChinaCalendar", "roc"},
    {"_NSPersianCalendar", "persian"},
    {"_NSIndianCalendar", "indian"},
    {"_NSISO8601Calendar", "iso8601"},
    {"_NSDecimalNumberExactnessException", "NSDecimalNumberExactnessException"},
    {"_NSDecimalNumberOverflowException", "NSDecimalNumberOverflowException"},
    {"_NSDecimalNumberUnderflowException", "NSDecimalNumberUnderflowException"},
    {"_NSDecimalNumberDivideByZeroException", "NSDecimalNumberDivideByZeroException"},
};

// A 4-byte cell at the next 16-byte boundary of the static data region holding the interned string.
template <const auto& kTable, size_t I>
GuestAddr build_string_constant(Environment& env) {
  GuestAddr str = ns_string_intern(env, kTable[I].text);
  GuestAddr cell = mem_static_alloc(env, 4);
  env_memory(env).write_u32(cell, str);
  return cell;
}
// The version number Foundation reports, a double.
GuestAddr build_foundation_version(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 8);
  env_memory(env).write_f64(cell, 890.1);
  return cell;
}

template <size_t... I>
constexpr auto make_data_symbols(std::index_sequence<I...>) {
  return std::array<DataSymbolEntry, sizeof...(I) + 1>{{
      {kFunctionsStringConstants[I].symbol, &build_string_constant<kFunctionsStringConstants, I>}...,
      {"_NSFoundationVersionNumber", &build_foundation_version},
  }};
}
constexpr auto kDataSymbols = make_data_symbols(std::make_index_sequence<std::size(kFunctionsStringConstants)>());

}  // namespace

GuestAddr ns_default_zone(Environment& env) { return default_zone(env); }

std::span<const HostFunctionEntry> foundation_functions() { return kFunctionsFunctions; }
std::span<const DataSymbolEntry> foundation_data_symbols() { return kDataSymbols; }

}  // namespace vh
