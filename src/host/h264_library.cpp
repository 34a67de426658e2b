#include "host/h264_library.h"

#include <dlfcn.h>

namespace vh {

// The name the library is known by on the build machine (its ABI), found by the build from its
// development link.
extern const char kH264Soname[];

namespace {

const H264Library* load() {
  void* lib = dlopen(kH264Soname, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static H264Library table;
  table.WelsCreateDecoder = reinterpret_cast<decltype(table.WelsCreateDecoder)>(dlsym(lib, "WelsCreateDecoder"));
  table.WelsDestroyDecoder = reinterpret_cast<decltype(table.WelsDestroyDecoder)>(dlsym(lib, "WelsDestroyDecoder"));
  // The handle stays open for the rest of the process, as a linked library would.
  return table.WelsCreateDecoder && table.WelsDestroyDecoder ? &table : nullptr;
}

}  // namespace

const H264Library* host_h264_library() {
  static const H264Library* lib = load();
  return lib;
}

}  // namespace vh
