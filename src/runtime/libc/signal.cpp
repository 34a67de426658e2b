/*
 * Answers the guest's signal and UUID calls on the host side. signal() and sigaction() write one
 * table of actions, and raise, pthread_kill and kill look the action up at the moment of sending
 * and run a handler at once, as a nested guest call made before the sending call returns. The
 * blocked mask and the alternate stack are stored and handed back, but delivery here does not
 * consult them. Handler runs go through call_handler, which raises the count that
 * libc_signal_count reports. The tables at the end bind guest symbol names to these functions and
 * to the sys_signame array, which is built on first use.
 */
#include "runtime/libc/signal.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/alloc/static_data.h"
#include "runtime/libc/dispatch.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/pthread.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdlib.h"

namespace vh {

namespace {

// kSigIgn is a value of the handler field, not a signal number: 0 there means the default action,
// 1 means ignore, and anything else is the guest address of a handler.
constexpr uint32_t kSigIgn = 1, kSaSiginfo = 0x40, kSignalEsrch = 3;
constexpr int32_t kSigKill = 9, kSigStop = 17;

// Signal 0 is not valid here. kill and pthread_kill accept it as a probe, so they make their own
// range test instead of calling this one.
bool valid_signal(int32_t sig) { return sig >= 1 && sig <= 31; }
// By the numbering of kSignalNames these are urg, tstp, chld, io, winch and info.
bool ignored_by_default(int32_t sig) {
  return sig == 16 || sig == 18 || sig == 20 || sig == 23 || sig == 28 || sig == 29;
}

// Returning -1 lets a caller set errno and leave in one statement.
int32_t fail(Environment& env, uint32_t error) {
  libc_set_errno(env, error);
  return -1;
}

// Uses find, so asking about a signal does not add an entry to the table. The result is a copy, so
// a handler that calls signal() or sigaction() while it runs does not change the action its caller
// is working with.
SignalAction action_of(Environment& env, int32_t sig) {
  auto& table = env_libc(env).signal_actions;
  auto it = table.find(sig);
  return it == table.end() ? SignalAction{} : it->second;
}

// The signals delivered so far (a thread waiting for a signal sees the count change).
struct SignalCount {
  // Only call_handler raises this, so ignored signals and default actions leave it unchanged.
  uint64_t delivered = 0;
};

// Runs the handler as a nested guest call: (signal, 0, 0) with SA_SIGINFO, else (signal).
void call_handler(Environment& env, int32_t sig, const SignalAction& action) {
  // Counted before the guest call, so code that runs during the handler already sees the new
  // value.
  env_state<SignalCount>(env).delivered++;
  if (action.flags & kSaSiginfo) {
    // A three-argument handler gets null for both its info and its context pointer.
    const uint32_t args[] = {uint32_t(sig), 0, 0};
    env_call_guest(env, action.handler, args);
  } else {
    const uint32_t args[] = {uint32_t(sig)};
    env_call_guest(env, action.handler, args);
  }
}

// The previous handler, or SIG_ERR with EINVAL for a signal that cannot be caught.
uint32_t libc_signal(Environment& env, int32_t sig, uint32_t handler) {
  // The -1 from fail becomes 0xFFFFFFFF, which is the guest's SIG_ERR.
  if (!valid_signal(sig) || sig == kSigKill || sig == kSigStop) return uint32_t(fail(env, kEinval));
  // This is a reference into the table, so the old handler has to be saved before the assignment
  // below overwrites it.
  SignalAction& action = env_libc(env).signal_actions[sig];
  uint32_t previous = action.handler;
  // Clearing the flags also drops an SA_SIGINFO left by an earlier sigaction, so the new handler
  // is called with one argument.
  action = SignalAction{handler, 0, 0};
  return previous;
}

int32_t libc_sigaction(Environment& env, int32_t sig, GuestAddr act, GuestAddr oact) {
  // The action of SIGKILL and SIGSTOP may be read with a null act, but not replaced.
  if (!valid_signal(sig) || ((sig == kSigKill || sig == kSigStop) && act)) return fail(env, kEinval);
  const GuestMemory& m = env_memory(env);
  // The guest structure is three words: handler at 0, mask at 4, flags at 8. The old action is
  // taken before the table changes, so the caller gets the one in force until now.
  if (oact) {
    SignalAction old = action_of(env, sig);
    m.write_u32(oact, old.handler);
    m.write_u32(oact + 4, old.mask);
    m.write_u32(oact + 8, old.flags);
  }
  if (act) env_libc(env).signal_actions[sig] = SignalAction{m.read_u32(act), m.read_u32(act + 4), m.read_u32(act + 8)};
  return 0;
}

int32_t libc_sigprocmask(Environment& env, int32_t how, GuestAddr set, GuestAddr oset) {
  uint32_t& mask = env_libc(env).signal_mask;
  // The old mask goes out before any change, and also when how turns out to be invalid. With a
  // null set the call is a plain query and how is not looked at.
  if (oset) env_memory(env).write_u32(oset, mask);
  if (!set) return 0;
  uint32_t bits = env_memory(env).read_u32(set);
  // The values are SIG_BLOCK, SIG_UNBLOCK and SIG_SETMASK. With mask 0x6 and set 0x3, they leave
  // 0x7, 0x4 and 0x3.
  switch (how) {
    case 1: mask |= bits; return 0;
    case 2: mask &= ~bits; return 0;
    case 3: mask = bits; return 0;
    default: return fail(env, kEinval);
  }
}

int32_t libc_sigaltstack(Environment& env, GuestAddr ss, GuestAddr oss) {
  // The three words of a 32-bit stack_t: pointer, size and flags. The old ones are written out
  // before the new ones replace them.
  uint32_t* stack = env_libc(env).alt_signal_stack;
  const GuestMemory& m = env_memory(env);
  if (oss)
    for (GuestAddr i = 0; i < 3; i++) m.write_u32(oss + 4 * i, stack[i]);
  if (ss)
    for (GuestAddr i = 0; i < 3; i++) stack[i] = m.read_u32(ss + 4 * i);
  return 0;
}

// A signal sent to a thread of this process: its handler runs on the calling thread (handlers
// are the process's; the threads take turns on one CPU), its default action ends the process.
void deliver_signal(Environment& env, int32_t sig, const char* sender) {
  // Dispatch is told before the action is looked up, so it hears of ignored signals as well.
  libdispatch_signal_sent(env, sig);
  SignalAction action = action_of(env, sig);
  if (action.handler == kSigIgn) return;
  if (action.handler != 0) {
    call_handler(env, sig, action);
    return;
  }
  if (ignored_by_default(sig)) return;
  const std::string n = std::to_string(sig);
  // For raise and signal 6 the text reads "raise(6): the process was terminated by signal 6".
  env_guest_crash(env, sender + ("(" + n + "): the process was terminated by signal " + n));
}

int32_t libc_raise(Environment& env, int32_t sig) {
  // Signal 0 is refused here, while kill and pthread_kill return 0 for it.
  if (!valid_signal(sig)) return fail(env, kEinval);
  deliver_signal(env, sig, "raise");
  return 0;
}

// The pthread forms report an error number and leave errno alone.
uint32_t libc_pthread_kill(Environment& env, GuestAddr thread, uint32_t sig) {
  // The thread is looked up first, so an unknown thread gives ESRCH whatever the signal number is.
  if (!thread_id_of(env, thread)) return kSignalEsrch;
  // The number is unsigned, so a negative one from the guest becomes large and fails this test
  // too.
  if (sig >= 32) return kEinval;
  if (sig != 0) deliver_signal(env, int32_t(sig), "pthread_kill");
  return 0;
}

uint32_t libc_pthread_sigmask(Environment& env, int32_t how, GuestAddr set, GuestAddr oset) {
  // Checked here so that libc_sigprocmask cannot reach its own failure branch, which would set
  // errno.
  if (set && (how < 1 || how > 3)) return kEinval;
  libc_sigprocmask(env, how, set, oset);
  return 0;
}

int32_t libc_kill(Environment& env, int32_t pid, uint32_t sig) {
  // Process ids 0 and -1, the group and broadcast forms, are treated as this process.
  if (pid != 0 && pid != -1 && pid != kLibcProcessId) return fail(env, kSignalEsrch);
  if (sig >= 32) return fail(env, kEinval);
  if (sig == 0) return 0;
  libdispatch_signal_sent(env, int32_t(sig));
  // SIGKILL skips the action table. The exit status follows the shell convention of 128 plus the
  // signal: 128 + 9 = 137.
  if (sig == uint32_t(kSigKill)) libc_exit_process(env, 137);
  SignalAction action = action_of(env, int32_t(sig));
  if (action.handler == kSigIgn) return 0;
  if (action.handler != 0) {
    call_handler(env, int32_t(sig), action);
    return 0;
  }
  if (ignored_by_default(int32_t(sig))) return 0;
  // The default action ends the process with a status, for example 143 for signal 15, where raise
  // reports a guest crash.
  libc_exit_process(env, 128 + sig);
}

}  // namespace

int32_t libc_send_signal_to_self(Environment& env, uint32_t sig) { return libc_kill(env, kLibcProcessId, sig); }

uint64_t libc_signal_count(Environment& env) { return env_state<SignalCount>(env).delivered; }

namespace {

// ---- names

constexpr const char* kSignalNames[32] = {
    "",     "hup",  "int",  "quit", "ill",  "trap", "abrt", "emt",  "fpe",    "kill", "bus",
    "segv", "sys",  "pipe", "alrm", "term", "urg",  "stop", "tstp", "cont",   "chld", "ttin",
    "ttou", "io",   "xcpu", "xfsz", "vtalrm", "prof", "winch", "info", "usr1", "usr2",
};

GuestAddr build_sys_signame(Environment& env) {
  LibcState& st = env_libc(env);
  // A zero address means the array has not been built. Later calls return the same guest address.
  if (st.sys_signame) return st.sys_signame;
  const GuestMemory& m = env_memory(env);
  GuestAddr array = mem_static_alloc(env, 32 * 4);
  for (GuestAddr n = 0; n < 32; n++) {
    GuestAddr name = mem_static_alloc(env, 16);  // each at its own 16-byte boundary
    m.write_cstr(name, kSignalNames[n]);
    m.write_u32(array + 4 * n, name);
  }
  // Remembered only once all 32 name pointers are in place.
  return st.sys_signame = array;
}

// ---- UUIDs

void libc_uuid_generate(Environment& env, GuestAddr out) {
  uint8_t bytes[16];
  for (uint8_t& b : bytes) {
    // Each byte takes its own generator step, mixed with bits 3 to 10 of the nanosecond clock; the
    // cast to uint8_t drops the rest.
    uint64_t state = libc_rand48_step(env);
    // The conversion goes through 64 bits because the count passes the 32-bit range after about
    // 4.3 seconds, and converting an out-of-range double straight to uint32_t is undefined.
    uint32_t elapsed_ns = uint32_t(uint64_t(env_monotonic_seconds(env) * 1e9));
    b = uint8_t(state ^ (elapsed_ns >> 3));
  }
  // The high half of byte 6 becomes version 4, so 0xAB turns into 0x4B. The top two bits of byte 8
  // become the variant 10, so 0xFF turns into 0xBF.
  bytes[6] = (bytes[6] & 0x0F) | 0x40;
  bytes[8] = (bytes[8] & 0x3F) | 0x80;
  env_memory(env).write_bytes(out, std::span<const uint8_t>(bytes));
}

// The 36 characters of a UUID, hyphens after bytes 4, 6, 8 and 10.
void unparse_uuid(Environment& env, GuestAddr uuid, GuestAddr out, bool upper) {
  auto bytes = env_memory(env).bytes(uuid, 16);
  std::string text;
  for (size_t i = 0; i < 16; i++) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    hex_append_byte(text, bytes[i], upper);
  }
  // The text takes 37 bytes of guest memory with its terminator.
  env_memory(env).write_cstr(out, text);
}

void libc_uuid_unparse_lower(Environment& env, GuestAddr uuid, GuestAddr out) { unparse_uuid(env, uuid, out, false); }
// The plain form writes capitals on this system.
void libc_uuid_unparse_upper(Environment& env, GuestAddr uuid, GuestAddr out) { unparse_uuid(env, uuid, out, true); }

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 0 and the 16 bytes for text of that form in either case, -1 (nothing written) otherwise.
int32_t libc_uuid_parse(Environment& env, GuestAddr in, GuestAddr uuid) {
  const GuestMemory& m = env_memory(env);
  std::string_view text = m.cstr_bytes(in);
  // Exactly 32 digits and 4 hyphens. This check keeps the reads at text[at + 1] below inside the
  // text.
  if (text.size() != 36) return -1;
  uint8_t bytes[16];
  size_t at = 0;
  for (size_t i = 0; i < 16; i++) {
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      if (text[at++] != '-') return -1;
    }
    int high = hex_digit_value(text[at]), low = hex_digit_value(text[at + 1]);
    if (high < 0 || low < 0) return -1;
    // The digits "4f" give 4 << 4 | 15 = 0x4F.
    bytes[i] = uint8_t(high << 4 | low);
    at += 2;
  }
  // Reached only after all 16 bytes have parsed, so a failure leaves the guest's buffer alone.
  m.write_bytes(uuid, std::span<const uint8_t>(bytes));
  return 0;
}

