// Stand-in until the compositor exists: no renderbuffer is bound to a layer, so nothing is
// presented. Replaced by calls to the compositor's own operations.
#include "runtime/gles/compositor_link.h"

namespace vh {

void gl_bind_renderbuffer_layer(Environment&, uint32_t, GuestAddr) {}

bool gl_present_renderbuffer(Environment&, uint32_t, uint32_t, int32_t, int32_t) { return false; }

}  // namespace vh
