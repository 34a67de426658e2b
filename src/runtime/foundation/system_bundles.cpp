#include "runtime/foundation/system_bundles.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/host_file.h"
#include "common/plist.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"

namespace vh {

namespace {

struct SystemBundle {
  std::string_view identifier;
  std::string_view name;  // the framework's name: <name>.framework
  bool tock = false;      // carries the keyboard click
};

constexpr SystemBundle kSystemBundles[] = {
    {"com.apple.CoreFoundation", "CoreFoundation"}, {"com.apple.CoreGraphics", "CoreGraphics"},
    {"com.apple.Foundation", "Foundation"},         {"com.apple.QuartzCore", "QuartzCore"},
    {"com.apple.UIKit", "UIKit", true},
};

// Which bundles this process has put in place already, so a lookup reads no file after the first.
struct SystemBundlesState {
  bool placed[std::size(kSystemBundles)] = {};
};

void put_be16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  put_be16(out, static_cast<uint16_t>(v >> 16));
  put_be16(out, static_cast<uint16_t>(v));
}
// Byte by byte: GCC 12 draws a false overflow warning from a range insert into a vector it has
// not seen grow.
void put_tag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

std::vector<uint8_t> info_plist(const SystemBundle& b) {
  PlistDict info;
  info.set("CFBundleDevelopmentRegion", PlistValue("English"));
  info.set("CFBundleIdentifier", PlistValue(std::string(b.identifier)));
  info.set("CFBundleInfoDictionaryVersion", PlistValue("6.0"));
  info.set("CFBundleName", PlistValue(std::string(b.name)));
  info.set("CFBundlePackageType", PlistValue("FMWK"));
  info.set("CFBundleShortVersionString", PlistValue("5.1.1"));
  PlistWriteResult xml = plist_write_xml(PlistValue(std::move(info)));
  return xml.ok() ? std::move(xml.bytes) : std::vector<uint8_t>{};
}

// Writes the file unless it already holds exactly these bytes.
bool place(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  if (std::optional<std::vector<uint8_t>> have = host_read_own_file(path); have && *have == bytes) return true;
  return host_replace_file(path, bytes);
}

}  // namespace

std::vector<uint8_t> ns_system_tock_aiff() {
  constexpr uint32_t kRate = 44100, kFrames = kRate * 30 / 1000;
  std::vector<uint8_t> samples;
  uint32_t noise = 0x2545F491u;  // a fixed xorshift seed: the same click every time
  for (uint32_t i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
    const double hiss = (static_cast<double>(noise & 0xFFFF) / 32768.0 - 1.0) * std::exp(-t / 0.0015);
    const double tone = std::sin(2.0 * M_PI * 2200.0 * t) * std::exp(-t / 0.006);
    const double v = 0.35 * hiss + 0.55 * tone;
    put_be16(samples, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
  }
  std::vector<uint8_t> out;
  put_tag(out, "FORM");
  put_be32(out, 4 + (8 + 18) + (8 + 8 + static_cast<uint32_t>(samples.size())));
  put_tag(out, "AIFF");
  put_tag(out, "COMM");
  put_be32(out, 18);
  put_be16(out, 1);        // channels
  put_be32(out, kFrames);  // sample frames
  put_be16(out, 16);       // bits per sample
  // 44100 as an 80-bit extended: exponent 16383 + 15, mantissa 44100 << 48.
  put_be16(out, 16383 + 15);
  put_be32(out, kRate << 16);
  put_be32(out, 0);
  put_tag(out, "SSND");
  put_be32(out, 8 + static_cast<uint32_t>(samples.size()));
  put_be32(out, 0);  // offset
  put_be32(out, 0);  // block size
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

namespace {

// The bundle's guest path, its files put in place on the process's first ask; none when they
// cannot be written.
std::optional<std::string> placed_path(Environment& env, size_t i) {
  const SystemBundle& b = kSystemBundles[i];
  const std::string folder = std::string(b.name) + ".framework";
  SystemBundlesState& state = env_state<SystemBundlesState>(env);
  if (!state.placed[i]) {
    const std::filesystem::path host = env.fs.system_frameworks_folder / folder;
    std::error_code ec;
    std::filesystem::create_directories(host, ec);
    if (!place(host / "Info.plist", info_plist(b))) return std::nullopt;
    if (b.tock && !place(host / "Tock.aiff", ns_system_tock_aiff())) return std::nullopt;
    state.placed[i] = true;
  }
  return std::string(kFsSystemFrameworksPath) + "/" + folder;
}

}  // namespace

std::optional<std::string> ns_system_bundle_path(Environment& env, std::string_view identifier) {
  if (env.fs.system_frameworks_folder.empty()) return std::nullopt;
  for (size_t i = 0; i < std::size(kSystemBundles); ++i)
    if (kSystemBundles[i].identifier == identifier) return placed_path(env, i);
  return std::nullopt;
}

std::vector<std::string> ns_system_bundle_paths(Environment& env) {
  std::vector<std::string> out;
  if (env.fs.system_frameworks_folder.empty()) return out;
  for (size_t i = 0; i < std::size(kSystemBundles); ++i)
    if (std::optional<std::string> path = placed_path(env, i)) out.push_back(std::move(*path));
  return out;
}

void ns_system_bundle_place_for_path(Environment& env, std::string_view guest_path) {
  if (env.fs.system_frameworks_folder.empty() || !guest_path.starts_with(kFsSystemFrameworksPath)) return;
  std::string_view rest = guest_path.substr(kFsSystemFrameworksPath.size());
  if (!rest.starts_with('/')) return;
  rest.remove_prefix(1);
  rest = rest.substr(0, rest.find('/'));
  for (size_t i = 0; i < std::size(kSystemBundles); ++i)
    if (rest == std::string(kSystemBundles[i].name) + ".framework") placed_path(env, i);
}

}  // namespace vh
