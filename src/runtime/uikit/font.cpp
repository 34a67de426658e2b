#include "runtime/uikit/font.h"

#include <cmath>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

GuestAddr new_font(Environment& env, GuestAddr receiver, std::string name, float size, bool bold) {
  GuestAddr font = objc_alloc_instance(env, ns_receiver_class(env, receiver));
  objc_host_object_insert_uifont(objc_runtime(env), font, UiFontState{std::move(name), size, uint8_t(bold ? 1 : 0)});
  return objc_autorelease(env, font);
}

GuestAddr UIFont_systemFontOfSize(Environment& env, GuestAddr cls, GuestAddr, float size) {
  return new_font(env, cls, "Helvetica", size, false);
}
GuestAddr UIFont_boldSystemFontOfSize(Environment& env, GuestAddr cls, GuestAddr, float size) {
  return new_font(env, cls, "Helvetica-Bold", size, true);
}
// Every name is accepted; only "Bold" (case-sensitive, anywhere) picks the bold face.
GuestAddr UIFont_fontWithName_size(Environment& env, GuestAddr cls, GuestAddr, GuestAddr name, float size) {
  std::string text = name ? ns_string_to_utf8(env, name) : std::string();
  bool bold = text.find("Bold") != std::string::npos;
  return new_font(env, cls, std::move(text), size, bold);
}

template <int Size>
float UIFont_standard_size(Environment&, GuestAddr, GuestAddr) {
  return float(Size);
}

const UiFontState* state(Environment& env, GuestAddr font) {
  return objc_host_object_get_uifont(objc_runtime(env), font);
}

float UIFont_pointSize(Environment& env, GuestAddr self, GuestAddr) {
  const UiFontState* s = state(env, self);
  return s ? s->point_size : 12.0f;
}
float UIFont_ascender(Environment& env, GuestAddr self, GuestAddr) {
  const UiFontState* s = state(env, self);
  return s ? s->point_size * 0.77f : 9.0f;
}
float UIFont_descender(Environment& env, GuestAddr self, GuestAddr) {
  const UiFontState* s = state(env, self);
  return s ? s->point_size * -0.23f : -3.0f;
}
float UIFont_lineHeight(Environment& env, GuestAddr self, GuestAddr) {
  const UiFontState* s = state(env, self);
  return s ? std::ceil(s->point_size * 1.2f) : 14.0f;
}
GuestAddr UIFont_fontName(Environment& env, GuestAddr self, GuestAddr) {
  const UiFontState* s = state(env, self);
  std::string name = s ? s->name : std::string();
  return objc_autorelease(env, ns_string_from_utf8(env, name));
}

void UIFont_dealloc(Environment& env, GuestAddr self, GuestAddr) { objc_free_object(env, self); }

constexpr HostMethod kFontClassMethods[] = {
    {"systemFontOfSize:", host_fn<&UIFont_systemFontOfSize>},
    {"boldSystemFontOfSize:", host_fn<&UIFont_boldSystemFontOfSize>},
    {"fontWithName:size:", host_fn<&UIFont_fontWithName_size>},
    {"labelFontSize", host_fn<&UIFont_standard_size<17>>, HostCallKind::leaf},
    {"buttonFontSize", host_fn<&UIFont_standard_size<18>>, HostCallKind::leaf},
    {"smallSystemFontSize", host_fn<&UIFont_standard_size<12>>, HostCallKind::leaf},
    {"systemFontSize", host_fn<&UIFont_standard_size<14>>, HostCallKind::leaf},
};

constexpr HostMethod kFontMethods[] = {
    {"pointSize", host_fn<&UIFont_pointSize>, HostCallKind::leaf},
    {"ascender", host_fn<&UIFont_ascender>, HostCallKind::leaf},
    {"descender", host_fn<&UIFont_descender>, HostCallKind::leaf},
    {"lineHeight", host_fn<&UIFont_lineHeight>, HostCallKind::leaf},
    {"leading", host_fn<&UIFont_lineHeight>, HostCallKind::leaf},
    {"fontName", host_fn<&UIFont_fontName>},
    {"familyName", host_fn<&UIFont_fontName>},
    {"dealloc", host_fn<&UIFont_dealloc>},
};

constexpr HostClassDescriptor kFontClasses[] = {
    {"UIFont", kFontClassMethods, kFontMethods, "NSObject"},
};

}  // namespace

GuestAddr ui_font_new_autoreleased(Environment& env, std::string name, float size, bool bold) {
  return new_font(env, objc_class_by_name(env, "UIFont"), std::move(name), size, bold);
}

std::span<const HostClassDescriptor> uikit_font_classes() { return kFontClasses; }

}  // namespace vh
