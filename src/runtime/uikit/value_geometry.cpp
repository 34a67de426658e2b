// UIKit's additions to NSValue: values of affine transforms and edge insets, kept as their bytes
// under their type encodings beside Foundation's points, sizes and rectangles.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/geometry_values.h"
#include "runtime/foundation/value.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/exports.h"

namespace vh {

namespace {

template <class T>
GuestAddr value_of(Environment& env, GuestAddr cls, const T& v) {
  std::vector<uint8_t> bytes(sizeof(T));
  std::memcpy(bytes.data(), &v, sizeof(T));
  return ns_value_new_autoreleased(env, cls, std::move(bytes), std::string(T::objc_type));
}
// The stored bytes read as T: zeros past the bytes the value holds (a value of another type, or
// none), as the phone answers for a value of another size.
template <class T>
T stored(Environment& env, GuestAddr self) {
  std::vector<uint8_t> bytes(sizeof(T), 0);
  if (const NsValueState* s = objc_host_object_get_nsvalue(objc_runtime(env), self))
    std::memcpy(bytes.data(), s->bytes.data(), std::min(s->bytes.size(), bytes.size()));
  T v;
  std::memcpy(&v, bytes.data(), sizeof(T));
  return v;
}

GuestAddr NSValue_valueWithCGAffineTransform(Environment& env, GuestAddr cls, GuestAddr, CGAffineTransform t) {
  return value_of(env, cls, t);
}
GuestAddr NSValue_valueWithUIEdgeInsets(Environment& env, GuestAddr cls, GuestAddr, UIEdgeInsets e) {
  return value_of(env, cls, e);
}
CGAffineTransform NSValue_CGAffineTransformValue(Environment& env, GuestAddr self, GuestAddr) {
  return stored<CGAffineTransform>(env, self);
}
UIEdgeInsets NSValue_UIEdgeInsetsValue(Environment& env, GuestAddr self, GuestAddr) {
  return stored<UIEdgeInsets>(env, self);
}

constexpr HostMethod kValueClassMethods[] = {
    {"valueWithCGAffineTransform:", host_fn<&NSValue_valueWithCGAffineTransform>},
    {"valueWithUIEdgeInsets:", host_fn<&NSValue_valueWithUIEdgeInsets>},
};
constexpr HostMethod kValueMethods[] = {
    {"CGAffineTransformValue", host_fn<&NSValue_CGAffineTransformValue>},
    {"UIEdgeInsetsValue", host_fn<&NSValue_UIEdgeInsetsValue>},
};
constexpr HostCategoryDescriptor kValueCategories[] = {
    {"NSValue", kValueClassMethods, kValueMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> uikit_value_geometry_categories() { return kValueCategories; }

}  // namespace vh
