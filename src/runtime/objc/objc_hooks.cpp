#include "runtime/objc/objc_hooks.h"

#include "runtime/core/env.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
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

}  // namespace vh
