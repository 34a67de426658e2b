#include "runtime/libc/dirent.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/fs.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "common/text.h"

namespace vh {

namespace {
constexpr uint8_t kDtDir = 4, kDtReg = 8, kDtLnk = 10;
}  // namespace

std::vector<DirectoryListingEntry> libc_list_folder(const GuestFileSystem& fs, std::string_view path) {
  std::vector<DirectoryListingEntry> out{{".", kDtDir}, {"..", kDtDir}};
  if (auto m = fs_host_path(fs, path)) {
    std::vector<DirectoryListingEntry> host;
    const bool home = fs_is_home(fs, path);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(m->host, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      bool dir = it->is_directory(type_ec);
      if (type_ec || (home && fs_is_own_file_name(it->path().filename().native()))) continue;
      host.push_back({utf8_lossy(it->path().filename().string()), dir ? kDtDir : kDtReg});
    }
    std::sort(host.begin(), host.end(), [](const auto& a, const auto& b) {
      return a.name != b.name ? a.name < b.name : a.type < b.type;
    });
    out.insert(out.end(), host.begin(), host.end());
  }
  for (std::string& name : fs_symlink_names_in_dir(fs, fs_normalize_path(fs, path)))
    out.push_back({std::move(name), kDtLnk});
  return out;
}

namespace {

constexpr GuestSize kDirentSize = 1048;

void fill_dirent(const GuestMemory& mem, GuestAddr at, const DirectoryListingEntry& e, size_t index) {
  mem.fill(at, 0, kDirentSize);
  const size_t n = std::min<size_t>(e.name.size(), 1023);
  mem.write_u64(at, index + 2);
  mem.write_u64(at + 8, index + 1);
  mem.write_u16(at + 16, uint16_t(kDirentSize));
  mem.write_u16(at + 18, uint16_t(n));
  mem.write_u8(at + 20, e.type);
  mem.write_bytes(at + 21, std::string_view(e.name).substr(0, n));
}

DirectoryStream* find_stream(Environment& env, GuestAddr dirp) {
  auto& dirs = libc_posix_state(env).dirs;
  auto it = dirs.find(dirp);
  return it == dirs.end() ? nullptr : &it->second;
}

GuestAddr libc_opendir(Environment& env, GuestAddr path) {
  if (posix_bad_path_pointer(path)) {
    libc_set_errno(env, kEfault);
    return 0;
  }
  const std::string p = posix_read_path(env, path);
  const GuestFileSystem& fs = env_fs(env);
  if (!fs_is_dir(fs, p)) {
    auto m = fs_host_path(fs, p);
    std::error_code ec;
    libc_set_errno(env, m && std::filesystem::exists(m->host, ec) ? kEnotdir : kEnoent);
    return 0;
  }
  if (libc_open_files_full(env)) {
    libc_set_errno(env, kEmfile);
    return 0;
  }
  GuestHeap& heap = env_heap(env);
  GuestAddr handle = heap.alloc(16);
  GuestAddr buffer = heap.alloc(kDirentSize);
  libc_posix_state(env).dirs[handle] = DirectoryStream{libc_list_folder(fs, p), 0, buffer};
  return handle;
}

GuestAddr libc_readdir(Environment& env, GuestAddr dirp) {
  DirectoryStream* s = find_stream(env, dirp);
  if (!s) {
    libc_set_errno(env, kEbadf);
    return 0;
  }
  if (s->position >= s->entries.size()) return 0;
  fill_dirent(posix_memory(env), s->dirent_buffer, s->entries[s->position], s->position);
  s->position++;
  return s->dirent_buffer;
}

uint32_t libc_readdir_r(Environment& env, GuestAddr dirp, GuestAddr entry, GuestAddr result) {
  DirectoryStream* s = find_stream(env, dirp);
  if (!s) return kEbadf;
  const GuestMemory& mem = posix_memory(env);
  if (s->position >= s->entries.size()) {
    mem.write_u32(result, 0);
    return 0;
  }
  fill_dirent(mem, entry, s->entries[s->position], s->position);
  s->position++;
  mem.write_u32(result, entry);
  return 0;
}

void libc_rewinddir(Environment& env, GuestAddr dirp) {
  if (DirectoryStream* s = find_stream(env, dirp)) s->position = 0;
}

int32_t libc_closedir(Environment& env, GuestAddr dirp) {
  auto& dirs = libc_posix_state(env).dirs;
  auto it = dirs.find(dirp);
  if (it == dirs.end()) return posix_fail(env, kEbadf);
  env_heap(env).free(it->second.dirent_buffer);
  env_heap(env).free(dirp);
  dirs.erase(it);
  return 0;
}

constexpr HostFunctionEntry kDirentTable[] = {
    {"_opendir", host_fn<&libc_opendir>},
    {"_readdir", host_fn<&libc_readdir>},
    {"_readdir_r", host_fn<&libc_readdir_r>},
    {"_rewinddir", host_fn<&libc_rewinddir>},
    {"_closedir", host_fn<&libc_closedir>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_dirent_functions() { return kDirentTable; }

}  // namespace vh
