/*
 * Registers NSBundle as an NSObject subclass whose own class and instance method tables are both
 * empty.
 */
#include "runtime/foundation/minimal_bundle_class.h"

namespace vh {

namespace {

constexpr HostClassDescriptor kClasses[] = {
    {"NSBundle", {}, {}, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> foundation_minimal_bundle_classes() { return kClasses; }

}  // namespace vh
