#include "runtime/audio/audiofile/audiofile_write.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "cpu/memory.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/run_loop.h"
#include "runtime/audio/audiofile/audiofile_props.h"
#include "runtime/audio/audiofile/container_writer.h"
#include "runtime/audio/audiofile/state.h"
#include "runtime/audio/formats.h"
#include "runtime/audio/status.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

namespace code = audio_code;

constexpr int32_t kPositionError = -40;
constexpr int32_t kDuplicateName = -48;
constexpr int32_t kPermissions = -54;
constexpr int32_t kBadType = 0x7479703F;       // 'typ?'
constexpr int32_t kBadFormat = 0x666D743F;     // 'fmt?'
constexpr int32_t kNoProperty = 0x7074793F;    // 'pty?'
constexpr int32_t kBadParam = 0x70726D3F;      // 'prm?'
constexpr int32_t kBadPacket = 0x70636B3F;     // 'pck?'
constexpr int32_t kBadChunk = 0x63686B3F;      // 'chk?'
constexpr int32_t kNotSupported = 0x6F703F3F;  // 'op??'
constexpr int32_t kUnspecified = 0x7768743F;   // 'wht?'

// A created file's audio data, a cookie or a user-data item stops growing here: far past what
// the phone's storage took, and short of what host memory would follow the app to.
constexpr uint64_t kMaxFileData = uint64_t{1} << 30;
constexpr uint32_t kMaxItem = uint32_t{1} << 24;

AudioFileTable& table(Environment& env) { return env_state<AudioFileTable>(env); }
AudioFileState* file_of(Environment& env, uint32_t handle) {
  auto it = table(env).files.find(handle);
  return it == table(env).files.end() ? nullptr : &it->second;
}
AudioFileOutput* output_of(Environment& env, uint32_t handle) {
  auto it = table(env).outputs.find(handle);
  return it == table(env).outputs.end() ? nullptr : &it->second;
}
// The status of a write to a handle that is no created file: a file opened for reading refuses it.
int32_t not_writable(Environment& env, uint32_t handle) { return file_of(env, handle) ? kPermissions : kBadParam; }

int32_t check_format(uint32_t type, const AudioStreamBasicDescription& f) {
  if (type != code::caff && type != code::wave && type != code::aiff) return kBadType;
  return audio_file_can_store(type, f) ? 0 : kBadFormat;
}

uint32_t new_file(Environment& env, uint32_t type, const AudioStreamBasicDescription& f, AudioFileOutput out) {
  AudioFileState s;
  s.format = f;
  s.file_type = type;
  s.largest_packet = f.bytes_per_packet;
  const GuestAddr cell = mem_static_alloc(env, 4);
  table(env).files.emplace(cell, std::move(s));
  table(env).outputs.emplace(cell, out);
  return cell;
}

// A new file at the URL's path in the app's writable folders (the sandbox and the work folder):
// an existing file is erased only with kAudioFileFlags_EraseFile.
int32_t _AudioFileCreateWithURL(Environment& env, GuestAddr url, uint32_t type, GuestAddr format, uint32_t flags,
                                GuestAddr handle_out) {
  if (!url || !format || !handle_out) return kBadParam;
  uint32_t handle = 0;
  const int32_t status = audio_file_create(env, url, type, audio_asbd_read(env_memory(env), format), flags, handle);
  if (status == 0) env_memory(env).write_u32(handle_out, handle);
  return status;
}

int32_t create_at_url(Environment& env, GuestAddr url, uint32_t type, const AudioStreamBasicDescription& f,
                      uint32_t flags, uint32_t& handle) {
  if (!url) return kBadParam;
  if (int32_t status = check_format(type, f)) return status;
  const GuestAddr path = objc_send_named(env, url, "path", {});
  if (!path) return kBadParam;
  std::optional<MappedPath> mapped = fs_host_path(env.fs, ns_string_to_utf8(env, path));
  if (!mapped || !mapped->writable) return kPermissions;
  std::error_code ec;
  if (std::filesystem::exists(mapped->host, ec) && !(flags & 1)) return kDuplicateName;
  if (!ns_write_guest_file(env, path, {}, false)) return kPermissions;
  AudioFileOutput out;
  out.path = objc_retain(env, path);
  handle = new_file(env, type, f, out);
  return 0;
}

