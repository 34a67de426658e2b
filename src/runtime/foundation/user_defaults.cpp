/*
 * Keeps app settings as guest dictionaries, one per named domain, and backs them with
 * property-list files. A domain is read from its file on first use and then changed in memory;
 * saving writes the whole dictionary back. NSUserDefaults lookups go through several domains in
 * priority order, while its plain setters change the app domain alone. NSUbiquitousKeyValueStore
 * uses the same storage with one domain of its own and no fallbacks. All dictionaries live in
 * UserDefaultsState, and the app and registration dictionaries are created together, so code that
 * touches the registration domain opens the app domain first.
 */
#include "runtime/foundation/user_defaults.h"

#include <algorithm>
#include <utility>

#include "app/bundle.h"
#include "common/host_file.h"
#include "common/plist.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/user_defaults_values.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

UserDefaultsState& defaults(Environment& env) { return env_state<UserDefaultsState>(env); }

// The guest-object / property-list bridge, in one place each way.
GuestAddr domain_from_plist(Environment& env, const PlistValue& value) {
  // The last argument asks for mutable objects, since the setters later change the loaded
  // dictionary in place.
  return ns_object_from_plist_value(env, value, true);
}
// No value means that something in the dictionary has no property-list form; write_domain then
// leaves the file alone.
std::optional<PlistValue> domain_to_plist(Environment& env, GuestAddr domain) {
  return ns_object_to_plist_value(env, domain);
}

