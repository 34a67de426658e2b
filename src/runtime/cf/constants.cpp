// The exported data constants of CoreFoundation and of CFNetwork, a table each: interned strings in
// cells of the static data region, words, structures, and the permanent boolean, null and
// special-number objects. Every constant is built once, on the app's first import of it.
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/state.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/runtime.h"

namespace vh {

using namespace cf_detail;

namespace {

// ---- CoreFoundation's constants ----

struct TextConstant {
  // The exported name, which must start with an underscore: text_of and build_network_string drop
  // the first character without looking at it.
  std::string_view symbol;
  std::string_view text;  // empty: the symbol's name without its leading underscore
};

// The strings: a new cell per build.
constexpr TextConstant kStrings[] = {
    {"_kCFPreferencesAnyApplication", {}},
    {"_kCFPreferencesAnyHost", {}},
    {"_kCFPreferencesAnyUser", {}},
    {"_kCFPreferencesCurrentApplication", {}},
    {"_kCFPreferencesCurrentHost", {}},
    {"_kCFPreferencesCurrentUser", {}},
    {"_kCFRunLoopCommonModes", {}},
    {"_kCFRunLoopDefaultMode", {}},
    {"_kCFBundleIdentifierKey", "CFBundleIdentifier"},
    {"_kCFBundleNameKey", "CFBundleName"},
    {"_kCFBundleVersionKey", "CFBundleVersion"},
    {"_kCFBundleDevelopmentRegionKey", "CFBundleDevelopmentRegion"},
    {"_kCFBundleExecutableKey", "CFBundleExecutable"},
    {"_kCFBundleInfoDictionaryVersionKey", "CFBundleInfoDictionaryVersion"},
    {"_kCFBundleLocalizationsKey", "CFBundleLocalizations"},
    {"_kCFErrorDescriptionKey", "NSDescription"},
    {"_kCFErrorDomainPOSIX", "NSPOSIXErrorDomain"},
    {"_kCFErrorDomainOSStatus", "NSOSStatusErrorDomain"},
    {"_kCFErrorDomainMach", "NSMachErrorDomain"},
    {"_kCFErrorDomainCocoa", "NSCocoaErrorDomain"},
    {"_kCFErrorLocalizedDescriptionKey", "NSLocalizedDescription"},
    {"_kCFErrorLocalizedFailureReasonKey", "NSLocalizedFailureReason"},
    {"_kCFErrorLocalizedRecoverySuggestionKey", "NSLocalizedRecoverySuggestion"},
    {"_kCFErrorUnderlyingErrorKey", "NSUnderlyingError"},
    // The calendar identifiers and the locale keys (the same texts as NSLocale's keys).
    {"_kCFGregorianCalendar", "gregorian"},
    {"_kCFBuddhistCalendar", "buddhist"},
    {"_kCFChineseCalendar", "chinese"},
    {"_kCFHebrewCalendar", "hebrew"},
    {"_kCFIslamicCalendar", "islamic"},
    {"_kCFIslamicCivilCalendar", "islamic-civil"},
    {"_kCFJapaneseCalendar", "japanese"},
    {"_kCFRepublicOfChinaCalendar", "roc"},
    {"_kCFPersianCalendar", "persian"},
    {"_kCFIndianCalendar", "indian"},
    {"_kCFISO8601Calendar", "iso8601"},
    {"_kCFLocaleIdentifier", "locale:identifier"},
    {"_kCFLocaleLanguageCode", "locale:languageCode"},
    {"_kCFLocaleCountryCode", "locale:countryCode"},
    {"_kCFLocaleScriptCode", "locale:scriptCode"},
    {"_kCFLocaleVariantCode", "locale:variantCode"},
    {"_kCFLocaleCalendar", "locale:calendar"},
    {"_kCFLocaleUsesMetricSystem", "locale:usesMetricSystem"},
    {"_kCFLocaleMeasurementSystem", "locale:measurementSystem"},
    {"_kCFLocaleDecimalSeparator", "locale:decimalSeparator"},
    {"_kCFLocaleGroupingSeparator", "locale:groupingSeparator"},
    {"_kCFLocaleCurrencySymbol", "locale:currencySymbol"},
    {"_kCFLocaleCurrencyCode", "locale:currencyCode"},
    {"_kCFLocaleQuotationBeginDelimiterKey", "locale:quotationBeginDelimiter"},
    {"_kCFLocaleQuotationEndDelimiterKey", "locale:quotationEndDelimiter"},
    {"_kCFLocaleAlternateQuotationBeginDelimiterKey", "locale:alternateQuotationBeginDelimiter"},
    {"_kCFLocaleAlternateQuotationEndDelimiterKey", "locale:alternateQuotationEndDelimiter"},
    // The stream property keys, each its own name.
    {"_kCFStreamPropertyDataWritten", {}},
    {"_kCFStreamPropertyAppendToFile", {}},
    {"_kCFStreamPropertyFileCurrentOffset", {}},
    {"_kCFStreamPropertySocketNativeHandle", {}},
    // The resource-property keys of file URLs (NSURL's keys).
    {"_kCFURLNameKey", "NSURLNameKey"},
    {"_kCFURLIsDirectoryKey", "NSURLIsDirectoryKey"},
    {"_kCFURLIsRegularFileKey", "NSURLIsRegularFileKey"},
    {"_kCFURLFileSizeKey", "NSURLFileSizeKey"},
    {"_kCFURLCreationDateKey", "NSURLCreationDateKey"},
    {"_kCFURLContentModificationDateKey", "NSURLContentModificationDateKey"},
    {"_kCFURLIsExcludedFromBackupKey", "NSURLIsExcludedFromBackupKey"},
    {"_kCFURLParentDirectoryURLKey", "NSURLParentDirectoryURLKey"},
    // CFStringTransform's constants are the transforms' identifiers.
    {"_kCFStringTransformStripCombiningMarks", "NFD; [:Nonspacing Mark:] Remove; NFC"},
    {"_kCFStringTransformToLatin", "Any-Latin"},
    {"_kCFStringTransformFullwidthHalfwidth", "Fullwidth-Halfwidth"},
    {"_kCFStringTransformLatinKatakana", "Latin-Katakana"},
    {"_kCFStringTransformLatinHiragana", "Latin-Hiragana"},
    {"_kCFStringTransformHiraganaKatakana", "Hiragana-Katakana"},
    {"_kCFStringTransformMandarinLatin", "Mandarin-Latin"},
    {"_kCFStringTransformLatinHangul", "Latin-Hangul"},
    {"_kCFStringTransformLatinArabic", "Latin-Arabic"},
    {"_kCFStringTransformLatinHebrew", "Latin-Hebrew"},
    {"_kCFStringTransformLatinThai", "Latin-Thai"},
    {"_kCFStringTransformLatinCyrillic", "Latin-Cyrillic"},
    {"_kCFStringTransformLatinGreek", "Latin-Greek"},
    {"_kCFStringTransformToXMLHex", "Any-Hex/XML"},
    {"_kCFStringTransformToUnicodeName", "Any-Name"},
    {"_kCFStringTransformStripDiacritics", "NFD; [:Nonspacing Mark:] Remove; NFC"},
};

// For "_kCFRunLoopDefaultMode", which has no text, this gives "kCFRunLoopDefaultMode";
// "_kCFBundleNameKey" gives its own text, "CFBundleName". The result is a view into the table's
// literals, so nothing is allocated and it stays valid for the whole run.
std::string_view text_of(const TextConstant& c) { return c.text.empty() ? c.symbol.substr(1) : c.text; }

// The row number is a template parameter so that each row has a builder of its own. A table entry
// holds a plain function address taking only the environment, which leaves no other way to tell
// the builder its row.
template <size_t I>
GuestAddr build_string(Environment& env) {
  // Interning gives equal texts one string object. The two transforms that strip marks and
  // diacritics have the same text, so their symbols have separate cells that point to the same
  // string.
  GuestAddr str = ns_string_intern(env, text_of(kStrings[I]));
  // The symbol names a variable that holds a string pointer, so the app expects the address of
  // that variable. The 4-byte cell is the variable, one 32-bit guest pointer, and its address is
  // returned, not the string's.
  GuestAddr cell = mem_static_alloc(env, 4);
  mem(env).write_u32(cell, str);
  return cell;
}

// The array callbacks, the boolean, null and special-number objects (cells recorded by name) and
// the version number.
GuestAddr build_array_callbacks(Environment& env) { return cf_array_callbacks_address(env); }
// There are two levels here: cf_boolean_object gives the NSNumber, and the cell recorded as
// "kCFBooleanTrue" holds that object's address. The app imports the cell.
GuestAddr build_true(Environment& env) { return cf_constant_cell(env, "kCFBooleanTrue", cf_boolean_object(env, true)); }
GuestAddr build_false(Environment& env) {
  return cf_constant_cell(env, "kCFBooleanFalse", cf_boolean_object(env, false));
}
GuestAddr build_null(Environment& env) {
  // The object comes from NSNull's own class method, so the constant and Foundation's null are the
  // same object and comparing their addresses works.
  GuestAddr null_object = send(env, objc_class_by_name(env, "NSNull"), "null");
  return cf_constant_cell(env, "kCFNull", null_object);
}
GuestAddr build_nan(Environment& env) {
  // The bits are spelled out so that the stored NaN is the same on every host: exponent all ones,
  // top fraction bit set and sign clear, which is a quiet NaN.
  return cf_number_constant(env, "kCFNumberNaN", std::bit_cast<double>(uint64_t(0x7FF8000000000000)));
}
GuestAddr build_positive_infinity(Environment& env) {
  return cf_number_constant(env, "kCFNumberPositiveInfinity", std::numeric_limits<double>::infinity());
}
GuestAddr build_negative_infinity(Environment& env) {
  // Negating the infinity only flips its sign bit. The number gets its own name, and so its own
  // cell and object, apart from the positive one.
  return cf_number_constant(env, "kCFNumberNegativeInfinity", -std::numeric_limits<double>::infinity());
}
GuestAddr build_cf_version(Environment& env) {
  // The constant is a C double and not an object, so the cell is 8 bytes and holds the value
  // itself.
  GuestAddr cell = mem_static_alloc(env, 8);
  mem(env).write_f64(cell, 690.1);
  return cell;
}

// The seconds between the CF reference date (2001-01-01 GMT) and 1970-01-01 or 1904-01-01, as
// CFTimeInterval doubles.
template <uint64_t Seconds>
GuestAddr build_interval(Environment& env) {
  // For 1970 there are 31 years with 8 leap days, 11323 days of 86400 seconds, which makes
  // 978307200. For 1904 there are 97 years with 25 leap days, 35430 days, which makes 3061152000.
  // The second value does not fit a signed 32-bit integer, hence the 64-bit parameter; both
  // convert to double exactly.
  GuestAddr cell = mem_static_alloc(env, 8);
  mem(env).write_f64(cell, double(Seconds));
  return cell;
}

// The index pack expands to one row for each string, pairing the symbol with the builder of the
// same index, and the other constants follow as fixed rows.
template <size_t... I>
constexpr auto make_cf_table(std::index_sequence<I...>) {
  // The 10 counts the fixed rows after the strings and must change with them. With too small a
  // number the table does not compile; with too large a number it compiles but ends in empty
  // entries.
  return std::array<DataSymbolEntry, sizeof...(I) + 10>{{
      {kStrings[I].symbol, &build_string<I>}...,
      {"_kCFTypeArrayCallBacks", &build_array_callbacks},
      {"_kCFBooleanTrue", &build_true},
      {"_kCFBooleanFalse", &build_false},
      {"_kCFNull", &build_null},
      {"_kCFNumberNaN", &build_nan},
      {"_kCFNumberPositiveInfinity", &build_positive_infinity},
      {"_kCFNumberNegativeInfinity", &build_negative_infinity},
      {"_kCFCoreFoundationVersionNumber", &build_cf_version},
      {"_kCFAbsoluteTimeIntervalSince1970", &build_interval<978307200>},
      {"_kCFAbsoluteTimeIntervalSince1904", &build_interval<3061152000>},
  }};
}
// The length comes from the string table, so a string added there gets its row and builder without
// any change here. The whole table is made at compile time.
constexpr auto kCfDataSymbols = make_cf_table(std::make_index_sequence<std::size(kStrings)>());

// ---- CFNetwork's constants: cells recorded by name ----

constexpr TextConstant kNetworkStrings[] = {
    {"_kCFStreamPropertySocketRemoteHostName", {}},
    {"_kCFStreamPropertySocketRemotePortNumber", {}},
    {"_kCFGetAddrInfoFailureKey", {}},
    {"_kCFStreamPropertyHTTPShouldAutoredirect", {}},
    {"_kCFHTTPVersion1_0", "HTTP/1.0"},
    {"_kCFHTTPVersion1_1", "HTTP/1.1"},
    {"_kCFHTTPAuthenticationUsername", {}},
    {"_kCFHTTPAuthenticationPassword", {}},
    {"_kCFHTTPAuthenticationAccountDomain", {}},
    {"_kCFHTTPAuthenticationSchemeBasic", "Basic"},
    {"_kCFHTTPAuthenticationSchemeNTLM", "NTLM"},
    {"_kCFHTTPAuthenticationSchemeDigest", "Digest"},
    {"_kCFErrorDomainCFNetwork", {}},
    {"_kCFProxyTypeKey", {}},
    {"_kCFProxyHostNameKey", {}},
    {"_kCFProxyPortNumberKey", {}},
    {"_kCFProxyAutoConfigurationURLKey", {}},
    {"_kCFProxyTypeHTTP", {}},
    {"_kCFProxyTypeHTTPS", {}},
    {"_kCFProxyTypeSOCKS", {}},
    {"_kCFProxyTypeNone", {}},
    {"_kCFProxyTypeAutoConfigurationURL", {}},
    {"_kCFStreamPropertyHTTPAttemptPersistentConnection", {}},
    {"_kCFStreamPropertyHTTPProxy", {}},
    {"_kCFStreamPropertyHTTPProxyHost", "HTTPProxy"},
    {"_kCFStreamPropertyHTTPProxyPort", "HTTPPort"},
    {"_kCFStreamPropertyHTTPRequestBytesWrittenCount", {}},
    {"_kCFStreamPropertyHTTPResponseHeader", {}},
    {"_kCFStreamPropertyHTTPSProxyHost", "HTTPSProxy"},
    {"_kCFStreamPropertyHTTPSProxyPort", "HTTPSPort"},
    {"_kCFStreamPropertySOCKSProxy", {}},
    {"_kCFStreamPropertySOCKSProxyHost", "SOCKSProxy"},
    {"_kCFStreamPropertySOCKSProxyPort", "SOCKSPort"},
    {"_kCFStreamPropertySSLSettings", {}},
    {"_kCFStreamSSLAllowsAnyRoot", {}},
    {"_kCFStreamSSLAllowsExpiredCertificates", {}},
    {"_kCFStreamSSLCertificates", {}},
    {"_kCFStreamSSLPeerName", {}},
    {"_kCFStreamSSLValidatesCertificateChain", {}},
    {"_kCFStreamSSLAllowsExpiredRoots", {}},
    {"_kCFStreamSSLIsServer", {}},
    {"_kCFStreamSSLLevel", {}},
    {"_kCFStreamPropertySocketSecurityLevel", {}},
    {"_kCFStreamSocketSecurityLevelNone", {}},
    {"_kCFStreamSocketSecurityLevelSSLv2", {}},
    {"_kCFStreamSocketSecurityLevelSSLv3", {}},
    {"_kCFStreamSocketSecurityLevelTLSv1", {}},
    {"_kCFStreamSocketSecurityLevelNegotiatedSSL", {}},
    {"_kCFStreamPropertyShouldCloseNativeSocket", {}},
    {"_kCFStreamPropertySOCKSVersion", {}},
    {"_kCFStreamSocketSOCKSVersion4", {}},
    {"_kCFStreamSocketSOCKSVersion5", {}},
    {"_kCFStreamPropertySOCKSUser", {}},
    {"_kCFStreamPropertySOCKSPassword", {}},
    {"_kCFStreamNetworkServiceType", {}},
    {"_kCFStreamNetworkServiceTypeVoIP", {}},
    {"_kCFStreamNetworkServiceTypeVideo", {}},
    {"_kCFStreamNetworkServiceTypeBackground", {}},
    {"_kCFStreamNetworkServiceTypeVoice", {}},
    {"_kCFStreamPropertyHTTPFinalURL", {}},
    {"_kCFStreamPropertyHTTPFinalRequest", {}},
    {"_kCFHTTPAuthenticationSchemeNegotiate", "Negotiate"},
    {"_kCFHTTPAuthenticationSchemeKerberos", "Kerberos"},
    {"_kCFHTTPAuthenticationSchemeXMobileMeAuthToken", "X-MobileMe-AuthToken"},
    {"_kCFStreamPropertySSLPeerTrust", {}},
    {"_kCFStreamPropertySSLPeerCertificates", {}},
    {"_kCFStreamPropertyFTPUserName", {}},
    {"_kCFStreamPropertyFTPPassword", {}},
    {"_kCFStreamPropertyFTPUsePassiveMode", {}},
    {"_kCFStreamPropertyFTPResourceSize", {}},
    {"_kCFStreamPropertyFTPFetchResourceInfo", {}},
    {"_kCFStreamPropertyFTPFileTransferOffset", {}},
    {"_kCFStreamPropertyFTPAttemptPersistentConnection", {}},
    {"_kCFStreamPropertyFTPProxy", {}},
    {"_kCFStreamPropertyFTPProxyHost", "FTPProxy"},
    {"_kCFStreamPropertyFTPProxyPort", "FTPPort"},
    {"_kCFStreamPropertyFTPProxyUser", {}},
    {"_kCFStreamPropertyFTPProxyPassword", {}},
    {"_kCFFTPStatusCodeKey", {}},
    {"_kCFFTPResourceMode", {}},
    {"_kCFFTPResourceName", {}},
    {"_kCFFTPResourceOwner", {}},
    {"_kCFFTPResourceGroup", {}},
    {"_kCFFTPResourceLink", {}},
    {"_kCFFTPResourceSize", {}},
    {"_kCFFTPResourceType", {}},
    {"_kCFFTPResourceModDate", {}},
    {"_kCFProxyUsernameKey", {}},
    {"_kCFProxyPasswordKey", {}},
    {"_kCFProxyAutoConfigurationJavaScriptKey", {}},
    {"_kCFProxyTypeFTP", {}},
    {"_kCFProxyTypeAutoConfigurationJavaScript", {}},
    // The keys of the system's proxy settings dictionary.
    {"_kCFNetworkProxiesHTTPEnable", "HTTPEnable"},
    {"_kCFNetworkProxiesHTTPProxy", "HTTPProxy"},
    {"_kCFNetworkProxiesHTTPPort", "HTTPPort"},
    {"_kCFNetworkProxiesProxyAutoConfigEnable", "ProxyAutoConfigEnable"},
    {"_kCFNetworkProxiesProxyAutoConfigURLString", "ProxyAutoConfigURLString"},
    {"_kCFNetworkProxiesProxyAutoConfigJavaScript", "ProxyAutoConfigJavaScript"},
    {"_kCFSOCKSStatusCodeKey", {}},
    {"_kCFSOCKSVersionKey", {}},
    {"_kCFSOCKSNegotiationMethodKey", {}},
    {"_kCFDNSServiceFailureKey", {}},
    // The failing URL's keys of a CFNetwork error are Foundation's.
    {"_kCFURLErrorFailingURLErrorKey", "NSErrorFailingURLKey"},
    {"_kCFURLErrorFailingURLStringErrorKey", "NSErrorFailingURLStringKey"},
};

// Differs from build_string in how the cell is made: it goes through the named record, so building
// the same constant again gives the same cell and not a new one.
template <size_t I>
GuestAddr build_network_string(Environment& env) {
  const TextConstant& c = kNetworkStrings[I];
  // The cell is recorded under the symbol without its underscore, not under the text. Texts
  // repeat: "HTTPProxy" belongs both to kCFStreamPropertyHTTPProxyHost and to
  // kCFNetworkProxiesHTTPProxy, and each of them must keep a cell of its own.
  return cf_constant_cell(env, c.symbol.substr(1), ns_string_intern(env, text_of(c)));
}

// The stream error domains CFNetwork adds to CFStreamError's (SInt32 cells).
struct DomainConstant {
  std::string_view symbol;
  // Signed, as the app reads it. build_error_domain casts it to an unsigned word for the write,
  // which leaves the bits as they are.
  int32_t domain;
};
constexpr DomainConstant kErrorDomains[] = {
    {"_kCFStreamErrorDomainHTTP", 4},           {"_kCFStreamErrorDomainSSL", 3},
    {"_kCFStreamErrorDomainSOCKS", 5},          {"_kCFStreamErrorDomainFTP", 6},
    {"_kCFStreamErrorDomainNetServices", 10},   {"_kCFStreamErrorDomainNetDB", 12},
    {"_kCFStreamErrorDomainSystemConfiguration", 13},
};

template <size_t I>
GuestAddr build_error_domain(Environment& env) {
  // The cell holds the number itself, not the address of an object, so the app reads the domain
  // directly from the symbol. The record is shared with the string constants, so the names must
  // differ from theirs too.
  return cf_constant_cell(env, kErrorDomains[I].symbol.substr(1), uint32_t(kErrorDomains[I].domain));
}

// Each of the two index packs is deduced from its own sequence argument, which lets one template
// expand both tables. The error domains come first and the strings after them.
template <size_t... D, size_t... I>
constexpr auto make_network_table(std::index_sequence<D...>, std::index_sequence<I...>) {
  // The size is the sum of the two packs. There are no fixed rows here, so no count has to be kept
  // by hand.
  return std::array<DataSymbolEntry, sizeof...(D) + sizeof...(I)>{{
      {kErrorDomains[D].symbol, &build_error_domain<D>}...,
      {kNetworkStrings[I].symbol, &build_network_string<I>}...,
  }};
}
// Both lengths are taken from the tables, so a new row in either one reaches the symbol table by
// itself.
constexpr auto kNetworkDataSymbols = make_network_table(std::make_index_sequence<std::size(kErrorDomains)>(),
                                                        std::make_index_sequence<std::size(kNetworkStrings)>());

// A new NSNumber with the value, never freed.
GuestAddr permanent_number(Environment& env, const NumberValue& v) {
  // Nothing is looked up here: each call makes another object that stays for good. Callers must
  // therefore check their record first and call this once for each constant.
  GuestAddr obj = alloc_of(env, "NSNumber");
  objc_host_object_insert_nsnumber(objc_runtime(env), obj, v);
  // The constant's cell goes on holding this address whatever the app does, so a release sent by
  // the app must not free the object.
  objc_make_permanent(env, obj);
  return obj;
}

}  // namespace

// Finds the cell recorded under the name or makes it. The first value wins: if the name is known,
// the value passed is ignored and the cell is left alone. Each constant therefore needs a name of
// its own, and a caller that creates an object for the value should look the name up first.
GuestAddr cf_constant_cell(Environment& env, std::string_view name, uint32_t value) {
  StringMap<GuestAddr>& cells = cf_state(env).cells;
  if (auto it = cells.find(name); it != cells.end()) return it->second;
  // One 32-bit word, enough for a guest address or an SInt32. Constants that are doubles cannot
  // use this function and allocate 8 bytes themselves.
  GuestAddr cell = mem_static_alloc(env, 4);
  mem(env).write_u32(cell, value);
  // The key is a copy of the name, so the record does not depend on how long the caller's view
  // stays valid.
  cells.emplace(std::string(name), cell);
  return cell;
}

GuestAddr cf_boolean_object(Environment& env, bool flag) {
  // These names are used only to remember the objects. They differ from "kCFBooleanTrue" and
  // "kCFBooleanFalse", the names under which build_true and build_false record the exported cells.
  std::string_view name = flag ? "kCFBooleanTrueObj" : "kCFBooleanFalseObj";
  StringMap<GuestAddr>& cells = cf_state(env).cells;
  // The record maps names to cells, so the object's address has to be read out of the cell.
  // cf_number_constant, by contrast, returns the cell itself.
  if (auto it = cells.find(name); it != cells.end()) return mem(env).read_u32(it->second);
  // Reached once for each flag. The first call for true makes the NSNumber and stores it under
  // "kCFBooleanTrueObj"; later calls return that same object, so the app can compare booleans by
  // address.
  GuestAddr obj = permanent_number(env, NumberValue::of_bool(flag));
  cf_constant_cell(env, name, obj);
  return obj;
}

// Returns the address of the cell that holds the number object, ready to be used as the symbol's
// address.
GuestAddr cf_number_constant(Environment& env, std::string_view name, double value) {
  StringMap<GuestAddr>& cells = cf_state(env).cells;
  // cf_constant_cell would find the existing cell as well, but its argument is evaluated first, so
  // without this check every repeated call would leave behind another permanent NSNumber.
  if (auto it = cells.find(name); it != cells.end()) return it->second;
  return cf_constant_cell(env, name, permanent_number(env, NumberValue::of_double(value)));
}

// The span refers to a table with static storage, so it stays valid for the whole run and the
// caller has nothing to free. Handing it out builds no constant; that happens when an entry's
// builder is called.
std::span<const DataSymbolEntry> cf_constant_data_symbols() { return kCfDataSymbols; }
std::span<const DataSymbolEntry> cf_network_constant_data_symbols() { return kNetworkDataSymbols; }

}  // namespace vh
