#include "runtime/audio/audiofile/stream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/audio/audiofile/audiofile_props.h"
#include "runtime/audio/audiofile/parser.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/status.h"

namespace vh {

namespace {

namespace code = audio_code;

constexpr int32_t kNoProperty = 0x7074793F;  // 'pty?'
constexpr int32_t kBadPacket = 0x70636B3F;   // 'pck?'
constexpr int32_t kInvalidFile = 0x6474613F; // 'dta?'
constexpr int32_t kUnknown = 0x756E6B3F;     // 'unk?'
constexpr int32_t kIllegal = 0x6E6F7065;     // 'nope'
constexpr int32_t kBadType = 0x7479703F;     // 'typ?'
constexpr int32_t kBadFormat = 0x666D743F;   // 'fmt?'

// Bytes the stream may hold before its header is whole (a sound file whose header needs more is
// not one the parser knows), and bytes without a known container start before the type is refused.
constexpr uint64_t kMaxHeaderBytes = uint64_t{64} << 20;
constexpr uint64_t kRecogniseBytes = 4096;
constexpr uint64_t kEveryPieceBytes = uint64_t{1} << 20;
// One packets callback hands over at most this many bytes.
constexpr uint64_t kMaxRun = 1 << 20;

struct AudioFileStreamState {
  GuestAddr client = 0, listener = 0, packets_proc = 0;
  // The bytes from absolute stream offset `base` on that are not yet handed over.
  std::vector<uint8_t> buffer;
  uint64_t base = 0;
  uint64_t last_attempt = 0;  // buffer size at the last header attempt
  bool ready = false, failed = false;
  // After the header: its properties (bytes empty), the data start, and the next packet.
  AudioFileState header;
  uint64_t next_offset = 0;  // absolute offset of the next packet's first byte
  uint64_t next_packet = 0;
};

struct AudioFileStreamTable {
  std::map<uint32_t, AudioFileStreamState> streams;
};

AudioFileStreamState* stream_of(Environment& env, uint32_t id) {
  auto& all = env_state<AudioFileStreamTable>(env).streams;
  auto it = all.find(id);
  return it == all.end() ? nullptr : &it->second;
}

int32_t _AudioFileStreamOpen(Environment& env, GuestAddr client, GuestAddr listener, GuestAddr packets_proc, uint32_t,
                             GuestAddr id_out) {
  if (!listener || !packets_proc || !id_out) return kIllegal;
  const GuestAddr cell = mem_static_alloc(env, 4);
  AudioFileStreamState s;
  s.client = client, s.listener = listener, s.packets_proc = packets_proc;
  env_state<AudioFileStreamTable>(env).streams.emplace(cell, std::move(s));
  env_memory(env).write_u32(id_out, cell);
  return 0;
}

int32_t _AudioFileStreamClose(Environment& env, uint32_t id) {
  return env_state<AudioFileStreamTable>(env).streams.erase(id) ? 0 : kIllegal;
}

bool constant_packets(const AudioFileState& h) { return h.packets.empty() && h.format.bytes_per_packet > 0; }

// Tells the listener of one property; false when the app closed the stream meanwhile.
bool tell(Environment& env, uint32_t id, uint32_t property) {
  const AudioFileStreamState* s = stream_of(env, id);
  if (!s) return false;
  const GuestAddr client = s->client, listener = s->listener;
  const GuestAddr flags = env.heap.alloc(4);
  env_memory(env).write_u32(flags, 0);
  env_call_guest(env, listener, {client, id, property, flags});
  env.heap.free(flags);
  return stream_of(env, id) != nullptr;
}

// Tries the container parser on what has arrived; once it reads, the header's properties are
// told in the order the platform tells them, ready-to-produce-packets last.
int32_t try_header(Environment& env, uint32_t id) {
  AudioFileStreamState& s = *stream_of(env, id);
  const uint64_t n = s.buffer.size();
  // Past the first MiB another attempt waits until the bytes grew by an eighth: a long header
  // costs a few parses of its bytes, not one per piece.
  if (n > kEveryPieceBytes && n < s.last_attempt + s.last_attempt / 8) return 0;
  s.last_attempt = n;
  AudioFileParse parsed = audio_file_parse(s.buffer);
  if (std::holds_alternative<AudioFileNotRecognised>(parsed)) {
    if (n < kRecogniseBytes) return 0;
    s.failed = true;
    return kBadType;
  }
  if (auto* text = std::get_if<std::string>(&parsed)) {
    if (audio_failure_is_unsupported(*text)) {
      s.failed = true;
      return kBadFormat;
    }
    if (n < kMaxHeaderBytes) return 0;
    s.failed = true;
    return kInvalidFile;
  }
  AudioFileState h = std::move(std::get<AudioFileState>(parsed));
  // A CAF file of IMA4 packets reads as the PCM it decodes to: its own packets cannot be handed on.
  if (h.file_type == code::caff && h.data_offset == 0) {
    s.failed = true;
    return kBadFormat;
  }
  h.bytes.clear();
  s.next_offset = s.base + h.data_offset;
  s.header = std::move(h);
  s.ready = true;
  std::vector<uint32_t> told = {audio_fourcc("ffmt"), audio_fourcc("dfmt")};
  if (!s.header.cookie.empty()) told.push_back(audio_fourcc("mgic"));
  if (!s.header.packets.empty() && s.header.file_type != code::mpg3) told.push_back(audio_fourcc("pcnt"));
  told.push_back(audio_fourcc("doff"));
  told.push_back(audio_fourcc("redy"));
  for (uint32_t property : told)
    if (!tell(env, id, property)) return 0;
  return 0;
}

// The whole packets that have arrived past the next one: their absolute offsets and sizes.
std::vector<AudioPacketEntry> whole_packets(AudioFileStreamState& s) {
  std::vector<AudioPacketEntry> out;
  const uint64_t end = s.base + s.buffer.size();
  const AudioFileState& h = s.header;
  uint64_t at = s.next_offset, total = 0;
  if (constant_packets(h)) {
    const uint32_t bpp = h.format.bytes_per_packet;
    while (at + bpp <= end && total + bpp <= kMaxRun) out.push_back({at, bpp}), at += bpp, total += bpp;
  } else if (h.file_type == code::mpg3) {
    // Frames found by their headers, resynchronising past bytes that are none.
    while (at + 4 <= end && total < kMaxRun) {
      const uint8_t* p = s.buffer.data() + (at - s.base);
      const auto f = audio_mp3_frame_header(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
      if (f && f->frame_length > 4) {
        if (at + f->frame_length > end) break;
        out.push_back({at, f->frame_length});
        at += f->frame_length, total += f->frame_length;
      } else {
        ++at;
        if (out.empty()) s.next_offset = at;
      }
    }
  } else {
    // The packet table's entries, relative to the data start.
    const uint64_t origin = s.header.data_offset;
    while (s.next_packet + out.size() < h.packets.size() && total < kMaxRun) {
      const AudioPacketEntry& e = h.packets[size_t(s.next_packet + out.size())];
      const uint64_t abs = origin + e.offset;
      if (abs < s.base || abs + e.size > end) break;
      out.push_back({abs, e.size});
      total += e.size;
    }
  }
  return out;
}

// Hands every run of whole packets that has arrived to the app, then drops the bytes before the
// next packet.
void deliver(Environment& env, uint32_t id) {
  for (;;) {
    AudioFileStreamState* s = stream_of(env, id);
    if (!s) return;
    std::vector<AudioPacketEntry> run = whole_packets(*s);
    if (run.empty()) break;
    const uint64_t first = run.front().offset;
    const uint64_t last = run.back().offset + run.back().size;
    const uint32_t bytes = uint32_t(last - first);
    const bool described = !constant_packets(s->header);
    const GuestAddr data = env.heap.alloc(std::max<uint32_t>(bytes, 1));
    const GuestAddr descs = described ? env.heap.alloc(uint32_t(run.size() * 16)) : 0;
    env_memory(env).write_bytes(data, std::span<const uint8_t>(s->buffer).subspan(size_t(first - s->base), bytes));
    for (size_t i = 0; described && i < run.size(); i++) {
      uint8_t rec[16] = {};
      const int64_t start = int64_t(run[i].offset - first);
      std::memcpy(rec, &start, 8);
      std::memcpy(rec + 12, &run[i].size, 4);
      env_memory(env).write_bytes(descs + GuestAddr(16 * i), rec);
    }
    s->next_offset = last;
    s->next_packet += run.size();
    if (s->header.file_type == code::mpg3)
      for (const AudioPacketEntry& e : run) s->header.largest_packet = std::max(s->header.largest_packet, e.size);
    const GuestAddr client = s->client, proc = s->packets_proc;
    env_call_guest(env, proc, {client, bytes, uint32_t(run.size()), data, descs});
    env.heap.free(data);
    if (descs) env.heap.free(descs);
  }
  AudioFileStreamState* s = stream_of(env, id);
  if (!s || !s->ready) return;
  // The table formats keep every byte past the data start (their table points anywhere later).
  if (s->next_offset > s->base && (constant_packets(s->header) || s->header.file_type == code::mpg3)) {
    const uint64_t drop = std::min<uint64_t>(s->next_offset - s->base, s->buffer.size());
    s->buffer.erase(s->buffer.begin(), s->buffer.begin() + std::ptrdiff_t(drop));
    s->base += drop;
  }
}

int32_t _AudioFileStreamParseBytes(Environment& env, uint32_t id, uint32_t size, GuestAddr data, uint32_t) {
  AudioFileStreamState* s = stream_of(env, id);
  if (!s) return kIllegal;
  if (s->failed) return kInvalidFile;
  if (size) {
    std::span<const uint8_t> in = env_memory(env).bytes(data, size);
    env_check_growth(env, uint64_t(s->buffer.size()) + size, "AudioFileStreamParseBytes: a stream");
    s->buffer.insert(s->buffer.end(), in.begin(), in.end());
  }
  if (!s->ready) {
    if (int32_t status = try_header(env, id)) return status;
    s = stream_of(env, id);
    if (!s || !s->ready) return 0;
  }
  deliver(env, id);
  return 0;
}

// The byte offset (from the data start) of a packet, estimated from the packets seen so far for
// an MPEG audio stream; the next bytes the app parses are taken to start there.
int32_t _AudioFileStreamSeek(Environment& env, uint32_t id, int64_t packet, GuestAddr offset_out, GuestAddr flags_out) {
  AudioFileStreamState* s = stream_of(env, id);
  if (!s) return kIllegal;
  if (!s->ready) return kUnknown;
  if (packet < 0) return kBadPacket;
  const AudioFileState& h = s->header;
  uint64_t offset = 0;
  uint32_t flags = 0;
  if (constant_packets(h)) {
    offset = uint64_t(packet) * h.format.bytes_per_packet;
  } else if (h.file_type != code::mpg3) {
    if (uint64_t(packet) >= h.packets.size()) return kBadPacket;
    offset = h.packets[size_t(packet)].offset;
  } else {
    const uint64_t seen = std::max<uint64_t>(s->next_packet, 1);
    const uint64_t bytes = s->next_offset - (s->header.data_offset);
    offset = uint64_t(packet) * (bytes / seen);
    flags = 1;  // kAudioFileStreamSeekFlag_OffsetIsEstimated
  }
  s->buffer.clear();
  s->base = s->next_offset = h.data_offset + offset;
  s->next_packet = uint64_t(packet);
  if (offset_out) {
    env_memory(env).write_u32(offset_out, uint32_t(offset));
    env_memory(env).write_u32(offset_out + 4, uint32_t(offset >> 32));
  }
  if (flags_out) env_memory(env).write_u32(flags_out, flags);
  return 0;
}

// The header's properties as a whole file's (the AudioFile answers), and the stream's own.
struct StreamValue {
  int32_t status = 0;
  std::vector<uint8_t> bytes;
};
StreamValue stream_value(const AudioFileStreamState& s, uint32_t id, std::span<const uint8_t> in) {
  StreamValue v;
  if (id == audio_fourcc("redy")) {
    const uint32_t ready = s.ready ? 1 : 0;
    v.bytes.assign(reinterpret_cast<const uint8_t*>(&ready), reinterpret_cast<const uint8_t*>(&ready) + 4);
    return v;
  }
  static constexpr uint32_t kFileProperties[] = {audio_fourcc("bcnt"), audio_fourcc("brat"), audio_fourcc("cmap"), audio_fourcc("dfmt"),
                                                 audio_fourcc("doff"), audio_fourcc("ffmt"), audio_fourcc("frpk"), audio_fourcc("mgic"),
                                                 audio_fourcc("pcnt"), audio_fourcc("pkfr"), audio_fourcc("pkub"), audio_fourcc("pnfo"),
                                                 audio_fourcc("psze")};
  const bool file_property = std::find(std::begin(kFileProperties), std::end(kFileProperties), id) !=
                             std::end(kFileProperties);
  if (!file_property && id != audio_fourcc("flst")) {
    v.status = kNoProperty;
    return v;
  }
  if (!s.ready) {
    v.status = kUnknown;
    return v;
  }
  AudioFileState h = s.header;
  // The data seen so far: a stream's size is what has arrived.
  if (h.file_type == code::mpg3 || constant_packets(h)) h.data_size = s.next_offset - h.data_offset;
  if (id == audio_fourcc("dfmt") || id == audio_fourcc("flst")) {
    v.bytes.resize(id == audio_fourcc("flst") ? 48 : 40);
    const AudioStreamBasicDescription& f = h.format;
    std::memcpy(v.bytes.data(), &f.sample_rate, 8);
    const uint32_t words[] = {f.format_id,        f.format_flags,       f.bytes_per_packet, f.frames_per_packet,
                              f.bytes_per_frame, f.channels_per_frame, f.bits_per_channel, 0};
    std::memcpy(v.bytes.data() + 8, words, 32);
    if (id == audio_fourcc("flst")) {
      const uint32_t tag = f.channels_per_frame == 1 ? 0x00640001u : 0x00650002u;
      std::memcpy(v.bytes.data() + 40, &tag, 4);
    }
    return v;
  }
  const AudioFilePropertySize size = audio_file_property_size(h, id);
  if (!size.available) {
    v.status = kUnknown;
    return v;
  }
  v.bytes = audio_file_property_value(h, id, in);
  return v;
}

int32_t _AudioFileStreamGetPropertyInfo(Environment& env, uint32_t id, uint32_t property, GuestAddr size_ptr,
                                        GuestAddr writable_ptr) {
  const AudioFileStreamState* s = stream_of(env, id);
  if (!s) return kIllegal;
  std::vector<uint8_t> zeros(20, 0);
  StreamValue v = stream_value(*s, property, zeros);
  if (v.status) return v.status;
  if (size_ptr) env_memory(env).write_u32(size_ptr, uint32_t(v.bytes.size()));
  if (writable_ptr) env_memory(env).write_u32(writable_ptr, 0);
  return 0;
}

int32_t _AudioFileStreamGetProperty(Environment& env, uint32_t id, uint32_t property, GuestAddr size_ptr,
                                    GuestAddr out) {
  const AudioFileStreamState* s = stream_of(env, id);
  if (!s) return kIllegal;
  if (!size_ptr) return kBadPropertySizeErr;
  const uint32_t capacity = env_memory(env).read_u32(size_ptr);
  std::vector<uint8_t> in;
  if (property == audio_fourcc("frpk") || property == audio_fourcc("pkfr")) {
    if (capacity < 20) return kBadPropertySizeErr;
    std::span<const uint8_t> b = env_memory(env).bytes(out, 20);
    in.assign(b.begin(), b.end());
  }
  StreamValue v = stream_value(*s, property, in);
  if (v.status) return v.status;
  if (capacity < v.bytes.size()) return kBadPropertySizeErr;
  env_memory(env).write_bytes(out, v.bytes);
  env_memory(env).write_u32(size_ptr, uint32_t(v.bytes.size()));
  return 0;
}

// No property of a stream can be set (the platform's parsers take none from the app here).
int32_t _AudioFileStreamSetProperty(Environment& env, uint32_t id, uint32_t, uint32_t, GuestAddr) {
  return stream_of(env, id) ? kNoProperty : kIllegal;
}

constexpr HostFunctionEntry kStreamTable[] = {
    {"_AudioFileStreamOpen", host_fn<&_AudioFileStreamOpen>, HostCallKind::leaf},
    {"_AudioFileStreamParseBytes", host_fn<&_AudioFileStreamParseBytes>},
    {"_AudioFileStreamSeek", host_fn<&_AudioFileStreamSeek>, HostCallKind::leaf},
    {"_AudioFileStreamGetPropertyInfo", host_fn<&_AudioFileStreamGetPropertyInfo>, HostCallKind::leaf},
    {"_AudioFileStreamGetProperty", host_fn<&_AudioFileStreamGetProperty>, HostCallKind::leaf},
    {"_AudioFileStreamSetProperty", host_fn<&_AudioFileStreamSetProperty>, HostCallKind::leaf},
    {"_AudioFileStreamClose", host_fn<&_AudioFileStreamClose>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostFunctionEntry> audiofile_stream_functions() { return kStreamTable; }

}  // namespace vh
