/*
 * Lets app classes take over URL loads. Classes register here, and for a new load they are asked
 * newest first; the one that accepts is instantiated for the connection, with a private client
 * object to report to. The client turns those reports into messages to the connection's delegate.
 * Three tables in UrlLoadingState tie this together: the class list, the property lists by request
 * address, and the protocol instance by connection address. A connection is started, perhaps
 * stopped, and finally detached, which clears the client's plain address of it. Guest references
 * are counted by hand throughout.
 */
#include "runtime/foundation/urlprotocol.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/url_loading_state.h"
#include "runtime/foundation/url_request.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

UrlLoadingState& url_loading_state(Environment& env) { return env_state<UrlLoadingState>(env); }

namespace {

constexpr std::string_view kClientClass = "_NSURLConnectionProtocolClient";

// The class pointer is the first 32-bit word of a guest object, so obj must not be nil here.
GuestAddr isa_of(Environment& env, GuestAddr obj) { return env_cpu(env).memory().read_u32(obj); }
NsUrlProtocolState* protocol_state(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsurlprotocol(objc_runtime(env), obj) : nullptr;
}
GuestWords send(Environment& env, GuestAddr receiver, std::string_view sel, std::initializer_list<uint32_t> args = {}) {
  return objc_send_message(env, receiver, objc_intern_selector(env, sel), args);
}

// ---- NSURLProtocol class methods -----------------------------------------------------------

bool NSURLProtocol_registerClass(Environment& env, GuestAddr, GuestAddr, GuestAddr cls) {
  // A nil class, or one outside the NSURLProtocol hierarchy, is refused with NO and the list stays
  // as it was.
  if (!cls || !objc_class_inherits(objc_runtime(env), cls, objc_class_by_name(env, "NSURLProtocol"))) return false;
  std::vector<GuestAddr>& classes = url_loading_state(env).url_protocol_classes;
  // Erasing first keeps one entry per class and moves a class registered again to the end, where
  // the search starts. With A, B in the list, registering A gives B, A, so A is asked first.
  std::erase(classes, cls);
  classes.push_back(cls);
  return true;
}

void NSURLProtocol_unregisterClass(Environment& env, GuestAddr, GuestAddr, GuestAddr cls) {
  // Protocol instances already made for a connection stay in url_protocol_by_connection; this
  // affects later searches.
  std::erase(url_loading_state(env).url_protocol_classes, cls);
}

// The base class accepts nothing, so a registered subclass that does not override this is passed
// over.
bool NSURLProtocol_canInitWithRequest(Environment&, GuestAddr, GuestAddr, GuestAddr) { return false; }
// The request goes back without an extra reference; NSURLProtocol_init takes its own when it
// stores it.
GuestAddr NSURLProtocol_canonicalRequestForRequest(Environment&, GuestAddr, GuestAddr, GuestAddr request) {
  return request;
}
bool NSURLProtocol_requestIsCacheEquivalent(Environment& env, GuestAddr, GuestAddr, GuestAddr a, GuestAddr b) {
  return ns_object_is_equal(env, a, b);
}

// Looks the list up without creating one; null means no property was ever set on this request. The
// pointer leads into the shared table, so it must not be used after that request's entry is
// erased.
std::vector<UrlRequestProperty>* properties_of(Environment& env, GuestAddr request) {
  auto& all = url_loading_state(env).url_request_properties;
  auto it = all.find(request);
  return it == all.end() ? nullptr : &it->second;
}

GuestAddr NSURLProtocol_propertyForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key, GuestAddr request) {
  // Keys are compared by their UTF-8 text, so two different string objects with the same
  // characters name the same property.
  const std::string k = ns_string_to_utf8(env, key);
  if (std::vector<UrlRequestProperty>* list = properties_of(env, request))
    for (const UrlRequestProperty& p : *list)
      if (p.key == k) return p.value;
  // A missing key and a key stored with nil both answer 0.
  return 0;
}

// Takes the key's property out of the request's list; its value (0 when none or nil).
GuestAddr take_property(std::vector<UrlRequestProperty>& list, const std::string& key) {
  // The list's reference passes to the caller, which has to release the value.
  auto it = std::find_if(list.begin(), list.end(), [&](const UrlRequestProperty& p) { return p.key == key; });
  if (it == list.end()) return 0;
  const GuestAddr old = it->value;
  list.erase(it);
  return old;
}

