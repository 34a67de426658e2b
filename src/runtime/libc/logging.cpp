// The system log as an app reaches it: syslog's settings (openlog's name, setlogmask) and
// vsyslog, the asl_* client and message objects, and the notify_* notifications within the
// process. Every message goes to the run's log, the emulator's standard error, in the line form
// syslog and NSLog use: "<name>[4242] <text>".
#include "runtime/libc/logging.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/libc/deferred.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/format.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/printf.h"
#include "runtime/libc/pthread.h"
#include "runtime/libc/signal.h"
#include "runtime/libc/stdio.h"
#include "runtime/objc/blocks.h"

namespace vh {

namespace {

// ---- syslog ----

struct SyslogState {
  std::string ident;      // openlog's name; empty: the program's
  uint32_t mask = 0xFF;   // LOG_MASK bits of the priorities written
};
SyslogState& syslog_state(Environment& env) { return env_state<SyslogState>(env); }

std::string log_name(Environment& env, const std::string& ident) {
  return ident.empty() ? libc_program_name(env) : ident;
}

void write_log_line(const std::string& name, std::string_view text) {
  std::string line = name + "[4242] " + std::string(text);
  if (text.empty() || text.back() != '\n') line += '\n';
  libc_write_host_stderr(line);
}

}  // namespace

void libc_syslog_message(Environment& env, int32_t priority, std::string_view text) {
  const SyslogState& st = syslog_state(env);
  if (!(st.mask & (1u << (uint32_t(priority) & 7)))) return;
  write_log_line(log_name(env, st.ident), text);
}

namespace {

void libc_openlog(Environment& env, GuestAddr ident, int32_t, int32_t) {
  syslog_state(env).ident = ident ? std::string(posix_memory(env).cstr_bytes(ident)) : std::string();
}
void libc_closelog(Environment& env) { syslog_state(env).ident.clear(); }

// setlogmask: the old mask; 0 only asks.
int32_t libc_setlogmask(Environment& env, int32_t mask) {
  uint32_t& kept = syslog_state(env).mask;
  const uint32_t old = kept;
  if (mask) kept = uint32_t(mask);
  return int32_t(old);
}

void libc_vsyslog(Environment& env, int32_t priority, GuestAddr fmt, GuestAddr va_list) {
  GuestVarArgs args = libc_va_list_args(env, va_list);
  libc_syslog_message(env, priority, libc_format_printf(env, std::string(posix_memory(env).cstr_bytes(fmt)), args));
}

// ---- asl ----
// Clients and messages are small heap blocks the app holds; their contents live here. A value
// asl_get hands out is a heap copy that lives as long as the key keeps it.

constexpr int32_t kAslLevelNotice = 5;

struct AslMessage {
  uint32_t type = 0;  // ASL_TYPE_MSG 0, ASL_TYPE_QUERY 1
  std::vector<std::pair<std::string, std::string>> keys;  // in the order set
  std::map<std::string, GuestAddr> copies;                // guest copies of values handed out
};
struct AslClient {
  std::string ident;
  uint32_t filter = (1u << (kAslLevelNotice + 1)) - 1;  // ASL_FILTER_MASK_UPTO(ASL_LEVEL_NOTICE)
};
struct AslState {
  std::map<GuestAddr, AslClient> clients;
  std::map<GuestAddr, AslMessage> messages;
  std::map<GuestAddr, int> responses;  // search results, always empty
  AslClient default_client;
};
AslState& asl_state(Environment& env) { return env_state<AslState>(env); }

GuestAddr new_handle(Environment& env) {
  GuestAddr h = env_heap(env).alloc(16);
  posix_memory(env).fill(h, 0, 16);
  return h;
}

GuestAddr libc_asl_open(Environment& env, GuestAddr ident, GuestAddr, uint32_t) {
  GuestAddr h = new_handle(env);
  AslClient& c = asl_state(env).clients[h];
  if (ident) c.ident = posix_memory(env).cstr_bytes(ident);
  return h;
}

void libc_asl_close(Environment& env, GuestAddr client) {
  if (asl_state(env).clients.erase(client)) env_heap(env).free(client);
}

AslClient& client_of(Environment& env, GuestAddr client) {
  AslState& st = asl_state(env);
  auto it = st.clients.find(client);
  return it == st.clients.end() ? st.default_client : it->second;
}

AslMessage* message_of(Environment& env, GuestAddr msg) {
  auto& messages = asl_state(env).messages;
  auto it = messages.find(msg);
  return it == messages.end() ? nullptr : &it->second;
}

GuestAddr libc_asl_new(Environment& env, uint32_t type) {
  if (type > 1) return 0;
  GuestAddr h = new_handle(env);
  asl_state(env).messages[h].type = type;
  return h;
}

void free_copies(Environment& env, AslMessage& m, const std::string& key) {
  auto it = m.copies.find(key);
  if (it == m.copies.end()) return;
  env_heap(env).free(it->second);
  m.copies.erase(it);
}

void libc_asl_free(Environment& env, GuestAddr msg) {
  AslState& st = asl_state(env);
  if (auto it = st.messages.find(msg); it != st.messages.end()) {
    for (auto& [_, copy] : it->second.copies) env_heap(env).free(copy);
    st.messages.erase(it);
    env_heap(env).free(msg);
  } else if (st.responses.erase(msg)) {
    env_heap(env).free(msg);
  }
}

int32_t set_key(Environment& env, GuestAddr msg, GuestAddr key, GuestAddr value) {
  AslMessage* m = message_of(env, msg);
  if (!m || !key) return -1;
  const GuestMemory& mem = posix_memory(env);
  const std::string k(mem.cstr_bytes(key)), v = value ? std::string(mem.cstr_bytes(value)) : std::string();
  free_copies(env, *m, k);
  for (auto& [name, val] : m->keys)
    if (name == k) return val = v, 0;
  m->keys.emplace_back(k, v);
  return 0;
}

int32_t libc_asl_set(Environment& env, GuestAddr msg, GuestAddr key, GuestAddr value) {
  return set_key(env, msg, key, value);
}
int32_t libc_asl_set_query(Environment& env, GuestAddr msg, GuestAddr key, GuestAddr value, uint32_t) {
  return set_key(env, msg, key, value);
}

int32_t libc_asl_unset(Environment& env, GuestAddr msg, GuestAddr key) {
  AslMessage* m = message_of(env, msg);
  if (!m || !key) return -1;
  const std::string k(posix_memory(env).cstr_bytes(key));
  free_copies(env, *m, k);
  std::erase_if(m->keys, [&](const auto& kv) { return kv.first == k; });
  return 0;
}

GuestAddr libc_asl_get(Environment& env, GuestAddr msg, GuestAddr key) {
  AslMessage* m = message_of(env, msg);
  if (!m || !key) return 0;
  const std::string k(posix_memory(env).cstr_bytes(key));
  for (const auto& [name, val] : m->keys) {
    if (name != k) continue;
    if (auto it = m->copies.find(k); it != m->copies.end()) return it->second;
    GuestAddr copy = env_heap(env).alloc(GuestSize(val.size() + 1));
    posix_memory(env).write_cstr(copy, val);
    return m->copies[k] = copy;
  }
  return 0;
}

// asl_key: the name of the n-th key, in the order they were set.
GuestAddr libc_asl_key(Environment& env, GuestAddr msg, uint32_t n) {
  AslMessage* m = message_of(env, msg);
  if (!m || n >= m->keys.size()) return 0;
  const std::string name = "\x01key:" + m->keys[n].first;  // a copy slot of its own
  if (auto it = m->copies.find(name); it != m->copies.end()) return it->second;
  GuestAddr copy = env_heap(env).alloc(GuestSize(m->keys[n].first.size() + 1));
  posix_memory(env).write_cstr(copy, m->keys[n].first);
  return m->copies[name] = copy;
}

// Writes one message at a level through the client's filter; the message's own "Message" text
// when text is empty.
int32_t log_to_run(Environment& env, GuestAddr client, GuestAddr msg, int32_t level, std::string text) {
  const AslClient& c = client_of(env, client);
  if (level < 0 || level > 7) level = 7;
  if (!(c.filter & (1u << level))) return 0;
  std::string ident = c.ident;
  if (AslMessage* m = message_of(env, msg))
    for (const auto& [k, v] : m->keys) {
      if (k == "Sender" && ident.empty()) ident = v;
      if (k == "Message" && text.empty()) text = v;
    }
  write_log_line(log_name(env, ident), text);
  return 0;
}

int32_t libc_asl_log(Environment& env, GuestAddr client, GuestAddr msg, int32_t level, GuestAddr fmt, GuestVarArgs args) {
  return log_to_run(env, client, msg, level,
                    libc_format_printf(env, std::string(posix_memory(env).cstr_bytes(fmt)), args));
}
int32_t libc_asl_vlog(Environment& env, GuestAddr client, GuestAddr msg, int32_t level, GuestAddr fmt,
                      GuestAddr va_list) {
  GuestVarArgs args = libc_va_list_args(env, va_list);
  return log_to_run(env, client, msg, level,
                    libc_format_printf(env, std::string(posix_memory(env).cstr_bytes(fmt)), args));
}

// asl_send: the message's "Level" key (notice without one) decides the filter.
int32_t libc_asl_send(Environment& env, GuestAddr client, GuestAddr msg) {
  AslMessage* m = message_of(env, msg);
  if (!m) return -1;
  int32_t level = kAslLevelNotice;
  for (const auto& [k, v] : m->keys)
    if (k == "Level" && !v.empty() && v[0] >= '0' && v[0] <= '7') level = v[0] - '0';
  return log_to_run(env, client, msg, level, "");
}

// asl_set_filter: the old filter.
int32_t libc_asl_set_filter(Environment& env, GuestAddr client, int32_t filter) {
  AslClient& c = client_of(env, client);
  const uint32_t old = c.filter;
  c.filter = uint32_t(filter);
  return int32_t(old);
}

// Extra log files: the run's log is the only one written.
int32_t libc_asl_log_file(Environment& env, GuestAddr, int32_t fd) {
  return fd >= 0 && fd <= 2 ? 0 : libc_find_descriptor(env, fd) ? 0 : -1;
}

// asl_search: the app may not read the system's log; every search finds nothing.
GuestAddr libc_asl_search(Environment& env, GuestAddr, GuestAddr query) {
  if (!message_of(env, query)) return 0;
  GuestAddr h = new_handle(env);
  asl_state(env).responses[h] = 0;
  return h;
}
GuestAddr libc_aslresponse_next(Environment&, GuestAddr) { return 0; }
void libc_aslresponse_free(Environment& env, GuestAddr response) {
  if (asl_state(env).responses.erase(response)) env_heap(env).free(response);
}

// ---- notify ----
// Notifications within the process: a name's registrations by token, each delivered the way it
// was registered (a flag for notify_check, a signal, a descriptor's four bytes, a block on the
// main thread); a suspended registration keeps one delivery until it resumes.

constexpr uint32_t kNotifyOk = 0, kNotifyInvalidName = 1, kNotifyInvalidToken = 2, kNotifyInvalidSignal = 5,
                   kNotifyFailed = 1000000, kNotifyReuse = 1;

struct NotifyRegistration {
  enum class Kind : uint8_t { check, signal, descriptor, block, port } kind = Kind::check;
  std::string name;
  bool posted = true;  // for check: the first check answers true
  bool suspended = false, missed = false;
  uint32_t signal = 0;
  int32_t fd = -1;        // the app's reading end; the writing end below
  int host_write = -1;
  GuestAddr block = 0;
};
struct NotifyState {
  std::map<int32_t, NotifyRegistration> tokens;
  std::map<std::string, uint64_t> states;
  int32_t next_token = 1;
};
NotifyState& notify_state(Environment& env) { return env_state<NotifyState>(env); }

void deliver(Environment& env, int32_t token, NotifyRegistration& r) {
  if (r.suspended) {
    r.missed = true;
    return;
  }
  switch (r.kind) {
    case NotifyRegistration::Kind::check:
    case NotifyRegistration::Kind::port: r.posted = true; break;
    case NotifyRegistration::Kind::signal: libc_send_signal_to_self(env, r.signal); break;
    case NotifyRegistration::Kind::descriptor: {
      const uint32_t be = __builtin_bswap32(uint32_t(token));
      [[maybe_unused]] ssize_t n = ::write(r.host_write, &be, 4);
      break;
    }
    case NotifyRegistration::Kind::block: {
      const uint32_t words[] = {uint32_t(token)};
      libc_defer_block_call(env, r.block, words, {});
      break;
    }
  }
}

std::optional<std::string> notify_name(Environment& env, GuestAddr name) {
  if (!name) return std::nullopt;
  return std::string(posix_memory(env).cstr_bytes(name));
}

// A registration of the given kind for the app's name; none for a NULL name.
std::optional<NotifyRegistration> new_registration(Environment& env, GuestAddr name, NotifyRegistration::Kind kind) {
  auto n = notify_name(env, name);
  if (!n) return std::nullopt;
  NotifyRegistration r;
  r.kind = kind;
  r.name = *n;
  return r;
}

int32_t add_registration(Environment& env, NotifyRegistration r, GuestAddr token_out) {
  NotifyState& st = notify_state(env);
  const int32_t token = st.next_token++;
  st.tokens[token] = std::move(r);
  posix_memory(env).write_u32(token_out, uint32_t(token));
  return token;
}

uint32_t libc_notify_post(Environment& env, GuestAddr name) {
  auto n = notify_name(env, name);
  if (!n) return kNotifyInvalidName;
  // Deliveries may run app code (a signal handler) that registers or cancels: walk a copy.
  std::vector<int32_t> tokens;
  for (const auto& [t, r] : notify_state(env).tokens)
    if (r.name == *n) tokens.push_back(t);
  for (int32_t t : tokens) {
    auto& regs = notify_state(env).tokens;
    if (auto it = regs.find(t); it != regs.end()) deliver(env, t, it->second);
  }
  return kNotifyOk;
}

uint32_t libc_notify_register_check(Environment& env, GuestAddr name, GuestAddr token) {
  auto made = new_registration(env, name, NotifyRegistration::Kind::check);
  if (!made) return kNotifyInvalidName;
  add_registration(env, std::move(*made), token);
  return kNotifyOk;
}

uint32_t libc_notify_register_signal(Environment& env, GuestAddr name, int32_t sig, GuestAddr token) {
  auto made = new_registration(env, name, NotifyRegistration::Kind::signal);
  if (!made) return kNotifyInvalidName;
  if (sig < 1 || sig > 31) return kNotifyInvalidSignal;
  NotifyRegistration& r = *made;
  r.signal = uint32_t(sig);
  add_registration(env, std::move(r), token);
  return kNotifyOk;
}

// The descriptor is the reading end of a pipe of its own; each delivery writes the token there
// in network byte order. NOTIFY_REUSE with a descriptor made this way shares it.
uint32_t libc_notify_register_file_descriptor(Environment& env, GuestAddr name, GuestAddr fd_out, uint32_t flags,
                                              GuestAddr token) {
  auto made = new_registration(env, name, NotifyRegistration::Kind::descriptor);
  if (!made) return kNotifyInvalidName;
  NotifyRegistration& r = *made;
  if (flags & kNotifyReuse) {
    const int32_t given = int32_t(posix_memory(env).read_u32(fd_out));
    for (const auto& [_, other] : notify_state(env).tokens)
      if (other.kind == NotifyRegistration::Kind::descriptor && other.fd == given) {
        r.fd = given;
        r.host_write = ::fcntl(other.host_write, F_DUPFD_CLOEXEC, 0);
      }
    if (r.fd < 0) return 4;  // NOTIFY_STATUS_INVALID_FILE
  } else {
    int host[2];
    if (::pipe2(host, O_NONBLOCK | O_CLOEXEC) != 0) return kNotifyFailed;
    r.fd = libc_alloc_descriptor(env, DescriptorEntry{host[0], std::nullopt, {}, {}, true});
    if (r.fd < 0) {
      ::close(host[1]);
      return kNotifyFailed;
    }
    r.host_write = host[1];
    posix_memory(env).write_u32(fd_out, uint32_t(r.fd));
  }
  add_registration(env, std::move(r), token);
  return kNotifyOk;
}

// The handler block runs on the main thread's run loop with the token, whatever queue is named.
uint32_t libc_notify_register_dispatch(Environment& env, GuestAddr name, GuestAddr token, GuestAddr, GuestAddr block) {
  auto made = new_registration(env, name, NotifyRegistration::Kind::block);
  if (!made) return kNotifyInvalidName;
  if (!block) return kNotifyFailed;
  NotifyRegistration& r = *made;
  r.block = objc_block_copy(env, block);  // the registration's own copy, released by notify_cancel
  add_registration(env, std::move(r), token);
  return kNotifyOk;
}

// A Mach port registration gets a port name of its own; a post marks it, and notify_check on
// its token answers it.
uint32_t libc_notify_register_mach_port(Environment& env, GuestAddr name, GuestAddr port, uint32_t flags,
                                        GuestAddr token) {
  auto made = new_registration(env, name, NotifyRegistration::Kind::port);
  if (!made) return kNotifyInvalidName;
  NotifyRegistration& r = *made;
  r.posted = false;
  if (!(flags & kNotifyReuse)) posix_memory(env).write_u32(port, libc_next_mach_port_name(env));
  add_registration(env, std::move(r), token);
  return kNotifyOk;
}

NotifyRegistration* registration(Environment& env, int32_t token) {
  auto& regs = notify_state(env).tokens;
  auto it = regs.find(token);
  return it == regs.end() ? nullptr : &it->second;
}

uint32_t libc_notify_check(Environment& env, int32_t token, GuestAddr check) {
  NotifyRegistration* r = registration(env, token);
  if (!r) return kNotifyInvalidToken;
  posix_memory(env).write_u32(check, r->posted ? 1 : 0);
  r->posted = false;
  return kNotifyOk;
}

uint32_t libc_notify_cancel(Environment& env, int32_t token) {
  auto& regs = notify_state(env).tokens;
  auto it = regs.find(token);
  if (it == regs.end()) return kNotifyInvalidToken;
  if (it->second.host_write >= 0) ::close(it->second.host_write);
  const GuestAddr block = it->second.block;
  regs.erase(it);
  if (block) objc_block_release(env, block);
  return kNotifyOk;
}

uint32_t libc_notify_suspend(Environment& env, int32_t token) {
  NotifyRegistration* r = registration(env, token);
  if (!r) return kNotifyInvalidToken;
  r->suspended = true;
  return kNotifyOk;
}

uint32_t libc_notify_resume(Environment& env, int32_t token) {
  NotifyRegistration* r = registration(env, token);
  if (!r) return kNotifyInvalidToken;
  r->suspended = false;
  if (r->missed) {
    r->missed = false;
    deliver(env, token, *r);
  }
  return kNotifyOk;
}

// A name's 64-bit state, shared by every token of the name.
uint32_t libc_notify_set_state(Environment& env, int32_t token, uint64_t state) {
  NotifyRegistration* r = registration(env, token);
  if (!r) return kNotifyInvalidToken;
  notify_state(env).states[r->name] = state;
  return kNotifyOk;
}
uint32_t libc_notify_get_state(Environment& env, int32_t token, GuestAddr state) {
  NotifyRegistration* r = registration(env, token);
  if (!r) return kNotifyInvalidToken;
  const auto& states = notify_state(env).states;
  auto it = states.find(r->name);
  posix_memory(env).write_u64(state, it == states.end() ? 0 : it->second);
  return kNotifyOk;
}

constexpr HostFunctionEntry kLoggingTable[] = {
    {"_openlog", host_fn<&libc_openlog>},
    {"_closelog", host_fn<&libc_closelog>},
    {"_setlogmask", host_fn<&libc_setlogmask>},
    {"_vsyslog", host_fn<&libc_vsyslog>},
    {"_asl_open", host_fn<&libc_asl_open>},
    {"_asl_close", host_fn<&libc_asl_close>},
    {"_asl_new", host_fn<&libc_asl_new>},
    {"_asl_free", host_fn<&libc_asl_free>},
    {"_asl_set", host_fn<&libc_asl_set>},
    {"_asl_set_query", host_fn<&libc_asl_set_query>},
    {"_asl_unset", host_fn<&libc_asl_unset>},
    {"_asl_get", host_fn<&libc_asl_get>},
    {"_asl_key", host_fn<&libc_asl_key>},
    {"_asl_log", host_fn<&libc_asl_log>},
    {"_asl_vlog", host_fn<&libc_asl_vlog>},
    {"_asl_send", host_fn<&libc_asl_send>},
    {"_asl_set_filter", host_fn<&libc_asl_set_filter>},
    {"_asl_add_log_file", host_fn<&libc_asl_log_file>},
    {"_asl_remove_log_file", host_fn<&libc_asl_log_file>},
    {"_asl_search", host_fn<&libc_asl_search>},
    {"_aslresponse_next", host_fn<&libc_aslresponse_next>},
    {"_aslresponse_free", host_fn<&libc_aslresponse_free>},
    {"_notify_post", host_fn<&libc_notify_post>},
    {"_notify_register_check", host_fn<&libc_notify_register_check>},
    {"_notify_register_signal", host_fn<&libc_notify_register_signal>},
    {"_notify_register_file_descriptor", host_fn<&libc_notify_register_file_descriptor>},
    {"_notify_register_dispatch", host_fn<&libc_notify_register_dispatch>},
    {"_notify_register_mach_port", host_fn<&libc_notify_register_mach_port>},
    {"_notify_check", host_fn<&libc_notify_check>},
    {"_notify_cancel", host_fn<&libc_notify_cancel>},
    {"_notify_suspend", host_fn<&libc_notify_suspend>},
    {"_notify_resume", host_fn<&libc_notify_resume>},
    {"_notify_set_state", host_fn<&libc_notify_set_state>},
    {"_notify_get_state", host_fn<&libc_notify_get_state>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_logging_functions() { return kLoggingTable; }

}  // namespace vh
