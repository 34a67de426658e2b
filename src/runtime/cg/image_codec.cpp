/*
 * Turns encoded or raw image bytes into 8-bit RGBA pixels, and such pixels back into JPEG.
 * Decoding picks a reader by the leading bytes; JPEG data goes through TurboJPEG into a temporary
 * buffer that is then widened to four bytes a pixel. Raw pixels are read one by one through the
 * caller's row layout, put into R, G, B, A order and unpremultiplied where the layout says so.
 * Failures come back as the string side of the variant.
 */
#include "runtime/cg/image_codec.h"

#include <turbojpeg.h>

#include <memory>

#include "common/png.h"

namespace vh {

namespace {

// Destroys the handle on every return path; copying is deleted because two owners would destroy
// the same handle twice.
struct TjHandle {
  tjhandle h;
  explicit TjHandle(tjhandle handle) : h(handle) {}
  ~TjHandle() {
    if (h) tjDestroy(h);
  }
  TjHandle(const TjHandle&) = delete;
  TjHandle& operator=(const TjHandle&) = delete;
};

std::string jpeg_error(tjhandle h) { return std::string("JPEG: ") + tjGetErrorStr2(h); }

std::variant<CgImageState, std::string> jpeg_decode(std::span<const uint8_t> bytes) {
  TjHandle tj(tjInitDecompress());
  if (!tj.h) return std::string("JPEG: ") + tjGetErrorStr2(nullptr);
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  auto* data = const_cast<unsigned char*>(bytes.data());
  auto size = static_cast<unsigned long>(bytes.size());
  if (tjDecompressHeader3(tj.h, data, size, &width, &height, &subsamp, &colorspace) != 0) return jpeg_error(tj.h);
  if (width <= 0 || height <= 0) {
    // Data that ends before a frame header is only a warning to the library (it reads on as if
    // the file ended there); its message says what was missing.
    std::string message = tjGetErrorStr2(tj.h);
    return message.empty() || message == "No error" ? std::string("JPEG without header") : "JPEG: " + message;
  }
  // Checked before a pixel buffer is allocated, since a tiny file can claim huge dimensions; the
  // 64-bit product cannot wrap.
  if (uint64_t(width) * uint64_t(height) > kImageMaxPixels) return std::string("JPEG image is too large");
  // The library does not convert CMYK or YCCK to RGB, so those are decoded as four channels and
  // converted in the loop below.
  int format = colorspace == TJCS_GRAY                             ? TJPF_GRAY
               : colorspace == TJCS_CMYK || colorspace == TJCS_YCCK ? TJPF_CMYK
                                                                    : TJPF_RGB;
  int bpp = tjPixelSize[format];
  size_t count = size_t(width) * size_t(height);
  std::vector<uint8_t> decoded(count * size_t(bpp));
  // Pitch 0 means tightly packed rows. A warning, such as for data that ends early, keeps what was
  // decoded; only a real error fails the call. TJFLAG_LIMITSCANS rejects progressive files with an
  // excessive number of scans.
  if (tjDecompress2(tj.h, data, size, decoded.data(), width, 0, height, format, TJFLAG_LIMITSCANS) != 0 &&
      tjGetErrorCode(tj.h) != TJERR_WARNING)
    return jpeg_error(tj.h);
  CgImageState img;
  img.width = uint32_t(width);
  img.height = uint32_t(height);
  img.is_gray = format == TJPF_GRAY;
  img.pixels.resize(count * 4);
  uint8_t* out = img.pixels.data();
  const uint8_t* in = decoded.data();
  for (size_t i = 0; i < count; i++, out += 4, in += bpp) {
    if (format == TJPF_GRAY) {
      out[0] = out[1] = out[2] = in[0];
    } else if (format == TJPF_RGB) {
      out[0] = in[0], out[1] = in[1], out[2] = in[2];
    } else {
      uint32_t k = in[3];
      for (int c = 0; c < 3; c++) {
        uint32_t v = k + (255 - uint32_t(in[c])) * (255 - k) / 255;
        out[c] = uint8_t(255 - (v > 255 ? 255 : v));
      }
    }
    out[3] = 255;
  }
  return img;
}

}  // namespace

std::variant<CgImageState, std::string> cg_image_decode(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 0x50 && bytes[2] == 0x4E && bytes[3] == 0x47)
    return png_decode(bytes);
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return jpeg_decode(bytes);
  return std::string("unrecognised image format");
}

