// The compositor's helpers that its source files share (compositor.cpp: the frame and the textures
// from outside the tree; compositor_geometry.cpp, compositor_gl.cpp and compositor_walk.cpp).
#pragma once
#include <cstdint>

#include "cpu/guest_addr.h"
#include "host/gl_functions.h"
#include "runtime/cg/geometry.h"

namespace vh {

struct CaLayerState;
struct CaViewSource;
struct CgColorValue;
struct Environment;
struct UiViewState;

const CaViewSource& ui(Environment& env);

// The host GL table when the window and its context exist.
HostGlFunctions* host_gl(Environment& env);
HostGlFunctions& require_gl(Environment& env);

// The compositor only reads the view and layer records: its looks count no change of the screen.
const UiViewState* view_record(Environment& env, GuestAddr view);
const CaLayerState* layer_state(Environment& env, GuestAddr layer);

CGAffineTransform concat(const CGAffineTransform& p, const CGAffineTransform& l);
CGPoint apply(const CGAffineTransform& t, CGPoint p);
// l(p) = T(p − m) + offset.
CGAffineTransform local_map(const CGAffineTransform& t, CGPoint m, CGPoint offset);

GLuint gen_texture(Environment& env, HostGlFunctions& gl);
void linear_clamp(HostGlFunctions& gl, GLint wrap = GL_CLAMP_TO_EDGE);

const CgColorValue* plain_color(Environment& env, GuestAddr color);
void draw_color(Environment& env, const CGAffineTransform& w, CGRect rect, float r, float g, float b, float a);

}  // namespace vh
