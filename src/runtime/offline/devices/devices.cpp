// The devices module's shared state, the run-loop step and its class table.
#include "runtime/offline/devices/devices.h"

#include <optional>
#include <vector>

#include "runtime/core/env.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/offline/devices/devices_internal.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

DevicesState& devices_state(Environment& env) { return env_state<DevicesState>(env); }

void devices_encode_doubles(Environment& env, GuestAddr coder, std::span<const std::string_view> keys,
                            std::span<const double> values) {
  for (size_t i = 0; i < keys.size() && i < values.size(); i++)
    objc_send_named(env, coder, "encodeObject:forKey:",
                    {ns_number_new_autoreleased(env, NumberValue::of_double(values[i])), ns_string_intern(env, keys[i])});
}
void devices_decode_doubles(Environment& env, GuestAddr coder, std::span<const std::string_view> keys,
                            std::span<double* const> values) {
  for (size_t i = 0; i < keys.size() && i < values.size(); i++) {
    GuestAddr n = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, keys[i])});
    if (std::optional<NumberValue> value = ns_number_value_of(env, n)) *values[i] = ns_number_to_double(*value);
  }
}

void devices_install_tick(Environment& env) { ns_run_loop_state(env).cl_devices_tick = &cl_devices_tick; }

void cl_devices_tick(Environment& env) {
  cl_devices_location_tick(env);
  cl_devices_motion_tick(env);
}

std::span<const HostClassDescriptor> devices_classes() {
  static const std::vector<HostClassDescriptor> kClasses =
      objc_join_class_tables({devices_location_classes(), devices_motion_classes()});
  return kClasses;
}

}  // namespace vh
