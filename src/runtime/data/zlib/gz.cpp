#include "runtime/data/zlib/gz.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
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
#include "runtime/libc/posix_util.h"
#include "runtime/libc/printf.h"
#include "runtime/libc/stdio.h"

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

GuestAddr enter(Environment& env, gzFile host, int host_fd, int32_t guest_fd, std::string name) {
  GuestAddr handle = env_heap(env).alloc(kHandleSize);
  mem(env).fill(handle, 0, kHandleSize);
  GuestAddr text = env_heap(env).alloc(kErrorTextSize);
  mem(env).write_u8(text, 0);
  gzip_files(env)[handle] =
      GzipFile{std::unique_ptr<gzFile_s, GzipFileDeleter>(host), text, guest_fd, std::move(name), host_fd};
  return handle;
}

// The host name the gzip layer gives a file opened over host descriptor fd, which its error
// texts begin with.
std::string host_layer_name(int fd) { return "<fd:" + std::to_string(fd) + ">"; }

// The gzip file over guest descriptor fd: the host layer gets a copy of its host file, which it
// closes itself; the guest descriptor stays the file's until gzclose. 0 with errno set when the
// descriptor is unknown or the host has no descriptor left.
GuestAddr open_over_descriptor(Environment& env, int32_t fd, const std::string& how, std::string name) {
  const int host_fd = libc_descriptor_host_fd(env, fd);
  if (host_fd < 0) {
    libc_set_errno(env, kEbadf);
    return 0;
  }
  const int copy = dup(host_fd);
  if (copy < 0) {
    libc_set_errno(env, kEmfile);
    return 0;
  }
  gzFile host = gzdopen(copy, how.c_str());
  if (!host) {
    close(copy);
    libc_set_errno(env, kEinval);  // a mode the gzip layer refuses
    return 0;
  }
  return enter(env, host, copy, fd, std::move(name));
}

// What a gzip mode opens the file for: "r" reads, "w" writes anew, "a" appends, "x" only creates.
HostOpenFlags open_flags(std::string_view mode) {
  HostOpenFlags f;
  if (mode.find('w') != std::string_view::npos) {
    f.write = f.create = f.truncate = true;
  } else if (mode.find('a') != std::string_view::npos) {
    f.write = f.create = f.append = true;
  } else {
    f.read = true;
  }
  f.exclusive = f.create && mode.find('x') != std::string_view::npos;
  return f;
}

// A file opened by the app's path takes a descriptor of the app's table, as the phone's gzopen
// opens one: it counts towards the app's open files, and a failing open (a missing file, a place
// the app may not write, a full table) leaves its errno.
GuestAddr gzopen_(Environment& env, GuestAddr path, GuestAddr mode) {
  if (!path || !mode) {
    libc_set_errno(env, kEinval);
    return 0;
  }
  const std::string guest_path = mem(env).read_cstring(path), how = mem(env).read_cstring(mode);
  const HostOpenResult opened = libc_open_host_file(env, guest_path, open_flags(how));
  if (opened.fd < 0) {
    libc_set_errno(env, opened.error);
    return 0;
  }
  const int32_t fd = libc_alloc_descriptor(env, DescriptorEntry{opened.fd, std::nullopt});
  if (fd < 0) return 0;  // EMFILE, the host file closed
  const GuestAddr file = open_over_descriptor(env, fd, how, guest_path);
  if (!file) {
    const uint32_t error = libc_errno(env);
    libc_close_descriptor(env, fd);
    libc_set_errno(env, error);
  }
  return file;
}

// The guest descriptor is closed with the file.
GuestAddr gzdopen_(Environment& env, int32_t fd, GuestAddr mode) {
  if (!mode) {
    libc_set_errno(env, kEinval);
    return 0;
  }
  return open_over_descriptor(env, fd, mem(env).read_cstring(mode), host_layer_name(fd));
}

// The app's buffer, its whole length checked before the host layer touches it: for reading, and
// for writing into it (which a page the app may not write refuses).
const uint8_t* guest_buffer(Environment& env, GuestAddr buf, uint32_t len) { return mem(env).check(buf, len); }
uint8_t* guest_out_buffer(Environment& env, GuestAddr buf, uint32_t len) { return mem(env).check_write(buf, len); }

