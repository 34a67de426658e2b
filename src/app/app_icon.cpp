#include "app/app_icon.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "app/bundle.h"
#include "common/host_file.h"
#include "common/png.h"

namespace vh {

namespace {

// An icon file larger than this is no icon.
constexpr uint64_t kIconMaxFileBytes = 64 << 20;

namespace fs = std::filesystem;

void add_strings(const PlistValue* value, std::vector<std::string>& out) {
  const PlistArray* list = value ? value->as_array() : nullptr;
  if (!list) return;
  for (const PlistValue& v : *list)
    if (const std::string* s = v.as_string()) out.push_back(*s);
}

const PlistValue* find_in(const PlistValue* value, std::string_view key) {
  const PlistDict* d = value ? value->as_dict() : nullptr;
  return d ? d->find(key) : nullptr;
}

std::optional<CgImageState> read_square_png(const fs::path& folder, const std::string& name) {
  std::optional<fs::path> path = file_in_folder(folder, name);
  if (!path) return std::nullopt;
  auto bytes = host_read_regular_file(*path, kIconMaxFileBytes);
  if (!std::holds_alternative<std::vector<uint8_t>>(bytes)) return std::nullopt;
  auto decoded = png_decode(std::get<std::vector<uint8_t>>(bytes));
  CgImageState* image = std::get_if<CgImageState>(&decoded);
  if (!image || image->width != image->height || image->width == 0) return std::nullopt;
  return std::move(*image);
}

}  // namespace

std::vector<std::string> app_icon_candidates(const AppBundle& bundle) {
  std::vector<std::string> names;
  const PlistDict* info = bundle.info_plist.as_dict();
  if (info) {
    for (std::string_view key : {"CFBundleIcons", "CFBundleIcons~ipad"})
      add_strings(find_in(find_in(info->find(key), "CFBundlePrimaryIcon"), "CFBundleIconFiles"), names);
    add_strings(info->find("CFBundleIconFiles"), names);
    const PlistValue* file = info->find("CFBundleIconFile");
    if (const std::string* s = file ? file->as_string() : nullptr) names.push_back(*s);
  }
  for (const char* fallback : {"Icon.png", "Icon@2x.png", "Icon-72.png", "iTunesArtwork"}) names.push_back(fallback);
  return names;
}

std::optional<CgImageState> app_icon_find(const AppBundle& bundle) {
  std::optional<CgImageState> best;
  for (const std::string& name : app_icon_candidates(bundle)) {
    std::string base = name;
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".png") == 0) base.resize(base.size() - 4);
    const std::string paths[] = {name,           base + "@2x.png",      base + ".png",        base + "@2x~iphone.png",
                                 base + "~iphone.png", base + "@2x~ipad.png", base + "~ipad.png"};
    for (const std::string& path : paths) {
      std::optional<CgImageState> icon = read_square_png(bundle.folder, path);
      if (icon && (!best || icon->width > best->width)) best = std::move(icon);
    }
  }
  return best;
}

CgImageState app_icon_shrink(const CgImageState& icon, uint32_t side) {
  if (side >= icon.width) return icon;
  CgImageState out;
  out.width = out.height = side;
  out.has_alpha = icon.has_alpha;
  out.is_gray = icon.is_gray;
  out.pixels.assign(size_t(side) * side * 4, 0);
  const float d = float(icon.width) / float(side);
  auto span_of = [d](uint32_t i, uint32_t limit) {
    uint32_t first = uint32_t(std::floor(float(i) * d));
    uint32_t end = std::min(limit, std::max(first + 1, uint32_t(std::floor(float(i + 1) * d))));
    return std::pair{first, end};
  };
  for (uint32_t i = 0; i < side; ++i) {
    auto [r0, r1] = span_of(i, icon.height);
    if (r0 >= icon.height) continue;  // transparent black
    for (uint32_t j = 0; j < side; ++j) {
      auto [c0, c1] = span_of(j, icon.width);
      uint64_t sum[4] = {0, 0, 0, 0};
      for (uint32_t r = r0; r < r1; ++r)
        for (uint32_t c = c0; c < c1; ++c)
          for (int k = 0; k < 4; ++k) sum[k] += icon.pixels[(size_t(r) * icon.width + c) * 4 + k];
      uint64_t count = uint64_t(r1 - r0) * (c1 > c0 ? c1 - c0 : 0);
      uint8_t* px = &out.pixels[(size_t(i) * side + j) * 4];
      for (int k = 0; k < 4; ++k) px[k] = count ? uint8_t(sum[k] / count) : 0;
    }
  }
  return out;
}

}  // namespace vh
