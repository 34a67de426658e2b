// URL requests and connections on a device without network. A request is a record of the fields
// the app sets and is never sent anywhere; a connection hands its request to a URL protocol
// class that accepts it, or fails with the offline error on a later turn of the run loop of the
// thread that started it. Nothing here opens a socket or resolves a name.
#pragma once
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host state of an NSURLRequest or NSMutableURLRequest; the object fields hold one reference.
struct NsUrlRequestState {
  std::string method = "GET";
  // Names keep the case they were given in; no two names match without regard to A-Z case.
  std::vector<std::pair<std::string, std::string>> headers;
  uint32_t cache_policy = 0;
  uint32_t network_service_type = 0;
  GuestAddr main_document_url = 0;
  bool handle_cookies = true;
  bool use_pipelining = false;
  double timeout = 60.0;
  GuestAddr url = 0;
  GuestAddr body = 0;
  GuestAddr body_stream = 0;
};
VH_HOST_STATE_ACCESSORS(NsUrlRequestState, nsurlrequest)

// The host state of an NSURLConnection; request and delegate hold one reference.
struct NsUrlConnectionState {
  GuestAddr request = 0;
  GuestAddr delegate = 0;
  bool cancelled = false;
  // setDelegateQueue:'s queue (retained): the delegate's messages then run as its operations, each
  // after the one before it; the last of them while it lives (not retained: it holds the
  // connection as its argument).
  GuestAddr delegate_queue = 0;
  GuestAddr last_delegate_operation = 0;
};
VH_HOST_STATE_ACCESSORS(NsUrlConnectionState, nsurlconnection)

// Sends a delegate message of the connection, (connection, args...): at once, or as an operation
// on the connection's delegate queue when it has one.
void ns_url_connection_send_delegate(Environment& env, GuestAddr connection, GuestAddr delegate, GuestAddr selector,
                                     std::span<const uint32_t> args);

// The offline error every failing load reports (NSURLErrorDomain -1009), autoreleased.
GuestAddr ns_url_offline_error(Environment& env);

std::span<const HostClassDescriptor> foundation_url_request_classes();

}  // namespace vh
