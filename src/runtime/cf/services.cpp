// The CF functions that stand on Foundation services: CFPreferences on the user-defaults domain
// dictionaries themselves, CFError on NSError, CFUUID on a host class of its own with the UUID
// generator that NSUUID shares, CFURL's creation on NSURL, CFBundle's main bundle on NSBundle and
// the system locale on NSLocale.
#include <algorithm>
#include <cctype>
#include <map>

#include "app/bundle.h"
#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/tables.h"
#include "runtime/foundation/user_defaults.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// Answers C-level CF calls by forwarding them to Foundation objects, through messages or the ns_
// helpers. Preference calls turn the application argument into a domain name, fetch that domain's
// dictionary and read or edit it in place; writing it out is left to the synchronize calls. UUIDs
// are instances of a host class whose sixteen bytes sit in this struct, attached by new_uuid and
// read back through the cfuuid accessors. Create and Copy functions hand over a reference the
// caller owns, by allocation or an explicit retain, while a Get function that returns an object
// lends it. The tables at the end publish the symbols and the class.
struct CfUuidState {
  NsUuidBytes bytes{};
};
// Supplies the objc_host_object_insert_cfuuid and objc_host_object_get_cfuuid used below to tie
// the state to a guest object.
VH_HOST_STATE_ACCESSORS(CfUuidState, cfuuid)

using namespace cf_detail;

namespace {

// A null string reads as empty text, so a null user or host fails the comparison in
// check_user_host instead of being dereferenced.
std::string text_of(Environment& env, GuestAddr s) { return s ? ns_string_to_utf8(env, s) : std::string(); }

// ---- preferences

std::string domain_name(Environment& env, GuestAddr application) {
  // The current-application constant is recognised by its text, not by its address, and stands for
  // the app's own bundle identifier. Another identifier names its domain unchanged.
  std::string id = text_of(env, application);
  return id == "kCFPreferencesCurrentApplication" ? bundle_identifier(env.bundle) : id;
}

// Stops the guest unless the user is the current one and the host is the current or any host. Both
// accepted hosts lead to the same storage, since the callers pass on only the application when
// they pick a domain.
void check_user_host(Environment& env, GuestAddr user, GuestAddr host, std::string_view function) {
  std::string u = text_of(env, user), h = text_of(env, host);
  if (u != "kCFPreferencesCurrentUser" || (h != "kCFPreferencesCurrentHost" && h != "kCFPreferencesAnyHost"))
    env_guest_crash(env, std::string(function) + " for user " + u + " / host " + h +
                             " is not implemented (only the current user)");
}

// Looks only in the one domain's dictionary. The retain is what makes the result the caller's to
// release, as a Copy function promises; the dictionary keeps its own reference.
GuestAddr CFPreferencesCopyAppValue(Environment& env, GuestAddr key, GuestAddr application) {
  GuestAddr domain = ns_user_defaults_storage(env, domain_name(env, application));
  return objc_retain(env, ns_dictionary_get(env, domain, key));
}
void CFPreferencesSetValue(Environment& env, GuestAddr key, GuestAddr value, GuestAddr application, GuestAddr user,
                           GuestAddr host) {
  check_user_host(env, user, host, "CFPreferencesSetValue");
  GuestAddr domain = ns_user_defaults_storage(env, domain_name(env, application));
  // A null value means removal. Both branches edit the live domain dictionary, so a later read
  // sees the change at once, but nothing is saved until one of the synchronize functions runs.
  if (value)
    send(env, domain, "setObject:forKey:", {value, key});
  else
    send(env, domain, "removeObjectForKey:", {key});
}
bool CFPreferencesSynchronize(Environment& env, GuestAddr application, GuestAddr user, GuestAddr host) {
  check_user_host(env, user, host, "CFPreferencesSynchronize");
  return ns_preferences_save_domain(env, domain_name(env, application));
}
GuestAddr CFPreferencesCopyKeyList(Environment& env, GuestAddr application, GuestAddr user, GuestAddr host) {
  check_user_host(env, user, host, "CFPreferencesCopyKeyList");
  std::vector<NsPair> pairs = ns_dictionary_keys(env, ns_user_defaults_storage(env, domain_name(env, application)));
  // A domain without keys gives null, not an empty array, so callers have to test the result
  // before using it.
  if (pairs.empty()) return 0;
  std::vector<GuestAddr> keys;
  // The helper returns key and value together; only the key half goes into the array.
  for (const NsPair& p : pairs) keys.push_back(p.first);
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), keys);
}

