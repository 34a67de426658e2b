#include "common/png.h"

#include <zlib.h>

#include <array>
#include <cstring>

namespace vh {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

uint32_t samples_of(uint8_t color_type) {
  switch (color_type) {
    case 0: case 3: return 1;
    case 2: return 3;
    case 4: return 2;
    default: return 4;
  }
}

// ceil(pixels × bits / 8) without overflow.
uint64_t row_bytes(uint64_t pixels, uint32_t bits_per_pixel) { return (pixels * bits_per_pixel + 7) / 8; }

// Inflates the whole stream and keeps its first `keep` bytes; false on any error zlib reports.
// A stream that stops before its end marker keeps what it gave (the row checks judge that).
// Bytes beyond `keep` are inflated and dropped, so a small file never holds more than its rows.
// With `scan_rows`, an image whose rows hold no pixel bytes, the first keep bytes are checked to
// be filter types (0 to 4) instead of kept, and `kept` counts them.
struct InflateResult {
  bool ok = true;
  bool filters_ok = true;
  uint64_t kept = 0;
};
InflateResult inflate_stream(std::span<const uint8_t> in, bool raw, uint64_t keep, bool scan_rows,
                             std::vector<uint8_t>& out) {
  InflateResult r;
  z_stream zs{};
  if (inflateInit2(&zs, raw ? -15 : 15) != Z_OK) return {false, true, 0};
  // Kept bytes are inflated straight into `out`; the rest, and scanned rows, into a scratch step.
  if (!scan_rows) out.resize(size_t(keep));
  zs.next_in = const_cast<Bytef*>(in.data());
  std::array<uint8_t, 65536> scratch;
  size_t remaining = in.size();
  for (;;) {
    if (zs.avail_in == 0 && remaining) {
      uInt step = uInt(remaining > 0x40000000u ? 0x40000000u : remaining);
      zs.avail_in = step;
      remaining -= step;
    }
    bool direct = !scan_rows && r.kept < keep;
    uint8_t* dst = direct ? out.data() + r.kept : scratch.data();
    uint64_t room = direct ? keep - r.kept : scratch.size();
    zs.next_out = dst;
    zs.avail_out = uInt(room > 0x40000000u ? 0x40000000u : room);
    uInt offered = zs.avail_out;
    int rc = inflate(&zs, Z_NO_FLUSH);
    uint64_t got = offered - zs.avail_out;
    if (direct) {
      r.kept += got;
    } else if (scan_rows) {
      uint64_t take = keep - r.kept < got ? keep - r.kept : got;
      for (uint64_t i = 0; i < take; i++)
        if (scratch[size_t(i)] > 4) r.filters_ok = false;
      r.kept += take;
    }
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && remaining == 0) break;  // the data ran out
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      r.ok = false;
      break;
    }
  }
  inflateEnd(&zs);
  if (!scan_rows) out.resize(size_t(r.kept));
  return r;
}

// Sample k of a row at the given depth: packed from the most significant bit below 8 bits,
// big-endian at 16.
uint32_t sample_at(const uint8_t* row, uint64_t k, uint32_t depth) {
  switch (depth) {
    case 8: return row[k];
    case 16: return be16(row + 2 * k);
    default: {
      uint64_t bit = k * depth;
      uint32_t shift = 8 - depth - uint32_t(bit % 8);
      return (row[bit / 8] >> shift) & ((1u << depth) - 1);
    }
  }
}

uint8_t scale_sample(uint32_t v, uint32_t depth) {
  switch (depth) {
    case 8: return uint8_t(v);
    case 16: return uint8_t(v >> 8);
    default: return uint8_t(v * 255 / ((1u << depth) - 1));
  }
}

}  // namespace

