// The devices module's shared state, the run-loop step and its class table.
#include "runtime/offline/devices/devices.h"

#include <vector>

#include "runtime/core/env.h"
#include "runtime/foundation/runloop.h"
#include "runtime/offline/devices/devices_internal.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

DevicesState& devices_state(Environment& env) { return env_state<DevicesState>(env); }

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