// The app's form of each: the current user on any host.
void CFPreferencesSetAppValue(Environment& env, GuestAddr key, GuestAddr value, GuestAddr application) {
  // Does the same edit as CFPreferencesSetValue, without the user and host check because there are
  // no such arguments to check.
  GuestAddr domain = ns_user_defaults_storage(env, domain_name(env, application));
  if (value)
    send(env, domain, "setObject:forKey:", {value, key});
  else
    send(env, domain, "removeObjectForKey:", {key});
}
bool CFPreferencesAppSynchronize(Environment& env, GuestAddr application) {
  return ns_preferences_save_domain(env, domain_name(env, application));
}
GuestAddr CFPreferencesCopyValue(Environment& env, GuestAddr key, GuestAddr application, GuestAddr user, GuestAddr host) {
  check_user_host(env, user, host, "CFPreferencesCopyValue");
  // Once the user and host are accepted they no longer matter, so the lookup and its retain are
  // shared with the app form.
  return CFPreferencesCopyAppValue(env, key, application);
}
// A boolean, a number (non-zero), or a string "true"/"yes" or "false"/"no" in any case, or an
// integer text; *valid says whether the value had such a form.
std::optional<int64_t> preference_number(Environment& env, GuestAddr value, bool boolean) {
  // An absent key arrives here as null and counts as invalid, which is how the two Get functions
  // below report a missing preference.
  if (!value) return std::nullopt;
  // Numbers go through intValue in both modes, so they are always reported as valid, whatever
  // their size or fraction.
  if (objc_is_kind_of_class_named(env, value, "NSNumber")) return int64_t(int32_t(send(env, value, "intValue")));
  if (!objc_is_kind_of_class_named(env, value, "NSString")) return std::nullopt;
  std::string text = ns_string_to_utf8(env, value);
  std::string lower;
  // The cast to unsigned char is required: tolower is undefined for negative char values, which
  // the bytes of non-ASCII UTF-8 text can be.
  for (char c : text) lower += char(std::tolower(static_cast<unsigned char>(c)));
  // The words count only for the boolean reader. In integer mode "yes" falls through to the digit
  // loop and is invalid there.
  if (boolean && (lower == "true" || lower == "yes")) return 1;
  if (boolean && (lower == "false" || lower == "no")) return 0;
  if (text.empty()) return std::nullopt;
  // Skips one optional sign. "-12" starts at index 1, accumulates 1 and then 12, and returns -12;
  // "+5" returns 5.
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  // A sign with no digit after it is not a number.
  if (i == text.size()) return std::nullopt;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    // One character that is not a digit makes the whole text invalid: "12a", "1.5" and " 7" are
    // refused, not read up to the bad character.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    // The cap at 2 to the 40th keeps the accumulator from overflowing however long the text is:
    // the largest intermediate value is about ten times the cap, far inside 64 bits. A capped
    // number stays non-zero, so the boolean reader still takes it as true.
    n = std::min<int64_t>(n * 10 + (text[i] - '0'), int64_t(1) << 40);
  }
  return text[0] == '-' ? -n : n;
}
// The validity flag is optional for the caller and is a single byte in guest memory, so a wider
// write would spill over whatever follows it.
void put_valid(Environment& env, GuestAddr valid_out, bool valid) {
  if (valid_out) mem(env).write_u8(valid_out, valid ? 1 : 0);
}
// Missing or unreadable values give false with the flag cleared, so only the flag tells them from
// a stored false. A string such as "YES" gives 1 and "0" gives 0, both with the flag set.
bool CFPreferencesGetAppBooleanValue(Environment& env, GuestAddr key, GuestAddr application, GuestAddr valid_out) {
  GuestAddr domain = ns_user_defaults_storage(env, domain_name(env, application));
  std::optional<int64_t> n = preference_number(env, ns_dictionary_get(env, domain, key), true);
  put_valid(env, valid_out, n.has_value());
  return n && *n != 0;
}
// Shares the parser with the boolean reader but turns the words off. A missing or malformed value
// gives 0 with the flag cleared, which is how it differs from a stored 0.
int32_t CFPreferencesGetAppIntegerValue(Environment& env, GuestAddr key, GuestAddr application, GuestAddr valid_out) {
  GuestAddr domain = ns_user_defaults_storage(env, domain_name(env, application));
  std::optional<int64_t> n = preference_number(env, ns_dictionary_get(env, domain, key), false);
  put_valid(env, valid_out, n.has_value());
  return n ? int32_t(*n) : 0;
}
// No configuration profile forces a value here.
bool CFPreferencesAppValueIsForced(Environment&, GuestAddr, GuestAddr) { return false; }
// The values of the keys present (every key for NULL), as a new dictionary.
GuestAddr CFPreferencesCopyMultiple(Environment& env, GuestAddr keys, GuestAddr application, GuestAddr user,
                                    GuestAddr host) {
  check_user_host(env, user, host, "CFPreferencesCopyMultiple");
  GuestAddr domain = ns_user_defaults_storage(env, domain_name(env, application));
  std::vector<NsPair> pairs;
  if (!keys) {
    // Null keys take the whole domain as it is, already in pair form.
    pairs = ns_dictionary_keys(env, domain);
  } else {
    // Requested keys that the domain lacks are left out, so the result can be smaller than the key
    // array, and empty when none is found.
    for (GuestAddr key : ns_array_to_vec(env, keys))
      if (GuestAddr value = ns_dictionary_get(env, domain, key)) pairs.push_back({key, value});
  }
  return ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs);
}
void CFPreferencesSetMultiple(Environment& env, GuestAddr to_set, GuestAddr to_remove, GuestAddr application,
                              GuestAddr user, GuestAddr host) {
  check_user_host(env, user, host, "CFPreferencesSetMultiple");
  GuestAddr domain = ns_user_defaults_storage(env, domain_name(env, application));
  // The pair is key first, while setObject:forKey: takes the object first, hence the swapped
  // order.
  if (to_set)
    for (const NsPair& p : ns_dictionary_keys(env, to_set)) send(env, domain, "setObject:forKey:", {p.second, p.first});
  // Removals run after the sets, so a key given in both arguments ends up removed.
  for (GuestAddr key : ns_array_to_vec(env, to_remove)) send(env, domain, "removeObjectForKey:", {key});
}
// The app sees only its own preferences: its own identifier.
GuestAddr CFPreferencesCopyApplicationList(Environment& env, GuestAddr user, GuestAddr host) {
  check_user_host(env, user, host, "CFPreferencesCopyApplicationList");
  // The array constructor takes a span of guest addresses; the address of this local with length 1
  // serves as a one-element list for the duration of the call.
  const GuestAddr id = ns_string_intern(env, bundle_identifier(env.bundle));
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {&id, 1});
}
// A suite joins the app's own search list (the standard user defaults' suites).
void suite_message(Environment& env, GuestAddr application, GuestAddr suite, std::string_view selector) {
  // Only the app's own domain has a search list to change, so a request for another application,
  // or one with a null suite, is silently ignored.
  if (domain_name(env, application) != bundle_identifier(env.bundle) || !suite) return;
  GuestAddr defaults = objc_send_class_message(env, "NSUserDefaults", "standardUserDefaults", {}).first;
  send(env, defaults, selector, {suite});
}
void CFPreferencesAddSuitePreferencesToApp(Environment& env, GuestAddr application, GuestAddr suite) {
  suite_message(env, application, suite, "addSuiteNamed:");
}
void CFPreferencesRemoveSuitePreferencesFromApp(Environment& env, GuestAddr application, GuestAddr suite) {
  suite_message(env, application, suite, "removeSuiteNamed:");
}