// The bundle identifier is the domain name: an app com.example.app has its settings in
// com.example.app.plist, and its key-value store in com.example.app.UbiquitousKeyValueStore.plist.
std::string app_domain_name(Environment& env) { return bundle_identifier(env.bundle); }
std::string kvs_domain_name(Environment& env) { return app_domain_name(env) + ".UbiquitousKeyValueStore"; }
// A domain is one file of Library/Preferences; a name that would lead out of that folder ("/" or
// "\\" in it, or "." or "..") has no file, and its domain reads empty and cannot be written.
std::optional<std::string> domain_file(Environment& env, std::string_view domain) {
  // The name is refused before any path is built: "a/b" has no file, while "com.example.app" gives
  // Library/Preferences/com.example.app.plist under the home folder.
  if (domain == "." || domain == ".." || domain.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
  return env_fs(env).home_path + "/Library/Preferences/" + std::string(domain) + ".plist";
}

// Empty either for a refused name or when the file system has no host path for the file; callers
// treat both alike.
std::optional<MappedPath> domain_host_path(Environment& env, std::string_view domain) {
  std::optional<std::string> file = domain_file(env, domain);
  return file ? fs_host_path(env_fs(env), *file) : std::nullopt;
}

// The caller owns the one reference of the new dictionary.
GuestAddr new_mutable_dictionary(Environment& env) {
  return ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSMutableDictionary"), {});
}

// The domain's dictionary from its file (+1): a readable property list whose top level is a
// dictionary, made of mutable objects; anything else gives an empty dictionary.
GuestAddr load_domain(Environment& env, std::string_view domain) {
  // A failure at any step (no path, no file, bytes that are not a usable domain) falls through to
  // the empty dictionary, so a first launch needs no special case.
  if (std::optional<MappedPath> mapped = domain_host_path(env, domain)) {
    if (std::optional<std::vector<uint8_t>> bytes = env_read_guest_file(env, mapped->host))
      if (std::optional<PlistValue> value = ns_preferences_domain_value(*bytes)) return domain_from_plist(env, *value);
  }
  return new_mutable_dictionary(env);
}

bool write_domain(Environment& env, std::string_view domain, GuestAddr dict) {
  // Converting comes first: a dictionary that cannot be expressed as a property list fails before
  // the file is touched.
  std::optional<PlistValue> value = domain_to_plist(env, dict);
  if (!value) return false;
  std::optional<MappedPath> mapped = domain_host_path(env, domain);
  // A path may be mapped for reading only, in which case the save reports failure.
  if (!mapped || !mapped->writable) return false;
  PlistWriteResult bytes = plist_write_binary(*value);
  // The file is replaced only once the complete binary plist has been made.
  return bytes && host_replace_file(mapped->host, bytes.bytes);
}

// The defaults search: the app domain, the suites added, the registration domain, the global
// domain.
GuestAddr search(Environment& env, GuestAddr key) {
  // This call must come first: it also creates the registration dictionary read further down. With
  // 1 registered and 2 set for a key, the search gives 2; once the key is removed from the app
  // domain it gives 1 again.
  const GuestAddr app = ns_user_defaults_app_domain(env);
  if (GuestAddr v = ns_dictionary_get(env, app, key)) return v;
  // A copy of the names, so the loop does not depend on the shared list staying unchanged while
  // domains are loaded.
  const std::vector<std::string> suites = defaults(env).suites;
  // Suites are asked in the order they were added and the first hit wins. A suite's file is read
  // at its first lookup.
  for (const std::string& suite : suites)
    if (GuestAddr v = ns_dictionary_get(env, ns_user_defaults_storage(env, suite), key)) return v;
  if (GuestAddr v = ns_dictionary_get(env, defaults(env).registration, key)) return v;
  return ns_dictionary_get(env, ns_user_defaults_global_domain(env), key);
}

// A value of another class gives nil; nothing is converted.
GuestAddr kind_or_nil(Environment& env, GuestAddr value, std::string_view cls) {
  return objc_is_kind_of_class_named(env, value, cls) ? value : 0;
}

void remove_in(Environment& env, GuestAddr domain, GuestAddr key) {
  objc_send_message(env, domain, objc_intern_selector(env, "removeObjectForKey:"), {key});
}

// setObject:forKey: on a domain: nil removes; anything else is stored as a copy.
void set_object_in(Environment& env, GuestAddr domain, GuestAddr value, GuestAddr key) {
  if (!value) return remove_in(env, domain, key);
  // Storing a copy keeps later changes to the caller's mutable object out of the defaults. The
  // copy arrives with one reference, which is given up once the dictionary holds its own.
  const GuestAddr copy = objc_send_message(env, value, objc_intern_selector(env, "copy"), {}).first;
  ns_dictionary_set(env, domain, key, copy);
  objc_release(env, copy);
}

void set_number_in(Environment& env, GuestAddr domain, GuestAddr key, const NumberValue& value) {
  // The number is autoreleased, so nothing has to be released here; set_object_in stores a copy of
  // it.
  set_object_in(env, domain, ns_number_new_autoreleased(env, value), key);
}

// The setters and removal shared by both classes, on the domain Domain answers.
using DomainFn = GuestAddr (*)(Environment& env);
// Domain is called on every use, which opens the domain if needed. That lets one body serve both
// classes without holding a dictionary address.
template <DomainFn Domain>
void set_object_method(Environment& env, GuestAddr, GuestAddr, GuestAddr value, GuestAddr key) {
  set_object_in(env, Domain(env), value, key);
}
// T is the argument type the guest passes, from which the call adapter reads it, and Make wraps it
// in a NumberValue of the matching kind: setBool: goes through of_bool, setDouble: through
// of_double.
template <DomainFn Domain, class T, auto Make>
void set_number_method(Environment& env, GuestAddr, GuestAddr, T value, GuestAddr key) {
  set_number_in(env, Domain(env), key, Make(value));
}
// Removal touches this one domain, so a registered default for the key becomes visible again.
template <DomainFn Domain>
void remove_object_method(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  remove_in(env, Domain(env), key);
}

// A value counts as YES by its number: present and not 0 as a 64-bit float.
bool number_is_true(Environment& env, GuestAddr value) {
  // The comparison is made on the double, without cutting to an integer first, so 0.5 counts as
  // YES. A value without a number is NO.
  std::optional<NumberValue> n = ns_number_value_of(env, value);
  return n && ns_number_to_double(*n) != 0;
}

// The shared object of a class method, made once from the receiving class and kept for good.
GuestAddr shared_object(Environment& env, GuestAddr& slot, GuestAddr cls) {
  // The first receiver decides the class: a subclass that asks first gets its own kind of object,
  // and later callers share it.
  if (!slot) {
    slot = objc_alloc_instance(env, cls);
    // Made permanent because the slot keeps the address for the whole run, and a guest release
    // must not free the object under it.
    objc_make_permanent(env, slot);
  }
  return slot;
}

// ---- NSUserDefaults ------------------------------------------------------------------------

GuestAddr NSUserDefaults_standardUserDefaults(Environment& env, GuestAddr cls, GuestAddr) {
  const GuestAddr shared = shared_object(env, defaults(env).standard, cls);
  // Opens the app domain now, so its file is read here and not at the first lookup.
  ns_user_defaults_app_domain(env);
  return shared;
}
GuestAddr NSUserDefaults_objectForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  return search(env, key);
}
GuestAddr NSUserDefaults_stringForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  const GuestAddr value = search(env, key);
  if (objc_is_kind_of_class_named(env, value, "NSString")) return value;
  // A stored number is answered as text, so 42 reads as "42". Other kinds, such as arrays or data,
  // give nil.
  if (objc_is_kind_of_class_named(env, value, "NSNumber"))
    return objc_send_message(env, value, objc_intern_selector(env, "stringValue"), {}).first;
  return 0;
}
// One body for the array, dictionary and data getters; the class name is a template argument, so
// each use becomes a separate host function.
template <const char* Class>
GuestAddr NSUserDefaults_typedForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  return kind_or_nil(env, search(env, key), Class);
}
// These are named arrays because a string literal cannot itself be a template argument.
constexpr char kArray[] = "NSArray";
constexpr char kDictionary[] = "NSDictionary";
constexpr char kUserDefaultsData[] = "NSData";

