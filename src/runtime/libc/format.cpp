/*
 * Runs the guest's printf and scanf families: it copies the format, and for scans the input, out
 * of guest memory, hands both to one shared printf or scanf engine, and sends printed text to a
 * stream, a guest buffer, a new heap block or the log. Functions with variable arguments receive a
 * GuestVarArgs, and the v forms turn their va_list into the same type first, so both kinds meet in
 * the same helpers. Wide text goes through the same engines as UTF-8. The program name is also
 * worked out here, and its guest copy is kept in the libc state. A table at the end ties the
 * guest's symbol names to these functions.
 */
#include "runtime/libc/format.h"

#include <unistd.h>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/fs.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/logging.h"
#include "runtime/libc/printf.h"
#include "runtime/libc/scanf.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdio.h"
#include "runtime/libc/string.h"
#include "common/text.h"

namespace vh {

// Trailing slashes are cut off before the last slash is looked for, so "/a/b/" gives "b" and not
// an empty name. An empty path gives "." and a path of slashes alone gives "/", as basename does.
std::string libc_last_path_component(std::string_view path) {
  if (path.empty()) return ".";
  size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return "/";
  std::string_view trimmed = path.substr(0, end + 1);
  size_t slash = trimmed.rfind('/');
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

// Joining with a slash and taking the last component drops any folders inside executable_name.
// With an empty executable_name the last component of the bundle path is what remains.
std::string libc_program_name(Environment& env) {
  const GuestFileSystem& fs = env_fs(env);
  return libc_last_path_component(fs.bundle_path + "/" + fs.executable_name);
}

// Arguments are read straight from guest memory starting at va_list. Only this host-side copy
// moves forward as they are taken; the guest's own va_list variable is not written back.
GuestVarArgs libc_va_list_args(Environment& env, GuestAddr va_list) {
  GuestVarArgs a;
  a.mem = &env_cpu(env).memory();
  a.sp = va_list;
  a.next = 4;
  return a;
}

namespace {

// Every byte printf goes through here. The format is copied to a host string first, so nothing
// written to guest memory during formatting can change the format being read.
std::string format(Environment& env, GuestAddr fmt, GuestVarArgs& args) {
  std::string f(env_memory(env).cstr_bytes(fmt));
  return libc_format_printf(env, f, args);
}

// The text is complete before the stream is touched, and the return value is its length in bytes
// without a terminator.
int32_t to_stream(Environment& env, GuestAddr file, GuestAddr fmt, GuestVarArgs& args) {
  std::string out = format(env, fmt, args);
  libc_stream_write(env, libc_stdio_stream(env, file), out);
  return int32_t(out.size());
}

GuestAddr standard_output(Environment& env) {
  // This call has to come before the read of std_files, since the entry for standard output is
  // taken from the state right after it.
  libc_standard_streams(env);
  return env_libc(env).std_files[1];
}

int32_t libc_printf(Environment& env, GuestAddr fmt, GuestVarArgs args) {
  return to_stream(env, standard_output(env), fmt, args);
}
int32_t libc_vprintf(Environment& env, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  return to_stream(env, standard_output(env), fmt, args);
}
int32_t libc_fprintf(Environment& env, GuestAddr file, GuestAddr fmt, GuestVarArgs args) {
  return to_stream(env, file, fmt, args);
}
int32_t libc_vfprintf(Environment& env, GuestAddr file, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  return to_stream(env, file, fmt, args);
}

// Formatting ends before the first byte is stored, so an argument that overlaps the buffer, as in
// sprintf(b, "%s!", b), is still read intact.
int32_t to_buffer(Environment& env, GuestAddr buffer, GuestAddr fmt, GuestVarArgs& args) {
  std::string out = format(env, fmt, args);
  libc_write_string(env, buffer, out);
  return int32_t(out.size());
}

// Returns the full length even when the text is cut, which lets callers measure first and allocate
// later. With size 4 and the text "hello" the buffer gets "hel" and the result is 5.
int32_t to_sized_buffer(Environment& env, GuestAddr buffer, GuestSize size, GuestAddr fmt, GuestVarArgs& args) {
  std::string out = format(env, fmt, args);
  // A size of 0 writes nothing, so the buffer may then be null. The test also keeps size - 1 from
  // wrapping round to a huge length.
  if (size > 0) libc_write_string(env, buffer, std::string_view(out).substr(0, size - 1));
  return int32_t(out.size());
}

int32_t libc_sprintf(Environment& env, GuestAddr buffer, GuestAddr fmt, GuestVarArgs args) {
  return to_buffer(env, buffer, fmt, args);
}
int32_t libc_vsprintf(Environment& env, GuestAddr buffer, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  return to_buffer(env, buffer, fmt, args);
}
int32_t libc_snprintf(Environment& env, GuestAddr buffer, GuestSize size, GuestAddr fmt, GuestVarArgs args) {
  return to_sized_buffer(env, buffer, size, fmt, args);
}
int32_t libc_vsnprintf(Environment& env, GuestAddr buffer, GuestSize size, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  return to_sized_buffer(env, buffer, size, fmt, args);
}

// The unnamed parameter is the flag the caller passes between buffer and object size; it must stay
// so that the later arguments keep their places.
int32_t libc_sprintf_chk(Environment& env, GuestAddr buffer, int32_t, GuestSize object_size, GuestAddr fmt,
                         GuestVarArgs args) {
  std::string out = format(env, fmt, args);
  // Equality counts as overflow because the terminator needs a byte too: an object of 6 bytes
  // takes "hello", but a text of 6 characters stops the guest. The test comes before the write, so
  // the buffer is still unchanged at that point.
  if (out.size() >= object_size) env_guest_crash(env, "__sprintf_chk: buffer overflow");
  libc_write_string(env, buffer, out);
  return int32_t(out.size());
}
// Flag and object size stay in the signature only to hold their positions before the format. The
// size argument alone bounds the write.
int32_t libc_snprintf_chk(Environment& env, GuestAddr buffer, GuestSize size, int32_t, GuestSize, GuestAddr fmt,
                          GuestVarArgs args) {
  return to_sized_buffer(env, buffer, size, fmt, args);
}
int32_t libc_vsnprintf_chk(Environment& env, GuestAddr buffer, GuestSize size, int32_t, GuestSize, GuestAddr fmt,
                           GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  return to_sized_buffer(env, buffer, size, fmt, args);
}

// The formatted text in a new heap block the app frees, its address written through result.
int32_t format_to_new_block(Environment& env, GuestAddr result, GuestAddr fmt, GuestVarArgs& args) {
  std::string out = format(env, fmt, args);
  // One byte more than the text for the terminator: "abc" takes a block of 4 bytes while the call
  // returns 3.
  GuestAddr block = env_heap(env).alloc(GuestSize(out.size() + 1));
  env_memory(env).write_cstr(block, out);
  env_memory(env).write_u32(result, block);
  return int32_t(out.size());
}
int32_t libc_asprintf(Environment& env, GuestAddr result, GuestAddr fmt, GuestVarArgs args) {
  return format_to_new_block(env, result, fmt, args);
}
int32_t libc_vasprintf(Environment& env, GuestAddr result, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  return format_to_new_block(env, result, fmt, args);
}

void libc_syslog(Environment& env, int32_t priority, GuestAddr fmt, GuestVarArgs args) {
  libc_syslog_message(env, priority, format(env, fmt, args));
}

GuestAddr libc_getprogname(Environment& env) {
  LibcState& st = env_libc(env);
  // Zero means the name has not been built yet. Later calls return the same address, so the guest
  // may keep the pointer, and the static block is allocated just once.
  if (!st.program_name) {
    std::string name = libc_program_name(env);
    st.program_name = mem_static_alloc(env, GuestSize(name.size() + 1));
    env_memory(env).write_cstr(st.program_name, name);
  }
  return st.program_name;
}

// A wide string as UTF-8; units that are not scalar values become `invalid`.
std::string wide_to_utf8(Environment& env, GuestAddr wide, std::string_view invalid) {
  std::string out;
  // Guest wide characters are 4 bytes each, and a zero unit ends the string.
  for (GuestAddr a = wide;; a += 4) {
    uint32_t u = env_memory(env).read_u32(a);
    if (u == 0) break;
    utf8_append(out, u, invalid);
  }
  return out;
}

// Formats as UTF-8, then decodes to code points, so count and result are in wide characters, not
// bytes. Unlike the byte version, a text that does not fit returns -1, though its beginning is
// still stored with a terminator. With count 4, "abc" returns 3, while "abcd" stores "abc" and
// returns -1.
int32_t wide_format(Environment& env, GuestAddr buffer, GuestSize count, GuestAddr wfmt, GuestVarArgs& args,
                    std::string_view invalid) {
  std::string f = wide_to_utf8(env, wfmt, invalid);
  std::vector<uint32_t> chars = utf8_decode(libc_format_printf(env, f, args));
  // Without room for even the terminator nothing may be stored, and count - 1 below would wrap.
  if (count == 0) return -1;
  // One place is held back for the terminator, so k is at most count - 1 and the zero always lands
  // inside the buffer.
  size_t k = std::min<size_t>(count - 1, chars.size());
  for (size_t i = 0; i < k; i++) env_memory(env).write_u32(GuestAddr(buffer + 4 * i), chars[i]);
  env_memory(env).write_u32(GuestAddr(buffer + 4 * k), 0);
  return chars.size() < count ? int32_t(chars.size()) : -1;
}

int32_t libc_swprintf(Environment& env, GuestAddr buffer, GuestSize count, GuestAddr wfmt, GuestVarArgs args) {
  return wide_format(env, buffer, count, wfmt, args, "?");
}
int32_t libc_vswprintf(Environment& env, GuestAddr buffer, GuestSize count, GuestAddr wfmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  // The three bytes are U+FFFD in UTF-8. They replace bad units of the format string only;
  // arguments are left to the printf engine.
  return wide_format(env, buffer, count, wfmt, args, "\xEF\xBF\xBD");
}

// Input and format are both copied before matching, so a conversion that stores into the input
// string cannot alter what is still to be scanned.
int32_t libc_sscanf(Environment& env, GuestAddr input, GuestAddr fmt, GuestVarArgs args) {
  std::string in(env_memory(env).cstr_bytes(input));
  std::string f(env_memory(env).cstr_bytes(fmt));
  return libc_scan_format(env, in, f, args).result;
}
int32_t libc_vsscanf(Environment& env, GuestAddr input, GuestAddr fmt, GuestAddr va) {
  return libc_sscanf(env, input, fmt, libc_va_list_args(env, va));
}
// The standard input gives end of file at once: a conversion meets the end of input.
int32_t libc_scanf(Environment& env, GuestAddr fmt, GuestVarArgs args) {
  return libc_scan_format(env, "", std::string(env_memory(env).cstr_bytes(fmt)), args).result;
}
int32_t libc_vscanf(Environment& env, GuestAddr fmt, GuestAddr va) { return libc_scanf(env, fmt, libc_va_list_args(env, va)); }

// The scan of a stream: what remains of a disk stream is matched, and what the format did not
// consume is given back.
int32_t scan_stream(Environment& env, GuestAddr file, const std::string& f, GuestVarArgs& args, bool wide = false) {
  StdioStream& s = libc_stdio_stream(env, file);
  if (s.kind != StdioStreamKind::Disk)
    env_guest_crash(env, "fscanf on a non-disk FILE (stdin/stdout/stderr) is not implemented");
  // Pushed-back bytes are kept with the next one to read at the end, hence the reversed copy. They
  // come before the file's own bytes, and p marks where those begin in input.
  std::string input(s.pushback.rbegin(), s.pushback.rend());
  size_t p = input.size();
  s.pushback.clear();
  // The descriptor's offset before reading is the base for giving bytes back, because the loop
  // below runs to the end of the file whatever the format needs.
  off_t noted = ::lseek(s.host_fd, 0, SEEK_CUR);
  if (noted < 0) noted = 0;
  char chunk[65536];
  for (;;) {
    ssize_t r = ::read(s.host_fd, chunk, sizeof chunk);
    if (r < 0 && errno == EINTR) continue;
    // A read error marks the stream, but the bytes gathered so far are still matched.
    if (r < 0) s.error = true;
    if (r <= 0) break;
    input.append(chunk, size_t(r));
  }
  ScanResult r = libc_scan_format(env, input, f, args, wide);
  StdioStream& after = libc_stdio_stream(env, file);  // the engine never runs guest code, but be exact
  // The count is used as a byte position in input in wide mode too, since stream contents are
  // matched as UTF-8 bytes and never widened here.
  size_t c = r.consumed;
  if (c < p) {
    // The match ended inside the pushed-back bytes: the rest return in reverse, so input[c] is the
    // next one read, and the file goes back to where it was. With "ab" pushed back, offset 10 and
    // 1 byte consumed, "b" is put back and the offset is 10. Had 5 bytes been consumed, the other
    // branch would move to 10 + (5 - 2) = 13.
    for (size_t k = p; k > c; k--) after.pushback.push_back(uint8_t(input[k - 1]));
    ::lseek(after.host_fd, noted, SEEK_SET);
  } else {
    ::lseek(after.host_fd, noted + off_t(c - p), SEEK_SET);
  }
  // End of file is set when the match used everything there was, which includes a stream that had
  // nothing left.
  if (c >= input.size()) after.eof = true;
  return r.result;
}

int32_t libc_fscanf(Environment& env, GuestAddr file, GuestAddr fmt, GuestVarArgs args) {
  return scan_stream(env, file, std::string(env_memory(env).cstr_bytes(fmt)), args);
}

int32_t libc_vfscanf(Environment& env, GuestAddr file, GuestAddr fmt, GuestAddr va) {
  return libc_fscanf(env, file, fmt, libc_va_list_args(env, va));
}

// A wide scan format as UTF-8 for the scanf engine, which runs it in its wide mode.
std::string wide_scan_format(Environment& env, GuestAddr wfmt) { return wide_to_utf8(env, wfmt, "\xEF\xBF\xBD"); }

// The input is turned into UTF-8 as well as the format, because the engine takes both as byte
// strings; the last argument selects its wide mode.
int32_t libc_swscanf(Environment& env, GuestAddr winput, GuestAddr wfmt, GuestVarArgs args) {
  std::string in = wide_to_utf8(env, winput, "\xEF\xBF\xBD");
  return libc_scan_format(env, in, wide_scan_format(env, wfmt), args, true).result;
}
int32_t libc_vswscanf(Environment& env, GuestAddr winput, GuestAddr wfmt, GuestAddr va) {
  std::string in = wide_to_utf8(env, winput, "\xEF\xBF\xBD");
  GuestVarArgs args = libc_va_list_args(env, va);
  return libc_scan_format(env, in, wide_scan_format(env, wfmt), args, true).result;
}
// The standard input gives end of file at once, as for scanf.
int32_t libc_wscanf(Environment& env, GuestAddr wfmt, GuestVarArgs args) {
  return libc_scan_format(env, "", wide_scan_format(env, wfmt), args, true).result;
}
int32_t libc_vwscanf(Environment& env, GuestAddr wfmt, GuestAddr va) {
  return libc_wscanf(env, wfmt, libc_va_list_args(env, va));
}
// Only the format needs converting, as the file's bytes go to the engine as they are.
int32_t libc_fwscanf(Environment& env, GuestAddr file, GuestAddr wfmt, GuestVarArgs args) {
  return scan_stream(env, file, wide_scan_format(env, wfmt), args, true);
}
int32_t libc_vfwscanf(Environment& env, GuestAddr file, GuestAddr wfmt, GuestAddr va) {
  return libc_fwscanf(env, file, wfmt, libc_va_list_args(env, va));
}

// Names carry the extra leading underscore that the platform puts before C symbols, so
// __sprintf_chk is listed with three. Each host_fn is made from the function's own type, so
// parameter order and types must follow what the guest passes.
constexpr HostFunctionEntry kFormatTable[] = {
    {"_printf", host_fn<&libc_printf>},
    {"_vprintf", host_fn<&libc_vprintf>},
    {"_fprintf", host_fn<&libc_fprintf>},
    {"_vfprintf", host_fn<&libc_vfprintf>},
    {"_sprintf", host_fn<&libc_sprintf>},
    {"_vsprintf", host_fn<&libc_vsprintf>},
    {"_snprintf", host_fn<&libc_snprintf>},
    {"_vsnprintf", host_fn<&libc_vsnprintf>},
    {"___sprintf_chk", host_fn<&libc_sprintf_chk>},
    {"___snprintf_chk", host_fn<&libc_snprintf_chk>},
    {"___vsnprintf_chk", host_fn<&libc_vsnprintf_chk>},
    {"_asprintf", host_fn<&libc_asprintf>},
    {"_vasprintf", host_fn<&libc_vasprintf>},
    {"_vsscanf", host_fn<&libc_vsscanf>},
    {"_scanf", host_fn<&libc_scanf>},
    {"_vscanf", host_fn<&libc_vscanf>},
    {"_vfscanf", host_fn<&libc_vfscanf>},
    {"_syslog", host_fn<&libc_syslog>},
    {"_getprogname", host_fn<&libc_getprogname>},
    {"_swprintf", host_fn<&libc_swprintf>},
    {"_vswprintf", host_fn<&libc_vswprintf>},
    {"_sscanf", host_fn<&libc_sscanf>},
    {"_fscanf", host_fn<&libc_fscanf>},
    {"_swscanf", host_fn<&libc_swscanf>},
    {"_vswscanf", host_fn<&libc_vswscanf>},
    {"_wscanf", host_fn<&libc_wscanf>},
    {"_vwscanf", host_fn<&libc_vwscanf>},
    {"_fwscanf", host_fn<&libc_fwscanf>},
    {"_vfwscanf", host_fn<&libc_vfwscanf>},
};

}  // namespace

// The span points into a constant table with static lifetime, so callers may keep it.
std::span<const HostFunctionEntry> libc_format_functions() { return kFormatTable; }

}  // namespace vh