// ---- errors

GuestAddr CFErrorCreateWithUserInfoKeysAndValues(Environment& env, GuestAddr, GuestAddr domain, int32_t code,
                                                 GuestAddr keys, GuestAddr values, int32_t count) {
  // Reads the two parallel guest arrays, key i belonging to value i.
  std::vector<GuestAddr> k = read_words(env, keys, count), v = read_words(env, values, count);
  std::vector<NsPair> pairs;
  // Pairs stop at the shorter of the two lists, so neither index can run past its vector.
  for (size_t i = 0; i < k.size() && i < v.size(); i++) pairs.emplace_back(k[i], v[i]);
  GuestAddr info = ns_dictionary_from_pairs(env, pairs);
  // The alloc and init pair leaves the caller owning the error, as a Create function requires, so
  // no extra retain is made.
  GuestAddr error = send(env, objc_send_class_message(env, "NSError", "alloc", {}).first,
                         "initWithDomain:code:userInfo:", {domain, uint32_t(code), info});
  // Drops the reference made here; from now on the dictionary lives only through what the error's
  // initializer holds.
  objc_release(env, info);
  return error;
}
int32_t CFErrorGetCode(Environment& env, GuestAddr error) { return int32_t(send(env, error, "code")); }
// Returned as the getter gives it, without a retain: the caller must not release it.
GuestAddr CFErrorGetDomain(Environment& env, GuestAddr error) { return send(env, error, "domain"); }
GuestAddr CFErrorCopyDescription(Environment& env, GuestAddr error) {
  // The message returns an object the caller does not own; the retain turns it into the owned
  // result of a Copy function.
  return objc_retain(env, send(env, error, "localizedDescription"));
}
GuestAddr CFErrorCopyUserInfo(Environment& env, GuestAddr error) {
  GuestAddr info = send(env, error, "userInfo");
  if (info) return objc_retain(env, info);
  // An error without user info still gives the caller a dictionary, an empty new one, so the
  // result can be released like the other case.
  return ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), {});
}