int32_t NSUserDefaults_integerForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  // A key without a number arrives here as integer 0, so the getter needs no check for a missing
  // value.
  return ns_defaults_int32(ns_user_defaults_number_for_key(env, key));
}
float NSUserDefaults_floatForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  // Read as a double and then narrowed, so a value stored with setDouble: may lose precision here.
  return float(ns_defaults_double(ns_user_defaults_number_for_key(env, key)));
}
double NSUserDefaults_doubleForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  return ns_defaults_double(ns_user_defaults_number_for_key(env, key));
}
bool NSUserDefaults_boolForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  const GuestAddr value = search(env, key);
  // Strings follow their own rule for what counts as YES; everything else is judged by its number.
  if (objc_is_kind_of_class_named(env, value, "NSString"))
    return ns_defaults_string_bool(ns_string_to_utf8(env, value));
  return number_is_true(env, value);
}
void NSUserDefaults_registerDefaults(Environment& env, GuestAddr, GuestAddr, GuestAddr values) {
  // Makes sure the registration dictionary exists before the loop writes into it.
  ns_user_defaults_app_domain(env);
  // Pairs are merged in: a key registered again gets the new value and other keys stay. Registered
  // values are not saved, because saving writes the app domain only, so an app has to register
  // them on each launch.
  for (auto [k, v] : ns_dictionary_keys(env, values)) ns_dictionary_set(env, defaults(env).registration, k, v);
}
GuestAddr NSUserDefaults_dictionaryRepresentation(Environment& env, GuestAddr, GuestAddr) {
  const GuestAddr app = ns_user_defaults_app_domain(env);
  // The pairs run from lowest to highest priority (global, registration, app), the reverse of the
  // search order. This relies on a later pair replacing an earlier one with the same key.
  std::vector<NsPair> pairs = ns_dictionary_keys(env, ns_user_defaults_global_domain(env));
  for (GuestAddr domain : {defaults(env).registration, app}) {
    std::vector<NsPair> more = ns_dictionary_keys(env, domain);
    pairs.insert(pairs.end(), more.begin(), more.end());
  }
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}
// Writes the app domain out; it does not read the file again, so the values in memory remain the
// ones in force.
bool NSUserDefaults_synchronize(Environment& env, GuestAddr, GuestAddr) { return ns_user_defaults_save(env); }

