#include "runtime/libc/err.h"

#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/libc/format.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/printf.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdio.h"
#include "runtime/libc/string.h"

namespace vh {

namespace {

struct ErrState {
  GuestAddr file = 0;       // err_set_file's stream; 0: standard error
  GuestAddr exit_hook = 0;  // err_set_exit's function, called with the status before exit
  GuestAddr strsignal_buffer = 0;
};
ErrState& err_state(Environment& env) { return env_state<ErrState>(env); }

constexpr int32_t kSignalCount = 32;  // NSIG: signals 1 to 31 and the unused 0

std::string_view signal_text(int32_t n) {
  static constexpr std::string_view kTexts[kSignalCount] = {
      "Signal 0", "Hangup", "Interrupt", "Quit", "Illegal instruction", "Trace/BPT trap", "Abort trap",
      "EMT trap", "Floating point exception", "Killed", "Bus error", "Segmentation fault", "Bad system call",
      "Broken pipe", "Alarm clock", "Terminated", "Urgent I/O condition", "Suspended (signal)", "Suspended",
      "Continued", "Child exited", "Stopped (tty input)", "Stopped (tty output)", "I/O possible",
      "Cputime limit exceeded", "Filesize limit exceeded", "Virtual timer expired", "Profiling timer expired",
      "Window size changes", "Information request", "User defined signal 1", "User defined signal 2"};
  return n >= 0 && n < kSignalCount ? kTexts[n] : std::string_view();
}

std::string signal_message(int32_t n) {
  std::string_view t = signal_text(n);
  return t.empty() ? "Unknown signal: " + std::to_string(n) : std::string(t);
}

// The text of the format and its arguments, through the one printf engine; none without a format.
std::string formatted(Environment& env, GuestAddr fmt, GuestVarArgs& args) {
  if (fmt == 0) return {};
  std::string f(env_memory(env).cstr_bytes(fmt));
  return libc_format_printf(env, f, args);
}

// One line of the family: the program's name, the message, and for err and warn the text of the
// errno value when the call began.
void warn_line(Environment& env, GuestAddr fmt, GuestVarArgs& args, bool with_errno) {
  uint32_t saved = libc_errno(env);
  std::string text = formatted(env, fmt, args);
  if (with_errno) text += (fmt ? ": " : "") + libc_strerror_text(int32_t(saved));
  libc_warn_text(env, text);
}

[[noreturn]] void leave(Environment& env, int32_t status) {
  if (GuestAddr hook = err_state(env).exit_hook) env_call_guest(env, hook, {uint32_t(status)});
  libc_exit_process(env, uint32_t(status));
}

void libc_warn(Environment& env, GuestAddr fmt, GuestVarArgs args) { warn_line(env, fmt, args, true); }
void libc_warnx(Environment& env, GuestAddr fmt, GuestVarArgs args) { warn_line(env, fmt, args, false); }
void libc_vwarn(Environment& env, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  warn_line(env, fmt, args, true);
}
void libc_vwarnx(Environment& env, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  warn_line(env, fmt, args, false);
}
void libc_err(Environment& env, int32_t status, GuestAddr fmt, GuestVarArgs args) {
  warn_line(env, fmt, args, true);
  leave(env, status);
}
void libc_errx(Environment& env, int32_t status, GuestAddr fmt, GuestVarArgs args) {
  warn_line(env, fmt, args, false);
  leave(env, status);
}
void libc_verr(Environment& env, int32_t status, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  warn_line(env, fmt, args, true);
  leave(env, status);
}
void libc_verrx(Environment& env, int32_t status, GuestAddr fmt, GuestAddr va) {
  GuestVarArgs args = libc_va_list_args(env, va);
  warn_line(env, fmt, args, false);
  leave(env, status);
}
void libc_err_set_file(Environment& env, GuestAddr file) {
  if (file != 0) libc_stdio_stream(env, file);  // an unknown FILE is refused now, not at the next warning
  err_state(env).file = file;
}
void libc_err_set_exit(Environment& env, GuestAddr hook) { err_state(env).exit_hook = hook; }

// psignal: "<s>: <text>" (the text alone for a NULL or empty s) and a newline on standard error.
void libc_psignal(Environment& env, uint32_t sig, GuestAddr s) {
  std::string line;
  if (s != 0) {
    std::string_view prefix = env_memory(env).cstr_bytes(s);
    if (!prefix.empty()) line = std::string(prefix) + ": ";
  }
  line += signal_message(int32_t(sig)) + "\n";
  libc_write_host_stderr(line);
}

GuestAddr libc_strsignal(Environment& env, int32_t sig) {
  ErrState& st = err_state(env);
  if (!st.strsignal_buffer) st.strsignal_buffer = mem_static_alloc(env, 64);
  env_memory(env).write_cstr(st.strsignal_buffer, signal_message(sig));
  return st.strsignal_buffer;
}

// strmode: the ten-character ls form of a mode, a space for the absent ACL mark and a NUL.
void libc_strmode(Environment& env, uint32_t mode, GuestAddr out) {
  char t[12];
  switch (mode & 0170000) {
    case 0040000: t[0] = 'd'; break;
    case 0020000: t[0] = 'c'; break;
    case 0060000: t[0] = 'b'; break;
    case 0100000: t[0] = '-'; break;
    case 0120000: t[0] = 'l'; break;
    case 0140000: t[0] = 's'; break;
    case 0010000: t[0] = 'p'; break;
    case 0160000: t[0] = 'w'; break;
    default: t[0] = '?'; break;
  }
  static constexpr char kRwx[] = "rwxrwxrwx";
  for (int i = 0; i < 9; i++) t[1 + i] = (mode & (0400u >> i)) ? kRwx[i] : '-';
  // The set-id and sticky bits replace the execute marks: s or t over x, S or T without it.
  if (mode & 04000) t[3] = (mode & 0100) ? 's' : 'S';
  if (mode & 02000) t[6] = (mode & 0010) ? 's' : 'S';
  if (mode & 01000) t[9] = (mode & 0001) ? 't' : 'T';
  t[10] = ' ';
  t[11] = 0;
  env_memory(env).write_bytes(out, std::string_view(t, 12));
}

constexpr HostFunctionEntry kErr[] = {
    {"_err", host_fn<&libc_err>},
    {"_errx", host_fn<&libc_errx>},
    {"_verr", host_fn<&libc_verr>},
    {"_verrx", host_fn<&libc_verrx>},
    {"_warn", host_fn<&libc_warn>},
    {"_warnx", host_fn<&libc_warnx>},
    {"_vwarn", host_fn<&libc_vwarn>},
    {"_vwarnx", host_fn<&libc_vwarnx>},
    {"_err_set_exit", host_fn<&libc_err_set_exit>},
    {"_err_set_file", host_fn<&libc_err_set_file>},
    {"_psignal", host_fn<&libc_psignal>},
    {"_strsignal", host_fn<&libc_strsignal>},
    {"_strmode", host_fn<&libc_strmode>},
};

// The tables of texts: arrays of pointers to strings in the read-only part of the region.
GuestAddr text_table(Environment& env, int32_t count, std::string (*text)(int32_t)) {
  const GuestMemory& sys = env_system_memory(env);
  GuestAddr table = mem_static_alloc_read_only(env, GuestSize(4 * count));
  for (int32_t i = 0; i < count; i++) {
    std::string t = text(i);
    GuestAddr s = mem_static_alloc_read_only(env, GuestSize(t.size() + 1));
    sys.write_cstr(s, t);
    sys.write_u32(table + 4 * GuestAddr(i), s);
  }
  return table;
}

// Error numbers 0 to 105 (ELAST), with strerror's texts.
constexpr int32_t kErrorCount = 106;

GuestAddr build_sys_errlist(Environment& env) { return text_table(env, kErrorCount, &libc_strerror_text); }
GuestAddr build_sys_nerr(Environment& env) {
  GuestAddr a = mem_static_alloc_read_only(env, 4);
  env_system_memory(env).write_u32(a, kErrorCount);
  return a;
}
GuestAddr build_sys_siglist(Environment& env) {
  return text_table(env, kSignalCount, [](int32_t n) { return std::string(signal_text(n)); });
}

constexpr DataSymbolEntry kErrData[] = {
    {"_sys_errlist", &build_sys_errlist},
    {"_sys_nerr", &build_sys_nerr},
    {"_sys_siglist", &build_sys_siglist},
};

}  // namespace

void libc_warn_text(Environment& env, std::string_view text) {
  std::string line = libc_program_name(env) + ": " + std::string(text) + "\n";
  GuestAddr file = err_state(env).file;
  if (file == 0) libc_write_host_stderr(line);
  else libc_stream_write(env, libc_stdio_stream(env, file), line);
}

std::span<const HostFunctionEntry> libc_err_functions() { return kErr; }
std::span<const DataSymbolEntry> libc_err_data_symbols() { return kErrData; }

}  // namespace vh
