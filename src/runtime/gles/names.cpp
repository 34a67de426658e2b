/*
 * Translates between the object names an app uses and the names the host's OpenGL gives out, with
 * a map for each direction per object kind. A pair enters when an app name needs a host object or
 * a host object needs an app name, and leaves when names are taken or forgotten. Linking and
 * unlinking handle both maps and the share group together, so neither map should be changed alone.
 * 0 stands for no object.
 */
#include "runtime/gles/names.h"

#include <algorithm>

#include "host/gl_functions.h"
#include "runtime/gles/gl_entry.h"

namespace vh {

namespace {

// Keys below this live in the vector: the names the host and glGen* hand out count up from 1.
constexpr uint32_t kDenseLimit = 1u << 16;

}  // namespace

void GlNameMap::set(uint32_t key, uint32_t value) {
  if (key < kDenseLimit) {
    // The extra half of the old size spares a resize for each name when names count upwards: with
    // 100 entries, key 100 grows the vector to 151. A very large key costs one sparse entry
    // instead.
    if (key >= dense_.size()) dense_.resize(size_t(key) + 1 + dense_.size() / 2, 0);
    dense_[key] = value;
  } else {
    sparse_[key] = value;
  }
}

void GlNameMap::erase(uint32_t key) {
  if (key < dense_.size())
    dense_[key] = 0;
  else
    sparse_.erase(key);
}

namespace {

void link(GlNames& names, GlObjectKind kind, uint32_t app, uint32_t host) {
  GlNameSpace& s = names[kind];
  s.to_host.set(app, host);
  s.to_app.set(host, app);
  // Groups are keyed by host name, and nothing is noted while no group is set.
  if (gl_kind_has_group(kind) && names.group != 0) s.groups[host] = names.group;
}

void unlink(GlNameSpace& s, uint32_t app, uint32_t host) {
  s.to_host.erase(app);
  s.to_app.erase(host);
  s.groups.erase(host);
}

}  // namespace

uint32_t gl_make_bound_object(Environment& env, GlNames& names, GlObjectKind kind, uint32_t app) {
  HostGlFunctions& h = gl_host(env);
  GLuint host = 0;
  switch (kind) {
    case GlObjectKind::buffer: h.GenBuffers(1, &host); break;
    case GlObjectKind::texture: h.GenTextures(1, &host); break;
    case GlObjectKind::framebuffer: h.GenFramebuffers(1, &host); break;
    case GlObjectKind::renderbuffer: h.GenRenderbuffers(1, &host); break;
    default: return kGlNoHostObject;  // binding makes no object of the other kinds
  }
  // A host name still 0 means the host made no object, so nothing is linked.
  if (host == 0) return kGlNoHostObject;
  link(names, kind, app, host);
  return host;
}

uint32_t gl_name_host_object(GlNames& names, GlObjectKind kind, uint32_t host) {
  if (host == 0) return 0;
  // Passes over 0 and app names already in use: with next at 3 and names 3 and 4 taken, the result
  // is 5.
  GlNameSpace& s = names[kind];
  while (s.next == 0 || s.to_host.find(s.next) != 0) ++s.next;
  uint32_t app = s.next++;
  link(names, kind, app, host);
  return app;
}

std::vector<uint32_t> gl_take_host_names(GlNames& names, GlObjectKind kind, std::span<const uint32_t> app_names) {
  GlNameSpace& s = names[kind];
  std::vector<uint32_t> hosts;
  hosts.reserve(app_names.size());
  for (uint32_t app : app_names) {
    uint32_t host = app == 0 ? 0 : s.to_host.find(app);
    // Zero and unknown names are skipped, as glDelete* ignores them, so the result can be shorter
    // than the input.
    if (host == 0) continue;
    unlink(s, app, host);
    hosts.push_back(host);
  }
  return hosts;
}

void gl_forget_host_object(GlNames& names, GlObjectKind kind, uint32_t host) {
  GlNameSpace& s = names[kind];
  // A host object without an app name needs no work.
  if (uint32_t app = gl_app_name(names, kind, host)) unlink(s, app, host);
}

std::vector<uint32_t> gl_group_host_objects(const GlNames& names, GlObjectKind kind, GuestAddr group) {
  std::vector<uint32_t> hosts;
  for (const auto& [host, g] : names[kind].groups)
    if (g == group) hosts.push_back(host);
  // Sorting makes the result independent of the map's own order.
  std::sort(hosts.begin(), hosts.end());
  return hosts;
}

}  // namespace vh