// An array whose members are all strings; anything else is nil.
GuestAddr NSUserDefaults_stringArrayForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  const GuestAddr value = kind_or_nil(env, search(env, key), "NSArray");
  // One member of another class turns the whole answer into nil; an empty array passes.
  for (GuestAddr member : ns_array_to_vec(env, value))
    if (!objc_is_kind_of_class_named(env, member, "NSString")) return 0;
  return value;
}
// A file URL is kept as its path (under the home abbreviated with "~"), any other as a keyed
// archive; URLForKey: reads both, and a plain path string as a file URL.
void NSUserDefaults_setURL(Environment& env, GuestAddr, GuestAddr, GuestAddr url, GuestAddr key) {
  const GuestAddr domain = ns_user_defaults_app_domain(env);
  // A nil URL removes the key, as setObject:forKey: does with nil.
  if (!url) return remove_in(env, domain, key);
  GuestAddr stored = 0;
  // Only the low byte of the word holds the BOOL.
  if (objc_send_named(env, url, "isFileURL") & 0xff) {
    // For a file under the home folder the stored text looks like "~/Documents/a.txt". It is
    // expanded against the home folder in force when it is read.
    stored = objc_send_named(env, objc_send_named(env, url, "path"), "stringByAbbreviatingWithTildeInPath");
  } else {
    // The archive is an NSData, which is how URLForKey: tells it from a path string.
    stored = objc_send_class_message(env, "NSKeyedArchiver", "archivedDataWithRootObject:", std::initializer_list<uint32_t>{url}).first;
  }
  set_object_in(env, domain, stored, key);
}
GuestAddr NSUserDefaults_URLForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  const GuestAddr value = search(env, key);
  if (!value) return 0;
  // An NSURL object can sit here directly, for example when it came in through registerDefaults:.
  if (objc_is_kind_of_class_named(env, value, "NSURL")) return value;
  if (objc_is_kind_of_class_named(env, value, "NSString")) {
    GuestAddr path = objc_send_named(env, value, "stringByExpandingTildeInPath");
    return objc_send_class_message(env, "NSURL", "fileURLWithPath:", std::initializer_list<uint32_t>{path}).first;
  }
  if (objc_is_kind_of_class_named(env, value, "NSData")) {
    GuestAddr url = objc_send_class_message(env, "NSKeyedUnarchiver", "unarchiveObjectWithData:", std::initializer_list<uint32_t>{value}).first;
    // An archive that holds some other kind of object is answered as nil.
    return objc_is_kind_of_class_named(env, url, "NSURL") ? url : 0;
  }
  return 0;
}
// The defaults of the phone's one user ("mobile"); another user's are not there.
GuestAddr NSUserDefaults_initWithUser(Environment& env, GuestAddr self, GuestAddr, GuestAddr user) {
  // An initialiser owns its receiver, so refusing a user means releasing self before answering
  // nil.
  if (ns_string_to_utf8(env, user) != "mobile") {
    objc_release(env, self);
    return 0;
  }
  ns_user_defaults_app_domain(env);
  return self;
}
// The shared object lives for the whole run: resetting writes what it holds, as letting it go does.
void NSUserDefaults_class_resetStandardUserDefaults(Environment& env, GuestAddr, GuestAddr) {
  // Values in memory are neither dropped nor read again; after the call the same object answers
  // the same values.
  ns_user_defaults_save(env);
}
void NSUserDefaults_addSuiteNamed(Environment& env, GuestAddr, GuestAddr, GuestAddr name) {
  std::string suite = ns_string_to_utf8(env, name);
  std::vector<std::string>& suites = defaults(env).suites;
  // An empty name or one already in the list is ignored, so a suite keeps its first place in the
  // search order. The domain itself is not opened here.
  if (suite.empty() || std::find(suites.begin(), suites.end(), suite) != suites.end()) return;
  suites.push_back(std::move(suite));
}
void NSUserDefaults_removeSuiteNamed(Environment& env, GuestAddr, GuestAddr, GuestAddr name) {
  // The suite only leaves the search. If its dictionary was loaded, it stays in domains with its
  // unsaved changes.
  std::erase(defaults(env).suites, ns_string_to_utf8(env, name));
}
GuestAddr immutable_copy(Environment& env, GuestAddr dict) {
  // The copy's reference goes to the autorelease pool, so callers can return the result straight
  // to the guest.
  return objc_autorelease(env, objc_send_message(env, dict, objc_intern_selector(env, "copy"), {}).first);
}
GuestAddr NSUserDefaults_persistentDomainForName(Environment& env, GuestAddr, GuestAddr, GuestAddr name) {
  // The app gets a snapshot that does not follow later changes. Asking also opens the domain, so a
  // name without a file gives an empty dictionary and appears in persistentDomainNames afterwards.
  return immutable_copy(env, ns_user_defaults_storage(env, ns_string_to_utf8(env, name)));
}
void NSUserDefaults_setPersistentDomain(Environment& env, GuestAddr, GuestAddr, GuestAddr dict, GuestAddr name) {
  GuestAddr domain = ns_user_defaults_storage(env, ns_string_to_utf8(env, name));
  // The contents are replaced inside the existing dictionary, because the state and other lookups
  // refer to it by address. The domain is then saved at once, without waiting for synchronize.
  objc_send_message(env, domain, objc_intern_selector(env, "setDictionary:"), {dict});
  ns_preferences_save_domain(env, ns_string_to_utf8(env, name));
}
void NSUserDefaults_removePersistentDomainForName(Environment& env, GuestAddr, GuestAddr, GuestAddr name) {
  GuestAddr domain = ns_user_defaults_storage(env, ns_string_to_utf8(env, name));
  // The dictionary is emptied and saved, so the file is overwritten with an empty property list
  // and not deleted.
  objc_send_message(env, domain, objc_intern_selector(env, "removeAllObjects"), {});
  ns_preferences_save_domain(env, ns_string_to_utf8(env, name));
}
// The app's own domain and every other domain the app has opened.
GuestAddr NSUserDefaults_persistentDomainNames(Environment& env, GuestAddr, GuestAddr) {
  ns_user_defaults_app_domain(env);
  // The app's domain has its own slot outside domains, so it is put in front by hand; the check in
  // the loop keeps its name from being listed twice.
  std::vector<std::string> names{app_domain_name(env)};
  for (const auto& [name, dict] : defaults(env).domains)
    if (name != names.front()) names.push_back(name);
  std::vector<GuestAddr> strings = ns_autoreleased_strings(env, names);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), strings));
}
// The volatile domains: the registration domain, the argument domain (no arguments here) and
// those the app sets.
constexpr std::string_view kRegistrationDomain = "NSRegistrationDomain", kArgumentDomain = "NSArgumentDomain";
GuestAddr NSUserDefaults_volatileDomainNames(Environment& env, GuestAddr, GuestAddr) {
  // These two names are listed even when their domains are empty.
  std::vector<std::string> names{std::string(kRegistrationDomain), std::string(kArgumentDomain)};
  for (const auto& [name, dict] : defaults(env).volatile_domains) names.push_back(name);
  std::vector<GuestAddr> strings = ns_autoreleased_strings(env, names);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), strings));
}
GuestAddr NSUserDefaults_volatileDomainForName(Environment& env, GuestAddr, GuestAddr, GuestAddr name) {
  const std::string n = ns_string_to_utf8(env, name);
  // Opening the app domain creates the registration dictionary that the next line may copy.
  ns_user_defaults_app_domain(env);
  if (n == kRegistrationDomain) return immutable_copy(env, defaults(env).registration);
  auto& domains = defaults(env).volatile_domains;
  // A name that was never set gives an empty dictionary, not nil.
  if (auto it = domains.find(n); it != domains.end()) return immutable_copy(env, it->second);
  return immutable_copy(env, new_mutable_dictionary(env));
}
void NSUserDefaults_setVolatileDomain(Environment& env, GuestAddr, GuestAddr, GuestAddr dict, GuestAddr name) {
  const std::string n = ns_string_to_utf8(env, name);
  ns_user_defaults_app_domain(env);
  if (n == kRegistrationDomain) {
    // Changed in place, since search reads the registration dictionary through the same slot.
    objc_send_message(env, defaults(env).registration, objc_intern_selector(env, "setDictionary:"), {dict});
    return;
  }
  // Other volatile domains are kept as copies owned by the map. The value lookups in search do not
  // consult them; they can be read back by name.
  const GuestAddr copy = objc_send_message(env, dict, objc_intern_selector(env, "copy"), {}).first;
  auto& domains = defaults(env).volatile_domains;
  auto [it, fresh] = domains.try_emplace(n, copy);
  // For a new name try_emplace has taken the copy. For an existing one it changed nothing, so the
  // copy is swapped in and the previous dictionary's reference is released after that.
  if (!fresh) objc_release(env, std::exchange(it->second, copy));
}
void NSUserDefaults_removeVolatileDomainForName(Environment& env, GuestAddr, GuestAddr, GuestAddr name) {
  const std::string n = ns_string_to_utf8(env, name);
  ns_user_defaults_app_domain(env);
  if (n == kRegistrationDomain) {
    objc_send_message(env, defaults(env).registration, objc_intern_selector(env, "removeAllObjects"), {});
    return;
  }
  auto& domains = defaults(env).volatile_domains;
  if (auto it = domains.find(n); it != domains.end()) {
    const GuestAddr dict = it->second;
    // The entry is erased before the release, so the map never holds a freed dictionary.
    domains.erase(it);
    objc_release(env, dict);
  }
}
// No setting is forced on an unmanaged phone.
bool NSUserDefaults_objectIsForcedForKey(Environment&, GuestAddr, GuestAddr, GuestAddr) { return false; }
bool NSUserDefaults_objectIsForcedForKey_inDomain(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {
  return false;
}

// ---- NSUbiquitousKeyValueStore -------------------------------------------------------------

GuestAddr NSUbiquitousKeyValueStore_defaultStore(Environment& env, GuestAddr cls, GuestAddr) {
  // Only the object is made here; the store's file is read when a value is first used.
  return shared_object(env, defaults(env).kvs, cls);
}
// One domain is read, with no suites, registered defaults or global values behind it, so a missing
// key is simply nil.
GuestAddr kvs_value(Environment& env, GuestAddr key) { return ns_dictionary_get(env, ns_kvs_domain(env), key); }
GuestAddr NSUbiquitousKeyValueStore_objectForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  return kvs_value(env, key);
}
template <const char* Class>
GuestAddr NSUbiquitousKeyValueStore_typedForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  return kind_or_nil(env, kvs_value(env, key), Class);
}
constexpr char kString[] = "NSString";
int64_t NSUbiquitousKeyValueStore_longLongForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  // The full 64 bits are kept, unlike integerForKey: of NSUserDefaults, which answers 32.
  return ns_defaults_int64(ns_number_value_of(env, kvs_value(env, key)));
}
double NSUbiquitousKeyValueStore_doubleForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  return ns_defaults_double(ns_number_value_of(env, kvs_value(env, key)));
}
bool NSUbiquitousKeyValueStore_boolForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  // Goes straight to the number test, without the separate string rule that NSUserDefaults
  // applies.
  return number_is_true(env, kvs_value(env, key));
}
GuestAddr NSUbiquitousKeyValueStore_dictionaryRepresentation(Environment& env, GuestAddr, GuestAddr) {
  // A copy, so the app cannot change the store through the dictionary it is given.
  const GuestAddr copy = objc_send_message(env, ns_kvs_domain(env), objc_intern_selector(env, "copy"), {}).first;
  return objc_autorelease(env, copy);
}
bool NSUbiquitousKeyValueStore_synchronize(Environment& env, GuestAddr, GuestAddr) {
  // The domain has to be open before the save: saving an unopened domain reports success and
  // writes nothing.
  ns_kvs_domain(env);
  return ns_preferences_save_domain(env, kvs_domain_name(env));
}

