// The two compositor operations that EAGLContext uses: binding a renderbuffer to the layer that
// shows it, and presenting a renderbuffer's picture in its layer (composing a frame at once).
#pragma once
#include <cstdint>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// Removes every binding of the layer, then binds the renderbuffer to it.
void gl_bind_renderbuffer_layer(Environment& env, uint32_t renderbuffer, GuestAddr layer);
// Shows the renderbuffer (read through framebuffer, width × height pixels) in its layer; false
// when the renderbuffer is bound to no layer.
bool gl_present_renderbuffer(Environment& env, uint32_t renderbuffer, uint32_t framebuffer, int32_t width,
                             int32_t height);

}  // namespace vh
