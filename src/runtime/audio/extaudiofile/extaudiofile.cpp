#include "runtime/audio/extaudiofile/extaudiofile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/host_memory.h"
#include "runtime/core/run_loop.h"
#include "runtime/audio/audio_c.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/audiofile/audiofile_write.h"
#include "runtime/audio/audiofile/parser.h"
#include "runtime/audio/extaudiofile/state.h"
#include "runtime/audio/status.h"

namespace vh {

namespace {

constexpr int32_t kFileNotFound = -43;
constexpr int32_t kBadType = 0x7479703F;  // 'typ?'
constexpr int32_t kMemFull = -108;         // kAudio_MemFullError
constexpr int32_t kBadProperty = 0x70726F70;  // 'prop'
constexpr uint32_t kFileLengthFrames = 0x2366726D;  // '#frm'
constexpr uint32_t kFileDataFormat = 0x66666D74;    // 'ffmt'
constexpr uint32_t kClientDataFormat = 0x63666D74;  // 'cfmt'
constexpr uint32_t kNonInterleaved = 0x20;
constexpr int32_t kBadFormat = 0x666D743F;   // 'fmt?'
constexpr int32_t kInvalidSeek = -66577;     // kExtAudioFileError_InvalidSeek
constexpr int32_t kNotWritable = -54;        // a file opened for reading
constexpr uint64_t kMaxWriteBytes = uint64_t{256} << 20;

std::map<uint32_t, ExtAudioFileState>& files(Environment& env) { return env_state<ExtAudioFileTable>(env).files; }
ExtAudioFileState* find(Environment& env, uint32_t handle) {
  auto it = files(env).find(handle);
  return it == files(env).end() ? nullptr : &it->second;
}

int32_t _ExtAudioFileOpenURL(Environment& env, GuestAddr url, GuestAddr handle_out) {
  auto path = audio_url_host_path(env, url);
  if (!path) return kFileNotFound;
  auto bytes = env_read_guest_file(env, path->host_path);
  if (!bytes) return kFileNotFound;
  ExtAudioFileState s;
  AudioFileParse parsed = audio_file_parse(*bytes);
  if (std::holds_alternative<std::string>(parsed)) return kBadType;
  const AudioFileState* file = std::get_if<AudioFileState>(&parsed);
  if (file && file->format.format_id == audio_code::lpcm) {
    s.samples = audio_lpcm_to_stereo(file->format, std::span(file->bytes).subspan(file->data_offset, file->data_size));
    s.file_format = file->format;
    s.decoded_rate = file->format.sample_rate;
  } else {
    auto decoded = audio_decode_file(*bytes, path->extension);
    if (!std::holds_alternative<MixerSound>(decoded)) return kBadType;
    MixerSound& sound = std::get<MixerSound>(decoded);
    s.samples = std::move(sound.samples);
    s.decoded_rate = sound.sample_rate;
    if (file) {
      s.file_format = file->format;
    } else {
      const uint32_t c = sound.mono ? 1 : 2;
      s.file_format = {static_cast<double>(sound.sample_rate), audio_code::lpcm, 0xC, 2 * c, 1, 2 * c, c, 16};
    }
  }
  // No channels, or more than any sound file carries, is a damaged file; 3 to 8 are real layouts
  // this system does not mix down.
  const uint32_t channels = s.file_format.channels_per_frame;
  if (channels == 0 || channels > 8) return kBadType;
  if (channels > 2)
    env_guest_crash(env, "ExtAudioFileOpenURL: files with " + std::to_string(channels) +
                             " channels are not implemented yet");
  if (!env_host_charge(env, s.charge, s.samples.size() * sizeof(float))) return kMemFull;
  const GuestAddr handle = env.heap.alloc(16);
  files(env).emplace(handle, std::move(s));
  env_memory(env).write_u32(handle_out, handle);
  return 0;
}

// A file this interface created is closed (written out) with its handle.
int32_t _ExtAudioFileDispose(Environment& env, uint32_t handle) {
  ExtAudioFileState* f = find(env, handle);
  if (!f) return kParamErr;
  const uint32_t output = f->owns_output ? f->output : 0;
  files(env).erase(handle);
  env.heap.free(handle);
  return output ? audio_file_close(env, output) : 0;
}

uint32_t new_handle(Environment& env, ExtAudioFileState s) {
  const GuestAddr handle = env.heap.alloc(16);
  files(env).emplace(handle, std::move(s));
  return handle;
}

ExtAudioFileState writer_state(const AudioStreamBasicDescription& format, uint32_t output, bool owned) {
  ExtAudioFileState s;
  s.file_format = format;
  s.decoded_rate = format.sample_rate;
  s.output = output;
  s.owns_output = owned;
  return s;
}

// A new linear-PCM file (the system has no encoder: a compressed format is refused as the
// platform refuses a format it cannot encode).
int32_t _ExtAudioFileCreateWithURL(Environment& env, GuestAddr url, uint32_t type, GuestAddr format, GuestAddr,
                                   uint32_t flags, GuestAddr handle_out) {
  if (!url || !format || !handle_out) return kParamErr;
  const AudioStreamBasicDescription d = audio_asbd_read(env_memory(env), format);
  if (d.format_id != audio_code::lpcm) return kBadFormat;
  if (d.channels_per_frame == 0 || d.channels_per_frame > 2)
    env_guest_crash(env, "ExtAudioFileCreateWithURL: files with " + std::to_string(d.channels_per_frame) +
                             " channels are not implemented yet");
  uint32_t output = 0;
  if (int32_t status = audio_file_create(env, url, type, d, flags, output)) return status;
  env_memory(env).write_u32(handle_out, new_handle(env, writer_state(d, output, true)));
  return 0;
}

// An open AudioFile behind a new ExtAudioFile: for writing one the app created, for reading any
// (decoded whole as ExtAudioFileOpenURL decodes); the app still closes the AudioFile itself.
int32_t _ExtAudioFileWrapAudioFileID(Environment& env, uint32_t file, uint32_t for_writing, GuestAddr handle_out) {
  const AudioFileState* a = audio_file_record(env, file);
  if (!a || !handle_out) return kParamErr;
  if (for_writing & 0xFF) {
    if (!audio_file_is_created(env, file)) return kParamErr;
    if (a->format.format_id != audio_code::lpcm) return kBadFormat;
    env_memory(env).write_u32(handle_out, new_handle(env, writer_state(a->format, file, false)));
    return 0;
  }
  ExtAudioFileState s;
  const AudioFileState f = *a;
  if (f.format.format_id == audio_code::lpcm) {
    s.samples = audio_lpcm_to_stereo(f.format, std::span(f.bytes).subspan(f.data_offset, f.data_size));
    s.decoded_rate = f.format.sample_rate;
  } else {
    auto decoded = audio_decode_file(f.bytes, "");
    if (!std::holds_alternative<MixerSound>(decoded)) return kBadType;
    s.samples = std::move(std::get<MixerSound>(decoded).samples);
    s.decoded_rate = std::get<MixerSound>(decoded).sample_rate;
  }
  s.file_format = f.format;
  if (s.file_format.channels_per_frame == 0 || s.file_format.channels_per_frame > 2) return kBadType;
  if (!env_host_charge(env, s.charge, s.samples.size() * sizeof(float))) return kMemFull;
  env_memory(env).write_u32(handle_out, new_handle(env, std::move(s)));
  return 0;
}

// The client's frames (its format, else the file's), converted sample by sample to the file's
// linear PCM and appended to the file.
int32_t _ExtAudioFileWrite(Environment& env, uint32_t handle, uint32_t frames, GuestAddr list) {
  ExtAudioFileState* f = find(env, handle);
  if (!f) return kParamErr;
  if (!f->output) return kNotWritable;
  if (frames == 0) return 0;
  if (!list) return kParamErr;
  const AudioStreamBasicDescription c = f->client_format ? *f->client_format : f->file_format;
  const AudioStreamBasicDescription d = f->file_format;
  const uint32_t output = f->output;
  const GuestMemory& m = env_memory(env);
  const bool planar = c.format_flags & kNonInterleaved;
  const uint64_t width = std::max<uint64_t>((uint64_t{c.bits_per_channel} + 7) / 8, 1);
  const uint64_t channels = std::max<uint32_t>(c.channels_per_frame, 1);
  // One call's frames stay within what a file may hold (the append checks the running total).
  if (uint64_t(frames) * width * channels > kMaxWriteBytes) return kParamErr;
  // The client's frames as stereo floats: one buffer, or one buffer a channel.
  std::vector<float> stereo;
  if (!planar || channels == 1) {
    AudioStreamBasicDescription one = c;
    const uint64_t n = uint64_t(frames) * width * channels;
    stereo = audio_lpcm_to_stereo(one, m.bytes(m.read_u32(list + 12), GuestSize(n)));
  } else {
    AudioStreamBasicDescription mono = c;
    mono.channels_per_frame = 1;
    mono.format_flags &= ~kNonInterleaved;
    mono.bytes_per_frame = mono.bytes_per_packet = uint32_t(width);
    const uint64_t n = uint64_t(frames) * width;
    const std::vector<float> l = audio_lpcm_to_stereo(mono, m.bytes(m.read_u32(list + 12), GuestSize(n)));
    const std::vector<float> r = audio_lpcm_to_stereo(mono, m.bytes(m.read_u32(list + 24), GuestSize(n)));
    for (size_t i = 0; i + 1 < l.size() && i + 1 < r.size(); i += 2) stereo.push_back(l[i]), stereo.push_back(r[i]);
  }
  std::vector<uint8_t> bytes;
  const uint64_t got = stereo.size() / 2;
  for (uint64_t i = 0; i < got; ++i)
    for (uint32_t ch = 0; ch < std::max<uint32_t>(d.channels_per_frame, 1); ++ch)
      audio_ext_encode_sample(stereo[2 * i + (ch == 0 ? 0 : 1)], d.format_flags, d.bits_per_channel, bytes);
  if (int32_t status = audio_file_append(env, output, bytes)) return status;
  if (ExtAudioFileState* again = find(env, handle)) again->written += got;
  return 0;
}

// Writes at once: the file holds every frame when the call returns. A call with no frames is
// the platform's priming call.
int32_t _ExtAudioFileWriteAsync(Environment& env, uint32_t handle, uint32_t frames, GuestAddr list) {
  if (frames == 0 && !list) return find(env, handle) ? 0 : kParamErr;
  return _ExtAudioFileWrite(env, handle, frames, list);
}

int32_t _ExtAudioFileSeek(Environment& env, uint32_t handle, int64_t frame) {
  ExtAudioFileState* f = find(env, handle);
  if (!f) return kParamErr;
  if (f->output || frame < 0 || uint64_t(frame) > f->samples.size() / 2) return kInvalidSeek;
  f->position = uint64_t(frame);
  return 0;
}

int32_t _ExtAudioFileTell(Environment& env, uint32_t handle, GuestAddr out) {
  ExtAudioFileState* f = find(env, handle);
  if (!f || !out) return kParamErr;
  env_memory(env).write_u64(out, f->output ? f->written : f->position);
  return 0;
}

int32_t _ExtAudioFileGetPropertyInfo(Environment& env, uint32_t handle, uint32_t id, GuestAddr size_ptr,
                                     GuestAddr writable_ptr) {
  if (!find(env, handle)) return kParamErr;
  uint32_t size;
  bool writable = false;
  if (id == kFileLengthFrames) size = 8;
  else if (id == kFileDataFormat) size = 40;
  else if (id == kClientDataFormat) size = 40, writable = true;
  else return kBadProperty;
  if (size_ptr) env_memory(env).write_u32(size_ptr, size);
  if (writable_ptr) env_memory(env).write_u8(writable_ptr, writable ? 1 : 0);
  return 0;
}

[[noreturn]] void unknown_property(Environment& env, const char* call, uint32_t id) {
  env_guest_crash(env, std::string(call) + ": property '" + audio_fourcc_text(id) + "' is not implemented yet");
}

int32_t _ExtAudioFileGetProperty(Environment& env, uint32_t handle, uint32_t id, GuestAddr size_ptr, GuestAddr buf) {
  const ExtAudioFileState* f = find(env, handle);
  if (!f) return kParamErr;
  uint32_t size = 40;
  if (id == kFileLengthFrames) {
    env_memory(env).write_u64(buf, f->output ? f->written : f->samples.size() / 2);
    size = 8;
  } else if (id == kFileDataFormat) {
    audio_asbd_write(env_memory(env), buf, f->file_format);
  } else if (id == kClientDataFormat) {
    audio_asbd_write(env_memory(env), buf, f->client_format ? *f->client_format : f->file_format);
  } else {
    unknown_property(env, "ExtAudioFileGetProperty", id);
  }
  if (size_ptr != 0) env_memory(env).write_u32(size_ptr, size);
  return 0;
}

int32_t _ExtAudioFileSetProperty(Environment& env, uint32_t handle, uint32_t id, uint32_t, GuestAddr data) {
  ExtAudioFileState* f = find(env, handle);
  if (!f) return kParamErr;
  if (id != kClientDataFormat) unknown_property(env, "ExtAudioFileSetProperty", id);
  const AudioStreamBasicDescription c = audio_asbd_read(env_memory(env), data);
  if (c.format_id != audio_code::lpcm) return kBadProperty;
  const uint32_t bits = c.bits_per_channel;
  if ((c.channels_per_frame != 1 && c.channels_per_frame != 2) || (bits != 8 && bits != 16 && bits != 32))
    env_guest_crash(env, "ExtAudioFileSetProperty: client format with " + std::to_string(c.channels_per_frame) +
                             " channels of " + std::to_string(bits) + " bits is not implemented yet");
  if (!(std::fabs(c.sample_rate - f->decoded_rate) <= 0.5))
    env_guest_crash(env, "ExtAudioFileSetProperty: converting the sample rate from " +
                             audio_rate_text(f->decoded_rate) + " Hz to " + audio_rate_text(c.sample_rate) +
                             " Hz is not implemented yet");
  f->client_format = c;
  return 0;
}

int32_t _ExtAudioFileRead(Environment& env, uint32_t handle, GuestAddr count_ptr, GuestAddr list) {
  const uint32_t wanted = env_memory(env).read_u32(count_ptr);
  ExtAudioFileState* f = find(env, handle);
  if (!f) return kParamErr;
  const AudioStreamBasicDescription fmt = f->client_format ? *f->client_format : f->file_format;
  if (fmt.format_id != audio_code::lpcm)
    env_guest_crash(env, "ExtAudioFileRead on a compressed file without an LPCM client format is not implemented yet");
  const bool planar = fmt.format_flags & kNonInterleaved;
  const uint64_t width = std::max<uint64_t>((uint64_t{fmt.bits_per_channel} + 7) / 8, 1);
  const uint64_t channels = planar ? 1 : std::max<uint32_t>(fmt.channels_per_frame, 1);
  const uint64_t frame_size = width * channels;
  const uint64_t total = f->samples.size() / 2;
  const uint32_t n = env_memory(env).read_u32(list);
  uint64_t frames = std::min<uint64_t>(total > f->position ? total - f->position : 0, wanted);
  for (uint32_t j = 0; j < n; ++j) frames = std::min<uint64_t>(frames, env_memory(env).read_u32(list + 4 + 12 * j + 4) / frame_size);
  std::vector<uint8_t> bytes;
  for (uint32_t j = 0; j < n; ++j) {
    const GuestAddr rec = list + 4 + 12 * j;
    bytes.clear();
    // The buffer's range is checked before any byte is made: its length is the app's to choose.
    if (frames) (void)env_memory(env).bytes(env_memory(env).read_u32(rec + 8), static_cast<GuestSize>(frames * frame_size));
    for (uint64_t i = 0; i < frames; ++i) {
      const float* frame = f->samples.data() + 2 * (f->position + i);
      if (planar) {
        audio_ext_encode_sample(frame[j == 0 ? 0 : 1], fmt.format_flags, fmt.bits_per_channel, bytes);
      } else {
        for (uint64_t ch = 0; ch < channels; ++ch)
          audio_ext_encode_sample(frame[ch == 0 ? 0 : 1], fmt.format_flags, fmt.bits_per_channel, bytes);
      }
    }
    if (!bytes.empty()) env_memory(env).write_bytes(env_memory(env).read_u32(rec + 8), bytes);
    env_memory(env).write_u32(rec + 4, static_cast<uint32_t>(bytes.size()));
  }
  f->position += frames;
  env_memory(env).write_u32(count_ptr, static_cast<uint32_t>(frames));
  return 0;
}

constexpr HostFunctionEntry kExtaudiofileTable[] = {
    {"_ExtAudioFileOpenURL", host_fn<&_ExtAudioFileOpenURL>},
    {"_ExtAudioFileDispose", host_fn<&_ExtAudioFileDispose>},
    {"_ExtAudioFileGetProperty", host_fn<&_ExtAudioFileGetProperty>, HostCallKind::leaf},
    {"_ExtAudioFileSetProperty", host_fn<&_ExtAudioFileSetProperty>, HostCallKind::leaf},
    {"_ExtAudioFileRead", host_fn<&_ExtAudioFileRead>, HostCallKind::leaf},
    {"_ExtAudioFileCreateWithURL", host_fn<&_ExtAudioFileCreateWithURL>},
    {"_ExtAudioFileWrapAudioFileID", host_fn<&_ExtAudioFileWrapAudioFileID>, HostCallKind::leaf},
    {"_ExtAudioFileWrite", host_fn<&_ExtAudioFileWrite>, HostCallKind::leaf},
    {"_ExtAudioFileWriteAsync", host_fn<&_ExtAudioFileWriteAsync>, HostCallKind::leaf},
    {"_ExtAudioFileSeek", host_fn<&_ExtAudioFileSeek>, HostCallKind::leaf},
    {"_ExtAudioFileTell", host_fn<&_ExtAudioFileTell>, HostCallKind::leaf},
    {"_ExtAudioFileGetPropertyInfo", host_fn<&_ExtAudioFileGetPropertyInfo>, HostCallKind::leaf},
};
static_assert(std::size(kExtaudiofileTable) == 12);

template <class T>
void put(std::vector<uint8_t>& out, T v, bool big_endian) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  if (big_endian) std::reverse(b, b + sizeof(T));
  out.insert(out.end(), b, b + sizeof(T));
}

}  // namespace

