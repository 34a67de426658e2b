// CFLocale's makers, identifiers, ISO code lists, display names and language directions, each
// the NSLocale message of the same meaning (a CFLocaleRef is an NSLocale); Create and Copy
// functions retain what the message answers.
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"

namespace vh {

using namespace cf_detail;

namespace {

GuestAddr locale_class_send(Environment& env, std::string_view sel, std::initializer_list<uint32_t> args = {}) {
  return objc_send_class_message(env, "NSLocale", sel, std::span<const uint32_t>(args.begin(), args.size())).first;
}
// The class message's answer about a string argument, retained; NULL for a NULL argument.
template <const char* Selector>
GuestAddr about_string(Environment& env, GuestAddr, GuestAddr text) {
  return text ? objc_retain(env, locale_class_send(env, Selector, {text})) : 0;
}
template <const char* Selector>
GuestAddr class_list(Environment& env) {
  return objc_retain(env, locale_class_send(env, Selector));
}

constexpr char kCanonicalLocale[] = "canonicalLocaleIdentifierFromString:";
constexpr char kCanonicalLanguage[] = "canonicalLanguageIdentifierFromString:";
constexpr char kComponents[] = "componentsFromLocaleIdentifier:";
constexpr char kFromComponents[] = "localeIdentifierFromComponents:";
constexpr char kAvailable[] = "availableLocaleIdentifiers";
constexpr char kLanguages[] = "ISOLanguageCodes";
constexpr char kCountries[] = "ISOCountryCodes";
constexpr char kCurrencies[] = "ISOCurrencyCodes";
constexpr char kCommonCurrencies[] = "commonISOCurrencyCodes";

GuestAddr CFLocaleCreate(Environment& env, GuestAddr, GuestAddr identifier) {
  if (!identifier) return 0;
  return send(env, alloc_of(env, "NSLocale"), "initWithLocaleIdentifier:", {identifier});
}
// Locales are immutable: the copy is the locale.
GuestAddr CFLocaleCreateCopy(Environment& env, GuestAddr, GuestAddr locale) { return objc_retain(env, locale); }
GuestAddr CFLocaleCopyDisplayNameForPropertyValue(Environment& env, GuestAddr locale, GuestAddr key, GuestAddr value) {
  if (!locale || !key || !value) return 0;
  return objc_retain(env, send(env, locale, "displayNameForKey:value:", {key, value}));
}
GuestAddr CFLocaleCreateLocaleIdentifierFromWindowsLocaleCode(Environment& env, GuestAddr, uint32_t code) {
  return objc_retain(env, locale_class_send(env, "localeIdentifierFromWindowsLocaleCode:", {code}));
}
uint32_t CFLocaleGetWindowsLocaleCodeFromLocaleIdentifier(Environment& env, GuestAddr identifier) {
  return identifier ? locale_class_send(env, "windowsLocaleCodeFromLocaleIdentifier:", {identifier}) : 0;
}
// CFLocaleLanguageDirection has NSLocaleLanguageDirection's values; unknown (0) for NULL.
int32_t CFLocaleGetLanguageCharacterDirection(Environment& env, GuestAddr language) {
  return language ? int32_t(locale_class_send(env, "characterDirectionForLanguage:", {language})) : 0;
}
int32_t CFLocaleGetLanguageLineDirection(Environment& env, GuestAddr language) {
  return language ? int32_t(locale_class_send(env, "lineDirectionForLanguage:", {language})) : 0;
}

constexpr HostFunctionEntry kLocaleFunctions[] = {
    {"_CFLocaleCreate", host_fn<&CFLocaleCreate>},
    {"_CFLocaleCreateCopy", host_fn<&CFLocaleCreateCopy>},
    {"_CFLocaleCopyAvailableLocaleIdentifiers", host_fn<&class_list<kAvailable>>},
    {"_CFLocaleCopyISOLanguageCodes", host_fn<&class_list<kLanguages>>},
    {"_CFLocaleCopyISOCountryCodes", host_fn<&class_list<kCountries>>},
    {"_CFLocaleCopyISOCurrencyCodes", host_fn<&class_list<kCurrencies>>},
    {"_CFLocaleCopyCommonISOCurrencyCodes", host_fn<&class_list<kCommonCurrencies>>},
    {"_CFLocaleCreateCanonicalLocaleIdentifierFromString", host_fn<&about_string<kCanonicalLocale>>},
    {"_CFLocaleCreateCanonicalLanguageIdentifierFromString", host_fn<&about_string<kCanonicalLanguage>>},
    {"_CFLocaleCreateComponentsFromLocaleIdentifier", host_fn<&about_string<kComponents>>},
    {"_CFLocaleCreateLocaleIdentifierFromComponents", host_fn<&about_string<kFromComponents>>},
    {"_CFLocaleCopyDisplayNameForPropertyValue", host_fn<&CFLocaleCopyDisplayNameForPropertyValue>},
    {"_CFLocaleCreateLocaleIdentifierFromWindowsLocaleCode", host_fn<&CFLocaleCreateLocaleIdentifierFromWindowsLocaleCode>},
    {"_CFLocaleGetWindowsLocaleCodeFromLocaleIdentifier", host_fn<&CFLocaleGetWindowsLocaleCodeFromLocaleIdentifier>},
    {"_CFLocaleGetLanguageCharacterDirection", host_fn<&CFLocaleGetLanguageCharacterDirection>},
    {"_CFLocaleGetLanguageLineDirection", host_fn<&CFLocaleGetLanguageLineDirection>},
};

}  // namespace

std::span<const HostFunctionEntry> cf_locale_functions() { return kLocaleFunctions; }

}  // namespace vh