void libc_uuid_clear(Environment& env, GuestAddr uuid) { env_memory(env).fill(uuid, 0, 16); }

void libc_uuid_copy(Environment& env, GuestAddr to, GuestAddr from) {
  const GuestMemory& m = env_memory(env);
  auto bytes = m.bytes(from, 16);
  // The bytes pass through a local buffer, so overlapping source and target ranges give the right
  // result.
  uint8_t copy[16];
  std::copy(bytes.begin(), bytes.end(), copy);
  m.write_bytes(to, std::span<const uint8_t>(copy));
}

// The difference of the first bytes that differ, as memcmp gives it.
int32_t libc_uuid_compare(Environment& env, GuestAddr a, GuestAddr b) {
  const GuestMemory& m = env_memory(env);
  auto x = m.bytes(a, 16), y = m.bytes(b, 16);
  for (size_t i = 0; i < 16; i++)
    if (x[i] != y[i]) return int32_t(x[i]) - int32_t(y[i]);
  return 0;
}

int32_t libc_uuid_is_null(Environment& env, GuestAddr uuid) {
  for (uint8_t b : env_memory(env).bytes(uuid, 16))
    if (b) return 0;
  return 1;
}

// ---- signal sets: one bit for each of the signals 1 to 31

int32_t libc_sigemptyset(Environment& env, GuestAddr set) {
  env_memory(env).write_u32(set, 0);
  return 0;
}

