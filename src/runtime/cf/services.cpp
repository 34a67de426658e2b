// The CF functions that stand on Foundation services: CFPreferences on the user-defaults domain
// dictionaries themselves, CFError on NSError, CFUUID on a host class of its own with the UUID
// generator that NSUUID shares, CFURL's creation on NSURL, CFBundle's main bundle on NSBundle and
// the system locale on NSLocale.
#include <cctype>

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

struct CfUuidState {
  NsUuidBytes bytes{};
};
VH_HOST_STATE_ACCESSORS(CfUuidState, cfuuid)

using namespace cf_detail;

namespace {

std::string text_of(Environment& env, GuestAddr s) { return s ? ns_string_to_utf8(env, s) : std::string(); }
GuestAddr retained(Environment& env, GuestAddr obj) { return obj ? objc_retain(env, obj) : 0; }

// ---- preferences

std::string domain_name(Environment& env, GuestAddr application) {
  std::string id = text_of(env, application);
  return id == "kCFPreferencesCurrentApplication" ? bundle_identifier(env.bundle) : id;
}

void check_user_host(Environment& env, GuestAddr user, GuestAddr host, std::string_view function) {
  std::string u = text_of(env, user), h = text_of(env, host);
  if (u != "kCFPreferencesCurrentUser" || (h != "kCFPreferencesCurrentHost" && h != "kCFPreferencesAnyHost"))
    env_guest_crash(env, std::string(function) + " for user " + u + " / host " + h +
                             " is not implemented (only the current user)");
}

GuestAddr CFPreferencesCopyAppValue(Environment& env, GuestAddr key, GuestAddr application) {
  GuestAddr domain = ns_user_defaults_storage(env, domain_name(env, application));
  return retained(env, ns_dictionary_get(env, domain, key));
}
void CFPreferencesSetValue(Environment& env, GuestAddr key, GuestAddr value, GuestAddr application, GuestAddr user,
                           GuestAddr host) {
  check_user_host(env, user, host, "CFPreferencesSetValue");
  GuestAddr domain = ns_user_defaults_storage(env, domain_name(env, application));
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
  if (pairs.empty()) return 0;
  std::vector<GuestAddr> keys;
  for (const NsPair& p : pairs) keys.push_back(p.first);
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), keys);
}

// ---- errors

GuestAddr CFErrorCreateWithUserInfoKeysAndValues(Environment& env, GuestAddr, GuestAddr domain, int32_t code,
                                                 GuestAddr keys, GuestAddr values, int32_t count) {
  std::vector<GuestAddr> k = read_words(env, keys, count), v = read_words(env, values, count);
  std::vector<NsPair> pairs;
  for (size_t i = 0; i < k.size() && i < v.size(); i++) pairs.emplace_back(k[i], v[i]);
  GuestAddr info = ns_dictionary_from_pairs(env, pairs);
  GuestAddr error = send(env, objc_send_class_message(env, "NSError", "alloc", {}).first,
                         "initWithDomain:code:userInfo:", {domain, uint32_t(code), info});
  objc_release(env, info);
  return error;
}
int32_t CFErrorGetCode(Environment& env, GuestAddr error) { return int32_t(send(env, error, "code")); }
GuestAddr CFErrorGetDomain(Environment& env, GuestAddr error) { return send(env, error, "domain"); }
GuestAddr CFErrorCopyDescription(Environment& env, GuestAddr error) {
  return retained(env, send(env, error, "localizedDescription"));
}
GuestAddr CFErrorCopyUserInfo(Environment& env, GuestAddr error) {
  GuestAddr info = send(env, error, "userInfo");
  if (info) return objc_retain(env, info);
  return ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), {});
}

// ---- UUIDs

GuestAddr new_uuid(Environment& env, const NsUuidBytes& bytes) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "__NSCFUUID"));
  objc_host_object_insert_cfuuid(objc_runtime(env), obj, CfUuidState{bytes});
  return obj;
}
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
  return new_uuid(env, cf_uuid_bytes_from_text(ns_string_to_utf8(env, string)));
}
void CFUUIDGetUUIDBytes(Environment& env, GuestAddr out, GuestAddr uuid) {
  CfUuidState* s = uuid ? objc_host_object_get_cfuuid(objc_runtime(env), uuid) : nullptr;
  if (!s) env_guest_crash(env, "CFUUIDGetUUIDBytes on non-UUID " + hex_text(uuid));
  NsUuidBytes bytes = s->bytes;
  mem(env).write_bytes(out, std::span<const uint8_t>(bytes));
}

// ---- URLs and bundles

GuestAddr CFURLCreateWithString(Environment& env, GuestAddr, GuestAddr string, GuestAddr base) {
  GuestAddr url = base ? objc_send_class_message(env, "NSURL", "URLWithString:relativeToURL:",
                                                 std::array<uint32_t, 2>{string, base}).first
                       : objc_send_class_message(env, "NSURL", "URLWithString:", std::array<uint32_t, 1>{string}).first;
  return retained(env, url);
}
GuestAddr CFURLGetString(Environment& env, GuestAddr url) { return send(env, url, "relativeString"); }
GuestAddr CFURLCopyScheme(Environment& env, GuestAddr url) { return retained(env, send(env, url, "scheme")); }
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

constexpr HostFunctionEntry kServicesFunctions[] = {
    {"_CFPreferencesCopyAppValue", host_fn<&CFPreferencesCopyAppValue>},
    {"_CFPreferencesSetValue", host_fn<&CFPreferencesSetValue>},
    {"_CFPreferencesSynchronize", host_fn<&CFPreferencesSynchronize>},
    {"_CFPreferencesCopyKeyList", host_fn<&CFPreferencesCopyKeyList>},
    {"_CFErrorCreateWithUserInfoKeysAndValues", host_fn<&CFErrorCreateWithUserInfoKeysAndValues>},
    {"_CFErrorGetCode", host_fn<&CFErrorGetCode>},
    {"_CFErrorGetDomain", host_fn<&CFErrorGetDomain>},
    {"_CFErrorCopyDescription", host_fn<&CFErrorCopyDescription>},
    {"_CFErrorCopyUserInfo", host_fn<&CFErrorCopyUserInfo>},
    {"_CFUUIDCreate", host_fn<&CFUUIDCreate>},
    {"_CFUUIDCreateString", host_fn<&CFUUIDCreateString>},
    {"_CFUUIDCreateFromString", host_fn<&CFUUIDCreateFromString>},
    {"_CFUUIDGetUUIDBytes", host_fn<&CFUUIDGetUUIDBytes>},
    {"_CFURLCreateWithString", host_fn<&CFURLCreateWithString>},
    {"_CFURLGetString", host_fn<&CFURLGetString>},
    {"_CFURLCopyScheme", host_fn<&CFURLCopyScheme>},
    {"_CFBundleGetMainBundle", host_fn<&CFBundleGetMainBundle>},
    {"_CFBundleGetBundleWithIdentifier", host_fn<&CFBundleGetBundleWithIdentifier>},
    {"_CFBundleGetValueForInfoDictionaryKey", host_fn<&CFBundleGetValueForInfoDictionaryKey>},
    {"_CFLocaleGetSystem", host_fn<&CFLocaleGetSystem>},
};

constexpr HostClassDescriptor kServicesClasses[] = {
    {"__NSCFUUID", {}, {}, "NSObject"},
};

}  // namespace

std::span<const HostFunctionEntry> cf_services_functions() { return kServicesFunctions; }
std::span<const HostClassDescriptor> cf_services_classes() { return kServicesClasses; }

}  // namespace vh