// ---- UUIDs

GuestAddr new_uuid(Environment& env, const NsUuidBytes& bytes) {
  // Allocates the guest object first and then attaches the bytes to it on the host side. An
  // instance made without the second step has no bytes for the readers below.
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "__NSCFUUID"));
  objc_host_object_insert_cfuuid(objc_runtime(env), obj, CfUuidState{bytes});
  return obj;
}
// Falls back to zeroed bytes for null or for an object without UUID state. CFUUIDCreateString
// relies on this leniency, whereas CFUUIDGetUUIDBytes stops the guest in the same situation.
NsUuidBytes uuid_bytes(Environment& env, GuestAddr uuid) {
  CfUuidState* s = uuid ? objc_host_object_get_cfuuid(objc_runtime(env), uuid) : nullptr;
  return s ? s->bytes : NsUuidBytes{};
}

GuestAddr CFUUIDCreate(Environment& env, GuestAddr) { return new_uuid(env, ns_uuid_random_bytes(env)); }
GuestAddr CFUUIDCreateString(Environment& env, GuestAddr, GuestAddr uuid) {
  return ns_string_from_utf8(env, ns_uuid_text(uuid_bytes(env, uuid)));
}
GuestAddr CFUUIDCreateFromString(Environment& env, GuestAddr, GuestAddr string) {
  if (!string) return 0;
  // Converting the text is left to cf_uuid_bytes_from_text; a non-null string leads to a new
  // object here whatever that returns.
  return new_uuid(env, cf_uuid_bytes_from_text(ns_string_to_utf8(env, string)));
}
// The sixteen-byte result does not come back as a return value: out is the guest address it is
// written to, and it comes before the UUID in the argument list.
void CFUUIDGetUUIDBytes(Environment& env, GuestAddr out, GuestAddr uuid) {
  CfUuidState* s = uuid ? objc_host_object_get_cfuuid(objc_runtime(env), uuid) : nullptr;
  // Checked before the write, so out stays untouched when the object is no UUID.
  if (!s) env_guest_crash(env, "CFUUIDGetUUIDBytes on non-UUID " + hex_text(uuid));
  NsUuidBytes bytes = s->bytes;
  mem(env).write_bytes(out, std::span<const uint8_t>(bytes));
}
// CFUUIDBytes passed by value: sixteen bytes in four words.
struct UuidBytesWords {
  std::array<uint32_t, 4> words{};
  static constexpr bool guest_words = true;
};
NsUuidBytes bytes_of_words(const UuidBytesWords& w) {
  NsUuidBytes b{};
  // Byte i comes from word i / 4, lowest byte first. With words[1] equal to 0x44332211, byte 4 is
  // 0x11 and byte 7 is 0x44.
  for (size_t i = 0; i < 16; ++i) b[i] = uint8_t(w.words[i / 4] >> (8 * (i % 4)));  // little-endian words
  return b;
}
GuestAddr CFUUIDCreateFromUUIDBytes(Environment& env, GuestAddr, UuidBytesWords bytes) {
  return new_uuid(env, bytes_of_words(bytes));
}
// The sixteen bytes as sixteen separate arguments.
NsUuidBytes bytes_of_args(std::initializer_list<uint32_t> args) {
  NsUuidBytes b{};
  size_t i = 0;
  // Each argument fills a whole 32-bit word but only its low byte counts: 0x1FF is stored as 0xFF.
  // The list must not exceed sixteen entries, since the index is not checked against the array.
  for (uint32_t a : args) b[i++] = uint8_t(a);
  return b;
}
// Makes a fresh object on each call, even for equal bytes; CFUUIDGetConstantUUIDWithBytes is the
// one that shares.
GuestAddr CFUUIDCreateWithBytes(Environment& env, GuestAddr, uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3,
                                uint32_t b4, uint32_t b5, uint32_t b6, uint32_t b7, uint32_t b8, uint32_t b9,
                                uint32_t b10, uint32_t b11, uint32_t b12, uint32_t b13, uint32_t b14, uint32_t b15) {
  return new_uuid(env, bytes_of_args({b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15}));
}
// One permanent UUID object per value, the same for every ask.
struct CfConstantUuids {
  // Keyed by the byte values themselves, so equal UUIDs meet in one entry. The addresses stay
  // usable because each object is made permanent before it is stored.
  std::map<NsUuidBytes, GuestAddr> by_bytes;
};
GuestAddr CFUUIDGetConstantUUIDWithBytes(Environment& env, GuestAddr, uint32_t b0, uint32_t b1, uint32_t b2,
                                         uint32_t b3, uint32_t b4, uint32_t b5, uint32_t b6, uint32_t b7, uint32_t b8,
                                         uint32_t b9, uint32_t b10, uint32_t b11, uint32_t b12, uint32_t b13,
                                         uint32_t b14, uint32_t b15) {
  const NsUuidBytes bytes = bytes_of_args({b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15});
  auto& known = env_state<CfConstantUuids>(env).by_bytes;
  // Returned without a retain, being a Get function: the caller does not own the shared object.
  if (auto it = known.find(bytes); it != known.end()) return it->second;
  GuestAddr uuid = new_uuid(env, bytes);
  // Must come before the address is handed out. Were the object an ordinary one, an extra release
  // by the guest could free it and leave the map pointing at a dead address.
  objc_make_permanent(env, uuid);
  // Fetches the state again instead of using the reference taken before the object was created.
  env_state<CfConstantUuids>(env).by_bytes[bytes] = uuid;
  return uuid;
}