std::optional<std::vector<uint8_t>> png_unfilter(std::span<const uint8_t> data, uint32_t rows, uint32_t distance,
                                                    uint32_t row_length) {
  uint64_t stride = uint64_t(row_length) + 1;
  if (uint64_t(data.size()) < uint64_t(rows) * stride) return std::nullopt;
  if (distance == 0) distance = 1;
  std::vector<uint8_t> out(size_t(uint64_t(rows) * row_length));
  const uint8_t* in = data.data();
  for (uint32_t y = 0; y < rows; y++, in += stride) {
    uint8_t type = in[0];
    const uint8_t* src = in + 1;
    uint8_t* cur = out.data() + size_t(y) * row_length;
    const uint8_t* up = y ? cur - row_length : nullptr;
    switch (type) {
      case 0:
        if (row_length) std::memcpy(cur, src, row_length);
        break;
      case 1:
        for (uint32_t i = 0; i < row_length; i++) cur[i] = uint8_t(src[i] + (i >= distance ? cur[i - distance] : 0));
        break;
      case 2:
        for (uint32_t i = 0; i < row_length; i++) cur[i] = uint8_t(src[i] + (up ? up[i] : 0));
        break;
      case 3:
        for (uint32_t i = 0; i < row_length; i++) {
          uint32_t a = i >= distance ? cur[i - distance] : 0, b = up ? up[i] : 0;
          cur[i] = uint8_t(src[i] + (a + b) / 2);
        }
        break;
      case 4:
        for (uint32_t i = 0; i < row_length; i++) {
          int a = i >= distance ? cur[i - distance] : 0, b = up ? up[i] : 0;
          int c = (up && i >= distance) ? up[i - distance] : 0;
          int pa = b > c ? b - c : c - b, pb = a > c ? a - c : c - a, pc = a + b - 2 * c;
          if (pc < 0) pc = -pc;
          int pred = (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
          cur[i] = uint8_t(src[i] + pred);
        }
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

void png_expand_rows(std::span<const uint8_t> unfiltered, uint32_t row_width, uint32_t rows, PngRowFormat format,
                        std::span<const uint8_t> palette, std::span<const uint8_t> transparency, CgImageState& out,
                        PngCoordinateMap map) {
  const uint32_t depth = format.depth, ct = format.color_type, samples = samples_of(format.color_type);
  const uint64_t row_length = row_bytes(row_width, samples * depth);
  const bool gray_key = ct == 0 && transparency.size() >= 2;
  const bool rgb_key = ct == 2 && transparency.size() >= 6;
  const uint32_t key0 = gray_key || rgb_key ? be16(transparency.data()) : 0;
  const uint32_t key1 = rgb_key ? be16(transparency.data() + 2) : 0, key2 = rgb_key ? be16(transparency.data() + 4) : 0;
  const bool fast = depth == 8 && map.dx == 1 && map.x0 == 0;
  for (uint32_t r = 0; r < rows; r++) {
    const uint8_t* row = unfiltered.data() + size_t(r * row_length);
    uint64_t y = map.y0 + uint64_t(r) * map.dy;
    uint8_t* line = out.pixels.data() + size_t(y * out.width * 4);
    if (fast && ct == 6) {
      std::memcpy(line, row, size_t(row_width) * 4);
      continue;
    }
    if (fast && ct == 2 && !rgb_key) {
      for (uint32_t c = 0; c < row_width; c++) {
        uint8_t* px = line + 4 * size_t(c);
        px[0] = row[3 * c], px[1] = row[3 * c + 1], px[2] = row[3 * c + 2], px[3] = 255;
      }
      continue;
    }
    for (uint32_t c = 0; c < row_width; c++) {
      uint64_t x = map.x0 + uint64_t(c) * map.dx;
      uint8_t* px = line + size_t(x * 4);
      uint64_t k = uint64_t(c) * samples;
      switch (ct) {
        case 0: {
          uint32_t g = sample_at(row, k, depth);
          px[0] = px[1] = px[2] = scale_sample(g, depth);
          px[3] = gray_key && g == key0 ? 0 : 255;
          break;
        }
        case 2: {
          uint32_t rv = sample_at(row, k, depth), gv = sample_at(row, k + 1, depth), bv = sample_at(row, k + 2, depth);
          px[0] = scale_sample(rv, depth), px[1] = scale_sample(gv, depth), px[2] = scale_sample(bv, depth);
          px[3] = rgb_key && rv == key0 && gv == key1 && bv == key2 ? 0 : 255;
          break;
        }
        case 3: {
          uint64_t i = sample_at(row, k, depth);
          if (palette.size() >= 3 * i + 3) {
            px[0] = palette[3 * i], px[1] = palette[3 * i + 1], px[2] = palette[3 * i + 2];
          } else {
            px[0] = px[1] = px[2] = 0;
          }
          px[3] = i < transparency.size() ? transparency[i] : 255;
          break;
        }
        case 4:
          px[0] = px[1] = px[2] = scale_sample(sample_at(row, k, depth), depth);
          px[3] = scale_sample(sample_at(row, k + 1, depth), depth);
          break;
        default:
          for (uint32_t s = 0; s < 4; s++) px[s] = scale_sample(sample_at(row, k + s, depth), depth);
          break;
      }
    }
  }
}

std::variant<CgImageState, std::string> png_decode(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return std::string("not a PNG file");
  bool have_header = false, cgbi = false;
  uint32_t width = 0, height = 0;
  uint8_t depth = 0, color_type = 0, interlace = 0;
  std::span<const uint8_t> palette, transparency;
  // The IDAT data: the chunk's own bytes when there is one chunk, else a joined copy.
  std::span<const uint8_t> compressed;
  std::vector<uint8_t> joined;
  const uint64_t size = bytes.size();
  for (uint64_t pos = 8; pos + 8 <= size;) {
    const uint8_t* head = bytes.data() + pos;
    uint64_t length = be32(head);
    if (pos + 8 + length > size) return std::string("truncated PNG chunk");
    std::span<const uint8_t> data = bytes.subspan(size_t(pos + 8), size_t(length));
    const char* type = reinterpret_cast<const char*>(head + 4);
    pos += 12 + length;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (data.size() < 13) return std::string("PNG IHDR chunk is too short");
      width = be32(data.data());
      height = be32(data.data() + 4);
      depth = data[8];
      color_type = data[9];
      interlace = data[12];
      have_header = true;
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      palette = data;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      transparency = data;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      if (compressed.empty() && joined.empty()) {
        compressed = data;
      } else {
        if (joined.empty()) joined.assign(compressed.begin(), compressed.end());
        joined.insert(joined.end(), data.begin(), data.end());
        compressed = joined;
      }
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    } else if (std::memcmp(type, "CgBI", 4) == 0) {
      cgbi = true;
    }
  }
  if (!have_header) return std::string("PNG without IHDR");
  bool type_ok = color_type == 0 || color_type == 2 || color_type == 3 || color_type == 4 || color_type == 6;
  bool depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
  if (!type_ok || !depth_ok)
    return "unsupported PNG color type " + std::to_string(color_type) + " depth " + std::to_string(depth);
  if (uint64_t(width) * height > kImageMaxPixels) return std::string("PNG image is too large");

  const uint32_t bits = samples_of(color_type) * depth;
  const uint32_t distance = (bits + 7) / 8;
  struct Pass {
    PngCoordinateMap map;
    uint32_t w, h;
    uint64_t row_length;
  };
  std::vector<Pass> passes;
  if (interlace == 0) {
    passes.push_back({{0, 0, 1, 1}, width, height, row_bytes(width, bits)});
  } else {
    static constexpr PngCoordinateMap kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const PngCoordinateMap& m : kAdam7) {
      if (m.x0 >= width || m.y0 >= height) continue;
      uint32_t pw = uint32_t((uint64_t(width) - m.x0 + m.dx - 1) / m.dx);
      uint32_t ph = uint32_t((uint64_t(height) - m.y0 + m.dy - 1) / m.dy);
      passes.push_back({m, pw, ph, row_bytes(pw, bits)});
    }
  }
  uint64_t needed = 0;
  for (const Pass& p : passes) needed += uint64_t(p.h) * (p.row_length + 1);

  CgImageState img;
  img.width = width;
  img.height = height;
  img.has_alpha = color_type == 4 || color_type == 6 || !transparency.empty();
  img.is_gray = color_type == 0 || color_type == 4;

  // Rows without pixel bytes (width 0): only their filter bytes are looked at.
  bool empty_rows = interlace == 0 && passes[0].row_length == 0;
  std::vector<uint8_t> raw;
  InflateResult inflated = inflate_stream(compressed, cgbi, needed, empty_rows, raw);
  if (!inflated.ok) return std::string("PNG zlib stream is corrupt");
  if (empty_rows) {
    if (inflated.kept < needed || !inflated.filters_ok) return std::string("PNG filter data is corrupt");
    return img;
  }
  img.pixels.assign(size_t(uint64_t(width) * height * 4), 0);
  uint64_t offset = 0;
  for (const Pass& p : passes) {
    uint64_t pass_size = uint64_t(p.h) * (p.row_length + 1);
    if (interlace != 0 && offset + pass_size > raw.size()) return std::string("PNG interlaced data is truncated");
    std::span<const uint8_t> data = offset <= raw.size() ? std::span<const uint8_t>(raw).subspan(size_t(offset))
                                                         : std::span<const uint8_t>();
    std::optional<std::vector<uint8_t>> rows = png_unfilter(data, p.h, distance, uint32_t(p.row_length));
    if (!rows) return std::string("PNG filter data is corrupt");
    png_expand_rows(*rows, p.w, p.h, {depth, color_type}, palette, transparency, img, p.map);
    offset += pass_size;
  }
  if (cgbi) {
    for (size_t i = 0; i + 4 <= img.pixels.size(); i += 4) {
      uint8_t* px = img.pixels.data() + i;
      std::swap(px[0], px[2]);
      image_unpremultiply(px);
    }
  }
  return img;
}

std::vector<uint8_t> png_encode(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  size_t row = size_t(width) * 4;
  std::vector<uint8_t> scanlines(size_t(height) * (row + 1));
  for (uint32_t y = 0; y < height; y++) {
    uint8_t* dst = scanlines.data() + size_t(y) * (row + 1);
    dst[0] = 0;
    if (row) std::memcpy(dst + 1, rgba.data() + size_t(y) * row, row);
  }
  uLongf zsize = compressBound(uLong(scanlines.size()));
  std::vector<uint8_t> z(zsize);
  compress2(z.data(), &zsize, scanlines.data(), uLong(scanlines.size()), 6);
  z.resize(zsize);

  std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
  std::vector<uint8_t> header;
  put_be32(header, width);
  put_be32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  png_write_chunk(out, "IHDR", header);
  png_write_chunk(out, "IDAT", z);
  png_write_chunk(out, "IEND", {});
  return out;
}

void png_write_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
  const auto* type_bytes = reinterpret_cast<const uint8_t*>(type);
  put_be32(out, uint32_t(data.size()));
  out.insert(out.end(), type_bytes, type_bytes + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, type_bytes, 4);
  if (!data.empty()) crc = crc32(crc, data.data(), uInt(data.size()));
  put_be32(out, uint32_t(crc));
}

}  // namespace vh