// A new file written through the app's callbacks when it is optimized or closed.
int32_t _AudioFileInitializeWithCallbacks(Environment& env, GuestAddr client, GuestAddr, GuestAddr write_proc,
                                          GuestAddr, GuestAddr set_size_proc, uint32_t type, GuestAddr format,
                                          uint32_t, GuestAddr handle_out) {
  if (!write_proc || !set_size_proc || !format || !handle_out) return kBadParam;
  const AudioStreamBasicDescription f = audio_asbd_read(env_memory(env), format);
  if (int32_t status = check_format(type, f)) return status;
  AudioFileOutput out;
  out.client = client, out.write_proc = write_proc, out.set_size_proc = set_size_proc;
  env_memory(env).write_u32(handle_out, new_file(env, type, f, out));
  return 0;
}

// Copies the app's bytes into the record's audio data at the offset, zero-filling a gap.
void put_data(Environment& env, AudioFileState& f, uint64_t at, GuestAddr from, uint32_t n) {
  if (f.bytes.size() < at + n) f.bytes.resize(at + n, 0);
  if (n) {
    std::span<const uint8_t> src = env_memory(env).bytes(from, n);
    std::memcpy(f.bytes.data() + at, src.data(), n);
  }
  f.data_size = std::max<uint64_t>(f.data_size, at + n);
  if (f.format.bytes_per_packet)
    f.total_frames = f.data_size / f.format.bytes_per_packet * std::max<uint32_t>(f.format.frames_per_packet, 1);
}

int32_t _AudioFileWriteBytes(Environment& env, uint32_t handle, uint32_t, int64_t start, GuestAddr count_ptr,
                             GuestAddr buffer) {
  if (!output_of(env, handle)) return not_writable(env, handle);
  if (!count_ptr) return kBadParam;
  const uint32_t n = env_memory(env).read_u32(count_ptr);
  if (start < 0 || uint64_t(start) + n > kMaxFileData) return kPositionError;
  env_memory(env).bytes(buffer, n);  // the whole range is the app's before anything changes
  put_data(env, *file_of(env, handle), uint64_t(start), buffer, n);
  output_of(env, handle)->data_written = true;
  return 0;
}

// Constant-size packets go to their place; packets of varying size are appended with their
// descriptions (a packet before the end cannot be rewritten).
int32_t _AudioFileWritePackets(Environment& env, uint32_t handle, uint32_t, uint32_t byte_count, GuestAddr descs,
                               int64_t start, GuestAddr count_ptr, GuestAddr buffer) {
  if (!output_of(env, handle)) return not_writable(env, handle);
  if (!count_ptr) return kBadParam;
  const GuestMemory& mem = env_memory(env);
  uint32_t wanted = mem.read_u32(count_ptr);
  AudioFileState& f = *file_of(env, handle);
  if (start < 0) return kBadPacket;
  const uint32_t bpp = f.format.bytes_per_packet;
  if (bpp) {
    wanted = std::min(wanted, byte_count / bpp);
    const uint64_t at = uint64_t(start) * bpp, n = uint64_t(wanted) * bpp;
    if (at + n > kMaxFileData) return kPositionError;
    mem.bytes(buffer, GuestSize(n));
    put_data(env, f, at, buffer, uint32_t(n));
  } else {
    if (!descs) return kBadParam;
    if (uint64_t(start) != f.packets.size()) return kBadPacket;
    const uint8_t* d = mem.check(descs, uint64_t(wanted) * 16);
    std::vector<std::pair<uint64_t, uint32_t>> packets;
    uint64_t total = 0;
    for (uint32_t i = 0; i < wanted; i++) {
      int64_t offset;
      uint32_t size;
      std::memcpy(&offset, d + 16 * i, 8);
      std::memcpy(&size, d + 16 * i + 12, 4);
      if (offset < 0 || uint64_t(offset) + size > byte_count) return kBadParam;
      packets.emplace_back(uint64_t(offset), size);
      total += size;
    }
    if (f.data_size + total > kMaxFileData) return kPositionError;
    mem.bytes(buffer, byte_count);
    for (const auto& [offset, size] : packets) {
      f.packets.push_back({f.data_size, size});
      f.largest_packet = std::max(f.largest_packet, size);
      put_data(env, f, f.data_size, buffer + GuestAddr(offset), size);
    }
    f.total_frames = uint64_t(f.packets.size()) * f.format.frames_per_packet;
  }
  mem.write_u32(count_ptr, wanted);
  output_of(env, handle)->data_written = true;
  return 0;
}

