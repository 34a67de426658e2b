#include "runtime/objc/objc_hooks.h"

#include "runtime/core/env.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/thread_state.h"
#include "runtime/objc/unwind.h"

namespace vh {

std::optional<GuestAddr> objc_ehtype_record(Environment& env, std::string_view class_name) {
  return objc_make_ehtype(env, class_name);
}

std::optional<GuestAddr> objc_class_address(Environment& env, std::string_view name) {
  return objc_find_class_by_name(objc_runtime(env), name);
}

std::optional<GuestAddr> objc_metaclass_address(Environment& env, std::string_view name) {
  auto meta = objc_class_or_metaclass_by_name(objc_runtime(env), name, true);
  if (meta && *meta) return meta;
  return std::nullopt;
}

std::optional<std::string> objc_live_object_class_name(Environment& env, GuestAddr value) {
  ObjcRuntime& rt = objc_runtime(env);
  if (!value || !rt.retain_counts.find(value)) return std::nullopt;
  GuestAddr isa = value % 4 == 0 && value >= kGuestLowLimit && value <= kGuestMemorySize - 4 ? env.mem().read_u32(value) : 0;
  return std::string(objc_class_name(rt, isa));
}

void objc_install_core_hooks(Environment& env) {
  CoreHooks& h = env.hooks;
  h.class_address = &objc_class_address;
  h.metaclass_address = &objc_metaclass_address;
  h.class_or_placeholder = &objc_class_by_name_or_placeholder;
  h.ehtype_record = &objc_ehtype_record;
  h.send_fast_path = &objc_send_fast_path;
  h.restart_interrupted_send = &objc_restart_interrupted_send;
  h.live_object_class_name = &objc_live_object_class_name;
  h.take_fast_send_counts = &objc_take_fast_send_counts;
  h.release_object = &objc_release;
  h.swap_thread_cells.push_back([](Environment& env, ThreadCells& cells) {
    ObjcThreadState& parked = cells.get<ObjcThreadState>();
    objc_swap_autorelease_stack(env, parked.pools);
    unwind_swap_thread_state(env, parked.exceptions);
  });
}

}  // namespace vh
