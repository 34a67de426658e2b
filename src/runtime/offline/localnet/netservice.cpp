// NSNetService and NSNetServiceBrowser on a network without other services: publishing and
// resolving fail, a browser never finds anything, and every outcome reaches the delegate on a
// later pass of the main run loop with the platform's error dictionary.
#include <string>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/txt_record.h"
#include "runtime/offline/localnet/localnet.h"
#include "runtime/offline/localnet/localnet_internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/owned_state.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr int64_t kPublishFailed = -72000;
constexpr int64_t kResolveFailed = -72002;
constexpr int64_t kAlreadySearching = -72003;
constexpr int64_t kErrorDomainMach = 10;

// The autoreleased error dictionary: the code under NSNetServicesErrorCode, then 10 under
// NSNetServicesErrorDomain. The keys are the interned constants themselves: a string's copy is
// the same object, so lookups with the exported symbols' values find the entries.
GuestAddr error_dictionary(Environment& env, int64_t code) {
  const NsPair pairs[] = {
      {ns_string_intern(env, "NSNetServicesErrorCode"), ns_number_new_autoreleased(env, NumberValue::of_int(code))},
      {ns_string_intern(env, "NSNetServicesErrorDomain"),
       ns_number_new_autoreleased(env, NumberValue::of_int(kErrorDomainMach))},
  };
  return objc_autorelease(env, ns_dictionary_from_pairs(env, pairs));
}

// Queues the failure message (sender, dictionary) when the delegate implements it; the
// dictionary is made only then.
void defer_failure(Environment& env, GuestAddr delegate, std::string_view selector, GuestAddr sender, int64_t code) {
  if (!localnet_delegate_implements(env, delegate, selector)) return;
  localnet_defer_callback(env, delegate, selector, {sender, error_dictionary(env, code)});
}
void defer_notice(Environment& env, GuestAddr delegate, std::string_view selector, GuestAddr sender) {
  if (localnet_delegate_implements(env, delegate, selector)) localnet_defer_callback(env, delegate, selector, {sender});
}

// ---- NSNetService ----

NsNetServiceState& service_state(Environment& env, GuestAddr self) {
  return objc_host_object_get_or_insert<NsNetServiceState>(objc_runtime(env), self);
}

// Stores copies of the three strings; an earlier initialisation's copies are not released.
void store_identity(Environment& env, GuestAddr self, GuestAddr domain, GuestAddr type, GuestAddr name) {
  service_state(env, self);
  GuestAddr d = objc_copy(env, domain), t = objc_copy(env, type), n = objc_copy(env, name);
  NsNetServiceState& s = service_state(env, self);
  s.domain = d;
  s.type = t;
  s.name = n;
}
GuestAddr NSNetService_initWithPort(Environment& env, GuestAddr self, GuestAddr, GuestAddr domain, GuestAddr type,
                                    GuestAddr name, int32_t port) {
  store_identity(env, self, domain, type, name);
  service_state(env, self).port = port;
  return self;
}
GuestAddr NSNetService_init(Environment& env, GuestAddr self, GuestAddr, GuestAddr domain, GuestAddr type,
                            GuestAddr name) {
  store_identity(env, self, domain, type, name);
  return self;
}
GuestAddr NSNetService_domain(Environment& env, GuestAddr self, GuestAddr) { return service_state(env, self).domain; }
GuestAddr NSNetService_type(Environment& env, GuestAddr self, GuestAddr) { return service_state(env, self).type; }
GuestAddr NSNetService_name(Environment& env, GuestAddr self, GuestAddr) { return service_state(env, self).name; }
int32_t NSNetService_port(Environment& env, GuestAddr self, GuestAddr) { return service_state(env, self).port; }
GuestAddr NSNetService_addresses(Environment& env, GuestAddr, GuestAddr) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {}));
}
bool NSNetService_setTXTRecordData(Environment& env, GuestAddr self, GuestAddr, GuestAddr data) {
  service_state(env, self);
  GuestAddr copy = objc_copy(env, data);
  objc_release(env, std::exchange(service_state(env, self).txt_record, copy));
  return true;
}
void NSNetService_publish(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr delegate = service_state(env, self).delegate;
  defer_notice(env, delegate, "netServiceWillPublish:", self);
  defer_failure(env, delegate, "netService:didNotPublish:", self, kPublishFailed);
}
void NSNetService_publishWithOptions(Environment& env, GuestAddr self, GuestAddr sel, uint32_t) {
  NSNetService_publish(env, self, sel);
}
void NSNetService_resolveWithTimeout(Environment& env, GuestAddr self, GuestAddr, double) {
  defer_failure(env, service_state(env, self).delegate, "netService:didNotResolve:", self, kResolveFailed);
}
void NSNetService_resolve(Environment& env, GuestAddr self, GuestAddr sel) {
  NSNetService_resolveWithTimeout(env, self, sel, 5.0);
}
void NSNetService_stop(Environment& env, GuestAddr self, GuestAddr) {
  defer_notice(env, service_state(env, self).delegate, "netServiceDidStop:", self);
}