constexpr HostMethod kDefaultsClassMethods[] = {
    {"standardUserDefaults", host_fn<&NSUserDefaults_standardUserDefaults>},
    {"resetStandardUserDefaults", host_fn<&NSUserDefaults_class_resetStandardUserDefaults>},
};
// valueForKey: and setValue:forKey: share the functions of their object counterparts. The setters
// name ns_user_defaults_app_domain, so they never write to a suite, even when the current value
// was found in one.
constexpr HostMethod kDefaultsInstanceMethods[] = {
    {"objectForKey:", host_fn<&NSUserDefaults_objectForKey>},
    {"valueForKey:", host_fn<&NSUserDefaults_objectForKey>},
    {"stringForKey:", host_fn<&NSUserDefaults_stringForKey>},
    {"arrayForKey:", host_fn<&NSUserDefaults_typedForKey<kArray>>},
    {"dictionaryForKey:", host_fn<&NSUserDefaults_typedForKey<kDictionary>>},
    {"dataForKey:", host_fn<&NSUserDefaults_typedForKey<kUserDefaultsData>>},
    {"integerForKey:", host_fn<&NSUserDefaults_integerForKey>},
    {"floatForKey:", host_fn<&NSUserDefaults_floatForKey>},
    {"doubleForKey:", host_fn<&NSUserDefaults_doubleForKey>},
    {"boolForKey:", host_fn<&NSUserDefaults_boolForKey>},
    {"setObject:forKey:", host_fn<&set_object_method<&ns_user_defaults_app_domain>>},
    {"setValue:forKey:", host_fn<&set_object_method<&ns_user_defaults_app_domain>>},
    {"setInteger:forKey:", host_fn<&set_number_method<&ns_user_defaults_app_domain, int32_t, &NumberValue::of_int>>},
    {"setBool:forKey:", host_fn<&set_number_method<&ns_user_defaults_app_domain, bool, &NumberValue::of_bool>>},
    {"setFloat:forKey:", host_fn<&set_number_method<&ns_user_defaults_app_domain, float, &NumberValue::of_float>>},
    {"setDouble:forKey:", host_fn<&set_number_method<&ns_user_defaults_app_domain, double, &NumberValue::of_double>>},
    {"removeObjectForKey:", host_fn<&remove_object_method<&ns_user_defaults_app_domain>>},
    {"registerDefaults:", host_fn<&NSUserDefaults_registerDefaults>},
    {"dictionaryRepresentation", host_fn<&NSUserDefaults_dictionaryRepresentation>},
    {"synchronize", host_fn<&NSUserDefaults_synchronize>},
    {"stringArrayForKey:", host_fn<&NSUserDefaults_stringArrayForKey>},
    {"setURL:forKey:", host_fn<&NSUserDefaults_setURL>},
    {"URLForKey:", host_fn<&NSUserDefaults_URLForKey>},
    {"initWithUser:", host_fn<&NSUserDefaults_initWithUser>},
    {"addSuiteNamed:", host_fn<&NSUserDefaults_addSuiteNamed>},
    {"removeSuiteNamed:", host_fn<&NSUserDefaults_removeSuiteNamed>},
    {"persistentDomainForName:", host_fn<&NSUserDefaults_persistentDomainForName>},
    {"setPersistentDomain:forName:", host_fn<&NSUserDefaults_setPersistentDomain>},
    {"removePersistentDomainForName:", host_fn<&NSUserDefaults_removePersistentDomainForName>},
    {"persistentDomainNames", host_fn<&NSUserDefaults_persistentDomainNames>},
    {"volatileDomainNames", host_fn<&NSUserDefaults_volatileDomainNames>},
    {"volatileDomainForName:", host_fn<&NSUserDefaults_volatileDomainForName>},
    {"setVolatileDomain:forName:", host_fn<&NSUserDefaults_setVolatileDomain>},
    {"removeVolatileDomainForName:", host_fn<&NSUserDefaults_removeVolatileDomainForName>},
    {"objectIsForcedForKey:", host_fn<&NSUserDefaults_objectIsForcedForKey>},
    {"objectIsForcedForKey:inDomain:", host_fn<&NSUserDefaults_objectIsForcedForKey_inDomain>},
};
constexpr HostMethod kStoreClassMethods[] = {
    {"defaultStore", host_fn<&NSUbiquitousKeyValueStore_defaultStore>},
};
// The string, array, dictionary and data setters share one function that does not check the class.
// The typed getters do: an array stored with setString:forKey: is nil through stringForKey:.
constexpr HostMethod kStoreInstanceMethods[] = {
    {"objectForKey:", host_fn<&NSUbiquitousKeyValueStore_objectForKey>},
    {"stringForKey:", host_fn<&NSUbiquitousKeyValueStore_typedForKey<kString>>},
    {"arrayForKey:", host_fn<&NSUbiquitousKeyValueStore_typedForKey<kArray>>},
    {"dictionaryForKey:", host_fn<&NSUbiquitousKeyValueStore_typedForKey<kDictionary>>},
    {"dataForKey:", host_fn<&NSUbiquitousKeyValueStore_typedForKey<kUserDefaultsData>>},
    {"longLongForKey:", host_fn<&NSUbiquitousKeyValueStore_longLongForKey>},
    {"doubleForKey:", host_fn<&NSUbiquitousKeyValueStore_doubleForKey>},
    {"boolForKey:", host_fn<&NSUbiquitousKeyValueStore_boolForKey>},
    {"setObject:forKey:", host_fn<&set_object_method<&ns_kvs_domain>>},
    {"setString:forKey:", host_fn<&set_object_method<&ns_kvs_domain>>},
    {"setArray:forKey:", host_fn<&set_object_method<&ns_kvs_domain>>},
    {"setDictionary:forKey:", host_fn<&set_object_method<&ns_kvs_domain>>},
    {"setData:forKey:", host_fn<&set_object_method<&ns_kvs_domain>>},
    {"setLongLong:forKey:", host_fn<&set_number_method<&ns_kvs_domain, int64_t, &NumberValue::of_int>>},
    {"setDouble:forKey:", host_fn<&set_number_method<&ns_kvs_domain, double, &NumberValue::of_double>>},
    {"setBool:forKey:", host_fn<&set_number_method<&ns_kvs_domain, bool, &NumberValue::of_bool>>},
    {"removeObjectForKey:", host_fn<&remove_object_method<&ns_kvs_domain>>},
    {"dictionaryRepresentation", host_fn<&NSUbiquitousKeyValueStore_dictionaryRepresentation>},
    {"synchronize", host_fn<&NSUbiquitousKeyValueStore_synchronize>},
};
constexpr HostClassDescriptor kUserDefaultsClasses[] = {
    {"NSUserDefaults", kDefaultsClassMethods, kDefaultsInstanceMethods, "NSObject"},
    {"NSUbiquitousKeyValueStore", kStoreClassMethods, kStoreInstanceMethods, "NSObject"},
};

}  // namespace

