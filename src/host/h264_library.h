// OpenH264, which decodes the H.264 movie pictures: like the codec library (host/codec_library.h)
// it is loaded by name the first time a decoder is made, not at start, since most apps play no
// movie. Its decoder is an object of virtual methods, so only making and ending one go through the
// table below; the library's header gives the types, and nothing links against it.
#pragma once
#include <wels/codec_api.h>

namespace vh {

struct H264Library {
  decltype(&::WelsCreateDecoder) WelsCreateDecoder = nullptr;
  decltype(&::WelsDestroyDecoder) WelsDestroyDecoder = nullptr;
};

// The library's functions, loaded on the first call (by any thread); null when it or one of the
// functions cannot be loaded, which the movie decoder answers as its own failure to open.
const H264Library* host_h264_library();

// The text of a decoder that cannot be made because the library is missing.
inline constexpr const char* kH264LibraryMissing = "the H.264 library (OpenH264) cannot be loaded";

}  // namespace vh
