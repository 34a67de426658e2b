// Processes, as a sandboxed app has them: it can make no other process (the sandbox refuses
// fork, exec and spawn), so it has no children to wait for; it leads its own process group and
// session and may only lower its own priority.
#include "runtime/libc/processes.h"

#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/abi/arg_cursor.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/signal.h"
#include "runtime/libc/state.h"
#include "runtime/libc/stdio.h"

namespace vh {

namespace {

constexpr uint32_t kEsrch = 3, kEchild = 10;

// fork, vfork and daemon (which forks): -1 with EPERM, the sandbox's refusal; nothing is made.
int32_t libc_fork(Environment& env) { return posix_fail(env, kEperm); }
int32_t libc_daemon(Environment& env, int32_t, int32_t) { return posix_fail(env, kEperm); }

// The exec family: ENOENT for a program that is not there (a name without a slash is looked
// for in /usr/bin and /bin, which the app cannot see), EPERM for one that is; they never return
// otherwise. EFAULT for a bad path pointer.
int32_t exec_refusal(Environment& env, GuestAddr path, bool search) {
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  const std::string p = posix_read_path(env, path);
  if (p.empty()) return posix_fail(env, kEnoent);
  if (search && p.find('/') == std::string::npos) return posix_fail(env, kEnoent);
  const GuestFileSystem& fs = env_fs(env);
  auto m = fs_host_path(fs, p);
  std::error_code ec;
  if (fs_is_dir(fs, p)) return posix_fail(env, kEacces);
  return posix_fail(env, m && std::filesystem::exists(m->host, ec) ? kEperm : kEnoent);
}
int32_t libc_execve(Environment& env, GuestAddr path, GuestAddr, GuestAddr) { return exec_refusal(env, path, false); }
int32_t libc_execv(Environment& env, GuestAddr path, GuestAddr) { return exec_refusal(env, path, false); }
int32_t libc_execvp(Environment& env, GuestAddr file, GuestAddr) { return exec_refusal(env, file, true); }
int32_t libc_execl(Environment& env, GuestAddr path, GuestVarArgs) { return exec_refusal(env, path, false); }
int32_t libc_execlp(Environment& env, GuestAddr file, GuestVarArgs) { return exec_refusal(env, file, true); }

// posix_spawn and posix_spawnp answer the error number (EPERM) and make nothing; *pid is not
// written.
uint32_t libc_posix_spawn(Environment&, GuestAddr, GuestAddr path, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {
  if (posix_bad_path_pointer(path)) return kEfault;
  return kEperm;
}

// The attribute and file-action objects: a pointer-sized handle to a heap block of their own.
uint32_t libc_spawn_object_init(Environment& env, GuestAddr object) {
  const GuestAddr block = env_heap(env).alloc(16);
  posix_memory(env).fill(block, 0, 16);
  posix_memory(env).write_u32(object, block);
  return 0;
}
uint32_t libc_spawn_object_destroy(Environment& env, GuestAddr object) {
  const GuestMemory& mem = posix_memory(env);
  const GuestAddr block = mem.read_u32(object);
  if (!block || !env_heap(env).free(block)) return kEinval;
  mem.write_u32(object, 0);
  return 0;
}

// popen starts a shell, which the sandbox refuses: NULL with EPERM. pclose of any stream: no
// command ever ran under it, ECHILD.
GuestAddr libc_popen(Environment& env, GuestAddr, GuestAddr mode) {
  const std::string m(posix_memory(env).cstr_bytes(mode));
  libc_set_errno(env, m == "r" || m == "w" || m == "r+" ? kEperm : kEinval);
  return 0;
}
int32_t libc_pclose(Environment& env, GuestAddr) { return posix_fail(env, kEchild); }

// The waits: there is never a child, so every one fails at once with ECHILD.
int32_t libc_wait(Environment& env, GuestAddr) { return posix_fail(env, kEchild); }
int32_t libc_waitpid(Environment& env, int32_t, GuestAddr, int32_t) { return posix_fail(env, kEchild); }
int32_t libc_wait3(Environment& env, GuestAddr, int32_t, GuestAddr) { return posix_fail(env, kEchild); }
int32_t libc_wait4(Environment& env, int32_t, GuestAddr, int32_t, GuestAddr) { return posix_fail(env, kEchild); }
int32_t libc_waitid(Environment& env, int32_t, uint32_t, GuestAddr, int32_t) { return posix_fail(env, kEchild); }

// Process groups and sessions: the app leads both (launched as a session of its own), so their
// numbers are its process id; another process's is ESRCH, and a leader cannot move (EPERM).
bool own_process(int32_t pid) { return pid == 0 || pid == kLibcProcessId; }
int32_t libc_getpgid(Environment& env, int32_t pid) {
  return own_process(pid) ? kLibcProcessId : posix_fail(env, kEsrch);
}
int32_t libc_getpgrp(Environment&) { return kLibcProcessId; }
int32_t libc_setpgid(Environment& env, int32_t pid, int32_t pgid) {
  if (!own_process(pid)) return posix_fail(env, kEsrch);
  if (pgid < 0) return posix_fail(env, kEinval);
  return posix_fail(env, kEperm);
}
int32_t libc_setsid(Environment& env) { return posix_fail(env, kEperm); }

// killpg: the app's own group is the app; another group is ESRCH.
int32_t libc_killpg(Environment& env, int32_t group, uint32_t sig) {
  if (group < 0 || group == 1) return posix_fail(env, kEinval);
  if (!own_process(group)) return posix_fail(env, kEsrch);
  return libc_send_signal_to_self(env, sig);
}

// The nice value, 0 at start: it may rise (a lower priority) up to 20; lowering it needs the
// super-user.
struct PriorityState {
  int32_t nice = 0;
};
PriorityState& priority_state(Environment& env) { return env_state<PriorityState>(env); }

int32_t libc_nice(Environment& env, int32_t increment) {
  int32_t& nice = priority_state(env).nice;
  if (increment < 0) return posix_fail(env, kEperm);
  nice = std::min<int64_t>(int64_t(nice) + increment, 20);
  return nice;
}

// getpriority and setpriority for PRIO_PROCESS (0) of the app, PRIO_PGRP (1) of its group and
// PRIO_USER (2) of the mobile user; another process, group or user is ESRCH.
bool own_target(int32_t which, uint32_t who) {
  if (which == 2) return who == 0 || who == 501;
  return who == 0 || who == uint32_t(kLibcProcessId);
}
int32_t libc_getpriority(Environment& env, int32_t which, uint32_t who) {
  if (which < 0 || which > 2) return posix_fail(env, kEinval);
  if (!own_target(which, who)) return posix_fail(env, kEsrch);
  return priority_state(env).nice;
}
int32_t libc_setpriority(Environment& env, int32_t which, uint32_t who, int32_t value) {
  if (which < 0 || which > 2) return posix_fail(env, kEinval);
  if (!own_target(which, who)) return posix_fail(env, kEsrch);
  value = std::clamp(value, -20, 20);
  int32_t& nice = priority_state(env).nice;
  if (value < nice) return posix_fail(env, kEacces);
  nice = value;
  return 0;
}

constexpr HostFunctionEntry kProcessesTable[] = {
    {"_fork", host_fn<&libc_fork>},
    {"_vfork", host_fn<&libc_fork>},
    {"_daemon", host_fn<&libc_daemon>},
    {"_execve", host_fn<&libc_execve>},
    {"_execv", host_fn<&libc_execv>},
    {"_execvp", host_fn<&libc_execvp>},
    {"_execl", host_fn<&libc_execl>},
    {"_execle", host_fn<&libc_execl>},
    {"_execlp", host_fn<&libc_execlp>},
    {"_posix_spawn", host_fn<&libc_posix_spawn>},
    {"_posix_spawnp", host_fn<&libc_posix_spawn>},
    {"_posix_spawnattr_init", host_fn<&libc_spawn_object_init>},
    {"_posix_spawnattr_destroy", host_fn<&libc_spawn_object_destroy>},
    {"_posix_spawn_file_actions_init", host_fn<&libc_spawn_object_init>},
    {"_posix_spawn_file_actions_destroy", host_fn<&libc_spawn_object_destroy>},
    {"_popen", host_fn<&libc_popen>},
    {"_pclose", host_fn<&libc_pclose>},
    {"_wait", host_fn<&libc_wait>},
    {"_waitpid", host_fn<&libc_waitpid>},
    {"_wait3", host_fn<&libc_wait3>},
    {"_wait4", host_fn<&libc_wait4>},
    {"_waitid", host_fn<&libc_waitid>},
    {"_getpgid", host_fn<&libc_getpgid>},
    {"_getpgrp", host_fn<&libc_getpgrp>},
    {"_setpgid", host_fn<&libc_setpgid>},
    {"_getsid", host_fn<&libc_getpgid>},
    {"_setsid", host_fn<&libc_setsid>},
    {"_killpg", host_fn<&libc_killpg>},
    {"_nice", host_fn<&libc_nice>},
    {"_getpriority", host_fn<&libc_getpriority>},
    {"_setpriority", host_fn<&libc_setpriority>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_processes_functions() { return kProcessesTable; }

}  // namespace vh
