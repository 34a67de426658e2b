// Event queues. A kqueue is a descriptor (over the host's /dev/null, so that close, dup and the
// table's limit work as for any other) whose entry names the queue it shares with its copies.
// The filters answered: EVFILT_TIMER (milliseconds, seconds, micro- or nanoseconds, relative or
// absolute, periodic unless EV_ONESHOT), EVFILT_USER (NOTE_TRIGGER and the NOTE_FF* operations on
// the flags) and EVFILT_READ / EVFILT_WRITE on the app's descriptors, level-triggered, through a
// poll of the host file (a socket of the offline network is never ready). Any other filter is an
// EV_ERROR of EINVAL. A wait with events still to come waits through the scheduler as a signal
// wait does: until an event is ready, the timeout passes, or it runs again on a secondary thread.
#include "runtime/libc/kqueue.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/sched_wait.h"
#include "runtime/core/thread.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/time.h"

namespace vh {

namespace {

constexpr int16_t kFilterRead = -1, kFilterWrite = -2, kFilterTimer = -7, kFilterUser = -10;
constexpr uint16_t kEvAdd = 0x1, kEvDelete = 0x2, kEvEnable = 0x4, kEvDisable = 0x8, kEvOneshot = 0x10,
                   kEvClear = 0x20, kEvReceipt = 0x40, kEvDispatch = 0x80, kEvError = 0x4000, kEvEof = 0x8000;
constexpr uint32_t kNoteSeconds = 0x1, kNoteUseconds = 0x2, kNoteNseconds = 0x4, kNoteAbsolute = 0x8;
constexpr uint32_t kNoteTrigger = 0x01000000, kNoteFfAnd = 0x40000000, kNoteFfOr = 0x80000000,
                   kNoteFfCopy = 0xc0000000, kNoteFfCtrlMask = 0xc0000000, kNoteFfFlagsMask = 0x00ffffff;

// One event record as the app reads and writes it: struct kevent (20 bytes) or kevent64_s (48).
struct Event {
  uint64_t ident = 0;
  int16_t filter = 0;
  uint16_t flags = 0;
  uint32_t fflags = 0;
  int64_t data = 0;
  uint64_t udata = 0;
  uint64_t ext[2] = {0, 0};
};

Event read_event(const GuestMemory& mem, GuestAddr at, bool wide) {
  Event e;
  if (wide) {
    e.ident = mem.read_u64(at);
    e.filter = int16_t(mem.read_u16(at + 8));
    e.flags = mem.read_u16(at + 10);
    e.fflags = mem.read_u32(at + 12);
    e.data = int64_t(mem.read_u64(at + 16));
    e.udata = mem.read_u64(at + 24);
    e.ext[0] = mem.read_u64(at + 32);
    e.ext[1] = mem.read_u64(at + 40);
  } else {
    e.ident = mem.read_u32(at);
    e.filter = int16_t(mem.read_u16(at + 4));
    e.flags = mem.read_u16(at + 6);
    e.fflags = mem.read_u32(at + 8);
    e.data = int32_t(mem.read_u32(at + 12));
    e.udata = mem.read_u32(at + 16);
  }
  return e;
}

void write_event(const GuestMemory& mem, GuestAddr at, bool wide, const Event& e) {
  if (wide) {
    mem.write_u64(at, e.ident);
    mem.write_u16(at + 8, uint16_t(e.filter));
    mem.write_u16(at + 10, e.flags);
    mem.write_u32(at + 12, e.fflags);
    mem.write_u64(at + 16, uint64_t(e.data));
    mem.write_u64(at + 24, e.udata);
    mem.write_u64(at + 32, e.ext[0]);
    mem.write_u64(at + 40, e.ext[1]);
  } else {
    mem.write_u32(at, uint32_t(e.ident));
    mem.write_u16(at + 4, uint16_t(e.filter));
    mem.write_u16(at + 6, e.flags);
    mem.write_u32(at + 8, e.fflags);
    // The 32-bit record's data field saturates (a count of timer firings cannot wrap negative).
    mem.write_u32(at + 12, uint32_t(int32_t(std::clamp<int64_t>(e.data, INT32_MIN, INT32_MAX))));
    mem.write_u32(at + 16, uint32_t(e.udata));
  }
}

// A registered event: the app's record as last given (its flags without the verbs), and the
// filter's own state.
struct Knote {
  Event ev;
  bool enabled = true;
  double due = 0, period = 0;  // timers: monotonic seconds of the next firing; 0 period: once
  bool triggered = false;      // user events
};

struct Queue {
  std::map<std::pair<uint64_t, int16_t>, Knote> notes;
};

struct KqueueState {
  uint64_t next_queue = 1;
  std::map<uint64_t, Queue> queues;
  std::map<uint32_t, double> waits;  // thread -> when its kevent began (kept across its re-runs)
};
KqueueState& kq_state(Environment& env) { return env_state<KqueueState>(env); }

Queue* queue_of(Environment& env, int32_t fd) {
  const DescriptorEntry* e = libc_find_descriptor(env, fd);
  if (!e || !e->kqueue) return nullptr;
  auto it = kq_state(env).queues.find(e->kqueue);
  return it == kq_state(env).queues.end() ? nullptr : &it->second;
}

// A timer's interval in seconds from its data and unit flags.
double timer_seconds(const Event& e) {
  const double v = double(e.data);
  if (e.fflags & kNoteSeconds) return v;
  if (e.fflags & kNoteUseconds) return v / 1e6;
  if (e.fflags & kNoteNseconds) return v / 1e9;
  return v / 1e3;
}

void arm_timer(Environment& env, Knote& k) {
  const double now = env_monotonic_seconds(env), v = timer_seconds(k.ev);
  if (k.ev.fflags & kNoteAbsolute) {
    int64_t s = 0, ns = 0;
    const double wall = libc_wall_clock(s, ns) ? double(s) + double(ns) / 1e9 : 0;
    k.due = now + std::max(0.0, v - wall);
    k.period = 0;
  } else {
    k.due = now + v;
    k.period = (k.ev.flags & kEvOneshot) ? 0 : v;
  }
}

// The host file's readiness for a read or write filter: the bytes to read (or room to write) as
// the event's data, and whether the other end is gone.
struct Readiness {
  bool ready = false, eof = false;
  int64_t data = 0;
};

Readiness descriptor_readiness(Environment& env, const Knote& k) {
  Readiness r;
  const int host = libc_descriptor_host_fd(env, int32_t(k.ev.ident));
  if (host < 0) return r;
  const bool read = k.ev.filter == kFilterRead;
  struct pollfd p{host, short(read ? POLLIN : POLLOUT), 0};
  if (::poll(&p, 1, 0) <= 0) return r;
  r.eof = p.revents & POLLHUP;
  r.ready = p.revents & (p.events | POLLHUP | POLLERR);
  if (read) {
    int n = 0;
    if (::ioctl(host, FIONREAD, &n) == 0) r.data = n;
  } else {
    r.data = 4096;
  }
  return r;
}

bool note_ready(Environment& env, const Knote& k) {
  if (!k.enabled) return false;
  switch (k.ev.filter) {
    case kFilterTimer: return env_monotonic_seconds(env) >= k.due;
    case kFilterUser: return k.triggered;
    default: return descriptor_readiness(env, k).ready;
  }
}

// Applies one change; 0 or the error number for its EV_ERROR record.
uint32_t apply_change(Environment& env, Queue& q, const Event& c) {
  if (c.filter != kFilterRead && c.filter != kFilterWrite && c.filter != kFilterTimer && c.filter != kFilterUser)
    return kEinval;
  if ((c.filter == kFilterRead || c.filter == kFilterWrite) && !libc_find_descriptor(env, int32_t(c.ident)))
    return kEbadf;
  const auto key = std::make_pair(c.ident, c.filter);
  auto it = q.notes.find(key);
  if (c.flags & kEvDelete) {
    if (it == q.notes.end()) return kEnoent;
    q.notes.erase(it);
    return 0;
  }
  if (it == q.notes.end()) {
    if (!(c.flags & kEvAdd)) return kEnoent;
    if (c.filter == kFilterTimer && c.data < 0) return kEinval;
    it = q.notes.emplace(key, Knote{}).first;
  }
  Knote& k = it->second;
  const uint32_t ff = c.fflags & kNoteFfFlagsMask;
  if (c.filter == kFilterUser) {
    // The flags of a user event change by the operation the app names; NOTE_TRIGGER fires it.
    switch (c.fflags & kNoteFfCtrlMask) {
      case kNoteFfAnd: k.ev.fflags &= ff; break;
      case kNoteFfOr: k.ev.fflags |= ff; break;
      case kNoteFfCopy: k.ev.fflags = ff; break;
      default: break;
    }
    if (c.fflags & kNoteTrigger) k.triggered = true;
    k.ev.data = c.data;
  }
  if (c.flags & kEvAdd) {
    const uint32_t kept = c.filter == kFilterUser ? k.ev.fflags : c.fflags;
    const int64_t data = c.filter == kFilterUser ? k.ev.data : c.data;
    k.ev = c;
    k.ev.fflags = kept;
    k.ev.data = data;
    k.ev.flags = c.flags & ~(kEvAdd | kEvDelete | kEvEnable | kEvDisable | kEvReceipt);
    k.enabled = !(c.flags & kEvDisable);
    if (c.filter == kFilterTimer) arm_timer(env, k);
  } else {
    k.ev.udata = c.udata;
  }
  if (c.flags & kEvEnable) k.enabled = true;
  if (c.flags & kEvDisable) k.enabled = false;
  return 0;
}

// Takes the ready events into the app's list, up to `room`; a one-shot event goes, a dispatch
// one is disabled, a cleared user event resets.
int32_t collect(Environment& env, Queue& q, GuestAddr list, int32_t room, bool wide) {
  const GuestMemory& mem = posix_memory(env);
  int32_t n = 0;
  for (auto it = q.notes.begin(); it != q.notes.end() && n < room;) {
    Knote& k = it->second;
    if (!note_ready(env, k)) {
      ++it;
      continue;
    }
    Event out = k.ev;
    if (k.ev.filter == kFilterTimer) {
      const double now = env_monotonic_seconds(env);
      int64_t fired = 1;
      if (k.period > 0) {
        fired += int64_t(std::floor((now - k.due) / k.period));
        k.due += double(fired) * k.period;
      } else {
        k.enabled = false;  // a one-time timer fires once
      }
      out.data = fired;
    } else if (k.ev.filter == kFilterUser) {
      if (k.ev.flags & kEvClear) {
        k.triggered = false;
        k.ev.fflags = 0;
      }
    } else {
      const Readiness r = descriptor_readiness(env, k);
      out.data = r.data;
      if (r.eof) out.flags |= kEvEof;
    }
    write_event(mem, list + GuestAddr(n) * (wide ? 48 : 20), wide, out);
    n++;
    if (k.ev.flags & kEvDispatch) k.enabled = false;
    if (k.ev.flags & kEvOneshot) it = q.notes.erase(it);
    else ++it;
  }
  return n;
}

// The earliest firing of an enabled timer, if any.
std::optional<double> next_timer(const Queue& q) {
  std::optional<double> due;
  for (const auto& [_, k] : q.notes)
    if (k.enabled && k.ev.filter == kFilterTimer && (!due || k.due < *due)) due = k.due;
  return due;
}

std::optional<int32_t> kevent_common(Environment& env, int32_t kq, GuestAddr changes, int32_t nchanges,
                                     GuestAddr events, int32_t nevents, GuestAddr timeout, bool wide,
                                     bool immediate) {
  if (!queue_of(env, kq)) return posix_fail(env, kEbadf);
  if (nchanges < 0 || nevents < 0) return posix_fail(env, kEinval);
  const GuestMemory& mem = posix_memory(env);
  const uint32_t self = sched_current_thread_id(env);
  KqueueState& st = kq_state(env);
  const GuestSize record = wide ? 48 : 20;
  if (!sched_wait_record(env).pending) {
    // The changes apply once, on the call's first run; errors and receipts take event slots.
    int32_t written = 0;
    for (int32_t i = 0; i < nchanges; i++) {
      Event c = read_event(mem, changes + GuestAddr(i) * record, wide);
      const uint32_t error = apply_change(env, *queue_of(env, kq), c);
      if (error == 0 && !(c.flags & kEvReceipt)) continue;
      if (written >= nevents) {
        if (error) return posix_fail(env, error);
        continue;
      }
      c.flags = kEvError;
      c.data = error;
      write_event(mem, events + GuestAddr(written) * record, wide, c);
      written++;
    }
    if (written) return written;
    st.waits[self] = env_monotonic_seconds(env);
  }
  const double began = st.waits[self];
  int32_t n = nevents ? collect(env, *queue_of(env, kq), events, nevents, wide) : 0;
  if (n || nevents == 0 || immediate) {
    st.waits.erase(self);
    return n;
  }
  std::optional<double> end;
  if (timeout) {
    const int64_t s = int64_t(int32_t(mem.read_u32(timeout)));
    const int64_t ns = int64_t(int32_t(mem.read_u32(timeout + 4)));
    if (s < 0 || ns < 0 || ns >= 1000000000) {
      st.waits.erase(self);
      return posix_fail(env, kEinval);
    }
    end = began + double(s) + double(ns) / 1e9;
  }
  std::optional<double> deadline = end;
  if (auto t = next_timer(*queue_of(env, kq)); t && (!deadline || *t < *deadline)) deadline = t;
  auto over = [kq, end](Environment& e) {
    Queue* q = queue_of(e, kq);
    if (!q || (end && env_monotonic_seconds(e) >= *end)) return true;
    return std::any_of(q->notes.begin(), q->notes.end(), [&e](const auto& n) { return note_ready(e, n.second); });
  };
  if (!sched_block_until(env, "kevent()", over, deadline)) return std::nullopt;
  kq_state(env).waits.erase(self);
  Queue* q = queue_of(env, kq);
  if (!q) return posix_fail(env, kEbadf);  // another thread closed the queue
  return collect(env, *q, events, nevents, wide);
}

int32_t libc_kqueue(Environment& env) {
  const int host = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (host < 0) return posix_fail(env, kEmfile);
  KqueueState& st = kq_state(env);
  DescriptorEntry entry{host, std::nullopt};
  entry.kqueue = st.next_queue++;
  const int32_t fd = libc_alloc_descriptor(env, std::move(entry));
  if (fd >= 0) st.queues[st.next_queue - 1];
  return fd;
}

std::optional<int32_t> libc_kevent(Environment& env, int32_t kq, GuestAddr changes, int32_t nchanges,
                                   GuestAddr events, int32_t nevents, GuestAddr timeout) {
  return kevent_common(env, kq, changes, nchanges, events, nevents, timeout, false, false);
}

// kevent64's flags: KEVENT_FLAG_IMMEDIATE (1) returns at once whatever the timeout.
std::optional<int32_t> libc_kevent64(Environment& env, int32_t kq, GuestAddr changes, int32_t nchanges,
                                     GuestAddr events, int32_t nevents, uint32_t flags, GuestAddr timeout) {
  return kevent_common(env, kq, changes, nchanges, events, nevents, timeout, true, flags & 1);
}

const HostFunctionEntry kKqueueTable[] = {
    {"_kqueue", host_fn<&libc_kqueue>},
    {"_kevent", host_fn<&libc_kevent>},
    {"_kevent64", host_fn<&libc_kevent64>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_kqueue_functions() { return kKqueueTable; }

}  // namespace vh
