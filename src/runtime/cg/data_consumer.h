// CGDataConsumer: where a writer's bytes go: the app's callbacks, a mutable data object, or a file
// in the app's own folders (written when the consumer goes away).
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

// The host record of a CGDataConsumer.
struct CgDataConsumerState {
  enum class Kind : uint8_t { Callbacks, Data, File } kind = Kind::Callbacks;
  GuestAddr info = 0, put_bytes = 0, release_consumer = 0;  // Callbacks
  GuestAddr target = 0;        // Data: the mutable data, File: the path string; retained
  std::vector<uint8_t> bytes;  // File: what was put so far
};
VH_HOST_STATE_ACCESSORS(CgDataConsumerState, cgdataconsumer)

// Hands the bytes to the consumer; the count it took (0 for an id that is not a consumer).
uint32_t cg_data_consumer_put(Environment& env, GuestAddr consumer, std::span<const uint8_t> bytes);

std::span<const HostFunctionEntry> cg_data_consumer_functions();
std::span<const HostClassDescriptor> cg_data_consumer_classes();

}  // namespace vh