// ---- URLs and bundles

GuestAddr CFURLCreateWithString(Environment& env, GuestAddr, GuestAddr string, GuestAddr base) {
  // A null base selects the one-argument constructor; otherwise the string is resolved against the
  // base. Either way the class method returns an object that is not the caller's, so the retain
  // below supplies the owned reference.
  GuestAddr url = base ? objc_send_class_message(env, "NSURL", "URLWithString:relativeToURL:",
                                                 std::array<uint32_t, 2>{string, base}).first
                       : objc_send_class_message(env, "NSURL", "URLWithString:", std::array<uint32_t, 1>{string}).first;
  return objc_retain(env, url);
}
// Gives the string part as the URL was made, not resolved against its base.
GuestAddr CFURLGetString(Environment& env, GuestAddr url) { return send(env, url, "relativeString"); }
GuestAddr CFURLCopyScheme(Environment& env, GuestAddr url) { return objc_retain(env, send(env, url, "scheme")); }
// The bundle is borrowed, like the results of the other Get functions here, so callers must not
// release it.
GuestAddr CFBundleGetMainBundle(Environment& env) {
  return objc_send_class_message(env, "NSBundle", "mainBundle", {}).first;
}
GuestAddr CFBundleGetBundleWithIdentifier(Environment& env, GuestAddr identifier) {
  return objc_send_class_message(env, "NSBundle", "bundleWithIdentifier:", std::array<uint32_t, 1>{identifier}).first;
}
GuestAddr CFBundleGetValueForInfoDictionaryKey(Environment& env, GuestAddr bundle, GuestAddr key) {
  return send(env, bundle, "objectForInfoDictionaryKey:", {key});
}
GuestAddr CFLocaleGetSystem(Environment& env) {
  return objc_send_class_message(env, "NSLocale", "systemLocale", {}).first;
}

