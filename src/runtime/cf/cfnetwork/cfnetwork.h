// CFNetwork on a device without network: HTTP request messages that are built, authenticated
// and serialised, authentication objects read from challenges, and HTTP read streams that fail
// on open and report it on the next main-run-loop pass. Each kind is a host class with host state.
#pragma once
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct CfHttpMessageState;

// ---- module tables ----
std::span<const HostFunctionEntry> cfnetwork_http_message_functions();
std::span<const HostClassDescriptor> cfnetwork_http_message_classes();
std::span<const HostFunctionEntry> cfnetwork_http_auth_functions();
std::span<const HostClassDescriptor> cfnetwork_http_auth_classes();
std::span<const HostFunctionEntry> cfnetwork_read_stream_functions();
std::span<const HostFunctionEntry> cfnetwork_read_stream_cf_functions();
std::span<const HostClassDescriptor> cfnetwork_read_stream_classes();

// The message's state; fatal "FUNCTION called with 0x<address>, which is not a CFHTTPMessage" for any
// other object, naming the function the app called.
CfHttpMessageState& cf_http_message_state(Environment& env, GuestAddr message);
// The message's state, or nullptr for any other object.
CfHttpMessageState* cf_http_message_state_or_null(Environment& env, GuestAddr message);

// The main run loop's stream step: delivers each listed stream's pending error event (once per
// open) to a client that asked for it; true when a callback ran.
bool cf_read_streams_fire(Environment& env);

}  // namespace vh
