// The URL-protocol operations that the connection and request code calls, in their least form:
// no protocol class can be registered yet, so no request finds one, and there are no protocol
// instances or request properties to start, stop, detach, copy or drop. URL protocols proper
// (NSURLProtocol, its registry and client) replace this module under the same names.
#pragma once
#include <optional>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// The registered protocol class that accepts the request, newest first; none here.
std::optional<GuestAddr> ns_url_protocol_class_for_request(Environment& env, GuestAddr request);
// Starts a protocol instance for the connection; unreachable while no class can be found.
void ns_url_protocol_start_loading(Environment& env, GuestAddr connection, GuestAddr protocol_class,
                                   GuestAddr request);
// Sends stopLoading to the connection's protocol instance, when it has one.
void ns_url_protocol_stop_loading(Environment& env, GuestAddr connection);
// Forgets and releases the connection's protocol instance, when it has one.
void ns_url_protocol_detach_connection(Environment& env, GuestAddr connection);
// Copies the source request's protocol properties to the copy, retaining each value.
void ns_url_request_properties_copy(Environment& env, GuestAddr source, GuestAddr copy);
// Drops a request's protocol properties, releasing each value.
void ns_url_request_properties_drop(Environment& env, GuestAddr request);

}  // namespace vh
