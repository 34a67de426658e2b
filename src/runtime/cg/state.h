// Core Graphics' part of the framework state.
#pragma once
#include <unordered_map>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

struct CgState {
  // The shared RGB colour space of images; 0 until image support makes it. Internal bitmap
  // contexts take one reference to it when it exists.
  GuestAddr image_rgb_color_space = 0;
  // The shared grey colour space of grey images, made together with the RGB one.
  GuestAddr image_gray_color_space = 0;
  // The data provider CGImageGetDataProvider made for an image, held with one reference until the
  // image is freed.
  std::unordered_map<GuestAddr, GuestAddr> image_providers;
};

// The Environment's slot (env_state<CgState>(env)), made on first use (cg/state.cpp).
CgState& env_cg(Environment& env);

}  // namespace vh
