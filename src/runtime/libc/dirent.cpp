/*
 * Serves the guest's directory calls from a list of names made once when a stream is opened. An
 * open checks the path, allocates a guest block whose address is the handle, and stores the
 * listing under that address in the shared posix state; reading, seeking and closing find it again
 * through find_stream or the same map. A read formats one entry as a guest struct dirent and moves
 * the position on. The scan call uses the same listing and formatter without a stream, and gives
 * its blocks to the app.
 */
#include "runtime/libc/dirent.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/fs.h"
#include "runtime/core/run_loop.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/stdlib.h"
#include "common/text.h"

namespace vh {

namespace {
// The fields before the name take 8 + 8 + 2 + 2 + 1 = 21 bytes and the name 1024, together 1045,
// which rounds up to 1048 for 8-byte alignment.
constexpr GuestSize kDirentSize = 1048;
constexpr uint8_t kDtDir = 4, kDtReg = 8, kDtLnk = 10;
}  // namespace

std::vector<DirectoryListingEntry> libc_list_folder(const GuestFileSystem& fs, std::string_view path) {
  std::vector<DirectoryListingEntry> out{{".", kDtDir}, {"..", kDtDir}};
  if (auto m = fs_host_path(fs, path)) {
    std::vector<DirectoryListingEntry> host;
    const bool home = fs_is_home(fs, path);
    std::error_code ec;
    // The error-code forms keep the walk from throwing; a failure part way ends the loop and the
    // names read so far stay in the listing.
    for (std::filesystem::directory_iterator it(m->host, ec), end; !ec && it != end; it.increment(ec)) {
      // A separate error code is used for the type, so an entry whose type can't be read is
      // skipped without ending the whole walk.
      std::error_code type_ec;
      bool dir = it->is_directory(type_ec);
      if (type_ec || (home && fs_is_own_file_name(it->path().filename().native()))) continue;
      host.push_back({utf8_lossy(it->path().filename().string()), dir ? kDtDir : kDtReg});
    }
    // The host gives names in no fixed order; sorting makes positions repeatable from one listing
    // of an unchanged folder to the next.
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

void fill_dirent(const GuestMemory& mem, GuestAddr at, const DirectoryListingEntry& e, size_t index) {
  mem.fill(at, 0, kDirentSize);
  // At most 1023 bytes of name are copied, so the zero fill above leaves a terminator even after
  // the longest one.
  const size_t n = std::min<size_t>(e.name.size(), 1023);
  // The file number is made up from the index and is at least 2, since readers may take 0 for a
  // deleted entry. The next field is the position after this entry: index 0 gives number 2 and
  // position 1, which is what telldir answers once it has been read.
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
    // A path that exists on the host but is no folder gives ENOTDIR; one that maps nowhere or
    // doesn't exist gives ENOENT.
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
  // Nothing is written to the handle's block here: its address serves as the key of the stream
  // until closedir frees it.
  GuestAddr handle = heap.alloc(16);
  GuestAddr buffer = heap.alloc(kDirentSize);
  DirectoryStream& stream = libc_posix_state(env).dirs[handle];
  stream.entries = libc_list_folder(fs, p);
  stream.dirent_buffer = buffer;
  stream.path = fs_normalize_path(fs, p);
  return handle;
}

GuestAddr libc_readdir(Environment& env, GuestAddr dirp) {
  DirectoryStream* s = find_stream(env, dirp);
  if (!s) {
    libc_set_errno(env, kEbadf);
    return 0;
  }
  // The end of the listing leaves errno alone, which lets a caller that cleared it tell the end
  // from a bad stream.
  if (s->position >= s->entries.size()) return 0;
  fill_dirent(posix_memory(env), s->dirent_buffer, s->entries[s->position], s->position);
  s->position++;
  // Each stream has one buffer, so the next readdir on it overwrites the entry returned here.
  return s->dirent_buffer;
}

uint32_t libc_readdir_r(Environment& env, GuestAddr dirp, GuestAddr entry, GuestAddr result) {
  DirectoryStream* s = find_stream(env, dirp);
  if (!s) return kEbadf;
  const GuestMemory& mem = posix_memory(env);
  if (s->position >= s->entries.size()) {
    // The end is a zero result pointer together with the return value 0; an error comes back as
    // the return value and not through errno.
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
  // The descriptor number is read before the erase destroys the record that holds it; a negative
  // number means the stream has none.
  const int32_t fd = it->second.fd;
  dirs.erase(it);
  if (fd >= 0) libc_close_descriptor(env, fd);
  return 0;
}

// fdopendir: a stream over the folder a descriptor names; the descriptor becomes the stream's
// own (dirfd answers it, closedir closes it).
GuestAddr libc_fdopendir(Environment& env, int32_t fd) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e) return libc_set_errno(env, kEbadf), 0;
  const GuestFileSystem& fs = env_fs(env);
  // Descriptors not opened from a path, such as sockets, have an empty guest path and are refused
  // as no folder.
  if (e->guest_path.empty() || !fs_is_dir(fs, e->guest_path)) return libc_set_errno(env, kEnotdir), 0;
  GuestHeap& heap = env_heap(env);
  GuestAddr handle = heap.alloc(16);
  DirectoryStream& stream = libc_posix_state(env).dirs[handle];
  stream.entries = libc_list_folder(fs, e->guest_path);
  stream.dirent_buffer = heap.alloc(kDirentSize);
  stream.path = e->guest_path;
  stream.fd = fd;
  return handle;
}

// dirfd: the stream's descriptor, opened on the folder at the first call.
int32_t libc_dirfd(Environment& env, GuestAddr dirp) {
  DirectoryStream* s = find_stream(env, dirp);
  if (!s) return posix_fail(env, kEinval);
  if (s->fd < 0) {
    const std::string path = s->path;
    const int32_t fd = libc_open_path(env, path, 0);
    if (fd < 0) return -1;
    // The stream is looked up again after the open instead of using the earlier pointer across it.
    find_stream(env, dirp)->fd = fd;
    return fd;
  }
  return s->fd;
}

// telldir and seekdir: the position is the index of the next entry.
int32_t libc_telldir(Environment& env, GuestAddr dirp) {
  DirectoryStream* s = find_stream(env, dirp);
  return s ? int32_t(s->position) : posix_fail(env, kEbadf);
}

void libc_seekdir(Environment& env, GuestAddr dirp, int32_t location) {
  // With 7 entries, location -5 becomes 0 and 99 becomes 7, where the next read reports the end.
  if (DirectoryStream* s = find_stream(env, dirp)) s->position = std::min<size_t>(size_t(std::max(location, 0)), s->entries.size());
}

// scandir: each entry of the folder in a heap block of its own (a struct dirent), kept when the
// app's select function says so (every one for NULL), the pointers in a heap array sorted with
// the app's compare function (none: listing order); the count, or -1 with errno. The app frees
// the entries and the array.
int32_t libc_scandir(Environment& env, GuestAddr path, GuestAddr namelist, GuestAddr select, GuestAddr compare) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  const std::string p = posix_read_path(env, path);
  const GuestFileSystem& fs = env_fs(env);
  if (!fs_is_dir(fs, p)) {
    auto m = fs_host_path(fs, p);
    std::error_code ec;
    return posix_fail(env, m && std::filesystem::exists(m->host, ec) ? kEnotdir : kEnoent);
  }
  // The result pointer is checked before heap blocks are made and before the app's functions run.
  posix_memory(env).check_write(namelist, 4);
  const std::vector<DirectoryListingEntry> entries = libc_list_folder(fs, p);
  GuestHeap& heap = env_heap(env);
  std::vector<GuestAddr> kept;
  for (size_t i = 0; i < entries.size(); i++) {
    const GuestAddr block = heap.alloc(kDirentSize);
    fill_dirent(posix_memory(env), block, entries[i], i);
    if (select && uint32_t(env_call_guest(env, select, {block})) == 0) {
      heap.free(block);
      continue;
    }
    kept.push_back(block);
  }
  // Room for at least one pointer is made, so an empty result still gives the app an array to
  // free: 3 entries take 12 bytes, none takes 4.
  const GuestAddr array = heap.alloc(GuestSize(std::max<size_t>(kept.size(), 1) * 4));
  const GuestMemory& mem = posix_memory(env);
  for (size_t i = 0; i < kept.size(); i++) mem.write_u32(array + GuestAddr(4 * i), kept[i]);
  if (compare && kept.size() > 1) {
    // The sort gets two scratch slots of one 4-byte element each, and its upper bound is
    // inclusive, hence the size less one.
    const GuestAddr scratch = heap.alloc(8);
    libc_quicksort_range(env, array, 0, int64_t(kept.size()) - 1, 4, compare, scratch, scratch + 4);
    heap.free(scratch);
  }
  mem.write_u32(namelist, array);
  return int32_t(kept.size());
}

// alphasort: the names of two entries (through pointers to their pointers) in byte order, which
// is the C locale's collation.
int32_t libc_alphasort(Environment& env, GuestAddr a, GuestAddr b) {
  const GuestMemory& mem = posix_memory(env);
  // Each argument points to an array slot, so one read gives the dirent and 21 more bytes lead to
  // its name.
  std::string_view x = mem.cstr_bytes(mem.read_u32(a) + 21), y = mem.cstr_bytes(mem.read_u32(b) + 21);
  return x < y ? -1 : x > y ? 1 : 0;
}

constexpr HostFunctionEntry kDirentTable[] = {
    {"_opendir", host_fn<&libc_opendir>},
    {"_readdir", host_fn<&libc_readdir>},
    {"_readdir_r", host_fn<&libc_readdir_r>},
    {"_rewinddir", host_fn<&libc_rewinddir>},
    {"_closedir", host_fn<&libc_closedir>},
    {"_fdopendir", host_fn<&libc_fdopendir>},
    {"_dirfd", host_fn<&libc_dirfd>},
    {"_telldir", host_fn<&libc_telldir>},
    {"_seekdir", host_fn<&libc_seekdir>},
    {"_scandir", host_fn<&libc_scandir>},
    {"_alphasort", host_fn<&libc_alphasort>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostFunctionEntry> libc_dirent_functions() { return kDirentTable; }

}  // namespace vh
