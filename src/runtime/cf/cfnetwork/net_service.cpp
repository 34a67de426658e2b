// CFNetService and CFNetServiceBrowser on a device whose network has no other service and cannot
// publish one: services are made and described as the app asks, registering fails with
// kCFNetServicesErrorUnknown and resolving with kCFNetServicesErrorNotFound (in the net services
// error domain, 10), and a browser's search finds nothing. A call without a client answers the
// failure at once; with a client it answers true and the client hears the failure on a later pass
// of the main run loop, when the service is scheduled. A monitor of a service's records never
// hears of a change. The TXT record helpers are pure data.
#include <optional>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/txt_record.h"
#include "runtime/libc/deferred.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// The app's client of a service or browser: callback, info and the context's release.
struct CfNetClient {
  GuestAddr callback = 0, info = 0, release = 0;
};

struct CfNetServiceState {
  GuestAddr domain = 0, type = 0, name = 0;  // NSString copies, owned
  int32_t port = -1;
  GuestAddr txt = 0;                          // an NSData copy, owned; 0 when none
  CfNetClient client;                         // callback(service, error, info)
  bool scheduled = false;
  uint32_t operation = 0;                     // counts operations and cancellations
};
VH_HOST_STATE_ACCESSORS(CfNetServiceState, cfnetservice)

// A browser's or a monitor's: a search that never finds anything.
struct CfNetServiceBrowserState {
  CfNetClient client;  // the browser's or monitor's callback: never called
  bool searching = false;
  GuestAddr service = 0;  // a monitor's service, retained; 0 for a browser
};
VH_HOST_STATE_ACCESSORS(CfNetServiceBrowserState, cfnetservicebrowser)

using namespace cf_detail;