int32_t libc_sigfillset(Environment& env, GuestAddr set) {
  // This sets bit 31 too, which belongs to no signal; libc_sigismember refuses signal 32 before
  // looking at it.
  env_memory(env).write_u32(set, 0xFFFFFFFF);
  return 0;
}

int32_t change_set(Environment& env, GuestAddr set, int32_t sig, bool add) {
  // The check must come before the shift, since signal 0 would shift by -1. Signal 15 uses bit 14,
  // 0x4000.
  if (!valid_signal(sig)) return fail(env, kEinval);
  const GuestMemory& m = env_memory(env);
  uint32_t bits = m.read_u32(set), bit = 1u << (sig - 1);
  m.write_u32(set, add ? bits | bit : bits & ~bit);
  return 0;
}

int32_t libc_sigaddset(Environment& env, GuestAddr set, int32_t sig) { return change_set(env, set, sig, true); }
int32_t libc_sigdelset(Environment& env, GuestAddr set, int32_t sig) { return change_set(env, set, sig, false); }

int32_t libc_sigismember(Environment& env, GuestAddr set, int32_t sig) {
  if (!valid_signal(sig)) return fail(env, kEinval);
  return (env_memory(env).read_u32(set) >> (sig - 1)) & 1;
}

// Signals are delivered as they are sent, so none is ever pending.
int32_t libc_sigpending(Environment& env, GuestAddr set) { return libc_sigemptyset(env, set); }

