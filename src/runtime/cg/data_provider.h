// CGDataProvider objects: names of bytes in guest memory (made over the app's buffer, over an
// NSData, or by reading a sequential stream into an NSData), read again each time they are used.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host record of a CGDataProvider object.
struct CgDataProviderState {
  GuestAddr data = 0;          // first byte
  uint32_t length = 0;         // bytes
  GuestAddr info = 0;          // the app's pointer, passed back to the release callback
  GuestAddr release_callback = 0;  // called at dealloc with (info, data, length); 0 none
  GuestAddr retained_data = 0;     // an NSData held with one reference; 0 none
};

// objc_host_object_get_cgdataprovider / objc_host_object_insert_cgdataprovider.
VH_HOST_STATE_ACCESSORS(CgDataProviderState, cgdataprovider)

// The provider's record; nullptr for any other object.
const CgDataProviderState* cg_data_provider_state(Environment& env, GuestAddr provider);
// A new provider (count 1) over an NSData whose one reference it takes over; the data's bytes are
// its bytes.
GuestAddr cg_data_provider_new_over_data(Environment& env, GuestAddr data, GuestAddr info = 0,
                                         GuestAddr release_info = 0);
// A host copy of the provider's bytes, read from guest memory now.
std::vector<uint8_t> cg_data_provider_bytes(Environment& env, const CgDataProviderState& provider);

std::span<const HostFunctionEntry> cg_data_provider_functions();
std::span<const HostClassDescriptor> cg_data_provider_classes();

}  // namespace vh