int32_t gzread_(Environment& env, GuestAddr file, GuestAddr buf, uint32_t len) {
  GzipFile* f = find(env, file);
  if (!f || len > uint32_t(INT_MAX)) return -1;
  if (len == 0) return 0;
  return gzread(f->host.get(), guest_out_buffer(env, buf, len), len);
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
  char* out = reinterpret_cast<char*>(guest_out_buffer(env, buf, uint32_t(len)));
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
  // The host layer names the file by its host descriptor; the app sees the name it gave.
  std::string message = text ? text : "";
  const std::string host_name = host_layer_name(f->host_fd) + ":";
  if (message.starts_with(host_name)) message = f->name + ":" + message.substr(host_name.size());
  mem(env).write_cstr(f->error_text, std::string_view(message).substr(0, kErrorTextSize - 1));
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

int32_t gzbuffer_(Environment& env, GuestAddr file, uint32_t size) {
  GzipFile* f = find(env, file);
  if (!f) return -1;
  int code = gzbuffer(f->host.get(), size);
  if (code == 0) f->buffer_size = std::max<uint32_t>(size, 2);
  return code;
}

int32_t gzsetparams_(Environment& env, GuestAddr file, int32_t level, int32_t strategy) {
  GzipFile* f = find(env, file);
  return f ? gzsetparams(f->host.get(), level, strategy) : Z_STREAM_ERROR;
}

int32_t gzungetc_(Environment& env, int32_t c, GuestAddr file) {
  GzipFile* f = find(env, file);
  return f ? gzungetc(c, f->host.get()) : -1;
}

int32_t gzoffset_(Environment& env, GuestAddr file) {
  GzipFile* f = find(env, file);
  return f ? guest_offset(gzoffset(f->host.get())) : -1;
}

int64_t gzseek64_(Environment& env, GuestAddr file, int64_t offset, int32_t whence) {
  GzipFile* f = find(env, file);
  return f ? int64_t(gzseek64(f->host.get(), offset, whence)) : -1;
}

int64_t gztell64_(Environment& env, GuestAddr file) {
  GzipFile* f = find(env, file);
  return f ? int64_t(gztell64(f->host.get())) : -1;
}

int64_t gzoffset64_(Environment& env, GuestAddr file) {
  GzipFile* f = find(env, file);
  return f ? int64_t(gzoffset64(f->host.get())) : -1;
}

// gzprintf formats with the C library's engine and writes the text; like the phone's zlib it
// writes nothing and answers 0 for a text that does not fit the file's buffer.
int32_t gzprintf_(Environment& env, GuestAddr file, GuestAddr format, GuestVarArgs args) {
  GzipFile* f = find(env, file);
  if (!f || !format) return 0;
  std::string text = libc_format_printf(env, mem(env).read_cstring(format), args);
  if (text.empty() || text.size() >= f->buffer_size) return 0;
  return gzwrite(f->host.get(), text.data(), unsigned(text.size()));
}

constexpr HostFunctionEntry kGzipTable[] = {
    {"_gzopen", host_fn<&gzopen_>},     {"_gzdopen", host_fn<&gzdopen_>},   {"_gzread", host_fn<&gzread_>},
    {"_gzwrite", host_fn<&gzwrite_>},   {"_gzgets", host_fn<&gzgets_>},     {"_gzputs", host_fn<&gzputs_>},
    {"_gzgetc", host_fn<&gzgetc_>},     {"_gzputc", host_fn<&gzputc_>},     {"_gzeof", host_fn<&gzeof_>},
    {"_gzseek", host_fn<&gzseek_>},     {"_gzrewind", host_fn<&gzrewind_>}, {"_gztell", host_fn<&gztell_>},
    {"_gzflush", host_fn<&gzflush_>},   {"_gzclearerr", host_fn<&gzclearerr_>},
    {"_gzdirect", host_fn<&gzdirect_>}, {"_gzerror", host_fn<&gzerror_>},   {"_gzclose", host_fn<&gzclose_>},
    {"_gzclose_r", host_fn<&gzclose_>}, {"_gzclose_w", host_fn<&gzclose_>}, {"_gzopen64", host_fn<&gzopen_>},
    {"_gzbuffer", host_fn<&gzbuffer_>}, {"_gzsetparams", host_fn<&gzsetparams_>},
    {"_gzungetc", host_fn<&gzungetc_>}, {"_gzoffset", host_fn<&gzoffset_>},   {"_gzseek64", host_fn<&gzseek64_>},
    {"_gztell64", host_fn<&gztell64_>}, {"_gzoffset64", host_fn<&gzoffset64_>},
    {"_gzprintf", host_fn<&gzprintf_>},
};

}  // namespace

std::span<const HostFunctionEntry> gzip_functions() { return kGzipTable; }

}  // namespace vh
