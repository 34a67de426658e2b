// EAGLContext and EAGLSharegroup: guest rendering contexts for OpenGL ES 1.1 or 2.0, the current
// context, renderbuffer storage from a CAEAGLLayer and presenting a renderbuffer through the
// compositor. Every guest context shares the app's GL names; the objects made in a share group go
// with it.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct EaglContextState {
  uint32_t api = 0;          // 1 (OpenGL ES 1.1) or 2 (OpenGL ES 2.0)
  GuestAddr sharegroup = 0;  // an EAGLSharegroup, retained
};
VH_HOST_STATE_ACCESSORS(EaglContextState, eaglcontext)

// A drawable's size in pixels from points × scale: rounded to nearest with halves away from zero,
// saturated to 32 bits, NaN giving 0.
int32_t gl_drawable_pixels(float points, float scale);

std::span<const HostClassDescriptor> gles_eagl_classes();
std::span<const DataSymbolEntry> gles_eagl_data_symbols();

}  // namespace vh