void NSURLProtocol_setProperty(Environment& env, GuestAddr, GuestAddr, GuestAddr value, GuestAddr key,
                               GuestAddr request) {
  std::string k = ns_string_to_utf8(env, key);
  // The new value is retained before the old one is released: setting the same object again could
  // otherwise free it in between.
  objc_retain(env, value);
  // Indexing creates the request's list on its first property.
  std::vector<UrlRequestProperty>& list = url_loading_state(env).url_request_properties[request];
  const GuestAddr old = take_property(list, k);
  list.push_back({std::move(k), value});
  // Released last, when the list is already complete, because a release can run a guest dealloc
  // that comes back to these methods.
  objc_release(env, old);
}

void NSURLProtocol_removePropertyForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key, GuestAddr request) {
  const std::string k = ns_string_to_utf8(env, key);
  // The entry leaves the list before its value is released, so the list never names a freed
  // object. A list that becomes empty stays in the table until the request's properties are
  // dropped.
  if (std::vector<UrlRequestProperty>* list = properties_of(env, request)) objc_release(env, take_property(*list, k));
}

// ---- NSURLProtocol instances ---------------------------------------------------------------

GuestAddr NSURLProtocol_init(Environment& env, GuestAddr self, GuestAddr, GuestAddr request, GuestAddr cached,
                             GuestAddr client) {
  NsUrlProtocolState st{objc_retain(env, request), objc_retain(env, cached), objc_retain(env, client)};
  std::optional<NsUrlProtocolState> old;
  // The old fields are copied out because the insert below puts the new state in their place. They
  // are released only after that, so a second init with the same objects does not free them.
  if (NsUrlProtocolState* s = protocol_state(env, self)) old = *s;
  objc_host_object_insert_nsurlprotocol(objc_runtime(env), self, st);
  if (old)
    for (GuestAddr obj : {old->request, old->cached_response, old->client}) objc_release(env, obj);
  return self;
}

// One getter body for the three fields. The object is returned without an extra reference, and an
// instance that was never initialised answers nil.
template <auto Field>
GuestAddr protocol_field(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlProtocolState* s = protocol_state(env, self);
  return s ? s->*Field : 0;
}

// The message names the receiver's real class, so a subclass Foo without the method reports "-[Foo
// startLoading]: ...".
[[noreturn]] void NSURLProtocol_mustOverride(Environment& env, GuestAddr self, GuestAddr cmd) {
  env_guest_crash(env, "-[" + std::string(objc_class_name(objc_runtime(env), isa_of(env, self))) + " " +
                           objc_selector_name(env, cmd) + "]: NSURLProtocol subclasses must override this method");
}
void NSURLProtocol_abstract(Environment& env, GuestAddr self, GuestAddr cmd) { NSURLProtocol_mustOverride(env, self, cmd); }

void NSURLProtocol_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (NsUrlProtocolState* s = protocol_state(env, self)) {
    // Worked from a copy, since releasing these objects can run guest code while the stored state
    // is still attached. The instance itself is freed last.
    const NsUrlProtocolState st = *s;
    for (GuestAddr obj : {st.request, st.cached_response, st.client}) objc_release(env, obj);
  }
  objc_free_object(env, self);
}

// ---- the client ----------------------------------------------------------------------------

// Sends the delegate message with (connection, args...) while the client's connection is alive,
// not cancelled, has a delegate, and the delegate's class chain has the method.
void client_forward(Environment& env, GuestAddr client, std::string_view selector, std::initializer_list<uint32_t> args) {
  ObjcRuntime& rt = objc_runtime(env);
  const NsUrlProtocolClientState* k = objc_host_object_get_urlprotocol_client(rt, client);
  const GuestAddr connection = k ? k->connection : 0;
  const NsUrlConnectionState* c = connection ? objc_host_object_get_nsurlconnection(rt, connection) : nullptr;
  // A detached client has connection 0 and stops here, so late reports from a protocol are dropped
  // silently, as they are after a cancel.
  if (!c || c->cancelled || !c->delegate) return;
  const GuestAddr delegate = c->delegate;
  const GuestAddr sel = objc_intern_selector(env, selector);
  // Delegate methods are optional; one the delegate lacks is skipped instead of being sent.
  if (!objc_cached_method_lookup(rt, isa_of(env, delegate), sel)) return;
  ns_url_connection_send_delegate(env, connection, delegate, sel, std::span<const uint32_t>(args.begin(), args.size()));
}