void audio_ext_encode_sample(float sample, uint32_t flags, uint32_t bits, std::vector<uint8_t>& out) {
  const bool big = flags & 0x2, flt = flags & 0x1;
  const double x = std::clamp<double>(std::isnan(sample) ? 0.0 : sample, -1.0, 1.0);
  if (bits == 16) {
    put(out, static_cast<int16_t>(std::trunc(std::clamp(x * 32767, -32768.0, 32767.0))), big);
  } else if (bits == 32) {
    if (flt) put(out, static_cast<float>(x), big);
    else put(out, static_cast<int32_t>(std::trunc(std::clamp(x * 2147483647.0, -2147483648.0, 2147483647.0))), big);
  } else if (bits == 24 && !flt) {
    const int32_t v = static_cast<int32_t>(std::trunc(x * 8388607));
    uint8_t b[3] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
    if (big) std::reverse(b, b + 3);
    out.insert(out.end(), b, b + 3);
  } else if (bits == 64 && flt) {
    put(out, x, big);
  } else {
    const double t = std::trunc(x * 127);
    out.push_back(flags & 0x4 ? static_cast<uint8_t>(static_cast<int8_t>(std::clamp(t, -128.0, 127.0)))
                              : static_cast<uint8_t>(static_cast<int>(t) + 128));
    const uint64_t width = std::max<uint64_t>((uint64_t{bits} + 7) / 8, 1);
    out.insert(out.end(), width - 1, 0);
  }
}

std::string audio_rate_text(double rate) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, rate);
  return std::string(buf, r.ptr);
}

std::span<const HostFunctionEntry> extaudiofile_functions() { return kExtaudiofileTable; }

}  // namespace vh
