// URL protocols: NSURLProtocol's class registry and per-request properties, the base class's
// state, and the private client whose instances turn a protocol's reports into the connection
// delegate's messages. The connection and request code (url_request.cpp) reaches them through
// the six operations below; a request that no registered class accepts fails offline there.
#pragma once
#include <optional>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host state of an NSURLProtocol instance; each field holds one reference (0 for nil).
struct NsUrlProtocolState {
  GuestAddr request = 0;
  GuestAddr cached_response = 0;
  GuestAddr client = 0;
};
VH_HOST_STATE_ACCESSORS(NsUrlProtocolState, nsurlprotocol)

// The host state of a _NSURLConnectionProtocolClient: its connection, without a reference of
// its own; 0 once the connection is gone.
struct NsUrlProtocolClientState {
  GuestAddr connection = 0;
};
VH_HOST_STATE_ACCESSORS(NsUrlProtocolClientState, urlprotocol_client)

// The registered protocol class that accepts the request, the newest registration asked first.
std::optional<GuestAddr> ns_url_protocol_class_for_request(Environment& env, GuestAddr request);
// Makes the connection's protocol instance and its client and queues startLoading for a later
// run-loop turn of the calling thread; an earlier instance of the connection is released.
void ns_url_protocol_start_loading(Environment& env, GuestAddr connection, GuestAddr protocol_class,
                                   GuestAddr request);
// Sends stopLoading to the connection's protocol instance, when it has one.
void ns_url_protocol_stop_loading(Environment& env, GuestAddr connection);
// Forgets and releases the connection's protocol instance and cuts its client off.
void ns_url_protocol_detach_connection(Environment& env, GuestAddr connection);
// Gives the copy the source request's protocol properties, retaining each value.
void ns_url_request_properties_copy(Environment& env, GuestAddr source, GuestAddr copy);
// Drops a request's protocol properties, releasing each value.
void ns_url_request_properties_drop(Environment& env, GuestAddr request);

std::span<const HostClassDescriptor> foundation_urlprotocol_classes();

}  // namespace vh
