#include "runtime/gles/names.h"

#include "host/gl_functions.h"
#include "runtime/gles/gl_entry.h"

namespace vh {

namespace {

// Keys below this live in the vector: the names the host and glGen* hand out count up from 1.
constexpr uint32_t kDenseLimit = 1u << 16;

}  // namespace

void GlNameMap::set(uint32_t key, uint32_t value) {
  if (key < kDenseLimit) {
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

void link(GlNameSpace& s, uint32_t app, uint32_t host) {
  s.to_host.set(app, host);
  s.to_app.set(host, app);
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
  if (host == 0) return kGlNoHostObject;
  link(names[kind], app, host);
  return host;
}

uint32_t gl_name_host_object(GlNames& names, GlObjectKind kind, uint32_t host) {
  if (host == 0) return 0;
  GlNameSpace& s = names[kind];
  while (s.next == 0 || s.to_host.find(s.next) != 0) ++s.next;
  uint32_t app = s.next++;
  link(s, app, host);
  return app;
}

std::vector<uint32_t> gl_take_host_names(GlNames& names, GlObjectKind kind, std::span<const uint32_t> app_names) {
  GlNameSpace& s = names[kind];
  std::vector<uint32_t> hosts;
  hosts.reserve(app_names.size());
  for (uint32_t app : app_names) {
    uint32_t host = app == 0 ? 0 : s.to_host.find(app);
    if (host == 0) continue;
    s.to_host.erase(app);
    s.to_app.erase(host);
    hosts.push_back(host);
  }
  return hosts;
}

void gl_forget_host_object(GlNames& names, GlObjectKind kind, uint32_t host) {
  GlNameSpace& s = names[kind];
  if (uint32_t app = gl_app_name(names, kind, host)) {
    s.to_host.erase(app);
    s.to_app.erase(host);
  }
}

}  // namespace vh