// The data format (before any audio), the magic cookie, the packet table's frame counts and the
// channel layout (accepted; the containers keep the channel count alone).
int32_t _AudioFileSetProperty(Environment& env, uint32_t handle, uint32_t id, uint32_t size, GuestAddr data) {
  if (!output_of(env, handle)) return not_writable(env, handle);
  const GuestMemory& mem = env_memory(env);
  AudioFileState& f = *file_of(env, handle);
  switch (id) {
    case kAudioFilePropertyDataFormat: {
      if (size < 40) return kBadPropertySizeErr;
      if (output_of(env, handle)->data_written) return kNotSupported;
      const AudioStreamBasicDescription d = audio_asbd_read(mem, data);
      if (!audio_file_can_store(f.file_type, d)) return kBadFormat;
      f.format = d;
      f.largest_packet = d.bytes_per_packet;
      return 0;
    }
    case audio_fourcc("mgic"): {
      if (size > kMaxItem) return kBadPropertySizeErr;
      std::span<const uint8_t> bytes = mem.bytes(data, size);
      f.cookie.assign(bytes.begin(), bytes.end());
      return 0;
    }
    case audio_fourcc("pnfo"): {
      if (size < 16) return kBadPropertySizeErr;
      AudioPacketTableInfo info;
      std::span<const uint8_t> b = mem.bytes(data, 16);
      std::memcpy(&info.valid_frames, b.data(), 8);
      std::memcpy(&info.priming_frames, b.data() + 8, 4);
      std::memcpy(&info.remainder_frames, b.data() + 12, 4);
      f.packet_info = info;
      return 0;
    }
    case audio_fourcc("cmap"):
      mem.bytes(data, size);
      return 0;
    default:
      return kNoProperty;
  }
}

int32_t _AudioFileOptimize(Environment& env, uint32_t handle) {
  if (output_of(env, handle)) return audio_file_write_out(env, handle);
  return file_of(env, handle) ? 0 : kBadParam;
}

// ---- user data: items by id and index, kept per file and written as CAF chunks ----

std::vector<std::vector<uint8_t>>* items(Environment& env, uint32_t handle, uint32_t id, bool create) {
  auto& all = table(env).user_data;
  auto it = all.find(handle);
  if (it == all.end()) {
    if (!create) return nullptr;
    it = all.emplace(handle, std::map<uint32_t, std::vector<std::vector<uint8_t>>>{}).first;
  }
  auto item = it->second.find(id);
  if (item == it->second.end()) {
    if (!create) return nullptr;
    item = it->second.emplace(id, std::vector<std::vector<uint8_t>>{}).first;
  }
  return &item->second;
}
const std::vector<uint8_t>* item_at(Environment& env, uint32_t handle, uint32_t id, uint32_t index) {
  std::vector<std::vector<uint8_t>>* v = items(env, handle, id, false);
  return v && index < v->size() ? &(*v)[index] : nullptr;
}

