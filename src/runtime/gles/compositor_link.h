// The compositor operations that EAGLContext uses: binding a renderbuffer to the layer that shows
// it, presenting a renderbuffer's picture in its layer (composing a frame at once), and keeping the
// pictures of objects that are about to go.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// Removes every binding of the layer, then binds the renderbuffer to it.
void gl_bind_renderbuffer_layer(Environment& env, uint32_t renderbuffer, GuestAddr layer);
// Shows the renderbuffer (read through framebuffer, width × height pixels) in its layer; false
// when the renderbuffer is bound to no layer.
bool gl_present_renderbuffer(Environment& env, uint32_t renderbuffer, uint32_t framebuffer, int32_t width,
                             int32_t height);

// The host framebuffers and renderbuffers are about to be deleted: the layers keep the pictures
// presented from them (ca_forget_gl_objects).
void gl_forget_compositor_objects(Environment& env, std::span<const uint32_t> framebuffers,
                                  std::span<const uint32_t> renderbuffers);

}  // namespace vh
