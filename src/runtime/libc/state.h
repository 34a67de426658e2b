// The C library's part of the process state: one LibcState per Environment, default-constructed
// at start-up. Everything here is per process; the per-thread cells live in guest memory.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/core/state_box.h"
#include "runtime/libc/descriptors.h"

namespace vh {

struct Environment;
struct PosixState;  // runtime/libc/posix_state.h

enum class StdioStreamKind : uint8_t { Disk = 0, StandardOutput = 1, StandardError = 2, StandardInput = 3, Functions = 4 };

// The app's functions behind a funopen stream, called with its cookie.
struct StdioFunctions {
  Environment* env = nullptr;
  GuestAddr cookie = 0, read = 0, write = 0, seek = 0, close = 0;
};

// The host side of one guest FILE.
struct StdioStream {
  StdioStreamKind kind = StdioStreamKind::Disk;
  int host_fd = -1;               // the open host file of a disk stream
  StdioFunctions functions;       // a funopen stream's
  std::vector<uint8_t> pushback;  // bytes given back by ungetc; the last one is read first
  bool eof = false;
  bool error = false;
};

// A signal's handler as signal() and sigaction() store it (handler 0 is SIG_DFL, 1 SIG_IGN).
struct SignalAction {
  uint32_t handler = 0;
  uint32_t mask = 0;
  uint32_t flags = 0;
};

struct LibcState {
  // Per-thread cells (their contents are swapped by the scheduler) and the stack guard.
  GuestAddr errno_cell = 0;
  GuestAddr sjlj_head_cell = 0;
  GuestAddr stack_guard = 0;

  // Exit handlers in order of registration, each with the image handle __cxa_atexit named (0 for
  // atexit's): __cxa_finalize runs and drops those of one image.
  struct ExitHandler {
    GuestAddr function;
    uint32_t argument;
    GuestAddr image;
  };
  std::vector<ExitHandler> exit_handlers;

  // stdio: the stream table by FILE address, the recycled FILE blocks, the standard streams.
  std::map<GuestAddr, StdioStream> streams;
  std::vector<GuestAddr> free_files;
  GuestAddr std_stream_array = 0;  // three FILE pointers: input, output, error
  GuestAddr std_files[3] = {0, 0, 0};
  uint32_t tmpnam_counter = 0;
  GuestAddr tmpnam_buffer = 0;
  GuestAddr program_name = 0;

  // stdlib
  uint64_t arc4random_state = 0;
  uint32_t rand_seed = 0;
  // random()'s state: 0 while it is the built-in one (rand_seed), else the array initstate or
  // setstate made current; the built-in state's own array, the address the app gets back for it.
  GuestAddr random_state = 0;
  GuestAddr random_builtin_state = 0;
  uint64_t rand48_state = 0;
  bool rand48_seeded = false;
  uint64_t rand48_multiplier = 0x5DEECE66D;  // lcong48 replaces both
  uint32_t rand48_addend = 0xB;
  GuestAddr seed48_buffer = 0;  // the three words of the state seed48 replaced
  std::map<std::string, GuestAddr> setenv_vars;
  std::set<std::string> unset_vars;  // names unsetenv removed, the start environment's included
  GuestAddr mbstate = 0;  // the mbstate_t of mbrtowc and mbrlen when the caller gives none

  // string
  GuestAddr strtok_next = 0;
  GuestAddr strerror_buffer = 0;

  // numeric conversions: the digit buffer of ecvt and fcvt
  GuestAddr cvt_buffer = 0;

  // time: the struct tm of gmtime and localtime, the asctime text, the "UTC" zone name
  GuestAddr shared_tm = 0;
  GuestAddr asctime_buffer = 0;
  GuestAddr signgam = 0;  // lgamma's sign word
  GuestAddr utc_zone_name = 0;

  // locale: the rune-locale record, the lconv record, the "C" name
  GuestAddr rune_locale = 0;
  GuestAddr lconv = 0;
  GuestAddr locale_name = 0;

  // signals: the one handler table of signal() and sigaction(), the blocked mask and the
  // alternate stack (ss_sp, ss_size, ss_flags), both only stored; the signal-name array
  std::map<int32_t, SignalAction> signal_actions;
  uint32_t signal_mask = 0;
  uint32_t alt_signal_stack[3] = {0, 0, 0};
  GuestAddr sys_signame = 0;

  // POSIX descriptors (descriptors.h), and the rest of the POSIX, socket, Mach and loader state.
  FileDescriptorTable descriptors;
  StateBox<PosixState> posix;
};

}  // namespace vh