int32_t _AudioFileCountUserData(Environment& env, uint32_t handle, uint32_t id, GuestAddr count_ptr) {
  if (!file_of(env, handle) || !count_ptr) return kBadParam;
  std::vector<std::vector<uint8_t>>* v = items(env, handle, id, false);
  env_memory(env).write_u32(count_ptr, v ? uint32_t(v->size()) : 0);
  return 0;
}
int32_t _AudioFileGetUserDataSize(Environment& env, uint32_t handle, uint32_t id, uint32_t index, GuestAddr size_ptr) {
  if (!file_of(env, handle) || !size_ptr) return kBadParam;
  const std::vector<uint8_t>* item = item_at(env, handle, id, index);
  if (!item) return kBadChunk;
  env_memory(env).write_u32(size_ptr, uint32_t(item->size()));
  return 0;
}
// As much of the item as the buffer holds; the size written back.
int32_t _AudioFileGetUserData(Environment& env, uint32_t handle, uint32_t id, uint32_t index, GuestAddr size_ptr,
                              GuestAddr data) {
  if (!file_of(env, handle) || !size_ptr) return kBadParam;
  const std::vector<uint8_t>* item = item_at(env, handle, id, index);
  if (!item) return kBadChunk;
  std::vector<uint8_t> copy = *item;
  const uint32_t n = std::min<uint32_t>(env_memory(env).read_u32(size_ptr), uint32_t(copy.size()));
  env_memory(env).write_bytes(data, std::span<const uint8_t>(copy).first(n));
  env_memory(env).write_u32(size_ptr, n);
  return 0;
}
// Replaces the item at the index, or adds one at the end (index = count).
int32_t _AudioFileSetUserData(Environment& env, uint32_t handle, uint32_t id, uint32_t index, uint32_t size,
                              GuestAddr data) {
  if (!output_of(env, handle)) return not_writable(env, handle);
  if (size > kMaxItem) return kBadPropertySizeErr;
  std::span<const uint8_t> bytes = env_memory(env).bytes(data, size);
  std::vector<std::vector<uint8_t>>& v = *items(env, handle, id, true);
  if (index > v.size()) return kBadChunk;
  if (index == v.size()) v.emplace_back();
  v[index].assign(bytes.begin(), bytes.end());
  return 0;
}
int32_t _AudioFileRemoveUserData(Environment& env, uint32_t handle, uint32_t id, uint32_t index) {
  if (!output_of(env, handle)) return not_writable(env, handle);
  std::vector<std::vector<uint8_t>>* v = items(env, handle, id, false);
  if (!v || index >= v->size()) return kBadChunk;
  v->erase(v->begin() + index);
  return 0;
}

// ---- global information: the types the system reads and writes ----

struct FileType {
  uint32_t type;
  const char* name;
  std::initializer_list<const char*> extensions;
  std::initializer_list<uint32_t> formats;
  bool writable;
};
const FileType kTypes[] = {
    {code::caff, "CAF", {"caf"}, {code::lpcm, code::ima4, code::aac}, true},
    {code::wave, "WAVE", {"wav"}, {code::lpcm}, true},
    {code::aiff, "AIFF", {"aif", "aiff"}, {code::lpcm}, true},
    {audio_fourcc("AIFC"), "AIFC", {"aifc", "aiff", "aif"}, {code::lpcm, code::ima4}, false},
    {code::mpg3, "MPEG Layer 3", {"mp3"}, {code::mp3}, false},
    {code::m4af, "Apple MPEG-4 Audio", {"m4a"}, {code::aac}, false},
    {code::mp4f, "MPEG-4 Audio", {"mp4"}, {code::aac}, false},
};

const FileType* type_of(Environment& env, uint32_t spec_size, GuestAddr spec) {
  if (spec_size < 4 || !spec) return nullptr;
  const uint32_t t = env_memory(env).read_u32(spec);
  for (const FileType& k : kTypes)
    if (k.type == t) return &k;
  return nullptr;
}

GuestAddr string_array(Environment& env, const std::vector<std::string>& texts) {
  std::vector<GuestAddr> ids;
  for (const std::string& t : texts) ids.push_back(ns_string_new_autoreleased(env, t));
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids);
}

struct GlobalAnswer {
  int32_t status = 0;
  std::vector<uint32_t> words;  // the value, word by word
  bool object = false;          // one word: a new CF object the caller owns
};