GuestAddr ns_user_defaults_storage(Environment& env, std::string_view domain) {
  // The app's name leads to its own slot, so a suite or persistent domain of that name shares the
  // same dictionary. A second copy would let the two diverge and overwrite each other's file.
  if (domain == app_domain_name(env)) return ns_user_defaults_app_domain(env);
  auto& loaded = defaults(env).domains;
  // The map owns the dictionary; callers get it without a reference of their own and must not
  // release it.
  if (auto it = loaded.find(domain); it != loaded.end()) return it->second;
  const GuestAddr dict = load_domain(env, domain);
  defaults(env).domains.emplace(std::string(domain), dict);
  return dict;
}

bool ns_user_defaults_save(Environment& env) {
  const GuestAddr app = defaults(env).app_domain;
  // If the app domain was never opened there is nothing to write, and that counts as success.
  return !app || write_domain(env, app_domain_name(env), app);
}

bool ns_preferences_save_domain(Environment& env, std::string_view domain) {
  if (domain == app_domain_name(env)) return ns_user_defaults_save(env);
  auto& loaded = defaults(env).domains;
  auto it = loaded.find(domain);
  // An unopened domain cannot have changes, so the answer is YES and its file stays untouched.
  return it == loaded.end() || write_domain(env, domain, it->second);
}

