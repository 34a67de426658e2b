// The catalog of the C library (with the compiler's float routines in guest code): its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/guestcode/guest_code.h"
#include "runtime/libc/complex.h"
#include "runtime/libc/ctype.h"
#include "runtime/libc/dirent.h"
#include "runtime/libc/dispatch.h"
#include "runtime/libc/dispatch_io.h"
#include "runtime/libc/dl.h"
#include "runtime/libc/err.h"
#include "runtime/libc/fenv.h"
#include "runtime/libc/files.h"
#include "runtime/libc/format.h"
#include "runtime/libc/getopt.h"
#include "runtime/libc/glob.h"
#include "runtime/libc/kqueue.h"
#include "runtime/libc/limits.h"
#include "runtime/libc/locks.h"
#include "runtime/libc/logging.h"
#include "runtime/libc/mach.h"
#include "runtime/libc/math.h"
#include "runtime/libc/memory.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/processes.h"
#include "runtime/libc/numconv.h"
#include "runtime/libc/paths.h"
#include "runtime/libc/posix.h"
#include "runtime/libc/search.h"
#include "runtime/libc/pthread.h"
#include "runtime/libc/regex.h"
#include "runtime/libc/signal.h"
#include "runtime/objc/runtime.h"
#include "runtime/libc/socket.h"
#include "runtime/libc/startup.h"
#include "runtime/libc/stdio.h"
#include "runtime/libc/stdio_more.h"
#include "runtime/libc/stdlib.h"
#include "runtime/libc/string.h"
#include "runtime/libc/sync.h"
#include "runtime/libc/system.h"
#include "runtime/libc/time.h"
#include "runtime/libc/timers.h"
#include "runtime/libc/users.h"
#include "runtime/libc/walk.h"
#include "runtime/libc/wide.h"
#include "runtime/libc/zones.h"

namespace vh {

namespace {

// Each row names the guest library, then a function that returns a module's host functions, then
// one that returns its data symbols. The rows hold the addresses of these accessors and not their
// results, so the table stays constexpr and no module code runs until a reader of the catalog
// calls them. Either accessor may be nullptr, so a reader must test both: the first row has data
// symbols and no functions, and the libc_complex_functions row has functions and no data symbols.
constexpr ModuleTables kModules[] = {
    {"libSystem", nullptr, &guestcode_float_symbols},
    {"libSystem", &libc_memory_functions, nullptr},
    {"libSystem", &libc_process_control_functions, &libc_process_control_data_symbols},
    {"libSystem", &libc_string_functions, nullptr},
    {"libSystem", &libc_stdlib_functions, nullptr},
    {"libSystem", &libc_numconv_functions, nullptr},
    {"libSystem", &libc_stdio_functions, &libc_stdio_data_symbols},
    {"libSystem", &libc_format_functions, nullptr},
    {"libSystem", &libc_pthread_functions, &libc_pthread_data_symbols},
    {"libSystem", &libc_sync_functions, nullptr},
    {"libSystem", &libc_locks_functions, nullptr},
    {"libSystem", &libc_dispatch_functions, &libc_dispatch_data_symbols},
    {"libSystem", &libc_dispatch_io_functions, &libc_dispatch_io_data_symbols},
    {"libSystem", &libc_math_functions, &libc_math_data_symbols},
    {"libSystem", &libc_complex_functions, nullptr},
    {"libSystem", &libc_fenv_functions, &libc_fenv_data_symbols},
    {"libSystem", &libc_err_functions, &libc_err_data_symbols},
    {"libSystem", &libc_getopt_functions, &libc_getopt_data_symbols},
    {"libSystem", &libc_search_functions, nullptr},
    {"libSystem", &libc_stdio_more_functions, nullptr},
    {"libSystem", &libc_wide_functions, nullptr},
    {"libSystem", &libc_regex_functions, nullptr},
    {"libSystem", &libc_glob_functions, nullptr},
    {"libSystem", &libc_time_functions, nullptr},
    {"libSystem", &libc_ctype_functions, &libc_ctype_data_symbols},
    {"libSystem", &libc_signal_functions, &libc_signal_data_symbols},
    {"libSystem", &libc_posix_functions, nullptr},
    {"libSystem", &libc_dirent_functions, nullptr},
    {"libSystem", &libc_files_functions, nullptr},
    {"libSystem", &libc_walk_functions, nullptr},
    {"libSystem", &libc_users_functions, nullptr},
    {"libSystem", &libc_processes_functions, nullptr},
    {"libSystem", &libc_timers_functions, nullptr},
    {"libSystem", &libc_limits_functions, &libc_limits_data_symbols},
    {"libSystem", &libc_logging_functions, nullptr},
    {"libSystem", &libc_zones_functions, nullptr},
    {"libSystem", &libc_kqueue_functions, nullptr},
    {"libSystem", &libc_startup_functions, &libc_startup_data_symbols},
    {"libSystem", &libc_paths_functions, nullptr},
    {"libSystem", &libc_socket_functions, &libc_socket_data_symbols},
    {"libSystem", &libc_system_functions, &libc_system_data_symbols},
    {"libSystem", &libc_mach_functions, &libc_mach_data_symbols},
    {"libSystem", &libc_dl_functions, nullptr},
};

}  // namespace

// Hands the tables over as one value. Both kModules and classes have static storage, so a catalog
// that refers to them instead of copying them stays valid after the return; a plain local array
// here would not give that.
LibraryCatalog libc_catalog() {
  // A function-local static is set up on the first call, so libc_dispatch_classes() runs then and
  // not during program start, where the order of initialization between source files is not fixed.
  // Later calls reuse the same array.
  static const HostClassTable classes[] = {
      libc_dispatch_classes(),
  };
  // The empty last member means that this group adds no category lists.
  return {kModules, classes, {}};
}

// Stores the address of libc_sjlj_head_cell in the hooks of this environment's Objective-C
// runtime, which can then reach the cell through the hook without naming a libc symbol. Nothing is
// called at this point. The hook belongs to the runtime of the env passed in, so it has to be
// installed for each environment; a repeated call stores the same address again.
void libc_install_objc_hooks(Environment& env) { objc_runtime(env).hooks.sjlj_head_cell = &libc_sjlj_head_cell; }

}  // namespace vh
