// The host state of a CFHTTPMessage, shared by the message and authentication functions.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/foundation/http_rules.h"
#include "runtime/objc/store.h"

namespace vh {

struct CfHttpMessageState {
  std::string method;              // a request's; empty for a response
  std::string version;
  HttpHeaderFields header_fields;  // no two names equal ignoring ASCII case
  GuestAddr url = 0;               // an NSURL, retained; 0 when none
  GuestAddr body = 0;              // an NSData, retained; 0 when none (then the read body counts)
  int32_t status_code = 0;         // a response's
  bool is_request = true;
  bool header_complete = true;     // false while an empty message waits for the rest of its head
  bool malformed = false;          // the appended bytes were no HTTP message
  std::optional<std::string> target;       // the request target as read, for a message read from bytes
  std::optional<std::string> status_line;  // a response's start line
  std::vector<uint8_t> pending;    // bytes of an incomplete head
  std::vector<uint8_t> read_body;  // body bytes appended after the head
};
VH_HOST_STATE_ACCESSORS(CfHttpMessageState, cfhttpmessage)

}  // namespace vh
