#include "host/codec_library.h"

#include <dlfcn.h>

#include <type_traits>

extern "C" {
#include <libavcodec/version.h>
#include <libavutil/version.h>
}

namespace vh {

namespace {

// The names of the libraries the headers belong to: their major versions are their ABIs.
#define VH_CODEC_TEXT(x) #x
#define VH_CODEC_NAME(lib, major) "lib" lib ".so." VH_CODEC_TEXT(major)
constexpr const char* kAvutil = VH_CODEC_NAME("avutil", LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kAvcodec = VH_CODEC_NAME("avcodec", LIBAVCODEC_VERSION_MAJOR);

const CodecLibrary* load() {
  void* util = dlopen(kAvutil, RTLD_NOW | RTLD_LOCAL);
  void* codec = util ? dlopen(kAvcodec, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!codec) return nullptr;
  static CodecLibrary lib;
  bool complete = true;
  auto find = [&](auto& slot, const char* name) {
    void* f = dlsym(codec, name);
    if (!f) f = dlsym(util, name);
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(f);
    complete = complete && f;
  };
#define VH_CODEC_LIBRARY_FIND(name) find(lib.name, #name);
  VH_CODEC_LIBRARY_FUNCTIONS(VH_CODEC_LIBRARY_FIND)
#undef VH_CODEC_LIBRARY_FIND
  // The handles stay open for the rest of the process, as a linked library would.
  return complete ? &lib : nullptr;
}

}  // namespace

const CodecLibrary* host_codec_library() {
  static const CodecLibrary* lib = load();
  return lib;
}

}  // namespace vh
