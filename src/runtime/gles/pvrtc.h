// Decoding of PVRTC (version 1, 2 and 4 bits per pixel) images into 8-bit RGBA pixels on the host:
// the host's OpenGL ES 3.0 cannot sample them. A pure function of the compressed bytes.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vh {

// The largest side the decoder (and the texture uploads) accept: one decoded level is then at
// most 64 MiB.
inline constexpr uint32_t kGlMaxTextureSide = 4096;

// One colour of a word: 5-bit red, green, blue and 4-bit alpha.
struct PvrtcColour {
  int32_t r = 0, g = 0, b = 0, a = 0;
};

// The 8-bit RGBA of the word_w x 4 pixels between the centres of a 2 x 2 group of words P (top
// left), Q (right of P), R (below P) and S; entry j * word_w + i is column i of row j.
std::array<PvrtcColour, 32> gl_pvrtc_upscale_colours(PvrtcColour p, PvrtcColour q, PvrtcColour r, PvrtcColour s,
                                                     uint32_t word_w);

// The bytes a width x height image needs: bx x by words of 8 bytes on the working size (64-bit).
uint64_t gl_pvrtc_data_size(uint32_t width, uint32_t height, bool two_bpp);

// width x height RGBA8 pixels (rows from the first stored one, no padding), or none when the data is
// shorter than the working size needs or a side is above kGlMaxTextureSide.
std::optional<std::vector<uint8_t>> gl_pvrtc_decode(std::span<const uint8_t> data, uint32_t width, uint32_t height,
                                                    bool two_bpp);

}  // namespace vh