GuestAddr ns_user_defaults_app_domain(Environment& env) {
  // A nonzero app_domain also means that registration exists. Both dictionaries are built first
  // and stored together, which is what callers rely on when they open the app domain before
  // reading registration.
  if (!defaults(env).app_domain) {
    const GuestAddr dict = load_domain(env, app_domain_name(env));
    const GuestAddr registration = new_mutable_dictionary(env);
    defaults(env).app_domain = dict;
    defaults(env).registration = registration;
  }
  return defaults(env).app_domain;
}

GuestAddr ns_user_defaults_global_domain(Environment& env) {
  // Fixed fallback values, built once and asked last: AppleLocale gives en_US unless an earlier
  // domain has the key.
  if (!defaults(env).global) {
    const GuestAddr en = ns_string_intern(env, "en");
    const GuestAddr languages = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {&en, 1});
    const NsPair pairs[] = {{ns_string_intern(env, "AppleLanguages"), languages},
                            {ns_string_intern(env, "NSLanguages"), languages},
                            {ns_string_intern(env, "AppleLocale"), ns_string_intern(env, "en_US")}};
    const GuestAddr global = ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs);
    // The dictionary holds the array under both language keys, so the creating reference is no
    // longer needed.
    objc_release(env, languages);
    // Kept for the whole run, as the slot is never cleared here.
    objc_make_permanent(env, global);
    defaults(env).global = global;
  }
  return defaults(env).global;
}

// The store is an ordinary named domain, so persistentDomainForName: with the same name reads the
// same dictionary.
GuestAddr ns_kvs_domain(Environment& env) { return ns_user_defaults_storage(env, kvs_domain_name(env)); }

NumberValue ns_user_defaults_number_for_key(Environment& env, GuestAddr key) {
  // A missing key and a value that has no number both become integer 0.
  return ns_number_value_of(env, search(env, key)).value_or(NumberValue::of_int(0));
}

std::span<const HostClassDescriptor> foundation_user_defaults_classes() { return kUserDefaultsClasses; }

}  // namespace vh