namespace {

constexpr int32_t kNetServicesDomain = 10;
constexpr int32_t kErrorUnknown = -72000, kErrorNotFound = -72002, kErrorInProgress = -72003;

CfNetServiceState* service_state(Environment& env, GuestAddr service) {
  return service ? objc_host_object_get_cfnetservice(objc_runtime(env), service) : nullptr;
}
CfNetServiceBrowserState* browser_state(Environment& env, GuestAddr browser) {
  return browser ? objc_host_object_get_cfnetservicebrowser(objc_runtime(env), browser) : nullptr;
}

void write_error(Environment& env, GuestAddr error, int32_t domain, int32_t code) {
  if (!error) return;
  mem(env).write_u32(error, uint32_t(domain));
  mem(env).write_u32(error + 4, uint32_t(code));
}

GuestAddr copy_of(Environment& env, GuestAddr obj) { return obj ? send(env, obj, "copy") : 0; }

CfNetClient read_client(Environment& env, GuestAddr callback, GuestAddr context) {
  if (!callback) return {};
  CfClientInfo c = read_client_context(env, context);
  return {callback, c.info, c.release};
}
void release_client(Environment& env, CfNetClient c) {
  if (c.release) env_call_guest(env, c.release, {c.info});
}

// ---- services

GuestAddr new_service(Environment& env, CfNetServiceState s) {
  GuestAddr service = objc_alloc_instance(env, objc_class_by_name(env, "__CFNetService"));
  objc_host_object_insert_cfnetservice(objc_runtime(env), service, std::move(s));
  return service;
}

GuestAddr CFNetServiceCreate(Environment& env, GuestAddr, GuestAddr domain, GuestAddr type, GuestAddr name,
                             int32_t port) {
  CfNetServiceState s;
  s.domain = copy_of(env, domain), s.type = copy_of(env, type), s.name = copy_of(env, name);
  s.port = port;
  return new_service(env, std::move(s));
}

// The copy has the service's description, not its client.
GuestAddr CFNetServiceCreateCopy(Environment& env, GuestAddr, GuestAddr service) {
  CfNetServiceState* from = service_state(env, service);
  if (!from) return 0;
  CfNetServiceState s;
  s.domain = from->domain, s.type = from->type, s.name = from->name, s.port = from->port, s.txt = from->txt;
  for (GuestAddr obj : {s.domain, s.type, s.name, s.txt})
    if (obj) objc_retain(env, obj);
  return new_service(env, std::move(s));
}

GuestAddr CFNetServiceGetDomain(Environment& env, GuestAddr service) {
  CfNetServiceState* s = service_state(env, service);
  return s ? s->domain : 0;
}
GuestAddr CFNetServiceGetType(Environment& env, GuestAddr service) {
  CfNetServiceState* s = service_state(env, service);
  return s ? s->type : 0;
}
GuestAddr CFNetServiceGetName(Environment& env, GuestAddr service) {
  CfNetServiceState* s = service_state(env, service);
  return s ? s->name : 0;
}
int32_t CFNetServiceGetPortNumber(Environment& env, GuestAddr service) {
  CfNetServiceState* s = service_state(env, service);
  return s ? s->port : -1;
}
GuestAddr CFNetServiceGetTXTData(Environment& env, GuestAddr service) {
  CfNetServiceState* s = service_state(env, service);
  return s ? s->txt : 0;
}
bool CFNetServiceSetTXTData(Environment& env, GuestAddr service, GuestAddr data) {
  if (!service_state(env, service)) return false;
  GuestAddr copy = copy_of(env, data);
  CfNetServiceState* s = service_state(env, service);
  GuestAddr old = s ? std::exchange(s->txt, copy) : copy;
  if (old) objc_release(env, old);
  return s != nullptr;
}

// Never resolved: no addresses and no target host.
GuestAddr CFNetServiceGetAddressing(Environment&, GuestAddr) { return 0; }
GuestAddr CFNetServiceGetTargetHost(Environment&, GuestAddr) { return 0; }

// A failed operation: at once without a client, else true and the error on a later pass.
bool fail_operation(Environment& env, GuestAddr service, int32_t code, GuestAddr error) {
  CfNetServiceState* s = service_state(env, service);
  if (!s) return false;
  if (!s->client.callback) {
    write_error(env, error, kNetServicesDomain, code);
    return false;
  }
  uint32_t operation = ++s->operation;
  if (s->scheduled) {
    uint32_t words[] = {uint32_t(code), operation};
    libc_defer_message_send(env, service, "_vhDeliverError:operation:", words, {});
  }
  return true;
}

void Service_deliverError(Environment& env, GuestAddr self, GuestAddr, int32_t code, uint32_t operation) {
  CfNetServiceState* s = service_state(env, self);
  if (!s || !s->client.callback || s->operation != operation) return;
  GuestAddr callback = s->client.callback, info = s->client.info;
  GuestAddr error = env_heap(env).alloc(8);
  write_error(env, error, kNetServicesDomain, code);
  env_call_guest(env, callback, {self, error, info});
  env_heap(env).free(error);
}

bool CFNetServiceRegisterWithOptions(Environment& env, GuestAddr service, uint32_t, GuestAddr error) {
  return fail_operation(env, service, kErrorUnknown, error);
}
bool CFNetServiceResolveWithTimeout(Environment& env, GuestAddr service, double, GuestAddr error) {
  return fail_operation(env, service, kErrorNotFound, error);
}
// An operation cancelled before its outcome came reports nothing.
void CFNetServiceCancel(Environment& env, GuestAddr service) {
  if (CfNetServiceState* s = service_state(env, service)) s->operation++;
}

bool CFNetServiceSetClient(Environment& env, GuestAddr service, GuestAddr callback, GuestAddr context) {
  CfNetServiceState* s = service_state(env, service);
  if (!s) return false;
  CfNetClient old = std::exchange(s->client, CfNetClient{});
  release_client(env, old);
  CfNetClient fresh = read_client(env, callback, context);
  if ((s = service_state(env, service))) s->client = fresh;
  return s != nullptr;
}
void CFNetServiceScheduleWithRunLoop(Environment& env, GuestAddr service, GuestAddr, GuestAddr) {
  if (CfNetServiceState* s = service_state(env, service)) s->scheduled = true;
}
void CFNetServiceUnscheduleFromRunLoop(Environment& env, GuestAddr service, GuestAddr, GuestAddr) {
  if (CfNetServiceState* s = service_state(env, service)) s->scheduled = false;
}

void Service_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (CfNetServiceState* s = service_state(env, self)) {
    CfNetClient client = std::exchange(s->client, CfNetClient{});
    GuestAddr held[] = {std::exchange(s->domain, 0), std::exchange(s->type, 0), std::exchange(s->name, 0),
                        std::exchange(s->txt, 0)};
    for (GuestAddr obj : held)
      if (obj) objc_release(env, obj);
    release_client(env, client);
  }
  objc_free_object(env, self);
}

// ---- TXT records

// A dictionary of each key (an NSString) to its value's bytes (an NSData; empty for a key alone);
// the first of two equal keys counts. NULL for bytes that are no TXT record.
GuestAddr CFNetServiceCreateDictionaryWithTXTData(Environment& env, GuestAddr, GuestAddr data) {
  std::vector<uint8_t> bytes = data ? ns_data_bytes(env, data) : std::vector<uint8_t>();
  std::optional<TxtRecordEntries> entries = txt_record_entries(bytes);
  if (!entries) return 0;
  std::vector<NsPair> pairs;
  for (const auto& [key, value] : *entries)
    pairs.emplace_back(objc_autorelease(env, ns_string_from_utf8(env, key)),
                       objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), value)));
  return ns_dictionary_from_pairs(env, pairs);
}

