// What the devices module's files share.
#pragma once
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct DevicesState;

// A structure result of N doubles in guest form (word-aligned, written word by word through the
// caller's pointer): a coordinate, an acceleration, a rotation rate.
template <size_t N>
struct GuestDoubles {
  uint32_t w[2 * N];
  static constexpr bool guest_words = true;
  GuestDoubles(std::initializer_list<double> values) {
    size_t i = 0;
    for (double v : values) {
      const uint64_t bits = std::bit_cast<uint64_t>(v);
      w[i++] = uint32_t(bits);
      w[i++] = uint32_t(bits >> 32);
    }
  }
};

// Archiving a value object's doubles: each as an NSNumber under its key, and back (a key the
// archive lacks leaves its value as it was).
void devices_encode_doubles(Environment& env, GuestAddr coder, std::span<const std::string_view> keys,
                            std::span<const double> values);
void devices_decode_doubles(Environment& env, GuestAddr coder, std::span<const std::string_view> keys,
                            std::span<double* const> values);

DevicesState& devices_state(Environment& env);
// Makes the main run loop call cl_devices_tick on its passes (from the first manager on).
void devices_install_tick(Environment& env);

void cl_devices_location_tick(Environment& env);
void cl_devices_motion_tick(Environment& env);

std::span<const HostClassDescriptor> devices_location_classes();
std::span<const HostClassDescriptor> devices_motion_classes();

}  // namespace vh
