// Core Graphics' part of the framework state.
#pragma once
#include <cstdint>
#include <unordered_map>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// What an image was made with beyond its pixels.
struct CgImageSettings {
  bool should_interpolate = true;
  int32_t rendering_intent = 0;
  bool mask = false;  // an image mask: its alpha is where it paints, with the fill colour
};

struct CgState {
  // The shared RGB colour space of images; 0 until image support makes it. Internal bitmap
  // contexts take one reference to it when it exists.
  GuestAddr image_rgb_color_space = 0;
  // The shared grey colour space of grey images, made together with the RGB one.
  GuestAddr image_gray_color_space = 0;
  // The data provider CGImageGetDataProvider made for an image, held with one reference until the
  // image is freed.
  std::unordered_map<GuestAddr, GuestAddr> image_providers;
  // The settings of images made with other than the defaults, until the image is freed.
  std::unordered_map<GuestAddr, CgImageSettings> image_settings;
};

// The Environment's slot (env_state<CgState>(env)), made on first use (cg/state.cpp).
CgState& env_cg(Environment& env);

}  // namespace vh
