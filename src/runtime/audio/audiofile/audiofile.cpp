#include "runtime/audio/audiofile/audiofile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/host_memory.h"
#include "runtime/core/run_loop.h"
#include "runtime/audio/audio_c.h"
#include "runtime/audio/status.h"
#include "runtime/audio/audiofile/audiofile_props.h"
#include "runtime/audio/audiofile/audiofile_write.h"
#include "runtime/audio/audiofile/state.h"

namespace vh {

namespace {

constexpr int32_t kEndOfFile = -39;
constexpr int32_t kFileNotFound = -43;
constexpr int32_t kBadType = 0x7479703F;      // 'typ?'
constexpr int32_t kNoProperty = 0x7074793F;   // 'pty?'
constexpr int32_t kBadParam = 0x70726D3F;     // 'prm?'
constexpr int32_t kInvalidFile = 0x6474613F;  // 'dta?': a damaged or truncated file
// The host copy of a file read through callbacks stops growing at the size of guest memory.
constexpr uint64_t kCallbackCopyLimit = uint64_t{1} << 30;

std::map<uint32_t, AudioFileState>& files(Environment& env) { return env_state<AudioFileTable>(env).files; }
AudioFileState* find(Environment& env, uint32_t handle) {
  auto it = files(env).find(handle);
  return it == files(env).end() ? nullptr : &it->second;
}

// Stores a parsed file under a fresh handle, or answers why it cannot be opened.
int32_t finish_open(Environment& env, std::vector<uint8_t> bytes, GuestAddr handle_out) {
  AudioFileParse parsed = audio_file_parse(std::move(bytes));
  if (std::holds_alternative<AudioFileNotRecognised>(parsed)) return kBadType;
  if (auto* text = std::get_if<std::string>(&parsed)) {
    if (audio_failure_is_unsupported(*text)) env_guest_crash(env, *text);
    return kInvalidFile;
  }
  const GuestAddr cell = mem_static_alloc(env, 4);
  env_memory(env).write_u32(handle_out, cell);
  files(env).emplace(cell, std::move(std::get<AudioFileState>(parsed)));
  return 0;
}

int32_t _AudioFileOpenURL(Environment& env, GuestAddr url, uint32_t, uint32_t, GuestAddr handle_out) {
  auto path = audio_url_host_path(env, url);
  if (!path) return kFileNotFound;
  auto bytes = env_read_guest_file(env, path->host_path);
  if (!bytes) return kFileNotFound;
  return finish_open(env, std::move(*bytes), handle_out);
}

int32_t _AudioFileOpenWithCallbacks(Environment& env, uint32_t client, GuestAddr read_proc, GuestAddr,
                                    GuestAddr size_proc, GuestAddr, uint32_t, GuestAddr handle_out) {
  if (read_proc == 0 || size_proc == 0 || handle_out == 0) return kBadParam;
  const int64_t size = static_cast<int64_t>(env_call_guest(env, size_proc, {client}));
  if (size < 0) return kBadParam;
  const GuestAddr scratch = env.heap.alloc(65540);
  const GuestAddr count_cell = scratch + 65536;
  const uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(size), kCallbackCopyLimit);
  std::vector<uint8_t> bytes;
  for (uint64_t pos = 0; pos < want;) {
    const uint32_t request = static_cast<uint32_t>(std::min<uint64_t>(want - pos, 65536));
    env_memory(env).write_u32(count_cell, 0);
    const uint32_t status = static_cast<uint32_t>(env_call_guest(
        env, read_proc,
        {client, static_cast<uint32_t>(pos), static_cast<uint32_t>(pos >> 32), request, scratch, count_cell}));
    const uint32_t got = std::min(request, env_memory(env).read_u32(count_cell));
    if (got == 0) break;
    auto chunk = env_memory(env).bytes(scratch, got);
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    pos += got;
    if (status != 0) break;
  }
  env.heap.free(scratch);
  return finish_open(env, std::move(bytes), handle_out);
}

// A created file is written out whole first; the handle goes whatever that answers.
int32_t _AudioFileClose(Environment& env, uint32_t handle) { return audio_file_close(env, handle); }

[[noreturn]] void unknown_property(Environment& env, const char* call, uint32_t id) {
  env_guest_crash(env, std::string(call) + ": property '" + audio_fourcc_text(id) + "' is not implemented yet");
}

int32_t _AudioFileGetPropertyInfo(Environment& env, uint32_t handle, uint32_t id, GuestAddr size_ptr,
                                  GuestAddr writable_ptr) {
  const AudioFileState* f = find(env, handle);
  if (!f) return kBadParam;
  if (!audio_file_property_known(id)) unknown_property(env, "AudioFileGetPropertyInfo", id);
  const auto [available, size] = audio_file_property_size(*f, id);
  if (!available) return kNoProperty;
  if (size_ptr != 0) env_memory(env).write_u32(size_ptr, size);
  if (writable_ptr != 0) env_memory(env).write_u32(writable_ptr, 0);
  return 0;
}

int32_t _AudioFileGetProperty(Environment& env, uint32_t handle, uint32_t id, GuestAddr size_ptr, GuestAddr buf) {
  if (!audio_file_property_known(id)) unknown_property(env, "AudioFileGetProperty", id);
  const AudioFileState* f = find(env, handle);
  if (!f) return kBadParam;
  const auto [available, size] = audio_file_property_size(*f, id);
  if (!available) return kNoProperty;
  if (env_memory(env).read_u32(size_ptr) < size) return kBadPropertySizeErr;
  if (id == kAudioFilePropertyDataFormat) {
    audio_asbd_write(env_memory(env), buf, f->format);
  } else {
    std::vector<uint8_t> in;
    if (id == kAudioFilePropertyFrameToPacket || id == kAudioFilePropertyPacketToFrame) {
      auto b = env_memory(env).bytes(buf, 20);
      in.assign(b.begin(), b.end());
    }
    env_memory(env).write_bytes(buf, audio_file_property_value(*f, id, in));
  }
  env_memory(env).write_u32(size_ptr, size);
  return 0;
}

int32_t _AudioFileReadBytes(Environment& env, uint32_t handle, uint32_t, int64_t start, GuestAddr count_ptr,
                            GuestAddr buf) {
  const uint32_t wanted = env_memory(env).read_u32(count_ptr);
  const AudioFileState* f = find(env, handle);
  if (!f) return kBadParam;
  const uint64_t from = static_cast<uint64_t>(std::clamp<int64_t>(start, 0, static_cast<int64_t>(f->data_size)));
  const uint64_t left = f->data_size - from;
  const uint64_t n = std::min<uint64_t>(left, wanted);
  env_memory(env).write_bytes(buf, std::span(f->bytes).subspan(f->data_offset + from, n));
  env_memory(env).write_u32(count_ptr, static_cast<uint32_t>(n));
  return left < wanted ? kEndOfFile : 0;
}

int32_t read_packets(Environment& env, uint32_t handle, GuestAddr bytes_ptr, GuestAddr descs_ptr, int64_t start,
                     GuestAddr count_ptr, GuestAddr buf, std::optional<uint32_t> limit) {
  const uint32_t wanted = env_memory(env).read_u32(count_ptr);
  const AudioFileState* f = find(env, handle);
  if (!f) return kBadParam;
  const AudioPacketRead r = audio_file_packets(*f, start, wanted, limit);
  const auto data = std::span(f->bytes);
  std::vector<uint8_t> out;
  if (r.descriptions.empty()) {
    out.assign(data.begin() + r.from, data.begin() + r.to);
  } else {
    for (const AudioPacketEntry& e : r.entries)
      out.insert(out.end(), data.begin() + f->data_offset + e.offset, data.begin() + f->data_offset + e.offset + e.size);
  }
  env_memory(env).write_bytes(buf, out);
  if (bytes_ptr != 0) env_memory(env).write_u32(bytes_ptr, static_cast<uint32_t>(out.size()));
  if (descs_ptr != 0) {
    std::vector<uint8_t> descs;
    for (const AudioPacketDescription& d : r.descriptions) {
      uint8_t rec[16];
      std::memcpy(rec, &d.start, 8);
      std::memset(rec + 8, 0, 4);
      std::memcpy(rec + 12, &d.size, 4);
      descs.insert(descs.end(), rec, rec + 16);
    }
    env_memory(env).write_bytes(descs_ptr, descs);
  }
  env_memory(env).write_u32(count_ptr, r.delivered);
  return 0;
}

int32_t _AudioFileReadPackets(Environment& env, uint32_t handle, uint32_t, GuestAddr bytes_ptr, GuestAddr descs_ptr,
                              int64_t start, GuestAddr count_ptr, GuestAddr buf) {
  return read_packets(env, handle, bytes_ptr, descs_ptr, start, count_ptr, buf, std::nullopt);
}

int32_t _AudioFileReadPacketData(Environment& env, uint32_t handle, uint32_t, GuestAddr bytes_ptr,
                                 GuestAddr descs_ptr, int64_t start, GuestAddr count_ptr, GuestAddr buf) {
  const uint32_t limit = env_memory(env).read_u32(bytes_ptr);
  return read_packets(env, handle, bytes_ptr, descs_ptr, start, count_ptr, buf, limit);
}

constexpr HostFunctionEntry kAudiofileTable[] = {
    {"_AudioFileOpenURL", host_fn<&_AudioFileOpenURL>},
    {"_AudioFileOpenWithCallbacks", host_fn<&_AudioFileOpenWithCallbacks>},
    {"_AudioFileClose", host_fn<&_AudioFileClose>},
    {"_AudioFileGetPropertyInfo", host_fn<&_AudioFileGetPropertyInfo>, HostCallKind::leaf},
    {"_AudioFileGetProperty", host_fn<&_AudioFileGetProperty>, HostCallKind::leaf},
    {"_AudioFileReadBytes", host_fn<&_AudioFileReadBytes>, HostCallKind::leaf},
    {"_AudioFileReadPackets", host_fn<&_AudioFileReadPackets>, HostCallKind::leaf},
    {"_AudioFileReadPacketData", host_fn<&_AudioFileReadPacketData>, HostCallKind::leaf},
};
static_assert(std::size(kAudiofileTable) == 8);

}  // namespace

std::span<const HostFunctionEntry> audiofile_functions() { return kAudiofileTable; }

}  // namespace vh
