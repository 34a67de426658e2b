/*
 * Stands in for URL protocols with fixed answers: the class lookup finds nothing, starting a load
 * panics so that a caller which skipped the lookup is noticed, and the remaining calls do nothing.
 */
#include "runtime/foundation/minimal_url_protocol.h"

#include "common/panic.h"

namespace vh {

std::optional<GuestAddr> ns_url_protocol_class_for_request(Environment&, GuestAddr) { return std::nullopt; }

void ns_url_protocol_start_loading(Environment&, GuestAddr, GuestAddr, GuestAddr) {
  panic("URL loading through an NSURLProtocol class is not implemented");
}

void ns_url_protocol_stop_loading(Environment&, GuestAddr) {}
void ns_url_protocol_detach_connection(Environment&, GuestAddr) {}
void ns_url_request_properties_copy(Environment&, GuestAddr, GuestAddr) {}
void ns_url_request_properties_drop(Environment&, GuestAddr) {}

}  // namespace vh
