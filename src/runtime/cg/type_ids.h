// The CF type ids of Core Graphics' objects: what the CG...GetTypeID functions answer and what
// CFGetTypeID answers for their objects (cf/bridge.cpp keeps the same numbers by class name; the
// guest test of the CG families compares the two).
#pragma once
#include <cstdint>

namespace vh {

struct Environment;

inline constexpr uint32_t kCgColorTypeId = 269;  // UIColor objects, which are the CGColors
inline constexpr uint32_t kCgColorSpaceTypeId = 270;
inline constexpr uint32_t kCgContextTypeId = 271;
inline constexpr uint32_t kCgDataProviderTypeId = 272;
inline constexpr uint32_t kCgFontTypeId = 273;
inline constexpr uint32_t kCgGradientTypeId = 274;
inline constexpr uint32_t kCgImageTypeId = 275;
inline constexpr uint32_t kCgLayerTypeId = 276;
inline constexpr uint32_t kCgPathTypeId = 277;
inline constexpr uint32_t kCgFunctionTypeId = 278;
inline constexpr uint32_t kCgShadingTypeId = 279;
inline constexpr uint32_t kCgPatternTypeId = 280;
inline constexpr uint32_t kCgDataConsumerTypeId = 281;

template <uint32_t Id>
uint32_t cg_type_id(Environment&) {
  return Id;
}

}  // namespace vh
