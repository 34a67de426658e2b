#include "runtime/uikit/font.h"

#include <bit>
#include <cmath>
#include <algorithm>
#include <string_view>
#include <vector>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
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

GuestAddr UIFont_italicSystemFontOfSize(Environment& env, GuestAddr cls, GuestAddr, float size) {
  return new_font(env, cls, "Helvetica-Oblique", size, false);
}

// The device's font families and their faces, by family name in alphabetical order. Every face
// draws with the host's regular or bold face ("Bold" in the name picks bold), as every name does.
struct FontFamily {
  std::string_view family;
  std::string_view faces;  // the face names, separated by commas
};
constexpr FontFamily kFamilies[] = {
    {"American Typewriter", "AmericanTypewriter,AmericanTypewriter-Bold"},
    {"Arial", "ArialMT,Arial-BoldMT,Arial-ItalicMT,Arial-BoldItalicMT"},
    {"Arial Rounded MT Bold", "ArialRoundedMTBold"},
    {"Chalkboard SE", "ChalkboardSE-Regular,ChalkboardSE-Bold,ChalkboardSE-Light"},
    {"Courier", "Courier,Courier-Bold,Courier-Oblique,Courier-BoldOblique"},
    {"Courier New", "CourierNewPSMT,CourierNewPS-BoldMT,CourierNewPS-ItalicMT,CourierNewPS-BoldItalicMT"},
    {"Futura", "Futura-Medium,Futura-MediumItalic,Futura-CondensedExtraBold"},
    {"Georgia", "Georgia,Georgia-Bold,Georgia-Italic,Georgia-BoldItalic"},
    {"Helvetica", "Helvetica,Helvetica-Bold,Helvetica-Oblique,Helvetica-BoldOblique"},
    {"Helvetica Neue", "HelveticaNeue,HelveticaNeue-Bold,HelveticaNeue-Italic,HelveticaNeue-BoldItalic,HelveticaNeue-Light,HelveticaNeue-Medium"},
    {"Marker Felt", "MarkerFelt-Thin,MarkerFelt-Wide"},
    {"Times New Roman", "TimesNewRomanPSMT,TimesNewRomanPS-BoldMT,TimesNewRomanPS-ItalicMT,TimesNewRomanPS-BoldItalicMT"},
    {"Trebuchet MS", "TrebuchetMS,TrebuchetMS-Bold,TrebuchetMS-Italic,Trebuchet-BoldItalic"},
    {"Verdana", "Verdana,Verdana-Bold,Verdana-Italic,Verdana-BoldItalic"},
    {"Zapfino", "Zapfino"},
};

GuestAddr string_array(Environment& env, const std::vector<std::string_view>& texts) {
  std::vector<GuestAddr> items;
  for (std::string_view t : texts) items.push_back(objc_autorelease(env, ns_string_from_utf8(env, t)));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), items));
}
GuestAddr UIFont_familyNames(Environment& env, GuestAddr, GuestAddr) {
  std::vector<std::string_view> names;
  for (const FontFamily& f : kFamilies) names.push_back(f.family);
  return string_array(env, names);
}
// The faces of the family; an empty array for a name that is no family of the device.
GuestAddr UIFont_fontNamesForFamilyName(Environment& env, GuestAddr, GuestAddr, GuestAddr family) {
  const std::string name = family ? ns_string_to_utf8(env, family) : std::string();
  std::vector<std::string_view> faces;
  for (const FontFamily& f : kFamilies)
    if (f.family == name)
      for (size_t at = 0; at <= f.faces.size();) {
        size_t comma = std::min(f.faces.find(',', at), f.faces.size());
        faces.push_back(f.faces.substr(at, comma - at));
        at = comma + 1;
      }
  return string_array(env, faces);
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
// The heights of the capitals and of the lower case over the baseline, as fractions of the size.
float UIFont_capHeight(Environment& env, GuestAddr self, GuestAddr) {
  const UiFontState* s = state(env, self);
  return (s ? s->point_size : 12.0f) * 0.717f;
}
float UIFont_xHeight(Environment& env, GuestAddr self, GuestAddr) {
  const UiFontState* s = state(env, self);
  return (s ? s->point_size : 12.0f) * 0.523f;
}
// The same face at another size: a new font of the receiver's class.
GuestAddr UIFont_fontWithSize(Environment& env, GuestAddr self, GuestAddr, float size) {
  const UiFontState* s = state(env, self);
  UiFontState f = s ? *s : UiFontState{"", 12.0f, 0};
  return new_font(env, self, std::move(f.name), size, f.bold != 0);
}
// Keyed coding under the keys a nib's font carries, which initWithCoder: reads.
void UIFont_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const UiFontState* s = state(env, self);
  UiFontState f = s ? *s : UiFontState{"", 12.0f, 0};
  GuestAddr name = objc_autorelease(env, ns_string_from_utf8(env, f.name));
  objc_send_named(env, coder, "encodeObject:forKey:", {name, ns_string_intern(env, "UIFontName")});
  objc_send_named(env, coder, "encodeFloat:forKey:",
                  {std::bit_cast<uint32_t>(f.point_size), ns_string_intern(env, "UIFontPointSize")});
  objc_send_named(env, coder, "encodeInt:forKey:", {f.bold ? 2u : 0u, ns_string_intern(env, "UIFontTraits")});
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
    {"italicSystemFontOfSize:", host_fn<&UIFont_italicSystemFontOfSize>},
    {"familyNames", host_fn<&UIFont_familyNames>},
    {"fontNamesForFamilyName:", host_fn<&UIFont_fontNamesForFamilyName>},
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
    {"capHeight", host_fn<&UIFont_capHeight>, HostCallKind::leaf},
    {"xHeight", host_fn<&UIFont_xHeight>, HostCallKind::leaf},
    {"fontWithSize:", host_fn<&UIFont_fontWithSize>},
    {"encodeWithCoder:", host_fn<&UIFont_encodeWithCoder>},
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