// A service to connect to is never found: no streams are made, and the pointers given get nil.
bool NSNetService_getInputStreamOutputStream(Environment& env, GuestAddr, GuestAddr, GuestAddr input,
                                             GuestAddr output) {
  for (GuestAddr out : {input, output})
    if (out) env_memory(env).write_u32(out, 0);
  return false;
}

// TXT records (foundation/txt_record.h): a value is data or a string, NSNull for a key alone.
GuestAddr NSNetService_class_dataFromTXTRecordDictionary(Environment& env, GuestAddr, GuestAddr, GuestAddr dict) {
  if (!dict) return 0;
  std::vector<uint8_t> out;
  for (const auto& [key, value] : ns_dictionary_keys(env, dict)) {
    if (!key || !objc_is_kind_of_class_named(env, key, "NSString")) return 0;
    std::optional<std::vector<uint8_t>> bytes;
    if (objc_is_kind_of_class_named(env, value, "NSData")) {
      bytes = ns_data_bytes(env, value);
    } else if (objc_is_kind_of_class_named(env, value, "NSString")) {
      std::string text = ns_string_to_utf8(env, value);
      bytes.emplace(text.begin(), text.end());
    } else if (!objc_is_kind_of_class_named(env, value, "NSNull")) {
      return 0;
    }
    if (!txt_record_append(out, ns_string_to_utf8(env, key), bytes)) return 0;
  }
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), out));
}
// The entries of a TXT record, each value as data (a key alone has empty data); the first entry of
// a key counts. Record data that ends inside an entry is no record: nil.
GuestAddr NSNetService_class_dictionaryFromTXTRecordData(Environment& env, GuestAddr, GuestAddr, GuestAddr data) {
  if (!data) return 0;
  std::optional<TxtRecordEntries> entries = txt_record_entries(ns_data_bytes(env, data));
  if (!entries) return 0;
  GuestAddr data_class = objc_class_by_name(env, "NSData");
  std::vector<NsPair> pairs;
  for (const auto& [key, value] : *entries)
    pairs.emplace_back(ns_string_new_autoreleased(env, key),
                       objc_autorelease(env, ns_data_new_with_bytes(env, data_class, value)));
  return objc_autorelease(env, ns_dictionary_from_pairs(env, pairs));
}

// ---- NSNetServiceBrowser ----

NsNetServiceBrowserState& browser_state(Environment& env, GuestAddr self) {
  return objc_host_object_get_or_insert<NsNetServiceBrowserState>(objc_runtime(env), self);
}

GuestAddr NSNetServiceBrowser_init(Environment& env, GuestAddr self, GuestAddr) {
  browser_state(env, self);
  return self;
}
void NSNetServiceBrowser_searchForServices(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  NsNetServiceBrowserState& s = browser_state(env, self);
  const GuestAddr delegate = s.delegate;
  if (s.searching) {
    defer_failure(env, delegate, "netServiceBrowser:didNotSearch:", self, kAlreadySearching);
    return;
  }
  s.searching = true;
  defer_notice(env, delegate, "netServiceBrowserWillSearch:", self);
}
void NSNetServiceBrowser_searchForDomains(Environment& env, GuestAddr self, GuestAddr) {
  NsNetServiceBrowserState& s = browser_state(env, self);
  s.searching = true;
  defer_notice(env, s.delegate, "netServiceBrowserWillSearch:", self);
}
void NSNetServiceBrowser_stop(Environment& env, GuestAddr self, GuestAddr) {
  NsNetServiceBrowserState& s = browser_state(env, self);
  if (std::exchange(s.searching, false)) defer_notice(env, s.delegate, "netServiceBrowserDidStopSearch:", self);
}