// The value of a global-information property; objects are made only when make_objects is set.
GlobalAnswer global_info(Environment& env, uint32_t id, uint32_t spec_size, GuestAddr spec, bool make_objects) {
  GlobalAnswer a;
  auto needs_type = [&]() -> const FileType* {
    const FileType* t = type_of(env, spec_size, spec);
    if (!t) a.status = spec_size < 4 ? kBadPropertySizeErr : kBadType;
    return t;
  };
  switch (id) {
    case audio_fourcc("afrf"):
    case audio_fourcc("afwf"):
      for (const FileType& k : kTypes)
        if (id == audio_fourcc("afrf") || k.writable) a.words.push_back(k.type);
      return a;
    case audio_fourcc("fmid"):
      if (const FileType* t = needs_type()) a.words.assign(t->formats.begin(), t->formats.end());
      return a;
    case audio_fourcc("ftnm"):
      if (const FileType* t = needs_type()) {
        a.object = true;
        a.words.push_back(make_objects ? objc_retain(env, ns_string_new_autoreleased(env, t->name)) : 0);
      }
      return a;
    case audio_fourcc("fext"):
      if (const FileType* t = needs_type()) {
        a.object = true;
        a.words.push_back(make_objects ? string_array(env, {t->extensions.begin(), t->extensions.end()}) : 0);
      }
      return a;
    case audio_fourcc("alxt"): {
      a.object = true;
      std::vector<std::string> all;
      for (const FileType& k : kTypes)
        for (const char* e : k.extensions)
          if (std::find(all.begin(), all.end(), e) == all.end()) all.push_back(e);
      a.words.push_back(make_objects ? string_array(env, all) : 0);
      return a;
    }
    default:
      a.status = kNoProperty;
      return a;
  }
}

int32_t _AudioFileGetGlobalInfoSize(Environment& env, uint32_t id, uint32_t spec_size, GuestAddr spec,
                                    GuestAddr size_ptr) {
  GlobalAnswer a = global_info(env, id, spec_size, spec, false);
  if (a.status) return a.status;
  if (size_ptr) env_memory(env).write_u32(size_ptr, uint32_t(a.words.size() * 4));
  return 0;
}

int32_t _AudioFileGetGlobalInfo(Environment& env, uint32_t id, uint32_t spec_size, GuestAddr spec, GuestAddr size_ptr,
                                GuestAddr out) {
  if (!size_ptr) return kBadParam;
  const uint32_t capacity = env_memory(env).read_u32(size_ptr);
  GlobalAnswer probe = global_info(env, id, spec_size, spec, false);
  if (probe.status) return probe.status;
  if (probe.object && capacity < 4) return kBadPropertySizeErr;
  GlobalAnswer a = global_info(env, id, spec_size, spec, true);
  const uint32_t n = std::min<uint32_t>(capacity / 4, uint32_t(a.words.size()));
  for (uint32_t i = 0; i < n; i++) env_memory(env).write_u32(out + 4 * i, a.words[i]);
  env_memory(env).write_u32(size_ptr, n * 4);
  return 0;
}

constexpr HostFunctionEntry kWriteTable[] = {
    {"_AudioFileCreateWithURL", host_fn<&_AudioFileCreateWithURL>},
    {"_AudioFileInitializeWithCallbacks", host_fn<&_AudioFileInitializeWithCallbacks>},
    {"_AudioFileWriteBytes", host_fn<&_AudioFileWriteBytes>, HostCallKind::leaf},
    {"_AudioFileWritePackets", host_fn<&_AudioFileWritePackets>, HostCallKind::leaf},
    {"_AudioFileSetProperty", host_fn<&_AudioFileSetProperty>, HostCallKind::leaf},
    {"_AudioFileOptimize", host_fn<&_AudioFileOptimize>},
    {"_AudioFileCountUserData", host_fn<&_AudioFileCountUserData>, HostCallKind::leaf},
    {"_AudioFileGetUserDataSize", host_fn<&_AudioFileGetUserDataSize>, HostCallKind::leaf},
    {"_AudioFileGetUserData", host_fn<&_AudioFileGetUserData>, HostCallKind::leaf},
    {"_AudioFileSetUserData", host_fn<&_AudioFileSetUserData>, HostCallKind::leaf},
    {"_AudioFileRemoveUserData", host_fn<&_AudioFileRemoveUserData>, HostCallKind::leaf},
    {"_AudioFileGetGlobalInfoSize", host_fn<&_AudioFileGetGlobalInfoSize>, HostCallKind::leaf},
    {"_AudioFileGetGlobalInfo", host_fn<&_AudioFileGetGlobalInfo>},
};

}  // namespace

