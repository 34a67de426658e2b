// How a framework module declares the Objective-C classes it implements: one table of
// HostClassDescriptor per module, each class with its class and instance methods as tables of
// (selector, HostFn[, HostCallKind]); methods added to a class declared elsewhere come as HostCategoryDescriptor.
//
//   GuestAddr NSFoo_bar(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t n);
//   constexpr HostMethod kFooInstance[] = {{"bar:", host_fn<&NSFoo_bar>}};
//   constexpr HostClassDescriptor kClasses[] = {{"NSFoo", {}, kFooInstance, "NSObject"}};
//   std::span<const HostClassDescriptor> foundation_foo_classes() { return kClasses; }
//
// and one line for the table in its group's catalog (runtime/objc/catalog.h). A method's
// HostFn receives self in r0 and the selector in r1 like any guest method.
#pragma once
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/abi/host_fn.h"

namespace vh {

struct HostMethod {
  std::string_view selector;
  HostFn function = nullptr;
  // A leaf method (host_fn.h) sent from guest code is answered with its send inside the CPU's
  // interrupt hook: {"count", host_fn<&NSFoo_count>, HostCallKind::leaf}.
  HostCallKind kind = HostCallKind::normal;
  // The type encoding the adapter derived from the function's C++ signature; null for a shared
  // body bound as a plain HostFn, whose signature is synthesised from the selector.
  const char* types = nullptr;

  constexpr HostMethod() = default;
  constexpr HostMethod(std::string_view s, HostFn f, HostCallKind k = HostCallKind::normal)
      : selector(s), function(f), kind(k) {}
  constexpr HostMethod(std::string_view s, TypedHostFn f, HostCallKind k = HostCallKind::normal)
      : selector(s), function(f.fn), kind(k), types(f.method_types) {}
};

struct HostClassDescriptor {
  std::string_view name;
  std::span<const HostMethod> class_methods;
  std::span<const HostMethod> instance_methods;
  std::string_view superclass;  // empty for a root class (NSObject, NSProxy)
};

struct HostCategoryDescriptor {
  std::string_view class_name;  // the host class it extends
  std::span<const HostMethod> class_methods;
  std::span<const HostMethod> instance_methods;
};

using HostClassTable = std::span<const HostClassDescriptor>;
using HostCategoryList = std::span<const HostCategoryDescriptor>;

// A module whose classes are declared in several files answers their tables joined, in order:
//   static const std::vector<HostClassDescriptor> kAll = objc_join_class_tables({a(), b()});
inline std::vector<HostClassDescriptor> objc_join_class_tables(std::initializer_list<HostClassTable> parts) {
  std::vector<HostClassDescriptor> all;
  for (HostClassTable part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace vh
