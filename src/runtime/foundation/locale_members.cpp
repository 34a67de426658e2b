// NSLocale's class methods about identifiers and codes, answered from ICU's tables: the ISO
// code lists, the locales there are, canonical identifiers, the components of an identifier and
// back, the writing directions of languages, and Windows locale codes. The device's own locale
// stays en_US (locale.cpp); these only describe identifiers.
#include "runtime/foundation/locale_members.h"

#include <unicode/ucurr.h>
#include <unicode/uenum.h>
#include <unicode/uloc.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// The keys of an identifier's components (the values of NSLocaleLanguageCode and its kin).
constexpr std::string_view kLanguageKey = "locale:languageCode", kCountryKey = "locale:countryCode",
                           kScriptKey = "locale:scriptCode", kVariantKey = "locale:variantCode";

// The strings and the array all go to the autorelease pool, so a method can return the result as
// it is. An empty list still gives an array, with no elements, not nil.
GuestAddr lm_array(Environment& env, const std::vector<std::string>& texts) {
  std::vector<GuestAddr> ids;
  ids.reserve(texts.size());
  for (const std::string& t : texts) ids.push_back(ns_string_new_autoreleased(env, t));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
// ICU ends these lists with a null pointer. A null list gives an empty result, and the texts are
// copied, so nothing keeps pointing into ICU's tables.
std::vector<std::string> lm_list(const char* const* list) {
  std::vector<std::string> out;
  for (; list && *list; ++list) out.emplace_back(*list);
  return out;
}
// Takes over the enumeration and closes it, so a caller must not use or close it afterwards.
std::vector<std::string> lm_enumeration(UEnumeration* e) {
  std::vector<std::string> out;
  UErrorCode status = U_ZERO_ERROR;
  // The text that uenum_next returns lasts only until the next call, hence the copy into out. A
  // failure ends the loop and keeps what was read before it.
  while (const char* s = uenum_next(e, nullptr, &status)) {
    if (U_FAILURE(status)) break;
    out.emplace_back(s);
  }
  uenum_close(e);
  return out;
}
// One of ICU's per-locale string getters, into a host text.
template <int32_t (*Get)(const char*, char*, int32_t, UErrorCode*)>
std::string lm_get(const std::string& locale) {
  char buf[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = Get(locale.c_str(), buf, sizeof buf, &status);
  // ICU reports the full length even when the text did not fit, and a text that exactly fills the
  // buffer raises just a warning about the missing terminator, which U_FAILURE lets through. The
  // test on n catches that case. Failure and an empty part both come back as the empty string.
  if (U_FAILURE(status) || n <= 0 || n >= int32_t(sizeof buf)) return {};
  return std::string(buf, size_t(n));
}
// ICU reads identifiers of at most this many bytes.
std::string lm_identifier(Environment& env, GuestAddr string) {
  std::string text = ns_string_to_utf8(env, string);
  // Cuts to one byte below the capacity, which leaves room for the terminator.
  if (text.size() >= ULOC_FULLNAME_CAPACITY) text.resize(ULOC_FULLNAME_CAPACITY - 1);
  return text;
}

// The list belongs to ICU and is static, so it is read and not freed.
GuestAddr NSLocale_class_ISOCountryCodes(Environment& env, GuestAddr, GuestAddr) {
  return lm_array(env, lm_list(uloc_getISOCountries()));
}
GuestAddr NSLocale_class_ISOLanguageCodes(Environment& env, GuestAddr, GuestAddr) {
  return lm_array(env, lm_list(uloc_getISOLanguages()));
}
// Kinds is ICU's set of currency type bits, fixed when the method table names the instance, so one
// body serves both the full list and the common one.
template <uint32_t Kinds>
GuestAddr NSLocale_class_currencyCodes(Environment& env, GuestAddr, GuestAddr) {
  UErrorCode status = U_ZERO_ERROR;
  UEnumeration* e = ucurr_openISOCurrencies(Kinds, &status);
  // After a failed open there is nothing to close, and the answer is an empty array. Otherwise
  // lm_enumeration closes e.
  return lm_array(env, U_FAILURE(status) ? std::vector<std::string>{} : lm_enumeration(e));
}
GuestAddr NSLocale_class_availableLocaleIdentifiers(Environment& env, GuestAddr, GuestAddr) {
  std::vector<std::string> ids;
  // The count is read once, and the valid indexes run from 0 to n - 1.
  for (int32_t i = 0, n = uloc_countAvailable(); i < n; ++i) ids.emplace_back(uloc_getAvailable(i));
  return lm_array(env, ids);
}
// "en-us" -> "en_US": ICU's canonical form of an identifier.
GuestAddr NSLocale_class_canonicalLocaleIdentifierFromString(Environment& env, GuestAddr, GuestAddr, GuestAddr s) {
  // nil in gives nil out, while a text that ICU rejects gives an empty string through lm_get.
  if (!s) return 0;
  std::string id = lm_identifier(env, s);
  // Hyphens become underscores before ICU sees the text: "en-us" turns into "en_us", and
  // canonicalizing then raises the country to "US".
  for (char& c : id)
    if (c == '-') c = '_';
  return ns_string_new_autoreleased(env, lm_get<&uloc_canonicalize>(id));
}
// "en_US" -> "en-US": the language tag of the identifier.
GuestAddr NSLocale_class_canonicalLanguageIdentifierFromString(Environment& env, GuestAddr, GuestAddr, GuestAddr s) {
  if (!s) return 0;
  // Canonicalizing first settles case and separators, and leaves id ready as the fallback below.
  std::string id = lm_get<&uloc_canonicalize>(lm_identifier(env, s));
  char buf[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  // The false turns off strict mode, in which ICU would fail on a part that cannot be written in a
  // language tag instead of leaving it out.
  int32_t n = uloc_toLanguageTag(id.c_str(), buf, sizeof buf, false, &status);
  // Without a usable tag the answer is the canonical identifier, underscores included.
  if (U_FAILURE(status) || n <= 0 || n >= int32_t(sizeof buf)) return ns_string_new_autoreleased(env, id);
  return ns_string_new_autoreleased(env, std::string(buf, size_t(n)));
}
// NSLocaleLanguageDirection: unknown 0, left to right 1, right to left 2, top to bottom 3,
// bottom to top 4 (ICU counts from left to right at 0 and puts unknown last).
uint32_t lm_direction(ULayoutType t) { return t == ULOC_LAYOUT_UNKNOWN ? 0 : uint32_t(t) + 1; }
// For "ar" ICU answers ULOC_LAYOUT_RTL, which is 1, and lm_direction makes it 2, right to left. An
// ICU failure answers 0, unknown.
uint32_t NSLocale_class_characterDirectionForLanguage(Environment& env, GuestAddr, GuestAddr, GuestAddr language) {
  std::string id = lm_identifier(env, language);
  UErrorCode status = U_ZERO_ERROR;
  ULayoutType t = uloc_getCharacterOrientation(id.c_str(), &status);
  return U_FAILURE(status) ? 0 : lm_direction(t);
}
// The direction in which lines follow one another, not characters: English gives ULOC_LAYOUT_TTB,
// 2 in ICU, and so 3 here.
uint32_t NSLocale_class_lineDirectionForLanguage(Environment& env, GuestAddr, GuestAddr, GuestAddr language) {
  std::string id = lm_identifier(env, language);
  UErrorCode status = U_ZERO_ERROR;
  ULayoutType t = uloc_getLineOrientation(id.c_str(), &status);
  return U_FAILURE(status) ? 0 : lm_direction(t);
}
// The language, script, country and variant of an identifier, and its keywords by name.
GuestAddr NSLocale_class_componentsFromLocaleIdentifier(Environment& env, GuestAddr, GuestAddr, GuestAddr s) {
  // "en_US@currency=USD" ends as languageCode "en", countryCode "US" and currency "USD", with no
  // entry for script or variant.
  std::string id = lm_get<&uloc_canonicalize>(lm_identifier(env, s));
  std::vector<std::pair<std::string, std::string>> parts = {
      {std::string(kLanguageKey), lm_get<&uloc_getLanguage>(id)},
      {std::string(kScriptKey), lm_get<&uloc_getScript>(id)},
      {std::string(kCountryKey), lm_get<&uloc_getCountry>(id)},
      {std::string(kVariantKey), lm_get<&uloc_getVariant>(id)},
  };
  UErrorCode status = U_ZERO_ERROR;
  // ICU returns null without an error when the identifier has no keywords, so both the pointer and
  // the status are tested. lm_enumeration closes e.
  if (UEnumeration* e = uloc_openKeywords(id.c_str(), &status); e && U_SUCCESS(status)) {
    for (const std::string& key : lm_enumeration(e)) {
      char value[ULOC_FULLNAME_CAPACITY];
      // Each keyword gets a fresh status, because ICU functions do nothing when handed one that
      // already holds a failure; one bad keyword would otherwise drop those after it.
      UErrorCode s2 = U_ZERO_ERROR;
      int32_t n = uloc_getKeywordValue(id.c_str(), key.c_str(), value, sizeof value, &s2);
      if (U_SUCCESS(s2) && n > 0 && n < int32_t(sizeof value)) parts.emplace_back(key, std::string(value, size_t(n)));
    }
  }
  // Empty parts are left out, so a key's presence means that the identifier has that part. If all
  // are empty the dictionary is empty, not nil.
  std::vector<NsPair> pairs;
  for (auto& [key, value] : parts)
    if (!value.empty()) pairs.emplace_back(ns_string_new_autoreleased(env, key), ns_string_new_autoreleased(env, value));
  return objc_autorelease(env, ns_dictionary_from_pairs(env, pairs));
}
// language[_Script][_COUNTRY][_VARIANT][@key=value;...] from such a dictionary.
GuestAddr NSLocale_class_localeIdentifierFromComponents(Environment& env, GuestAddr, GuestAddr, GuestAddr dict) {
  // A key that the dictionary lacks reads as an empty text, which the steps below skip.
  auto part = [&](std::string_view key) {
    GuestAddr v = ns_dictionary_get(env, dict, ns_string_new_autoreleased(env, key));
    return v ? ns_string_to_utf8(env, v) : std::string();
  };
  // The language takes no separator, so a dictionary with just the country "US" gives "_US".
  std::string id = part(kLanguageKey);
  // The order of the keys is the order of the parts in an identifier and must stay as it is.
  for (std::string_view key : {kScriptKey, kCountryKey, kVariantKey})
    if (std::string p = part(key); !p.empty()) id += "_" + p;
  std::string keywords;
  // The first keyword found is introduced by "@" and later ones by ";". Language "th", country
  // "TH", calendar "buddhist" and currency "THB" give "th_TH@calendar=buddhist;currency=THB".
  // These four keywords are the ones read from the dictionary.
  for (std::string_view key : {"calendar", "collation", "currency", "numbers"})
    if (std::string p = part(key); !p.empty()) keywords += (keywords.empty() ? "@" : ";") + std::string(key) + "=" + p;
  return ns_string_new_autoreleased(env, id + keywords);
}
GuestAddr NSLocale_class_localeIdentifierFromWindowsLocaleCode(Environment& env, GuestAddr, GuestAddr, uint32_t lcid) {
  char buf[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = uloc_getLocaleForLCID(lcid, buf, sizeof buf, &status);
  // A code that ICU cannot map answers nil. Code 1033 gives "en_US".
  if (U_FAILURE(status) || n <= 0 || n >= int32_t(sizeof buf)) return 0;
  return ns_string_new_autoreleased(env, std::string(buf, size_t(n)));
}
uint32_t NSLocale_class_windowsLocaleCodeFromLocaleIdentifier(Environment& env, GuestAddr, GuestAddr, GuestAddr s) {
  std::string id = lm_get<&uloc_canonicalize>(lm_identifier(env, s));
  // The reverse of the method above: "en_US" gives 1033. ICU answers 0 when it knows no code.
  return uloc_getLCID(id.c_str());
}

// The colons in a selector must match the number of arguments its function takes after the
// receiver and the selector.
constexpr HostMethod kLocaleMemberClassMethods[] = {
    {"ISOCountryCodes", host_fn<&NSLocale_class_ISOCountryCodes>},
    {"ISOLanguageCodes", host_fn<&NSLocale_class_ISOLanguageCodes>},
    {"ISOCurrencyCodes", host_fn<&NSLocale_class_currencyCodes<UCURR_ALL>>},
    {"commonISOCurrencyCodes", host_fn<&NSLocale_class_currencyCodes<UCURR_COMMON | UCURR_NON_DEPRECATED>>},
    {"availableLocaleIdentifiers", host_fn<&NSLocale_class_availableLocaleIdentifiers>},
    {"canonicalLocaleIdentifierFromString:", host_fn<&NSLocale_class_canonicalLocaleIdentifierFromString>},
    {"canonicalLanguageIdentifierFromString:", host_fn<&NSLocale_class_canonicalLanguageIdentifierFromString>},
    {"characterDirectionForLanguage:", host_fn<&NSLocale_class_characterDirectionForLanguage>},
    {"lineDirectionForLanguage:", host_fn<&NSLocale_class_lineDirectionForLanguage>},
    {"componentsFromLocaleIdentifier:", host_fn<&NSLocale_class_componentsFromLocaleIdentifier>},
    {"localeIdentifierFromComponents:", host_fn<&NSLocale_class_localeIdentifierFromComponents>},
    {"localeIdentifierFromWindowsLocaleCode:", host_fn<&NSLocale_class_localeIdentifierFromWindowsLocaleCode>},
    {"windowsLocaleCodeFromLocaleIdentifier:", host_fn<&NSLocale_class_windowsLocaleCodeFromLocaleIdentifier>},
};
// A category adds to a class that is described elsewhere, so this entry names NSLocale without a
// superclass. The empty field holds no instance methods.
constexpr HostCategoryDescriptor kLocaleMemberCategories[] = {
    {"NSLocale", kLocaleMemberClassMethods, {}},
};

}  // namespace

// The span refers to a constant table with static lifetime, so callers may keep it.
std::span<const HostCategoryDescriptor> foundation_locale_member_categories() { return kLocaleMemberCategories; }

}  // namespace vh
