#include "runtime/data/zlib/gz.h"

#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/data/zlib/state.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/libc_env.h"

namespace vh {

namespace {

// The app's gzFile: zero-filled, so the fields a later header's gzgetc macro reads (no bytes
// buffered) send it to the function.
constexpr GuestSize kHandleSize = 16;
// The longest error text handed out, with its NUL.
constexpr GuestSize kErrorTextSize = 128;

std::unordered_map<GuestAddr, GzipFile>& gzip_files(Environment& env) {
  return env_state<ZlibStreamTable>(env).gzip_files;
}

GzipFile* find(Environment& env, GuestAddr file) {
  auto& files = gzip_files(env);
  auto it = files.find(file);
  return it == files.end() ? nullptr : &it->second;
}

GuestMemory& mem(Environment& env) { return env_cpu(env).memory(); }

GuestAddr enter(Environment& env, gzFile host, int32_t guest_fd) {
  GuestAddr handle = env_heap(env).alloc(kHandleSize);
  mem(env).fill(handle, 0, kHandleSize);
  GuestAddr text = env_heap(env).alloc(kErrorTextSize);
  mem(env).write_u8(text, 0);
  gzip_files(env)[handle] = GzipFile{std::unique_ptr<gzFile_s, GzipFileDeleter>(host), text, guest_fd};
  return handle;
}

// A mode that writes ("w", "a", with a level or strategy) needs a writable place.
bool mode_writes(std::string_view mode) { return mode.find_first_of("wa") != std::string_view::npos; }

GuestAddr gzopen_(Environment& env, GuestAddr path, GuestAddr mode) {
  if (!path || !mode) return 0;
  const std::string guest_path = mem(env).read_cstring(path), how = mem(env).read_cstring(mode);
  std::optional<MappedPath> mapped = fs_host_path(env_fs(env), guest_path);
  if (!mapped || (mode_writes(how) && !mapped->writable)) return 0;
  gzFile host = gzopen(mapped->host.c_str(), how.c_str());
  return host ? enter(env, host, -1) : 0;
}

// The host file of the descriptor is duplicated for the host layer, which closes its copy; the
// guest descriptor is closed with the file.
GuestAddr gzdopen_(Environment& env, int32_t fd, GuestAddr mode) {
  if (!mode) return 0;
  const int host_fd = libc_descriptor_host_fd(env, fd);
  if (host_fd < 0) return 0;
  const std::string how = mem(env).read_cstring(mode);
  const int copy = dup(host_fd);
  if (copy < 0) return 0;
  gzFile host = gzdopen(copy, how.c_str());
  if (!host) {
    close(copy);
    return 0;
  }
  return enter(env, host, fd);
}

// The app's buffer, its whole length checked before the host layer touches it.
uint8_t* guest_buffer(Environment& env, GuestAddr buf, uint32_t len) { return mem(env).check(buf, len); }

int32_t gzread_(Environment& env, GuestAddr file, GuestAddr buf, uint32_t len) {
  GzipFile* f = find(env, file);
  if (!f || len > uint32_t(INT_MAX)) return -1;
  if (len == 0) return 0;
  return gzread(f->host.get(), guest_buffer(env, buf, len), len);
}

int32_t gzwrite_(Environment& env, GuestAddr file, GuestAddr buf, uint32_t len) {
  GzipFile* f = find(env, file);
  if (!f || len > uint32_t(INT_MAX)) return 0;
  if (len == 0) return 0;
  return gzwrite(f->host.get(), guest_buffer(env, buf, len), len);
}

GuestAddr gzgets_(Environment& env, GuestAddr file, GuestAddr buf, int32_t len) {
  GzipFile* f = find(env, file);
  if (!f || !buf || len < 1) return 0;
  char* out = reinterpret_cast<char*>(guest_buffer(env, buf, uint32_t(len)));
  return gzgets(f->host.get(), out, len) ? buf : 0;
}

int32_t gzputs_(Environment& env, GuestAddr file, GuestAddr text) {
  GzipFile* f = find(env, file);
  if (!f || !text) return -1;
  return gzputs(f->host.get(), mem(env).read_cstring(text).c_str());
}

int32_t gzgetc_(Environment& env, GuestAddr file) {
  GzipFile* f = find(env, file);
  if (!f) return -1;
  unsigned char c = 0;
  return gzread(f->host.get(), &c, 1) == 1 ? c : -1;
}

int32_t gzputc_(Environment& env, GuestAddr file, int32_t c) {
  GzipFile* f = find(env, file);
  return f ? gzputc(f->host.get(), c) : -1;
}

int32_t gzeof_(Environment& env, GuestAddr file) {
  GzipFile* f = find(env, file);
  return f ? gzeof(f->host.get()) : 0;
}

// Offsets are the guest's 32-bit z_off_t; a position beyond it answers -1.
int32_t guest_offset(z_off_t at) { return at < 0 || at > INT32_MAX ? -1 : int32_t(at); }

int32_t gzseek_(Environment& env, GuestAddr file, int32_t offset, int32_t whence) {
  GzipFile* f = find(env, file);
  return f ? guest_offset(gzseek(f->host.get(), offset, whence)) : -1;
}

int32_t gzrewind_(Environment& env, GuestAddr file) {
  GzipFile* f = find(env, file);
  return f ? gzrewind(f->host.get()) : -1;
}

int32_t gztell_(Environment& env, GuestAddr file) {
  GzipFile* f = find(env, file);
  return f ? guest_offset(gztell(f->host.get())) : -1;
}

int32_t gzflush_(Environment& env, GuestAddr file, int32_t flush) {
  GzipFile* f = find(env, file);
  return f ? gzflush(f->host.get(), flush) : Z_STREAM_ERROR;
}

void gzclearerr_(Environment& env, GuestAddr file) {
  if (GzipFile* f = find(env, file)) gzclearerr(f->host.get());
}

int32_t gzdirect_(Environment& env, GuestAddr file) {
  GzipFile* f = find(env, file);
  return f ? gzdirect(f->host.get()) : 0;
}

// The text of the file's last error in its own guest block (valid until the next call on it);
// an unknown file answers NULL with Z_STREAM_ERROR.
GuestAddr gzerror_(Environment& env, GuestAddr file, GuestAddr errnum) {
  GzipFile* f = find(env, file);
  if (!f) {
    if (errnum) mem(env).write_u32(errnum, uint32_t(Z_STREAM_ERROR));
    return 0;
  }
  int code = Z_OK;
  const char* text = gzerror(f->host.get(), &code);
  if (errnum) mem(env).write_u32(errnum, uint32_t(code));
  std::string_view message = text ? text : "";
  mem(env).write_cstr(f->error_text, message.substr(0, kErrorTextSize - 1));
  return f->error_text;
}

int32_t gzclose_(Environment& env, GuestAddr file) {
  auto& files = gzip_files(env);
  auto it = files.find(file);
  if (it == files.end()) return Z_STREAM_ERROR;
  GzipFile f = std::move(it->second);
  files.erase(it);
  const int code = gzclose(f.host.release());
  if (f.guest_fd >= 0) libc_close_descriptor(env, f.guest_fd);
  env_heap(env).free(f.error_text);
  env_heap(env).free(file);
  return code;
}

constexpr HostFunctionEntry kGzipTable[] = {
    {"_gzopen", host_fn<&gzopen_>},     {"_gzdopen", host_fn<&gzdopen_>},   {"_gzread", host_fn<&gzread_>},
    {"_gzwrite", host_fn<&gzwrite_>},   {"_gzgets", host_fn<&gzgets_>},     {"_gzputs", host_fn<&gzputs_>},
    {"_gzgetc", host_fn<&gzgetc_>},     {"_gzputc", host_fn<&gzputc_>},     {"_gzeof", host_fn<&gzeof_>},
    {"_gzseek", host_fn<&gzseek_>},     {"_gzrewind", host_fn<&gzrewind_>}, {"_gztell", host_fn<&gztell_>},
    {"_gzflush", host_fn<&gzflush_>},   {"_gzclearerr", host_fn<&gzclearerr_>},
    {"_gzdirect", host_fn<&gzdirect_>}, {"_gzerror", host_fn<&gzerror_>},   {"_gzclose", host_fn<&gzclose_>},
};

}  // namespace

std::span<const HostFunctionEntry> gzip_functions() { return kGzipTable; }

}  // namespace vh
