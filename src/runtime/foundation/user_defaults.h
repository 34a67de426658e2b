// User defaults, the key-value store and the preferences domains behind them (shared with the CF
// preference functions). Each domain is one guest NSMutableDictionary, loaded on first use from
// "<home>/Library/Preferences/<domain>.plist" (either property-list form; anything else gives an
// empty domain) and written back, in the binary form, only when asked: synchronize, the CF
// synchronize call and the app's termination. User defaults search the app domain, then the
// registration domain, then the fixed global domain (language "en", locale "en_US").
#pragma once
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/foundation/number.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// The defaults' state in the Environment; every object is 0 until made and then held for good.
struct UserDefaultsState {
  GuestAddr standard = 0;      // the shared NSUserDefaults, permanent
  GuestAddr app_domain = 0;    // the app's persistent domain
  GuestAddr kvs = 0;           // the shared NSUbiquitousKeyValueStore, permanent
  GuestAddr registration = 0;  // registerDefaults:'s domain, made with the app domain
  GuestAddr global = 0;        // the global domain, permanent
  std::map<std::string, GuestAddr, std::less<>> domains;  // every other loaded domain by name
  std::vector<std::string> suites;                        // addSuiteNamed:'s domains, searched after the app's
  std::map<std::string, GuestAddr, std::less<>> volatile_domains;  // setVolatileDomain:forName:'s, one reference each
};

// The dictionary of the named domain, loading it on first use.
GuestAddr ns_user_defaults_storage(Environment& env, std::string_view domain);
// Writes the app domain to its file; true also when it was never loaded; false when a value is
// no property-list object or the file cannot be mapped writable or written (the old file stays).
bool ns_user_defaults_save(Environment& env);
// The same for any domain: the app domain's name saves the app domain, a domain never loaded
// answers true without writing.
bool ns_preferences_save_domain(Environment& env, std::string_view domain);
// The app domain (and, with its first load, the empty registration domain).
GuestAddr ns_user_defaults_app_domain(Environment& env);
GuestAddr ns_user_defaults_global_domain(Environment& env);
// The key-value store's domain: the app domain's name followed by ".UbiquitousKeyValueStore".
GuestAddr ns_kvs_domain(Environment& env);
// The number of the value the defaults search finds; a signed 0 when it finds none or no number.
NumberValue ns_user_defaults_number_for_key(Environment& env, GuestAddr key);

std::span<const HostClassDescriptor> foundation_user_defaults_classes();

}  // namespace vh
