// CGPath objects: paths apart from any context, kept as subpaths of points in path space (after
// the transform argument of the function that added them), with the point-in-path test and the
// bounding box. UIBezierPath and shape layers build and read them through the host operations
// below.
#pragma once
#include <span>
#include <vector>

#include "runtime/abi/host_fn.h"
#include "runtime/cg/context.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host record of a CGPath object. A subpath is closed when its last point equals its first.
struct CgPathState {
  CgSubpaths subpaths;
  bool has_current_point = false;
  CGPoint current_point;  // path space
};

// objc_host_object_get_cgpath / objc_host_object_insert_cgpath.
VH_HOST_STATE_ACCESSORS(CgPathState, cgpath)

// The typed lookup; any other id is the fatal "CGPath function on invalid path 0x…".
CgPathState& cg_path_state(Environment& env, GuestAddr path);
// A new empty CGPath object (count 1).
GuestAddr cg_path_new(Environment& env);
// A new CGPath holding a copy of the path's subpaths and current point (count 1).
GuestAddr cg_path_create_copy(Environment& env, GuestAddr path);
void cg_path_move_to(Environment& env, GuestAddr path, float x, float y);
// Appends to the last subpath, or starts one; needs no current point.
void cg_path_line_to(CgPathState& path, float x, float y);
void cg_path_add_rect(Environment& env, GuestAddr path, const CGRect& rect);
void cg_path_add_ellipse(Environment& env, GuestAddr path, const CGRect& rect);
void cg_path_add_arc(Environment& env, GuestAddr path, float x, float y, float radius, float start, float end,
                     bool clockwise);
// Every subpath of source, each point mapped by the transform, appended to destination (which
// may be source itself: the subpaths it had before the call are appended once).
void cg_path_append_path(Environment& env, GuestAddr destination, GuestAddr source,
                         const CGAffineTransform& transform);
// The points as one new subpath; the current point becomes the last of them (none when empty).
void cg_path_elements(Environment& env, GuestAddr path, std::vector<CGPoint> points);
// Non-zero winding, or crossing parity with even_odd; every subpath counts as closed.
bool cg_subpaths_contain_point(const CgSubpaths& subpaths, float x, float y, bool even_odd);
// The same test on a CGPath's subpaths.
bool cg_path_contains_point(Environment& env, GuestAddr path, float x, float y, bool even_odd);

std::span<const HostFunctionEntry> cg_cgpath_functions();
std::span<const HostClassDescriptor> cg_cgpath_classes();

}  // namespace vh
