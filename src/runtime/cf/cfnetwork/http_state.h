// The host state of a CFHTTPMessage, shared by the message and authentication functions.
#pragma once
#include <cstdint>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/foundation/http_rules.h"
#include "runtime/objc/store.h"

namespace vh {

struct CfHttpMessageState {
  std::string method;
  std::string version;
  HttpHeaderFields header_fields;  // no two names equal ignoring ASCII case
  GuestAddr url = 0;               // an NSURL, retained; 0 when none
  GuestAddr body = 0;              // an NSData, retained; 0 when none
  int32_t status_code = 0;         // only requests are made
};
VH_HOST_STATE_ACCESSORS(CfHttpMessageState, cfhttpmessage)

}  // namespace vh