// The protocol object and the storage policy are ignored: no response is put into a cache here.
void Client_didReceiveResponse(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr response, uint32_t) {
  client_forward(env, self, "connection:didReceiveResponse:", {response});
}
void Client_didLoadData(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr data) {
  client_forward(env, self, "connection:didReceiveData:", {data});
}
// This only tells the delegate. The protocol instance stays in the table until the connection is
// detached.
void Client_didFinishLoading(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  client_forward(env, self, "connectionDidFinishLoading:", {});
}
void Client_didFail(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr error) {
  client_forward(env, self, "connection:didFailWithError:", {error});
}
void Client_wasRedirected(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr request,
                          GuestAddr redirect_response) {
  client_forward(env, self, "connection:willSendRequest:redirectResponse:", {request, redirect_response});
}
void Client_cachedResponseIsValid(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr cached) {
  // Both parts are fetched before the first report. The cached response is then replayed as a
  // whole load, and each report checks the connection again: a delegate that cancels in
  // didReceiveResponse gets neither the data nor the finish message.
  const GuestAddr response = send(env, cached, "response").first;
  const GuestAddr data = send(env, cached, "data").first;
  client_forward(env, self, "connection:didReceiveResponse:", {response});
  client_forward(env, self, "connection:didReceiveData:", {data});
  client_forward(env, self, "connectionDidFinishLoading:", {});
}
// Serves both challenge selectors, and stops the guest with a message instead of leaving the load
// waiting.
void Client_challenge(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {
  env_guest_crash(env, "NSURLProtocol client authentication challenges are not implemented");
}

// Each selector's arguments must match the host function's parameters after env, self and cmd, in
// number and order, since host_fn adapts the call from that signature.
constexpr HostMethod kProtocolClassMethods[] = {
    {"registerClass:", host_fn<&NSURLProtocol_registerClass>},
    {"unregisterClass:", host_fn<&NSURLProtocol_unregisterClass>},
    {"canInitWithRequest:", host_fn<&NSURLProtocol_canInitWithRequest>},
    {"canonicalRequestForRequest:", host_fn<&NSURLProtocol_canonicalRequestForRequest>},
    {"requestIsCacheEquivalent:toRequest:", host_fn<&NSURLProtocol_requestIsCacheEquivalent>},
    {"propertyForKey:inRequest:", host_fn<&NSURLProtocol_propertyForKey>},
    {"setProperty:forKey:inRequest:", host_fn<&NSURLProtocol_setProperty>},
    {"removePropertyForKey:inRequest:", host_fn<&NSURLProtocol_removePropertyForKey>},
};
constexpr HostMethod kProtocolInstanceMethods[] = {
    {"initWithRequest:cachedResponse:client:", host_fn<&NSURLProtocol_init>},
    {"request", host_fn<&protocol_field<&NsUrlProtocolState::request>>},
    {"cachedResponse", host_fn<&protocol_field<&NsUrlProtocolState::cached_response>>},
    {"client", host_fn<&protocol_field<&NsUrlProtocolState::client>>},
    {"startLoading", host_fn<&NSURLProtocol_abstract>},
    {"stopLoading", host_fn<&NSURLProtocol_abstract>},
    {"dealloc", host_fn<&NSURLProtocol_dealloc>},
};
constexpr HostMethod kClientInstanceMethods[] = {
    {"URLProtocol:didReceiveResponse:cacheStoragePolicy:", host_fn<&Client_didReceiveResponse>},
    {"URLProtocol:didLoadData:", host_fn<&Client_didLoadData>},
    {"URLProtocolDidFinishLoading:", host_fn<&Client_didFinishLoading>},
    {"URLProtocol:didFailWithError:", host_fn<&Client_didFail>},
    {"URLProtocol:wasRedirectedToRequest:redirectResponse:", host_fn<&Client_wasRedirected>},
    {"URLProtocol:cachedResponseIsValid:", host_fn<&Client_cachedResponseIsValid>},
    {"URLProtocol:didReceiveAuthenticationChallenge:", host_fn<&Client_challenge>},
    {"URLProtocol:didCancelAuthenticationChallenge:", host_fn<&Client_challenge>},
};
// The client is registered under the same constant that ns_url_protocol_start_loading looks up, so
// the two names cannot drift apart.
constexpr HostClassDescriptor kUrlprotocolClasses[] = {
    {"NSURLProtocol", kProtocolClassMethods, kProtocolInstanceMethods, "NSObject"},
    {kClientClass, {}, kClientInstanceMethods, "NSObject"},
};

}  // namespace