// Some names share a function: the random and time forms of uuid_generate are the plain one, and
// uuid_unparse is the upper-case form.
constexpr HostFunctionEntry kSignal[] = {
    {"_signal", host_fn<&libc_signal>},
    {"_sigaction", host_fn<&libc_sigaction>},
    {"_sigprocmask", host_fn<&libc_sigprocmask>},
    {"_sigaltstack", host_fn<&libc_sigaltstack>},
    {"_raise", host_fn<&libc_raise>},
    {"_kill", host_fn<&libc_kill>},
    {"_pthread_kill", host_fn<&libc_pthread_kill>},
    {"_pthread_sigmask", host_fn<&libc_pthread_sigmask>},
    {"_uuid_generate", host_fn<&libc_uuid_generate>},
    {"_uuid_generate_random", host_fn<&libc_uuid_generate>},
    {"_uuid_unparse_lower", host_fn<&libc_uuid_unparse_lower>},
    {"_uuid_unparse_upper", host_fn<&libc_uuid_unparse_upper>},
    {"_uuid_unparse", host_fn<&libc_uuid_unparse_upper>},
    {"_uuid_generate_time", host_fn<&libc_uuid_generate>},
    {"_uuid_parse", host_fn<&libc_uuid_parse>},
    {"_uuid_clear", host_fn<&libc_uuid_clear>},
    {"_uuid_copy", host_fn<&libc_uuid_copy>},
    {"_uuid_compare", host_fn<&libc_uuid_compare>},
    {"_uuid_is_null", host_fn<&libc_uuid_is_null>},
    {"_sigemptyset", host_fn<&libc_sigemptyset>},
    {"_sigfillset", host_fn<&libc_sigfillset>},
    {"_sigaddset", host_fn<&libc_sigaddset>},
    {"_sigdelset", host_fn<&libc_sigdelset>},
    {"_sigismember", host_fn<&libc_sigismember>},
    {"_sigpending", host_fn<&libc_sigpending>},
};

// A data symbol is bound to a builder that returns the guest address of its storage.
constexpr DataSymbolEntry kSignalData[] = {
    {"_sys_signame", &build_sys_signame},
};

}  // namespace

std::span<const HostFunctionEntry> libc_signal_functions() { return kSignal; }
std::span<const DataSymbolEntry> libc_signal_data_symbols() { return kSignalData; }

}  // namespace vh
