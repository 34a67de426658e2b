#include "runtime/foundation/minimal_error.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

namespace {

struct MinimalErrorState {
  GuestAddr domain = 0;       // owned NSString
  int32_t code = 0;
  GuestAddr description = 0;  // owned NSString
};

MinimalErrorState* state(Environment& env, GuestAddr self) {
  return objc_host_object_get<MinimalErrorState>(objc_runtime(env), self);
}

GuestAddr NSError_domain(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->domain : 0;
}
int32_t NSError_code(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->code : 0;
}
GuestAddr NSError_localizedDescription(Environment& env, GuestAddr self, GuestAddr) {
  auto* s = state(env, self);
  return s ? s->description : 0;
}
void NSError_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (auto* s = state(env, self)) {
    const MinimalErrorState owned = *s;
    objc_release(env, owned.domain);
    objc_release(env, owned.description);
  }
  objc_free_object(env, self);
}

constexpr HostMethod kInstance[] = {
    {"domain", host_fn<&NSError_domain>},
    {"code", host_fn<&NSError_code>},
    {"localizedDescription", host_fn<&NSError_localizedDescription>},
    {"dealloc", host_fn<&NSError_dealloc>},
};
constexpr HostClassDescriptor kClasses[] = {{"NSError", {}, kInstance, "NSObject"}};

}  // namespace

GuestAddr ns_error_new(Environment& env, std::string_view domain, int32_t code, std::string_view description) {
  const GuestAddr err = objc_alloc_instance(env, objc_class_by_name(env, "NSError"));
  objc_host_object_insert(objc_runtime(env), err,
                          MinimalErrorState{ns_string_from_utf8(env, domain), code,
                                            ns_string_from_utf8(env, description)});
  return objc_autorelease(env, err);
}

std::span<const HostClassDescriptor> foundation_minimal_error_classes() { return kClasses; }

}  // namespace vh
