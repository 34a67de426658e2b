// CFNetwork on a device without network: HTTP request messages that are built, authenticated
// and serialised, authentication objects read from challenges, and HTTP read streams that fail
// on open and report it on the next main-run-loop pass. Each kind is a host class with host state.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct CfHttpMessageState;

// The numbers CFGetTypeID and the GetTypeID functions answer for CFNetwork's objects.
inline constexpr uint32_t kCfHttpMessageTypeId = 282, kCfHttpAuthenticationTypeId = 283, kCfHostTypeId = 284,
                          kCfNetServiceTypeId = 285, kCfNetServiceBrowserTypeId = 286,
                          kCfNetServiceMonitorTypeId = 287;

// ---- module tables ----
std::span<const HostFunctionEntry> cfnetwork_http_message_functions();
std::span<const HostClassDescriptor> cfnetwork_http_message_classes();
std::span<const HostFunctionEntry> cfnetwork_http_auth_functions();
std::span<const HostClassDescriptor> cfnetwork_http_auth_classes();
std::span<const HostFunctionEntry> cfnetwork_read_stream_functions();
std::span<const HostFunctionEntry> cfnetwork_read_stream_cf_functions();
std::span<const HostClassDescriptor> cfnetwork_read_stream_classes();
std::span<const HostFunctionEntry> cfnetwork_net_service_functions();
std::span<const HostClassDescriptor> cfnetwork_net_service_classes();
std::span<const HostFunctionEntry> cfnetwork_stream_functions();
std::span<const HostFunctionEntry> cfnetwork_ftp_listing_functions();
std::span<const HostFunctionEntry> cfnetwork_proxy_functions();
std::span<const HostClassDescriptor> cfnetwork_proxy_classes();

// The message's state; fatal "FUNCTION called with 0x<address>, which is not a CFHTTPMessage" for any
// other object, naming the function the app called.
CfHttpMessageState& cf_http_message_state(Environment& env, GuestAddr message);
// The message's state, or nullptr for any other object.
CfHttpMessageState* cf_http_message_state_or_null(Environment& env, GuestAddr message);

// The proxy list of a device without proxies: a new array (+1) of one dictionary whose
// kCFProxyTypeKey is kCFProxyTypeNone.
GuestAddr cf_network_no_proxies(Environment& env);

// The main run loop's stream step: delivers each listed stream's pending error event (once per
// open) to a client that asked for it; true when a callback ran.
bool cf_read_streams_fire(Environment& env);

}  // namespace vh