int32_t audio_file_create(Environment& env, GuestAddr url, uint32_t type, const AudioStreamBasicDescription& format,
                          uint32_t flags, uint32_t& handle) {
  return create_at_url(env, url, type, format, flags, handle);
}

int32_t audio_file_append(Environment& env, uint32_t handle, std::span<const uint8_t> bytes) {
  AudioFileState* f = file_of(env, handle);
  AudioFileOutput* out = output_of(env, handle);
  if (!f || !out) return not_writable(env, handle);
  if (f->data_size + bytes.size() > kMaxFileData) return kPositionError;
  f->bytes.resize(size_t(f->data_size));
  f->bytes.insert(f->bytes.end(), bytes.begin(), bytes.end());
  f->data_size = f->bytes.size();
  if (f->format.bytes_per_packet) f->total_frames = f->data_size / f->format.bytes_per_packet;
  out->data_written = true;
  return 0;
}

int32_t audio_file_close(Environment& env, uint32_t handle) {
  if (!file_of(env, handle)) return kBadParam;
  const int32_t status = audio_file_write_out(env, handle);
  audio_file_forget_output(env, handle);
  table(env).files.erase(handle);
  return status;
}

const AudioFileState* audio_file_record(Environment& env, uint32_t handle) { return file_of(env, handle); }
bool audio_file_is_created(Environment& env, uint32_t handle) { return output_of(env, handle) != nullptr; }

int32_t audio_file_write_out(Environment& env, uint32_t handle) {
  AudioFileOutput* out = output_of(env, handle);
  AudioFileState* f = file_of(env, handle);
  if (!out || !f) return 0;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
  if (auto it = table(env).user_data.find(handle); it != table(env).user_data.end())
    for (const auto& [id, list] : it->second)
      for (const std::vector<uint8_t>& item : list) chunks.emplace_back(id, item);
  const std::vector<uint8_t> bytes = audio_file_serialize(*f, chunks);
  const AudioFileOutput o = *out;
  if (o.path) return ns_write_guest_file(env, o.path, bytes, false) ? 0 : kPermissions;
  // Through the app: the size first, then the bytes in steps from a scratch buffer.
  const uint64_t size = bytes.size();
  if (env_call_guest(env, o.set_size_proc, {o.client, uint32_t(size), uint32_t(size >> 32)}) & 0xFFFFFFFFu)
    return kUnspecified;
  constexpr uint32_t kStep = 65536;
  const GuestAddr scratch = env.heap.alloc(kStep + 4);
  const GuestAddr count_cell = scratch + kStep;
  int32_t status = 0;
  for (uint64_t pos = 0; pos < size && status == 0;) {
    const uint32_t n = uint32_t(std::min<uint64_t>(size - pos, kStep));
    env_memory(env).write_bytes(scratch, std::span<const uint8_t>(bytes).subspan(size_t(pos), n));
    env_memory(env).write_u32(count_cell, 0);
    status = int32_t(uint32_t(env_call_guest(env, o.write_proc,
                                             {o.client, uint32_t(pos), uint32_t(pos >> 32), n, scratch, count_cell})));
    const uint32_t took = std::min(n, env_memory(env).read_u32(count_cell));
    if (status == 0 && took == 0) status = kUnspecified;
    pos += took;
  }
  env.heap.free(scratch);
  return status;
}

void audio_file_forget_output(Environment& env, uint32_t handle) {
  table(env).user_data.erase(handle);
  auto it = table(env).outputs.find(handle);
  if (it == table(env).outputs.end()) return;
  const GuestAddr path = it->second.path;
  table(env).outputs.erase(it);
  if (path) objc_release(env, path);
}

std::span<const HostFunctionEntry> audiofile_write_functions() { return kWriteTable; }

}  // namespace vh