// The record of a dictionary of string keys to string or data values (or NSNull for a key alone),
// in the dictionary's order; NULL for a key of no TXT form, a value of another kind, or an entry
// over 255 bytes.
GuestAddr CFNetServiceCreateTXTDataWithDictionary(Environment& env, GuestAddr, GuestAddr dictionary) {
  if (!dictionary) return 0;
  std::vector<uint8_t> out;
  for (auto [key, value] : ns_dictionary_keys(env, dictionary)) {
    if (!key || !objc_is_kind_of_class_named(env, key, "NSString")) return 0;
    std::optional<std::vector<uint8_t>> bytes;
    if (value && objc_is_kind_of_class_named(env, value, "NSString")) {
      std::string text = ns_string_to_utf8(env, value);
      bytes.emplace(text.begin(), text.end());
    } else if (value && objc_is_kind_of_class_named(env, value, "NSData")) {
      bytes = ns_data_bytes(env, value);
    } else if (!value || !objc_is_kind_of_class_named(env, value, "NSNull")) {
      return 0;
    }
    if (!txt_record_append(out, ns_string_to_utf8(env, key), bytes)) return 0;
  }
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), out);
}

// ---- browsers

GuestAddr CFNetServiceBrowserCreate(Environment& env, GuestAddr, GuestAddr callback, GuestAddr context) {
  CfNetServiceBrowserState s;
  s.client = read_client(env, callback, context);
  GuestAddr browser = objc_alloc_instance(env, objc_class_by_name(env, "__CFNetServiceBrowser"));
  objc_host_object_insert_cfnetservicebrowser(objc_runtime(env), browser, std::move(s));
  return browser;
}

// A search finds nothing; a second one while the first runs fails with kCFNetServicesErrorInProgress.
bool start_search(Environment& env, GuestAddr browser, GuestAddr error) {
  CfNetServiceBrowserState* s = browser_state(env, browser);
  if (!s) return false;
  if (s->searching) {
    write_error(env, error, kNetServicesDomain, kErrorInProgress);
    return false;
  }
  s->searching = true;
  return true;
}
bool CFNetServiceBrowserSearchForDomains(Environment& env, GuestAddr browser, bool, GuestAddr error) {
  return start_search(env, browser, error);
}
bool CFNetServiceBrowserSearchForServices(Environment& env, GuestAddr browser, GuestAddr, GuestAddr,
                                          GuestAddr error) {
  return start_search(env, browser, error);
}
void CFNetServiceBrowserStopSearch(Environment& env, GuestAddr browser, GuestAddr) {
  if (CfNetServiceBrowserState* s = browser_state(env, browser)) s->searching = false;
}
void CFNetServiceBrowserInvalidate(Environment& env, GuestAddr browser) {
  CfNetServiceBrowserState* s = browser_state(env, browser);
  if (!s) return;
  s->searching = false;
  release_client(env, std::exchange(s->client, CfNetClient{}));
}

// A monitor watches its service's records, which never change on a device that sees no service.
GuestAddr CFNetServiceMonitorCreate(Environment& env, GuestAddr, GuestAddr service, GuestAddr callback,
                                    GuestAddr context) {
  CfNetServiceBrowserState s;
  s.client = read_client(env, callback, context);
  s.service = service ? objc_retain(env, service) : 0;
  GuestAddr monitor = objc_alloc_instance(env, objc_class_by_name(env, "__CFNetServiceMonitor"));
  objc_host_object_insert_cfnetservicebrowser(objc_runtime(env), monitor, std::move(s));
  return monitor;
}
bool CFNetServiceMonitorStart(Environment& env, GuestAddr monitor, int32_t, GuestAddr error) {
  return start_search(env, monitor, error);
}

void Browser_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (CfNetServiceBrowserState* s = browser_state(env, self)) {
    GuestAddr service = std::exchange(s->service, 0);
    release_client(env, std::exchange(s->client, CfNetClient{}));
    if (service) objc_release(env, service);
  }
  objc_free_object(env, self);
}