std::variant<CgImageState, std::string> cg_image_from_pixels(std::span<const uint8_t> bytes, const CgRawLayout& l) {
  if (l.bits_per_component != 8)
    return "CGImageCreate with " + std::to_string(l.bits_per_component) + " bits per component is not implemented yet";
  // The low five bits place the alpha: 2, 4 and 6 put it first, 1 to 4 and 7 make it count, 1 and
  // 2 mean premultiplied colour. With 6 the first byte is skipped and the pixel is opaque.
  const uint32_t alpha_info = l.bitmap_info & 0x1F;
  const bool alpha_first = alpha_info == 2 || alpha_info == 4 || alpha_info == 6;
  const uint32_t order = l.bitmap_info & 0x7000;
  const bool reversed = order == 0x1000 || order == 0x2000;
  const bool alpha_counts = (alpha_info >= 1 && alpha_info <= 4) || alpha_info == 7;
  const bool premultiplied = alpha_info == 1 || alpha_info == 2;
  const uint32_t bpp = l.bits_per_pixel / 8;
  const uint32_t c = l.components;
  const bool supported = (c == 0 && bpp == 1) || (c == 1 && (bpp == 1 || bpp == 2)) || (c == 3 && (bpp == 3 || bpp == 4));

  CgImageState img;
  img.width = l.width;
  img.height = l.height;
  img.has_alpha = c == 0 || alpha_counts;
  img.is_gray = c == 1;
  img.pixels.assign(size_t(uint64_t(l.width) * l.height * 4), 0);
  uint8_t* out = img.pixels.data();
  const uint64_t size = bytes.size();
  for (uint32_t y = 0; y < l.height; y++) {
    for (uint32_t x = 0; x < l.width; x++, out += 4) {
      uint64_t offset = uint64_t(y) * l.bytes_per_row + uint64_t(x) * bpp;
      if (offset + bpp > size) continue;  // past the end: stays (0, 0, 0, 0)
      // Tested only once a pixel has bytes, so an unsupported layout without data gives a
      // transparent image, not an error. It must stay ahead of the copy, as it keeps bpp within
      // the four bytes of p.
      if (!supported)
        return "CGImageCreate with " + std::to_string(c) + " color components at " + std::to_string(l.bits_per_pixel) +
               " bits per pixel is not implemented yet";
      uint8_t p[4];
      // With order 0x2000 and alpha first, stored bytes B, G, R, A are read backwards as A, R, G,
      // B, and the alpha_first case then writes R, G, B, A.
      for (uint32_t k = 0; k < bpp; k++) p[k] = bytes[size_t(offset + (reversed ? bpp - 1 - k : k))];
      if (c == 0) {
        out[0] = out[1] = out[2] = 0, out[3] = p[0];
      } else if (c == 1 && bpp == 1) {
        out[0] = out[1] = out[2] = p[0], out[3] = 255;
      } else if (c == 1) {
        uint8_t g = alpha_first ? p[1] : p[0], a = alpha_first ? p[0] : p[1];
        out[0] = out[1] = out[2] = g, out[3] = alpha_counts ? a : 255;
      } else if (bpp == 3) {
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
      } else if (alpha_first) {
        out[0] = p[1], out[1] = p[2], out[2] = p[3], out[3] = alpha_counts ? p[0] : 255;
      } else {
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = alpha_counts ? p[3] : 255;
      }
      if (premultiplied) image_unpremultiply(out);
    }
  }
  return img;
}

std::variant<std::vector<uint8_t>, std::string> cg_jpeg_encode(const CgImageState& image, int quality) {
  TjHandle tj(tjInitCompress());
  if (!tj.h) return std::string(tjGetErrorStr2(nullptr));
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  int rc = tjCompress2(tj.h, image.pixels.data(), int(image.width), 0, int(image.height), TJPF_RGBA, &buf, &size,
                       TJSAMP_420, quality, 0);
  // Taken over before rc is checked, so the buffer the library allocated goes back through tjFree
  // on failure too.
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(buf, [](unsigned char* p) { tjFree(p); });
  if (rc != 0) return std::string(tjGetErrorStr2(tj.h));
  return std::vector<uint8_t>(buf, buf + size);
}

}  // namespace vh
