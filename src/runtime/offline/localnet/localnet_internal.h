// What the local-networking module's files share.
#pragma once
#include <initializer_list>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct LocalnetState;

LocalnetState& localnet_state(Environment& env);
// Sends a message without arguments and answers r0.
GuestAddr localnet_send(Environment& env, GuestAddr obj, std::string_view selector);
// Whether the delegate is not nil and its class implements the callback.
bool localnet_delegate_implements(Environment& env, GuestAddr delegate, std::string_view selector);
// Queues the callback to the delegate with the object arguments, each kept alive until delivered.
void localnet_defer_callback(Environment& env, GuestAddr delegate, std::string_view selector,
                             std::initializer_list<GuestAddr> arguments);

std::span<const HostClassDescriptor> localnet_session_classes();
std::span<const HostClassDescriptor> localnet_service_classes();

}  // namespace vh