// Releases what the state owns, in this order, then frees the object.
constexpr HostFn kServiceDealloc = host_fn<&objc_dealloc_releasing<NsNetServiceState,
                                    &NsNetServiceState::domain,
                                    &NsNetServiceState::type,
                                    &NsNetServiceState::name,
                                    &NsNetServiceState::txt_record>>;

// ---- the class tables ----

const HostMethod kServiceClassMethods[] = {
    {"dataFromTXTRecordDictionary:", host_fn<&NSNetService_class_dataFromTXTRecordDictionary>},
    {"dictionaryFromTXTRecordData:", host_fn<&NSNetService_class_dictionaryFromTXTRecordData>},
};
const HostMethod kServiceMethods[] = {
    {"initWithDomain:type:name:port:", host_fn<&NSNetService_initWithPort>},
    {"initWithDomain:type:name:", host_fn<&NSNetService_init>},
    {"domain", host_fn<&NSNetService_domain>, HostCallKind::leaf},
    {"type", host_fn<&NSNetService_type>, HostCallKind::leaf},
    {"name", host_fn<&NSNetService_name>, HostCallKind::leaf},
    {"port", host_fn<&NSNetService_port>, HostCallKind::leaf},
    {"hostName", &host_stub_return_zero, HostCallKind::leaf},
    {"addresses", host_fn<&NSNetService_addresses>},
    {"delegate", host_fn<&objc_state_get<NsNetServiceState, &NsNetServiceState::delegate>>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&objc_state_set<NsNetServiceState, &NsNetServiceState::delegate>>, HostCallKind::leaf},
    {"TXTRecordData", host_fn<&objc_state_get<NsNetServiceState, &NsNetServiceState::txt_record>>, HostCallKind::leaf},
    {"setTXTRecordData:", host_fn<&NSNetService_setTXTRecordData>},
    {"scheduleInRunLoop:forMode:", &host_stub_return_void, HostCallKind::leaf},
    {"removeFromRunLoop:forMode:", &host_stub_return_void, HostCallKind::leaf},
    {"publish", host_fn<&NSNetService_publish>},
    {"publishWithOptions:", host_fn<&NSNetService_publishWithOptions>},
    {"resolveWithTimeout:", host_fn<&NSNetService_resolveWithTimeout>},
    // The older resolve, with the system's default timeout: the same failure.
    {"resolve", host_fn<&NSNetService_resolve>},
    // No service answers, so a monitored TXT record never changes.
    {"startMonitoring", &host_stub_return_void, HostCallKind::leaf},
    {"stopMonitoring", &host_stub_return_void, HostCallKind::leaf},
    {"getInputStream:outputStream:", host_fn<&NSNetService_getInputStreamOutputStream>},
    {"stop", host_fn<&NSNetService_stop>},
    {"dealloc", kServiceDealloc},
};
const HostMethod kBrowserMethods[] = {
    {"init", host_fn<&NSNetServiceBrowser_init>, HostCallKind::leaf},
    {"delegate", host_fn<&objc_state_get<NsNetServiceBrowserState, &NsNetServiceBrowserState::delegate>>,
     HostCallKind::leaf},
    {"setDelegate:", host_fn<&objc_state_set<NsNetServiceBrowserState, &NsNetServiceBrowserState::delegate>>,
     HostCallKind::leaf},
    {"scheduleInRunLoop:forMode:", &host_stub_return_void, HostCallKind::leaf},
    {"removeFromRunLoop:forMode:", &host_stub_return_void, HostCallKind::leaf},
    {"searchForServicesOfType:inDomain:", host_fn<&NSNetServiceBrowser_searchForServices>},
    {"searchForBrowsableDomains", host_fn<&NSNetServiceBrowser_searchForDomains>},
    {"searchForRegistrationDomains", host_fn<&NSNetServiceBrowser_searchForDomains>},
    {"stop", host_fn<&NSNetServiceBrowser_stop>},
};

}  // namespace

std::span<const HostClassDescriptor> localnet_service_classes() {
  static const HostClassDescriptor kClasses[] = {
      {"NSNetService", kServiceClassMethods, kServiceMethods, "NSObject"},
      {"NSNetServiceBrowser", {}, kBrowserMethods, "NSObject"},
  };
  return kClasses;
}

}  // namespace vh
