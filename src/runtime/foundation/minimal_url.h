// The least of NSURL that the Foundation additions read files through, until the URL subsystem
// replaces it: an URL keeps its absolute text; file URLs are "file://localhost" and the
// percent-encoded path.
#pragma once
#include <optional>
#include <span>
#include <string>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct NsUrlState {
  std::string text;
};
VH_HOST_STATE_ACCESSORS(NsUrlState, nsurl)

// The absolute text of a URL object, or nothing for an object without URL state.
std::optional<std::string> ns_url_string(Environment& env, GuestAddr obj);

std::span<const HostClassDescriptor> foundation_minimal_url_classes();

}  // namespace vh
