#include "runtime/libc/stdio_more.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/format.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/printf.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdio.h"

namespace vh {

namespace {

struct StdioMoreState {
  std::map<GuestAddr, std::pair<GuestAddr, GuestSize>> line_buffers;  // fgetln's block per FILE
  GuestAddr l64a_buffer = 0;
  bool gets_warned = false;
};
StdioMoreState& more_state(Environment& env) { return env_state<StdioMoreState>(env); }

int32_t read_byte(StdioStream& s) {
  std::string b = libc_stream_read(s, 1);
  return b.empty() ? -1 : uint8_t(b[0]);
}

// The stream standard input names now (the app may have replaced it).
GuestAddr current_stdin(Environment& env) {
  libc_standard_streams(env);
  return env_memory(env).read_u32(env_libc(env).std_stream_array);
}

int32_t libc_getc_unlocked(Environment& env, GuestAddr file) { return read_byte(libc_stdio_stream(env, file)); }
int32_t libc_getchar_unlocked(Environment& env) { return libc_getc_unlocked(env, current_stdin(env)); }
int32_t libc_putc_unlocked(Environment& env, int32_t c, GuestAddr file) {
  char b = char(c);
  return libc_stream_write(env, libc_stdio_stream(env, file), std::string_view(&b, 1)) == 1 ? (c & 0xFF) : -1;
}
int32_t libc_putchar_unlocked(Environment& env, int32_t c) {
  libc_standard_streams(env);
  return libc_putc_unlocked(env, c, env_libc(env).std_files[1]);
}

// gets: a line of standard input without its newline, written byte by byte through the checked
// road (nothing bounds it but guest memory, as documented), with the platform's warning once.
GuestAddr libc_gets(Environment& env, GuestAddr buffer) {
  StdioMoreState& st = more_state(env);
  if (!st.gets_warned) {
    st.gets_warned = true;
    libc_write_host_stderr("warning: this program uses gets(), which is unsafe.\n");
  }
  StdioStream& s = libc_stdio_stream(env, current_stdin(env));
  const GuestMemory& mem = env_memory(env);
  uint64_t n = 0;
  int32_t c;
  while ((c = read_byte(s)) >= 0 && c != '\n') mem.write_u8(GuestAddr(buffer + n++), uint8_t(c));
  if (c < 0 && n == 0) return 0;
  mem.write_u8(GuestAddr(buffer + n), 0);
  return buffer;
}

// getw and putw: one int, in the device's (little-endian) byte order.
int32_t libc_getw(Environment& env, GuestAddr file) {
  std::string b = libc_stream_read(libc_stdio_stream(env, file), 4);
  if (b.size() < 4) return -1;
  return int32_t(uint8_t(b[0]) | uint8_t(b[1]) << 8 | uint8_t(b[2]) << 16 | uint32_t(uint8_t(b[3])) << 24);
}
int32_t libc_putw(Environment& env, int32_t w, GuestAddr file) {
  char b[4] = {char(w), char(w >> 8), char(w >> 16), char(w >> 24)};
  return libc_stream_write(env, libc_stdio_stream(env, file), std::string_view(b, 4)) == 4 ? 0 : -1;
}

// fgetln: the next line with its newline (the last one may lack it), not NUL-terminated, in a
// block of the stream's own that the next call reuses; NULL at the end of the stream.
GuestAddr libc_fgetln(Environment& env, GuestAddr file, GuestAddr length_out) {
  StdioStream& s = libc_stdio_stream(env, file);
  auto& [block, capacity] = more_state(env).line_buffers[file];
  const GuestMemory& mem = env_memory(env);
  GuestHeap& heap = env_heap(env);
  uint64_t n = 0;
  for (int32_t c; (c = read_byte(s)) >= 0;) {
    if (n + 1 > capacity) {
      GuestSize grown = GuestSize(std::max<uint64_t>(64, std::min<uint64_t>(uint64_t(capacity) * 2, 0xFFFFFFF0u)));
      GuestAddr bigger = heap.alloc(grown);
      if (block) {
        mem.copy_within(block, bigger, GuestSize(n));
        heap.free(block);
      }
      block = bigger, capacity = grown;
    }
    mem.write_u8(GuestAddr(block + n++), uint8_t(c));
    if (c == '\n') break;
  }
  if (n == 0) return 0;
  mem.write_u32(length_out, GuestSize(n));
  return block;
}

// The streams are unbuffered on the guest side: purging drops what ungetc gave back, and the
// buffering calls have nothing to set.
int32_t libc_fpurge(Environment& env, GuestAddr file) {
  libc_stdio_stream(env, file).pushback.clear();
  return 0;
}
void libc_setbuffer(Environment& env, GuestAddr file, GuestAddr, int32_t) { libc_stdio_stream(env, file); }
int32_t libc_setlinebuf(Environment& env, GuestAddr file) {
  libc_stdio_stream(env, file);
  return 0;
}

// dprintf: the formatted text written to a descriptor.
// A secondary thread that finds a full pipe yields, and the call runs again.
std::optional<int32_t> print_to_descriptor(Environment& env, int32_t fd, GuestAddr fmt, GuestVarArgs& args) {
  return libc_write_descriptor_text(env, fd,
                                    libc_format_printf(env, std::string(env_memory(env).cstr_bytes(fmt)), args));
}
std::optional<int32_t> libc_dprintf(Environment& env, int32_t fd, GuestAddr fmt, GuestVarArgs args) {
  return print_to_descriptor(env, fd, fmt, args);
}
std::optional<int32_t> libc_vdprintf(Environment& env, int32_t fd, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  return print_to_descriptor(env, fd, fmt, args);
}

// a64l and l64a: 32-bit values as up to six base-64 digits, least significant first, over
// "./0-9A-Za-z".
constexpr char kDigits64[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

int32_t libc_a64l(Environment& env, GuestAddr s) {
  const GuestMemory& mem = env_memory(env);
  uint32_t value = 0;
  for (int i = 0; i < 6; i++) {
    char c = char(mem.read_u8(s + GuestAddr(i)));
    int digit = c == '.' ? 0 : c == '/' ? 1 : c >= '0' && c <= '9' ? c - '0' + 2
              : c >= 'A' && c <= 'Z' ? c - 'A' + 12 : c >= 'a' && c <= 'z' ? c - 'a' + 38 : -1;
    if (digit < 0) break;
    value |= uint32_t(digit) << (6 * i);
  }
  return int32_t(value);
}

GuestAddr libc_l64a(Environment& env, int32_t v) {
  StdioMoreState& st = more_state(env);
  if (!st.l64a_buffer) st.l64a_buffer = mem_static_alloc(env, 8);
  std::string text;
  for (uint32_t u = uint32_t(v); u != 0; u >>= 6) text += kDigits64[u & 63];
  env_memory(env).write_cstr(st.l64a_buffer, text);
  return st.l64a_buffer;
}

// gcvt: ndigit significant digits, as %g writes them (trailing zeros dropped, the exponent form
// below 1e-4 and from 10^ndigit on).
GuestAddr libc_gcvt(Environment& env, double value, int32_t ndigit, GuestAddr buffer) {
  PrintfSpec spec;
  spec.precision = uint32_t(std::clamp(ndigit, 0, 17));
  env_memory(env).write_cstr(buffer, libc_format_float(value, 'g', spec));
  return buffer;
}

// funopen: a FILE over the app's read, write, seek and close functions, each called with the
// cookie (at least one of read and write). Bytes pass through a guest block of at most
// kFunctionChunk bytes a call.
constexpr size_t kFunctionChunk = 64 * 1024;

GuestAddr libc_funopen(Environment& env, GuestAddr cookie, GuestAddr read, GuestAddr write, GuestAddr seek,
                       GuestAddr close) {
  if (read == 0 && write == 0) {
    libc_set_errno(env, kEinval);
    return 0;
  }
  StdioStream s;
  s.kind = StdioStreamKind::Functions;
  s.functions = {&env, cookie, read, write, seek, close};
  return libc_new_stream(env, std::move(s));
}

struct ScratchBlock {
  GuestHeap& heap;
  GuestAddr at;
  ScratchBlock(Environment& env, size_t n) : heap(env_heap(env)), at(heap.alloc(GuestSize(n))) {}
  ~ScratchBlock() { heap.free(at); }
};

// The app's function's int result, clamped to what was asked.
int64_t transfer_result(uint64_t raw, size_t asked) {
  int32_t r = int32_t(uint32_t(raw));
  return r < 0 ? -1 : std::min<int64_t>(r, int64_t(asked));
}

}  // namespace

int64_t libc_stream_function_read(StdioStream& s, uint8_t* dest, size_t n) {
  StdioFunctions fn = s.functions;
  Environment& env = *fn.env;
  if (fn.read == 0) {
    libc_set_errno(env, kEbadf);
    return -1;
  }
  size_t ask = std::min(n, kFunctionChunk);
  ScratchBlock block(env, ask);
  int64_t r = transfer_result(env_call_guest(env, fn.read, {fn.cookie, block.at, uint32_t(ask)}), ask);
  if (r > 0) std::memcpy(dest, env_memory(env).bytes(block.at, GuestSize(r)).data(), size_t(r));
  return r;
}

int64_t libc_stream_function_write(StdioStream& s, std::string_view bytes) {
  StdioFunctions fn = s.functions;
  Environment& env = *fn.env;
  if (fn.write == 0) {
    libc_set_errno(env, kEbadf);
    return -1;
  }
  size_t n = std::min(bytes.size(), kFunctionChunk);
  ScratchBlock block(env, n);
  env_memory(env).write_bytes(block.at, bytes.substr(0, n));
  return transfer_result(env_call_guest(env, fn.write, {fn.cookie, block.at, uint32_t(n)}), n);
}

// The seek function takes the 64-bit offset in two words and answers the 64-bit position.
int64_t libc_stream_function_seek(StdioStream& s, int64_t offset, int32_t whence) {
  StdioFunctions fn = s.functions;
  Environment& env = *fn.env;
  if (fn.seek == 0) {
    libc_set_errno(env, kEspipe);
    return -1;
  }
  uint64_t o = uint64_t(offset);
  return int64_t(env_call_guest(env, fn.seek, {fn.cookie, uint32_t(o), uint32_t(o >> 32), uint32_t(whence)}));
}

namespace {

constexpr HostFunctionEntry kStdioMore[] = {
    {"_funopen", host_fn<&libc_funopen>},
    {"_getc_unlocked", host_fn<&libc_getc_unlocked>},
    {"_getchar_unlocked", host_fn<&libc_getchar_unlocked>},
    {"_putc_unlocked", host_fn<&libc_putc_unlocked>},
    {"_putchar_unlocked", host_fn<&libc_putchar_unlocked>},
    {"_gets", host_fn<&libc_gets>},
    {"_getw", host_fn<&libc_getw>},
    {"_putw", host_fn<&libc_putw>},
    {"_fgetln", host_fn<&libc_fgetln>},
    {"_fpurge", host_fn<&libc_fpurge>},
    {"_setbuffer", host_fn<&libc_setbuffer>},
    {"_setlinebuf", host_fn<&libc_setlinebuf>},
    {"_dprintf", host_fn<&libc_dprintf>},
    {"_vdprintf", host_fn<&libc_vdprintf>},
    {"_a64l", host_fn<&libc_a64l>},
    {"_l64a", host_fn<&libc_l64a>},
    {"_gcvt", host_fn<&libc_gcvt>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_stdio_more_functions() { return kStdioMore; }

}  // namespace vh
