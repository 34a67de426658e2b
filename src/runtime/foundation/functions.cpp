#include "runtime/foundation/functions.h"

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
    {"_NSLocalizedFailureReasonErrorKey", "NSLocalizedFailureReason"},
    {"_NSLocalizedRecoverySuggestionErrorKey", "NSLocalizedRecoverySuggestion"},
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
