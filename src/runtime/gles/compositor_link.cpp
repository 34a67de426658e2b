// EAGLContext's uses of the compositor, which keeps the renderbuffer-to-layer bindings.
#include "runtime/gles/compositor_link.h"

#include <algorithm>

#include "runtime/gles/gl_entry.h"
#include "runtime/ca/compositor.h"

namespace vh {

// Passes layer binding, presenting and the forgetting of deleted objects on to the compositor, and
// for presenting adds what the GL side knows of the renderbuffer: its window order and picture
// texture.
void gl_bind_renderbuffer_layer(Environment& env, uint32_t renderbuffer, GuestAddr layer) {
  ca_bind_renderbuffer_layer(env, renderbuffer, layer);
}

bool gl_present_renderbuffer(Environment& env, uint32_t renderbuffer, uint32_t framebuffer, int32_t width,
                             int32_t height) {
  // Negative sizes become 0 before the cast; a width of -1 would otherwise arrive as 4294967295.
  return ca_present_eagl_renderbuffer(env, renderbuffer, framebuffer, uint32_t(std::max(width, 0)),
                                      uint32_t(std::max(height, 0)),
                                      gl_renderbuffer_window_order(env, renderbuffer),
                                      gl_renderbuffer_picture_texture(env, renderbuffer));
}

void gl_forget_compositor_objects(Environment& env, std::span<const uint32_t> framebuffers,
                                  std::span<const uint32_t> renderbuffers) {
  ca_forget_gl_objects(env, framebuffers, renderbuffers);
}

}  // namespace vh
