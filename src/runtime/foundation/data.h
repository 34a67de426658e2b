// Foundation's byte buffers: NSData and NSMutableData. The bytes live in a guest-heap block, so
// bytes and mutableBytes hand the app a real guest pointer it may keep; the host keeps where
// they are, how many are valid and how large the block is.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct NsDataState {
  GuestAddr bytes = 0;
  GuestSize length = 0;
  GuestSize capacity = 0;
  bool owns_buffer = true;  // freed with the object and when replaced; may grow in place
};
VH_HOST_STATE_ACCESSORS(NsDataState, nsdata)

// A new instance of cls holding a copy of the bytes, +1.
GuestAddr ns_data_new_with_bytes(Environment& env, GuestAddr cls, std::span<const uint8_t> bytes);
// A host copy of any data object's bytes (through bytes and length for objects without state).
std::vector<uint8_t> ns_data_bytes(Environment& env, GuestAddr obj);
// Makes the buffer hold at least `required` bytes and be owned by the object.
void ns_data_reserve(Environment& env, GuestAddr obj, uint64_t required);
// The whole file at the guest path (an NSString), or nothing.
std::optional<std::vector<uint8_t>> ns_data_read_file(Environment& env, GuestAddr path);
// The whole file at a guest path given as text: nothing for a path the guest file system does not
// map, a folder or a host read error.
std::optional<std::vector<uint8_t>> ns_read_guest_file(Environment& env, std::string_view path);
// Writes the bytes to the guest path: in place, or with atomically through a temporary file in
// the same folder renamed over the target. False for unmapped or read-only paths and host errors.
bool ns_write_guest_file(Environment& env, GuestAddr path, std::span<const uint8_t> bytes, bool atomically);

std::span<const HostClassDescriptor> foundation_data_classes();

}  // namespace vh