constexpr HostFunctionEntry kNetServiceFunctions[] = {
    {"_CFNetServiceCreate", host_fn<&CFNetServiceCreate>},
    {"_CFNetServiceCreateCopy", host_fn<&CFNetServiceCreateCopy>},
    {"_CFNetServiceGetDomain", host_fn<&CFNetServiceGetDomain>},
    {"_CFNetServiceGetType", host_fn<&CFNetServiceGetType>},
    {"_CFNetServiceGetName", host_fn<&CFNetServiceGetName>},
    {"_CFNetServiceGetPortNumber", host_fn<&CFNetServiceGetPortNumber>},
    {"_CFNetServiceGetTXTData", host_fn<&CFNetServiceGetTXTData>},
    {"_CFNetServiceSetTXTData", host_fn<&CFNetServiceSetTXTData>},
    {"_CFNetServiceGetAddressing", host_fn<&CFNetServiceGetAddressing>},
    {"_CFNetServiceGetTargetHost", host_fn<&CFNetServiceGetTargetHost>},
    {"_CFNetServiceRegisterWithOptions", host_fn<&CFNetServiceRegisterWithOptions>},
    {"_CFNetServiceResolveWithTimeout", host_fn<&CFNetServiceResolveWithTimeout>},
    {"_CFNetServiceCancel", host_fn<&CFNetServiceCancel>},
    {"_CFNetServiceSetClient", host_fn<&CFNetServiceSetClient>},
    {"_CFNetServiceScheduleWithRunLoop", host_fn<&CFNetServiceScheduleWithRunLoop>},
    {"_CFNetServiceUnscheduleFromRunLoop", host_fn<&CFNetServiceUnscheduleFromRunLoop>},
    {"_CFNetServiceCreateDictionaryWithTXTData", host_fn<&CFNetServiceCreateDictionaryWithTXTData>},
    {"_CFNetServiceCreateTXTDataWithDictionary", host_fn<&CFNetServiceCreateTXTDataWithDictionary>},
    {"_CFNetServiceGetTypeID", host_fn<&cf_type_id<kCfNetServiceTypeId>>, HostCallKind::leaf},
    {"_CFNetServiceBrowserCreate", host_fn<&CFNetServiceBrowserCreate>},
    {"_CFNetServiceBrowserSearchForDomains", host_fn<&CFNetServiceBrowserSearchForDomains>},
    {"_CFNetServiceBrowserSearchForServices", host_fn<&CFNetServiceBrowserSearchForServices>},
    {"_CFNetServiceBrowserStopSearch", host_fn<&CFNetServiceBrowserStopSearch>},
    {"_CFNetServiceBrowserInvalidate", host_fn<&CFNetServiceBrowserInvalidate>},
    {"_CFNetServiceBrowserScheduleWithRunLoop", &host_stub_return_void, HostCallKind::leaf},
    {"_CFNetServiceBrowserUnscheduleFromRunLoop", &host_stub_return_void, HostCallKind::leaf},
    {"_CFNetServiceBrowserGetTypeID", host_fn<&cf_type_id<kCfNetServiceBrowserTypeId>>, HostCallKind::leaf},
    {"_CFNetServiceMonitorCreate", host_fn<&CFNetServiceMonitorCreate>},
    {"_CFNetServiceMonitorStart", host_fn<&CFNetServiceMonitorStart>},
    {"_CFNetServiceMonitorStop", host_fn<&CFNetServiceBrowserStopSearch>},
    {"_CFNetServiceMonitorInvalidate", host_fn<&CFNetServiceBrowserInvalidate>},
    {"_CFNetServiceMonitorScheduleWithRunLoop", &host_stub_return_void, HostCallKind::leaf},
    {"_CFNetServiceMonitorUnscheduleFromRunLoop", &host_stub_return_void, HostCallKind::leaf},
    {"_CFNetServiceMonitorGetTypeID", host_fn<&cf_type_id<kCfNetServiceMonitorTypeId>>, HostCallKind::leaf},
};
constexpr HostMethod kServiceMethods[] = {
    {"dealloc", host_fn<&Service_dealloc>},
    {"_vhDeliverError:operation:", host_fn<&Service_deliverError>},
};
constexpr HostMethod kBrowserMethods[] = {
    {"dealloc", host_fn<&Browser_dealloc>},
};
constexpr HostClassDescriptor kNetServiceClasses[] = {
    {"__CFNetService", {}, kServiceMethods, "NSObject"},
    {"__CFNetServiceBrowser", {}, kBrowserMethods, "NSObject"},
    {"__CFNetServiceMonitor", {}, kBrowserMethods, "NSObject"},
};

}  // namespace

std::span<const HostFunctionEntry> cfnetwork_net_service_functions() { return kNetServiceFunctions; }
std::span<const HostClassDescriptor> cfnetwork_net_service_classes() { return kNetServiceClasses; }

}  // namespace vh