std::optional<GuestAddr> ns_url_protocol_class_for_request(Environment& env, GuestAddr request) {
  // A copy, because canInitWithRequest: runs guest code that may register or unregister classes
  // during the loop.
  const std::vector<GuestAddr> classes = url_loading_state(env).url_protocol_classes;
  // BOOL is one byte, so only the low 8 bits of the returned word count: 0x1200 is NO and 0x1201
  // is YES.
  for (auto it = classes.rbegin(); it != classes.rend(); ++it)
    if (send(env, *it, "canInitWithRequest:", {request}).first & 0xFF) return *it;
  return std::nullopt;
}

void ns_url_protocol_start_loading(Environment& env, GuestAddr connection, GuestAddr protocol_class,
                                   GuestAddr request) {
  // Not retained here; the instance's init keeps the canonical request.
  const GuestAddr canonical = send(env, protocol_class, "canonicalRequestForRequest:", {request}).first;
  const GuestAddr client = objc_alloc_instance(env, objc_class_by_name(env, kClientClass));
  // The connection is stored as a bare address, so ns_url_protocol_detach_connection has to run
  // before that address goes stale.
  objc_host_object_insert_urlprotocol_client(objc_runtime(env), client, {connection});
  const GuestAddr fresh = send(env, protocol_class, "alloc").first;
  // The result of init is kept, not that of alloc, since an init may answer another object. No
  // cached response is offered.
  const GuestAddr instance = send(env, fresh, "initWithRequest:cachedResponse:client:", {canonical, 0, client}).first;
  // The base init has retained the client, so the reference from its allocation is given up and
  // the instance keeps it alive.
  objc_release(env, client);
  // The map holds one reference per connection: an instance from an earlier start is let go.
  GuestAddr& slot = url_loading_state(env).url_protocol_by_connection[connection];
  // The new instance is in place before the earlier one is released, so a dealloc run by that
  // release already finds the new one.
  const GuestAddr earlier = std::exchange(slot, instance);
  if (earlier != instance) objc_release(env, earlier);
  ns_schedule_perform_after_delay(env, instance, objc_intern_selector(env, "startLoading"), 0, 0.0);
}

void ns_url_protocol_stop_loading(Environment& env, GuestAddr connection) {
  auto& map = url_loading_state(env).url_protocol_by_connection;
  auto it = map.find(connection);
  // The instance stays in the table after this; letting it go is the detach step's work.
  if (it != map.end()) send(env, it->second, "stopLoading");
}

void ns_url_protocol_detach_connection(Environment& env, GuestAddr connection) {
  auto& map = url_loading_state(env).url_protocol_by_connection;
  auto it = map.find(connection);
  if (it == map.end()) return;
  const GuestAddr instance = it->second;
  // Taken out of the table before the release below, whose dealloc may come back here for the same
  // connection.
  map.erase(it);
  // The app may have retained the client, so it can outlive the instance. Its address of the
  // connection is therefore cleared while the instance still leads to it.
  if (NsUrlProtocolState* s = protocol_state(env, instance))
    if (NsUrlProtocolClientState* k = s->client ? objc_host_object_get_urlprotocol_client(objc_runtime(env), s->client)
                                                : nullptr)
      k->connection = 0;
  objc_release(env, instance);
}

void ns_url_request_properties_copy(Environment& env, GuestAddr source, GuestAddr copy) {
  std::vector<UrlRequestProperty>* list = properties_of(env, source);
  if (!list) return;
  // Copied by value before the table is indexed for the copy, because adding an entry may move
  // what the pointer refers to.
  const std::vector<UrlRequestProperty> props = *list;
  for (const UrlRequestProperty& p : props) objc_retain(env, p.value);
  url_loading_state(env).url_request_properties[copy] = props;
}

void ns_url_request_properties_drop(Environment& env, GuestAddr request) {
  auto& all = url_loading_state(env).url_request_properties;
  auto it = all.find(request);
  if (it == all.end()) return;
  // The list is moved out and its entry erased before the releases, so guest deallocs do not see a
  // half-released list. The table is keyed by address, and a stale entry would pass to a later
  // request allocated at the same place.
  const std::vector<UrlRequestProperty> props = std::move(it->second);
  all.erase(it);
  for (const UrlRequestProperty& p : props) objc_release(env, p.value);
}

std::span<const HostClassDescriptor> foundation_urlprotocol_classes() { return kUrlprotocolClasses; }

}  // namespace vh
