// The process's start-up globals as the C runtime keeps them: the cells behind _NSGetArgc,
// _NSGetArgv, _NSGetEnviron (the exported environ) and _NSGetProgname, setprogname, and putenv.
#include "runtime/libc/startup.h"

#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/libc/format.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/state.h"

namespace vh {

namespace {

// The cells, made on first use in static data: argc (1), argv (the executable's path and NULL),
// environ (the start environment) and the program name (getprogname's text).
struct StartupCells {
  GuestAddr argc = 0, argv = 0, environ = 0, progname = 0;
};
StartupCells& cells(Environment& env) { return env_state<StartupCells>(env); }

GuestAddr word_cell(Environment& env, uint32_t value) {
  GuestAddr cell = mem_static_alloc(env, 4);
  posix_memory(env).write_u32(cell, value);
  return cell;
}

GuestAddr libc_ns_get_argc(Environment& env) {
  GuestAddr& c = cells(env).argc;
  if (!c) c = word_cell(env, 1);
  return c;
}

GuestAddr libc_ns_get_argv(Environment& env) {
  GuestAddr& c = cells(env).argv;
  if (!c) {
    const GuestFileSystem& fs = env_fs(env);
    const std::string path = fs.bundle_path + "/" + fs.executable_name;
    const GuestAddr array = mem_static_alloc(env, 8);
    posix_memory(env).write_u32(array, libc_posix_static_text(env, path));
    posix_memory(env).write_u32(array + 4, 0);
    c = word_cell(env, array);
  }
  return c;
}

GuestAddr libc_ns_get_environ(Environment& env) {
  GuestAddr& c = cells(env).environ;
  if (!c) c = word_cell(env, env_start_envp(env));
  return c;
}

// The program name's text: setprogname's, else the executable's name.
GuestAddr program_name(Environment& env) {
  LibcState& st = env_libc(env);
  if (!st.program_name) st.program_name = libc_posix_static_text(env, libc_program_name(env));
  return st.program_name;
}

GuestAddr libc_ns_get_progname(Environment& env) {
  GuestAddr& c = cells(env).progname;
  if (!c) c = word_cell(env, program_name(env));
  return c;
}

// setprogname keeps a pointer into the app's own text, after its last "/".
void libc_setprogname(Environment& env, GuestAddr name) {
  const std::string_view text = posix_memory(env).cstr_bytes(name);
  const size_t slash = text.rfind('/');
  const GuestAddr last = slash == std::string_view::npos ? name : GuestAddr(name + slash + 1);
  env_libc(env).program_name = last;
  if (GuestAddr c = cells(env).progname) posix_memory(env).write_u32(c, last);
}

// putenv: "name=value" becomes the variable, the app's own text serving as its value (a later
// change of the text changes the variable); EINVAL without "=" or with an empty name.
int32_t libc_putenv(Environment& env, GuestAddr string) {
  const std::string_view text = posix_memory(env).cstr_bytes(string);
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos || eq == 0) return posix_fail(env, kEinval);
  LibcState& st = env_libc(env);
  const std::string key(text.substr(0, eq));
  st.setenv_vars[key] = GuestAddr(string + eq + 1);
  st.unset_vars.erase(key);
  return 0;
}

GuestAddr build_environ(Environment& env) { return libc_ns_get_environ(env); }

constexpr HostFunctionEntry kStartupTable[] = {
    {"__NSGetArgc", host_fn<&libc_ns_get_argc>},
    {"__NSGetArgv", host_fn<&libc_ns_get_argv>},
    {"__NSGetEnviron", host_fn<&libc_ns_get_environ>},
    {"__NSGetProgname", host_fn<&libc_ns_get_progname>},
    {"_setprogname", host_fn<&libc_setprogname>},
    {"_putenv", host_fn<&libc_putenv>},
};

constexpr DataSymbolEntry kStartupData[] = {
    {"_environ", &build_environ},
};

}  // namespace

void libc_start_environment(Environment& env) {
  if (GuestAddr c = cells(env).environ) posix_memory(env).write_u32(c, env_start_envp(env));
}

std::span<const HostFunctionEntry> libc_startup_functions() { return kStartupTable; }
std::span<const DataSymbolEntry> libc_startup_data_symbols() { return kStartupData; }

}  // namespace vh
