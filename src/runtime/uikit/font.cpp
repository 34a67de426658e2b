#include "runtime/uikit/font.h"

#include "runtime/abi/adapter.h"
#include "runtime/objc/lifecycle.h"

namespace vh {

namespace {

void UIFont_dealloc(Environment& env, GuestAddr self, GuestAddr) { objc_free_object(env, self); }

constexpr HostMethod kFontMethods[] = {
    {"dealloc", host_fn<&UIFont_dealloc>},
};

constexpr HostClassDescriptor kClasses[] = {
    {"UIFont", {}, kFontMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> uikit_font_classes() { return kClasses; }

}  // namespace vh