// Maps the symbol names, with the leading underscore that C symbols carry on Apple platforms, to
// the adapted functions. A function added above cannot be reached by name until it has an entry
// here.
constexpr HostFunctionEntry kServicesFunctions[] = {
    {"_CFPreferencesCopyAppValue", host_fn<&CFPreferencesCopyAppValue>},
    {"_CFPreferencesSetValue", host_fn<&CFPreferencesSetValue>},
    {"_CFPreferencesSynchronize", host_fn<&CFPreferencesSynchronize>},
    {"_CFPreferencesCopyKeyList", host_fn<&CFPreferencesCopyKeyList>},
    {"_CFPreferencesSetAppValue", host_fn<&CFPreferencesSetAppValue>},
    {"_CFPreferencesAppSynchronize", host_fn<&CFPreferencesAppSynchronize>},
    {"_CFPreferencesCopyValue", host_fn<&CFPreferencesCopyValue>},
    {"_CFPreferencesGetAppBooleanValue", host_fn<&CFPreferencesGetAppBooleanValue>},
    {"_CFPreferencesGetAppIntegerValue", host_fn<&CFPreferencesGetAppIntegerValue>},
    {"_CFPreferencesAppValueIsForced", host_fn<&CFPreferencesAppValueIsForced>},
    {"_CFPreferencesCopyMultiple", host_fn<&CFPreferencesCopyMultiple>},
    {"_CFPreferencesSetMultiple", host_fn<&CFPreferencesSetMultiple>},
    {"_CFPreferencesCopyApplicationList", host_fn<&CFPreferencesCopyApplicationList>},
    {"_CFPreferencesAddSuitePreferencesToApp", host_fn<&CFPreferencesAddSuitePreferencesToApp>},
    {"_CFPreferencesRemoveSuitePreferencesFromApp", host_fn<&CFPreferencesRemoveSuitePreferencesFromApp>},
    {"_CFErrorCreateWithUserInfoKeysAndValues", host_fn<&CFErrorCreateWithUserInfoKeysAndValues>},
    {"_CFErrorGetCode", host_fn<&CFErrorGetCode>},
    {"_CFErrorGetDomain", host_fn<&CFErrorGetDomain>},
    {"_CFErrorCopyDescription", host_fn<&CFErrorCopyDescription>},
    {"_CFErrorCopyUserInfo", host_fn<&CFErrorCopyUserInfo>},
    {"_CFUUIDCreate", host_fn<&CFUUIDCreate>},
    {"_CFUUIDCreateString", host_fn<&CFUUIDCreateString>},
    {"_CFUUIDCreateFromString", host_fn<&CFUUIDCreateFromString>},
    {"_CFUUIDGetUUIDBytes", host_fn<&CFUUIDGetUUIDBytes>},
    {"_CFUUIDCreateFromUUIDBytes", host_fn<&CFUUIDCreateFromUUIDBytes>},
    {"_CFUUIDCreateWithBytes", host_fn<&CFUUIDCreateWithBytes>},
    {"_CFUUIDGetConstantUUIDWithBytes", host_fn<&CFUUIDGetConstantUUIDWithBytes>},
    {"_CFURLCreateWithString", host_fn<&CFURLCreateWithString>},
    {"_CFURLGetString", host_fn<&CFURLGetString>},
    {"_CFURLCopyScheme", host_fn<&CFURLCopyScheme>},
    {"_CFBundleGetMainBundle", host_fn<&CFBundleGetMainBundle>},
    {"_CFBundleGetBundleWithIdentifier", host_fn<&CFBundleGetBundleWithIdentifier>},
    {"_CFBundleGetValueForInfoDictionaryKey", host_fn<&CFBundleGetValueForInfoDictionaryKey>},
    {"_CFLocaleGetSystem", host_fn<&CFLocaleGetSystem>},
};

// The class brings no methods of its own and inherits from NSObject. The name must match the one
// new_uuid looks up.
constexpr HostClassDescriptor kServicesClasses[] = {
    {"__NSCFUUID", {}, {}, "NSObject"},
};

}  // namespace

// The span points into a table of static lifetime, so it stays valid after the call.
std::span<const HostFunctionEntry> cf_services_functions() { return kServicesFunctions; }
std::span<const HostClassDescriptor> cf_services_classes() { return kServicesClasses; }

}  // namespace vh
