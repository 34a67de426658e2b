// The app's GL object names. Every buffer, texture, framebuffer, renderbuffer, vertex array,
// program and shader name the app sees is a name of its own, standing for a host object; all the
// app's contexts share these name spaces, whatever their share group, and the textures, buffers,
// framebuffers and renderbuffers a share group made go with it. The objects the system makes
// on the same host context for itself (the compositor's, the modal overlay's, the generated
// OpenGL ES 1.1 programs, the streaming buffers) have no app name, so no guest call can name,
// bind or delete them. Name 0 is 0 on both sides: framebuffer 0 is still the window's.
//
// The entry points turn app names into host names as they arrive and host names into app names
// as they leave (glGen*, glCreate*, the binding queries); everything kept beside the host objects
// (the tracked bindings, renderbuffer sizes, texture records) is kept by host name.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// Programs and shaders share one name space, as they do in GL.
enum class GlObjectKind : uint8_t { buffer, texture, framebuffer, renderbuffer, vertex_array, program };
inline constexpr size_t kGlObjectKinds = 6;

// A host name that no host object ever has (the host counts its names up from 1): an app name
// that stands for nothing goes to the host as this, so the host answers as for no object.
inline constexpr uint32_t kGlNoHostObject = 0xFFFFFFFFu;

// One direction of a name space: small numbers in a vector, the rest in a hash map; 0 = absent.
class GlNameMap {
 public:
  uint32_t find(uint32_t key) const {
    if (key < dense_.size()) return dense_[key];
    if (sparse_.empty()) return 0;
    auto it = sparse_.find(key);
    return it == sparse_.end() ? 0 : it->second;
  }
  void set(uint32_t key, uint32_t value);
  void erase(uint32_t key);

 private:
  std::vector<uint32_t> dense_;
  std::unordered_map<uint32_t, uint32_t> sparse_;
};

struct GlNameSpace {
  GlNameMap to_host, to_app;
  uint32_t next = 1;  // the lowest name glGen* may hand out next (names in use are skipped)
  // The share group (an EAGLSharegroup object) each named host object was made in, for the kinds
  // a group owns (textures, buffers, framebuffers, renderbuffers); they go with its last context.
  std::unordered_map<uint32_t, GuestAddr> groups;
};

// Whether objects of the kind belong to the share group that made them.
inline constexpr bool gl_kind_has_group(GlObjectKind k) { return k != GlObjectKind::vertex_array && k != GlObjectKind::program; }

struct GlNames {
  std::array<GlNameSpace, kGlObjectKinds> spaces;
  // The share group of the current context: the group objects named now are made in (0 without
  // a current context).
  GuestAddr group = 0;
  GlNameSpace& operator[](GlObjectKind k) { return spaces[size_t(k)]; }
  const GlNameSpace& operator[](GlObjectKind k) const { return spaces[size_t(k)]; }
};

// The host object of an app name: 0 for 0, kGlNoHostObject for a name that stands for nothing.
inline uint32_t gl_host_name(const GlNames& names, GlObjectKind kind, uint32_t app) {
  if (app == 0) return 0;
  uint32_t host = names[kind].to_host.find(app);
  return host != 0 ? host : kGlNoHostObject;
}
// The app name of a host object: 0 for 0 and for the system's own objects.
inline uint32_t gl_app_name(const GlNames& names, GlObjectKind kind, uint32_t host) {
  return host == 0 ? 0 : names[kind].to_app.find(host);
}
// Makes the host object of an app name that stands for nothing yet and names it so; for kinds a
// bind cannot make, kGlNoHostObject.
uint32_t gl_make_bound_object(Environment& env, GlNames& names, GlObjectKind kind, uint32_t app);
// The host object a bind of an app name binds: one made now when the name stands for nothing yet,
// as binding an unused name makes the object; 0 for 0.
inline uint32_t gl_bind_host_name(Environment& env, GlNames& names, GlObjectKind kind, uint32_t app) {
  if (app == 0) return 0;
  if (uint32_t host = names[kind].to_host.find(app)) [[likely]]
    return host;
  return gl_make_bound_object(env, names, kind, app);
}
// Gives a host object made on the app's behalf (or by the app's glGen*/glCreate*) an app name.
uint32_t gl_name_host_object(GlNames& names, GlObjectKind kind, uint32_t host);
// glDelete*: the host objects of the app's names, each name's entry dropped; 0 and names that
// stand for nothing are left out (deleting them does nothing).
std::vector<uint32_t> gl_take_host_names(GlNames& names, GlObjectKind kind, std::span<const uint32_t> app_names);
// Drops the app name of a host object the system deleted on the app's behalf.
void gl_forget_host_object(GlNames& names, GlObjectKind kind, uint32_t host);
// The host objects of the kind made in the share group, by host name.
std::vector<uint32_t> gl_group_host_objects(const GlNames& names, GlObjectKind kind, GuestAddr group);

}  // namespace vh
