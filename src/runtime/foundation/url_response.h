// URL responses the app makes itself (there is no network to answer with one): NSURLResponse and
// NSHTTPURLResponse, their fixed HTTP status texts, and NSMutableURLRequest's
// setAllHTTPHeaderFields:. The classes are declared without methods; every method comes as a
// host category merged in at start-up.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

// The host state of an NSURLResponse or NSHTTPURLResponse; each object field holds one reference.
struct NsUrlResponseState {
  int64_t expected_content_length = -1;  // -1: no length
  GuestAddr url = 0;
  GuestAddr mime_type = 0;
  GuestAddr text_encoding_name = 0;
  int32_t status_code = 200;
  GuestAddr header_fields = 0;  // an NSDictionary, or nil
};
VH_HOST_STATE_ACCESSORS(NsUrlResponseState, nsurlresponse)

// The lower-case text of an HTTP status code; "server error" for every code not in the table.
std::string_view http_status_text(int32_t code);

std::span<const HostClassDescriptor> foundation_url_response_classes();
std::span<const HostCategoryDescriptor> foundation_url_response_categories();

}  // namespace vh
