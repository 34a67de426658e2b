#include "runtime/audio/audiofile/audiofile_props.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/audio/status.h"

namespace vh {

namespace {

template <class T>
void put(std::vector<uint8_t>& b, T v) {
  const size_t at = b.size();
  b.resize(at + sizeof(T));
  std::memcpy(b.data() + at, &v, sizeof(T));
}
template <class T>
T get(std::span<const uint8_t> b, size_t at) {
  T v{};
  if (at + sizeof(T) <= b.size()) std::memcpy(&v, b.data() + at, sizeof(T));
  return v;
}

uint64_t packet_count(const AudioFileState& f) {
  return f.packets.empty() ? f.data_size / std::max<uint32_t>(f.format.bytes_per_packet, 1) : f.packets.size();
}
double seconds(const AudioFileState& f) {
  return static_cast<double>(f.total_frames) / std::fmax(f.format.sample_rate, 1.0);
}

}  // namespace

bool audio_file_property_known(uint32_t id) {
  static constexpr uint32_t kKnown[] = {audio_fourcc("bcnt"), audio_fourcc("brat"), audio_fourcc("cmap"), audio_fourcc("dfmt"),
                                        audio_fourcc("doff"), audio_fourcc("edur"), audio_fourcc("ffmt"), audio_fourcc("frpk"),
                                        audio_fourcc("mgic"), audio_fourcc("optm"), audio_fourcc("pcnt"), audio_fourcc("pkfr"),
                                        audio_fourcc("pkub"), audio_fourcc("pnfo"), audio_fourcc("psze")};
  return std::find(std::begin(kKnown), std::end(kKnown), id) != std::end(kKnown);
}

AudioFilePropertySize audio_file_property_size(const AudioFileState& f, uint32_t id) {
  switch (id) {
    case audio_fourcc("bcnt"): case audio_fourcc("doff"): case audio_fourcc("edur"): case audio_fourcc("pcnt"): return {true, 8};
    case audio_fourcc("brat"): case audio_fourcc("ffmt"): case audio_fourcc("optm"): case audio_fourcc("pkub"): case audio_fourcc("psze"):
      return {true, 4};
    case audio_fourcc("cmap"): return {f.format.channels_per_frame < 3, 12};
    case audio_fourcc("dfmt"): return {true, 40};
    case audio_fourcc("frpk"): case audio_fourcc("pkfr"): return {true, 20};
    case audio_fourcc("mgic"): return {!f.cookie.empty(), static_cast<uint32_t>(f.cookie.size())};
    case audio_fourcc("pnfo"): return {f.packet_info.has_value(), 16};
    default: return {false, 0};
  }
}

std::vector<uint8_t> audio_file_property_value(const AudioFileState& f, uint32_t id, std::span<const uint8_t> in) {
  std::vector<uint8_t> b;
  const uint64_t per = std::max<uint32_t>(f.format.frames_per_packet, 1);
  switch (id) {
    case audio_fourcc("bcnt"): put<uint64_t>(b, f.data_size); break;
    case audio_fourcc("brat"): {
      const double rate = static_cast<double>(f.data_size) * 8 / std::fmax(seconds(f), 1e-9);
      put<uint32_t>(b, rate > 0 ? static_cast<uint32_t>(std::fmin(rate, 4294967295.0)) : 0);
      break;
    }
    case audio_fourcc("cmap"):
      put<uint32_t>(b, f.format.channels_per_frame == 1 ? 0x00640001 : 0x00650002);
      put<uint32_t>(b, 0);
      put<uint32_t>(b, 0);
      break;
    case audio_fourcc("doff"): put<int64_t>(b, static_cast<int64_t>(f.data_offset)); break;
    case audio_fourcc("edur"): put<double>(b, seconds(f)); break;
    case audio_fourcc("ffmt"): put<uint32_t>(b, f.file_type); break;
    case audio_fourcc("frpk"): {
      // Floor division in wrapping 64-bit arithmetic: offsets always 0 to f - 1.
      const int64_t frame = get<int64_t>(in, 0), fp = static_cast<int64_t>(per);
      int64_t packet = frame / fp;
      if (frame % fp != 0 && frame < 0) --packet;
      const uint64_t offset = static_cast<uint64_t>(frame) - static_cast<uint64_t>(packet) * per;
      put<int64_t>(b, frame);
      put<int64_t>(b, packet);
      put<uint32_t>(b, static_cast<uint32_t>(offset));
      break;
    }
    case audio_fourcc("pkfr"): {
      const uint64_t packet = get<uint64_t>(in, 8);
      const uint32_t offset = get<uint32_t>(in, 16);
      put<uint64_t>(b, packet * per + offset);
      put<uint64_t>(b, packet);
      put<uint32_t>(b, offset);
      break;
    }
    case audio_fourcc("mgic"): b = f.cookie; break;
    case audio_fourcc("optm"): put<uint32_t>(b, 1); break;
    case audio_fourcc("pcnt"): put<uint64_t>(b, packet_count(f)); break;
    case audio_fourcc("pkub"): case audio_fourcc("psze"): put<uint32_t>(b, f.largest_packet); break;
    case audio_fourcc("pnfo"):
      put<int64_t>(b, f.packet_info->valid_frames);
      put<int32_t>(b, f.packet_info->priming_frames);
      put<int32_t>(b, f.packet_info->remainder_frames);
      break;
    default: break;
  }
  return b;
}

AudioPacketRead audio_file_packets(const AudioFileState& f, int64_t start, uint32_t wanted,
                                   std::optional<uint32_t> limit) {
  AudioPacketRead r;
  const uint64_t packets = packet_count(f);
  const uint64_t first = start <= 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(start), packets);
  uint64_t count = std::min<uint64_t>(packets - first, wanted);
  if (!f.packets.empty()) {
    uint64_t taken = 0;
    for (uint64_t i = first; i < first + count; ++i) {
      const AudioPacketEntry& e = f.packets[i];
      if (limit && taken + e.size > *limit) break;
      if (!audio_packet_in_file(f, e)) break;
      r.entries.push_back(e);
      r.descriptions.push_back({static_cast<int64_t>(taken), e.size});
      taken += e.size;
    }
    r.delivered = static_cast<uint32_t>(r.entries.size());
    return r;
  }
  const uint64_t k = std::max<uint32_t>(f.format.bytes_per_packet, 1);
  if (limit) count = std::min<uint64_t>(count, *limit / k);
  r.from = f.data_offset + first * k;
  r.to = f.data_offset + std::min((first + count) * k, f.data_size);
  r.delivered = static_cast<uint32_t>(count);
  return r;
}

}  // namespace vh
