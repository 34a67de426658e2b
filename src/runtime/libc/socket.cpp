/*
 * Answers the guest's socket, resolver and network interface calls for a device that is offline. A
 * socket is a placeholder in the descriptor table holding its domain, type and options, so setup
 * calls succeed while connecting fails and receiving waits; the ends of a local pair are passed on
 * to the descriptor read and write calls. Lookups use small fixed tables and numeric addresses.
 * Records for the guest are either static and cached in PosixState or heap blocks that a matching
 * free call releases. Calls that can wait return an optional, where an empty value means the call
 * has not finished and will run again.
 */
#include "runtime/libc/socket.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/sched_wait.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/inet.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/stdio.h"
#include "common/text.h"
#include "runtime/libc/time.h"

namespace vh {

namespace {

// Used as both level and name of the option entry in which bind keeps its address, so a socket
// needs no separate field for it.
constexpr uint32_t kBoundAddress = 0xFFFFFFFF;
constexpr int32_t kEaiNoname = 8;

// The socket behind a descriptor; null (errno ENOTSOCK set) for a host file or an unknown number.
SocketPlaceholder* socket_of(Environment& env, int32_t fd) {
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  // The pointer leads into the descriptor's own entry, so it is good only as long as that entry
  // exists.
  if (e && e->socket) return &*e->socket;
  libc_set_errno(env, kEnotsock);
  return nullptr;
}

std::vector<uint8_t> guest_bytes(Environment& env, GuestAddr at, uint32_t length) {
  // A null address gives an empty vector whatever the length. Otherwise the bytes are copied, so
  // the result does not depend on later changes to guest memory.
  if (!at) return {};
  auto span = posix_memory(env).bytes(at, length);
  return {span.begin(), span.end()};
}

// Blocks for good: a secondary thread yields and runs the call again; the main thread runs the
// others and then stops with the deadlock text.
std::optional<int32_t> block_forever(Environment& env, std::string_view what) {
  // The condition is never true, so the wait cannot end by being satisfied.
  sched_block_until(env, what, [](Environment&) { return false; });
  return std::nullopt;
}

// ---- sockets ----

int32_t libc_socket(Environment& env, uint32_t domain, uint32_t type, uint32_t) {
  // The accepted families are AF_UNIX (1), AF_INET (2) and AF_INET6 (30).
  if (domain != 1 && domain != 2 && domain != 30) return posix_fail(env, kEafnosupport);
  DescriptorEntry e;
  // A new socket has no options and is in blocking mode.
  e.socket = SocketPlaceholder{{}, domain, type, false};
  return libc_alloc_descriptor(env, std::move(e));
}

int32_t fail_on_socket(Environment& env, int32_t fd, uint32_t error) {
  // The descriptor is checked first, so a bad one gives ENOTSOCK and the given error is used only
  // for a real socket.
  return socket_of(env, fd) ? posix_fail(env, error) : -1;
}

// The address argument is not read: every destination is equally unreachable.
int32_t libc_connect(Environment& env, int32_t fd) { return fail_on_socket(env, fd, kEnetunreach); }
int32_t libc_sendto(Environment& env, int32_t fd) { return fail_on_socket(env, fd, kEnetunreach); }
// Serves shutdown and getpeername directly, and send and recv when the descriptor is not a local
// end.
int32_t libc_not_connected(Environment& env, int32_t fd) { return fail_on_socket(env, fd, kEnotconn); }

int32_t libc_bind(Environment& env, int32_t fd, GuestAddr address, uint32_t length) {
  std::vector<uint8_t> bytes = guest_bytes(env, address, length);
  SocketPlaceholder* s = socket_of(env, fd);
  if (!s) return -1;
  // A second bind adds another entry and leaves the first in place; libc_getsockname searches from
  // the back, so the latest address wins.
  s->options.push_back({kBoundAddress, kBoundAddress, std::move(bytes)});
  return 0;
}

// Listening succeeds on any socket. That no connection comes shows only in accept.
int32_t libc_listen(Environment& env, int32_t fd) { return socket_of(env, fd) ? 0 : -1; }

std::optional<int32_t> wait_for_arrival(Environment& env, int32_t fd, std::string_view what) {
  SocketPlaceholder* s = socket_of(env, fd);
  if (!s) return -1;
  // A non-blocking socket gets EAGAIN at once, so a guest that polls in a loop keeps running. Only
  // a blocking socket goes on to wait.
  if (s->nonblocking) return posix_fail(env, kEagain);
  return block_forever(env, what);
}

std::optional<int32_t> libc_accept(Environment& env, int32_t fd) {
  return wait_for_arrival(env, fd, "accept() on a socket that can never receive a connection (the device is offline)");
}

std::optional<int32_t> libc_recvfrom(Environment& env, int32_t fd) {
  return wait_for_arrival(env, fd, "recvfrom() on a socket that can never receive data (the device is offline)");
}

// A local socket pair's ends carry bytes like a pipe's; an offline socket never connects.
bool local_end(Environment& env, int32_t fd) {
  // An unknown descriptor simply gives false; the fallback the caller then takes reports the
  // error.
  DescriptorEntry* e = libc_find_descriptor(env, fd);
  return e && e->stream_end;
}
std::optional<int32_t> libc_send(Environment& env, int32_t fd, GuestAddr buffer, uint32_t length) {
  if (local_end(env, fd)) return libc_write_descriptor(env, fd, buffer, length);
  return libc_not_connected(env, fd);
}
std::optional<int32_t> libc_recv(Environment& env, int32_t fd, GuestAddr buffer, uint32_t length) {
  if (local_end(env, fd)) return libc_read_descriptor(env, fd, buffer, length);
  return libc_not_connected(env, fd);
}

// sendmsg and recvmsg: an offline socket answers as sendto and recvfrom do; a local pair's end
// moves the bytes of the first iovec that has any (a stream socket may move fewer than asked).
std::optional<std::pair<GuestAddr, uint32_t>> first_iovec(Environment& env, GuestAddr msg) {
  const GuestMemory& mem = posix_memory(env);
  // In the 32-bit msghdr the iovec array pointer is at offset 8 and its count at 12. Each iovec is
  // 8 bytes, the base followed by the length.
  const GuestAddr iov = mem.read_u32(msg + 8);
  const uint32_t count = mem.read_u32(msg + 12);
  // An empty optional means a bad count, which the callers turn into EINVAL. It is distinct from
  // the {0, 0} below, which means a valid message with nothing to move.
  if (count > 1024) return std::nullopt;
  // With lengths 0, 5 and 7 the second piece is chosen and 5 bytes are asked for; the guest sends
  // or receives the rest with further calls.
  for (uint32_t i = 0; i < count; i++)
    if (uint32_t length = mem.read_u32(iov + 8 * i + 4)) return std::pair{mem.read_u32(iov + 8 * i), length};
  return std::pair<GuestAddr, uint32_t>{0, 0};
}
std::optional<int32_t> libc_sendmsg(Environment& env, int32_t fd, GuestAddr msg, int32_t) {
  // Not a local end, so this gives ENETUNREACH, or ENOTSOCK when the descriptor is no socket.
  if (!local_end(env, fd)) return libc_sendto(env, fd);
  auto piece = first_iovec(env, msg);
  if (!piece) return posix_fail(env, kEinval);
  // An empty message returns 0 without reaching the descriptor call.
  return piece->second ? libc_write_descriptor(env, fd, piece->first, piece->second) : 0;
}
std::optional<int32_t> libc_recvmsg(Environment& env, int32_t fd, GuestAddr msg, int32_t) {
  if (!local_end(env, fd)) return libc_recvfrom(env, fd);
  auto piece = first_iovec(env, msg);
  if (!piece) return posix_fail(env, kEinval);
  if (!piece->second) return 0;
  std::optional<int32_t> r = libc_read_descriptor(env, fd, piece->first, piece->second);
  // An empty result means the read is still waiting and the call will run again, and a negative
  // one is a failure. The header fields are changed only when the read is done.
  if (r && *r >= 0) {
    posix_memory(env).write_u32(msg + 4, 0);   // msg_namelen: no sender address
    posix_memory(env).write_u32(msg + 20, 0);  // msg_controllen
    posix_memory(env).write_u32(msg + 24, 0);  // msg_flags
  }
  return r;
}

int32_t libc_setsockopt(Environment& env, int32_t fd, uint32_t level, uint32_t name, GuestAddr value, uint32_t length) {
  std::vector<uint8_t> bytes = guest_bytes(env, value, length);
  SocketPlaceholder* s = socket_of(env, fd);
  if (!s) return -1;
  // Removing the earlier value keeps one entry for each level and name, so the forward search in
  // libc_getsockopt finds the latest.
  std::erase_if(s->options, [&](const SocketOption& o) { return o.level == level && o.name == name; });
  s->options.push_back({level, name, std::move(bytes)});
  return 0;
}

// Low byte first, the order in which the guest reads an int: 51 becomes 33 00 00 00 in
// hexadecimal.
std::vector<uint8_t> word_bytes(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

int32_t libc_getsockopt(Environment& env, int32_t fd, uint32_t level, uint32_t name, GuestAddr value, GuestAddr lengthp) {
  SocketPlaceholder* s = socket_of(env, fd);
  if (!s) return -1;
  std::vector<uint8_t> v;
  // Level 0xFFFF is SOL_SOCKET. SO_ERROR (0x1007) reports ENETUNREACH, which is how a guest learns
  // the fate of a non-blocking connect, and SO_TYPE (0x1008) reports the type given to socket().
  if (level == 0xFFFF && name == 0x1007) v = word_bytes(kEnetunreach);
  else if (level == 0xFFFF && name == 0x1008) v = word_bytes(s->type);
  else {
    auto it = std::find_if(s->options.begin(), s->options.end(),
                           [&](const SocketOption& o) { return o.level == level && o.name == name; });
    // An option that was not set reads as a four-byte zero.
    v = it != s->options.end() ? it->value : std::vector<uint8_t>(4, 0);
  }
  const GuestMemory& mem = posix_memory(env);
  // The length is read as the room in the buffer and written back as the number of bytes copied:
  // room for 8 and a 4-byte option gives 4, while room for 2 copies 2.
  uint32_t n = std::min<uint32_t>(mem.read_u32(lengthp), uint32_t(v.size()));
  mem.write_bytes(value, std::span<const uint8_t>(v.data(), n));
  mem.write_u32(lengthp, n);
  return 0;
}

int32_t libc_getsockname(Environment& env, int32_t fd, GuestAddr address, GuestAddr lengthp) {
  SocketPlaceholder* s = socket_of(env, fd);
  if (!s) return -1;
  // An unbound socket reports a 16-byte address holding only its length and family, with port and
  // address zero.
  std::vector<uint8_t> a(16, 0);
  a[0] = 16;
  a[1] = uint8_t(s->domain);
  // Searched from the back, because each bind appends an entry.
  for (auto it = s->options.rbegin(); it != s->options.rend(); ++it)
    if (it->level == kBoundAddress && it->name == kBoundAddress) {
      a = it->value;
      break;
    }
  const GuestMemory& mem = posix_memory(env);
  uint32_t n = std::min<uint32_t>(mem.read_u32(lengthp), uint32_t(a.size()));
  mem.write_bytes(address, std::span<const uint8_t>(a.data(), n));
  // Unlike libc_getsockopt, this reports the full size and not the copied part, so a guest can see
  // that its buffer was short: with room for 8 of 16 bytes, 8 are copied and 16 is reported.
  mem.write_u32(lengthp, uint32_t(a.size()));
  return 0;
}

std::optional<int32_t> libc_select(Environment& env, int32_t nfds, GuestAddr readfds, GuestAddr writefds,
                                   GuestAddr exceptfds, GuestAddr timeout) {
  if (nfds < 0) return posix_fail(env, kEinval);
  const GuestMemory& mem = posix_memory(env);
  // The sets are arrays of 32-bit words, so the bit count is rounded up: nfds 33 gives 2 words,
  // and 8 bytes are cleared in each set.
  const GuestSize words = GuestSize((uint32_t(nfds) + 31) / 32);
  // Clearing the sets reports no descriptor as ready. Doing it again when the call is rerun
  // changes nothing.
  for (GuestAddr set : {readfds, writefds, exceptfds})
    if (set) mem.fill(set, 0, 4 * words);
  if (!timeout) return 0;
  uint64_t sec = mem.read_u32(timeout), usec = mem.read_u32(timeout + 4);
  // Microseconds of a million or more carry into the seconds: 1 s and 2500000 us become 3 s and
  // 500000000 ns.
  return libc_sleep_or_cancel(env, sec + usec / 1000000, uint32_t(usec % 1000000) * 1000);
}

// pselect: select with a struct timespec and a signal mask for the wait (signals come as they
// are sent, so the mask changes nothing).
std::optional<int32_t> libc_pselect(Environment& env, int32_t nfds, GuestAddr readfds, GuestAddr writefds,
                                    GuestAddr exceptfds, GuestAddr timeout, GuestAddr) {
  if (nfds < 0) return posix_fail(env, kEinval);
  const GuestMemory& mem = posix_memory(env);
  uint64_t sec = 0;
  uint32_t nsec = 0;
  if (timeout) {
    // Read as signed so that negative times can be refused. This comes before the sets are
    // cleared, so a call that fails with EINVAL leaves them as they were.
    const int32_t s = int32_t(mem.read_u32(timeout)), ns = int32_t(mem.read_u32(timeout + 4));
    if (s < 0 || ns < 0 || ns >= 1000000000) return posix_fail(env, kEinval);
    sec = uint64_t(s);
    nsec = uint32_t(ns);
  }
  const GuestSize words = GuestSize((uint32_t(nfds) + 31) / 32);
  for (GuestAddr set : {readfds, writefds, exceptfds})
    if (set) mem.fill(set, 0, 4 * words);
  if (!timeout) return 0;
  // The timeout is already in nanoseconds, so unlike in libc_select nothing has to be converted.
  return libc_sleep_or_cancel(env, sec, nsec);
}

std::optional<int32_t> libc_poll(Environment& env, GuestAddr fds, uint32_t count, int32_t timeout) {
  const GuestMemory& mem = posix_memory(env);
  int32_t ready = 0;
  for (uint32_t i = 0; i < count; i++) {
    // A struct pollfd is 8 bytes: the descriptor at 0, the requested events at 4 and the returned
    // events at 6.
    GuestAddr rec = fds + 8 * i;
    int32_t fd = int32_t(mem.read_u32(rec));
    uint16_t events = mem.read_u16(rec + 4), revents = 0;
    // A negative descriptor marks a record to be skipped: its returned events become 0 and it does
    // not count as ready.
    DescriptorEntry* e = fd >= 0 ? libc_find_descriptor(env, fd) : nullptr;
    // An open descriptor without a socket placeholder is ready for whatever it asked of POLLIN (1)
    // and POLLOUT (4). An unknown one gets POLLNVAL (0x20) even though it was not asked for, and a
    // socket stays at 0.
    if (e && !e->socket) revents = events & 0x5;
    else if (!e && fd >= 0) revents = 0x20;
    mem.write_u16(rec + 6, revents);
    if (revents) ready++;
  }
  // One ready record, or a zero timeout, ends the call without waiting.
  if (ready > 0 || timeout == 0) return ready;
  if (timeout < 0) return block_forever(env, "poll() on sockets that can never become ready (the device is offline)");
  // Milliseconds are split into seconds and nanoseconds: 2500 becomes 2 s and 500000000 ns.
  return libc_sleep_or_cancel(env, uint64_t(timeout) / 1000, uint32_t(timeout % 1000) * 1000000);
}

// ---- name resolution ----

// The offline device resolves no host name and no address.
GuestAddr libc_gethostbyname(Environment&, GuestAddr) { return 0; }
GuestAddr libc_gethostbyname2(Environment&, GuestAddr, int32_t) { return 0; }
GuestAddr libc_gethostbyaddr(Environment&, GuestAddr, uint32_t, int32_t) { return 0; }

// The protocols file: struct protoent (p_name, p_aliases, p_proto), one record per protocol,
// made on first use, the alias list holding the upper-case name.
constexpr std::pair<std::string_view, int32_t> kProtocols[] = {{"ip", 0},  {"icmp", 1},  {"tcp", 6},
                                                               {"udp", 17}, {"ipv6", 41}, {"icmp6", 58}};

GuestAddr protoent_record(Environment& env, std::string_view name, int32_t number) {
  const GuestMemory& mem = posix_memory(env);
  auto& records = libc_posix_state(env).protoents;
  // The record is made once, so repeated lookups give the guest the same address and use no more
  // static memory.
  if (auto it = records.find(std::string(name)); it != records.end()) return it->second;
  std::string upper(name);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  // 12 bytes for the structure and 8 for its alias list, which sits directly behind it at offset
  // 12.
  GuestAddr rec = mem_static_alloc(env, 12 + 8);
  mem.write_u32(rec, libc_posix_static_text(env, name));
  mem.write_u32(rec + 4, rec + 12);
  mem.write_u32(rec + 8, uint32_t(number));
  mem.write_u32(rec + 12, libc_posix_static_text(env, upper));
  // The null pointer that ends the alias list.
  mem.write_u32(rec + 16, 0);
  libc_posix_state(env).protoents.emplace(std::string(name), rec);
  return rec;
}

GuestAddr libc_getprotobyname(Environment& env, GuestAddr name) {
  const std::string_view n = posix_memory(env).cstr_bytes(name);
  for (const auto& [p, number] : kProtocols)
    if (p == n) return protoent_record(env, p, number);
  return 0;
}
// Passes on the name from the table, so a lookup by number and one by name share the same cached
// record.
GuestAddr libc_getprotobynumber(Environment& env, int32_t number) {
  for (const auto& [p, n] : kProtocols)
    if (n == number) return protoent_record(env, p, n);
  return 0;
}

// The services the device's services file names for apps: ftp, http and https over TCP.
constexpr std::pair<std::string_view, uint16_t> kServices[] = {{"ftp", 21}, {"http", 80}, {"https", 443}};

// Declared ahead because both lookups below use it before its definition.
GuestAddr servent_record(Environment& env, const std::string& n, uint16_t port);

GuestAddr libc_getservbyname(Environment& env, GuestAddr name, GuestAddr) {
  const std::string n(posix_memory(env).cstr_bytes(name));
  for (const auto& [service, port] : kServices)
    if (service == n) return servent_record(env, n, port);
  return 0;
}

// getservbyport: the port in network byte order.
GuestAddr libc_getservbyport(Environment& env, uint32_t port, GuestAddr) {
  // Swaps the two bytes: port 80 arrives as 0x5000 and becomes 0x0050. Bits above the low 16 are
  // dropped.
  const uint16_t p = uint16_t((port & 0xFF) << 8 | (port >> 8 & 0xFF));
  for (const auto& [service, number] : kServices)
    if (number == p) return servent_record(env, std::string(service), number);
  return 0;
}

// The struct servent of a service, made once per name: s_name, s_aliases (empty), s_port in
// network byte order, s_proto.
GuestAddr servent_record(Environment& env, const std::string& n, uint16_t port) {
  PosixState& st = libc_posix_state(env);
  // Both lookups pass the table's spelling of the name, so a service has one record however it was
  // found.
  if (auto it = st.servents.find(n); it != st.servents.end()) return it->second;
  const GuestMemory& mem = posix_memory(env);
  GuestAddr rec = mem_static_alloc(env, 16);
  // A single zero word serves as an alias list with no entries.
  GuestAddr aliases = mem_static_alloc(env, 4);
  mem.write_u32(aliases, 0);
  mem.write_u32(rec, libc_posix_static_text(env, n));
  mem.write_u32(rec + 4, aliases);
  // The field is a full word with the swapped port in its low half: 443 is 0x01BB and is stored as
  // 0xBB01.
  mem.write_u32(rec + 8, uint32_t(port >> 8 | (port & 0xFF) << 8));
  mem.write_u32(rec + 12, libc_posix_static_text(env, "tcp"));
  st.servents.emplace(n, rec);
  return rec;
}

// Takes the port and address in host order and writes the 16-byte BSD form: length, family AF_INET
// (2), port with the high byte first, address, then zeros.
void write_sockaddr_in(const GuestMemory& mem, GuestAddr at, uint16_t port, uint32_t address) {
  mem.fill(at, 0, 16);
  mem.write_u8(at, 16);
  mem.write_u8(at + 1, 2);
  mem.write_u8(at + 2, uint8_t(port >> 8));
  mem.write_u8(at + 3, uint8_t(port));
  // The highest byte goes first: 0x7F000001 is written as 7F 00 00 01, which is 127.0.0.1.
  for (GuestAddr i = 0; i < 4; i++) mem.write_u8(at + 4 + i, uint8_t(address >> (24 - 8 * i)));
}

int32_t libc_getaddrinfo(Environment& env, GuestAddr node, GuestAddr service, GuestAddr hints, GuestAddr res) {
  const GuestMemory& mem = posix_memory(env);
  uint16_t port = 0;
  if (service) {
    // A service that gives no port fails the call before anything is allocated.
    auto p = libc_gai_service_port(mem.cstr_bytes(service));
    if (!p) return kEaiNoname;
    port = *p;
  }
  int32_t flags = 0, family = 0, socktype = 0, protocol = 0;
  if (hints) {
    // The hints start with four words: flags, family, socket type and protocol. Without hints all
    // four stay 0, which means no preference.
    flags = int32_t(mem.read_u32(hints));
    family = int32_t(mem.read_u32(hints + 4));
    socktype = int32_t(mem.read_u32(hints + 8));
    protocol = int32_t(mem.read_u32(hints + 12));
  }
  // A null node is passed on as empty text. Bit 0 of the flags is AI_PASSIVE.
  auto address = libc_gai_node_address(node ? mem.cstr_bytes(node) : std::string_view(), flags & 1);
  if (!address) return kEaiNoname;
  // Only IPv4 results are made, so a request for another family has no answer.
  if (family != 0 && family != 2) return kEaiNoname;
  std::vector<std::pair<int32_t, int32_t>> kinds;
  // A given type yields one record, with UDP (17) as the default protocol for datagram sockets and
  // TCP (6) for the rest. With no type given, the list holds a stream record and a datagram
  // record.
  if (socktype != 0) kinds.push_back({socktype, protocol ? protocol : socktype == 2 ? 17 : 6});
  else kinds = {{1, 6}, {2, 17}};
  GuestHeap& heap = env_heap(env);
  std::vector<GuestAddr> blocks;
  for (auto [type, proto] : kinds) {
    // Each result is two heap blocks, the addrinfo and its socket address. Only the addrinfo goes
    // into the block list, and libc_freeaddrinfo finds the address through it.
    GuestAddr ai = heap.alloc(32), sa = heap.alloc(16);
    write_sockaddr_in(mem, sa, port, *address);
    // In order: flags, family, type, protocol, address length, canonical name (null), address,
    // next (null until another record follows).
    const uint32_t words[8] = {uint32_t(flags), 2, uint32_t(type), uint32_t(proto), 16, 0, sa, 0};
    for (GuestAddr i = 0; i < 8; i++) mem.write_u32(ai + 4 * i, words[i]);
    // Links the previous record to this one; the next pointer is the eighth word, at offset 28.
    if (!blocks.empty()) mem.write_u32(blocks.back() + 28, ai);
    blocks.push_back(ai);
  }
  // Registered under the first record's address, the pointer the guest will pass to freeaddrinfo.
  // There is at least one kind, so front() is valid.
  libc_posix_state(env).addrinfo_lists[blocks.front()] = blocks;
  mem.write_u32(res, blocks.front());
  return 0;
}

void libc_freeaddrinfo(Environment& env, GuestAddr ai) {
  auto& lists = libc_posix_state(env).addrinfo_lists;
  auto it = lists.find(ai);
  // Only the head of a live list is a key, so a pointer to its second record ends up here, as does
  // a list that was already freed.
  if (it == lists.end())
    env_guest_crash(env, "freeaddrinfo on a list not returned by getaddrinfo (" + hex_text(ai) + ")");
  // The blocks are moved out first, because erasing the entry destroys the vector it holds.
  std::vector<GuestAddr> blocks = std::move(it->second);
  lists.erase(it);
  GuestHeap& heap = env_heap(env);
  for (GuestAddr b : blocks) {
    // The address pointer at offset 24 has to be read before the record holding it is freed.
    heap.free(posix_memory(env).read_u32(b + 24));
    heap.free(b);
  }
}

GuestAddr libc_gai_strerror(Environment& env, int32_t code) {
  return libc_posix_static_text(env, code == kEaiNoname ? "nodename nor servname provided, or not known" : "Unknown error");
}

// Reverses the four bytes: 0x7F000001 becomes 0x0100007F, which lies in little-endian guest memory
// as 7F 00 00 01.
uint32_t network_order(uint32_t host) {
  return (host >> 24) | ((host >> 8) & 0xFF00) | ((host << 8) & 0xFF0000) | (host << 24);
}

uint32_t libc_inet_addr(Environment& env, GuestAddr text) {
  auto a = libc_parse_ipv4(posix_memory(env).cstr_bytes(text));
  return a ? network_order(*a) : 0xFFFFFFFF;
}

int32_t libc_inet_aton(Environment& env, GuestAddr text, GuestAddr inp) {
  auto a = libc_parse_ipv4(posix_memory(env).cstr_bytes(text));
  if (!a) return 0;
  // With a null target the call only tests whether the text is an address.
  if (inp) posix_memory(env).write_u32(inp, network_order(*a));
  return 1;
}

GuestAddr libc_inet_ntoa(Environment& env, uint32_t in) {
  PosixState& st = libc_posix_state(env);
  if (!st.ntoa_buffer) st.ntoa_buffer = mem_static_alloc(env, 16);
  std::string text;
  // The value is in network order, so the first part of the address is its low byte: 0x0100007F
  // gives 127.0.0.1.
  for (int i = 0; i < 4; i++) text += (i ? "." : "") + std::to_string((in >> (8 * i)) & 0xFF);
  posix_memory(env).write_cstr(st.ntoa_buffer, text);
  return st.ntoa_buffer;
}

constexpr int32_t kAfInet = 2, kAfInet6 = 30;
constexpr uint32_t kEnxio = 6, kEnospc = 28;

int32_t libc_inet_pton(Environment& env, int32_t af, GuestAddr text, GuestAddr out) {
  const std::string_view t = posix_memory(env).cstr_bytes(text);
  if (af == kAfInet) {
    // The strict parser gives the address bytes in the order they are stored, so no swap is
    // needed. Bad text returns 0 and leaves errno alone; only an unknown family returns -1.
    auto a = libc_parse_ipv4_strict(t);
    if (!a) return 0;
    posix_memory(env).write_bytes(out, *a);
    return 1;
  }
  if (af == kAfInet6) {
    auto a = libc_parse_ipv6(t);
    if (!a) return 0;
    posix_memory(env).write_bytes(out, *a);
    return 1;
  }
  return posix_fail(env, kEafnosupport);
}

// The text into the caller's buffer of `size` bytes; NULL with ENOSPC when it does not fit.
GuestAddr libc_inet_ntop(Environment& env, int32_t af, GuestAddr src, GuestAddr dst, uint32_t size) {
  const GuestMemory& mem = posix_memory(env);
  std::string text;
  if (af == kAfInet) {
    // Reads the address byte by byte in memory order, so no swap is needed.
    for (GuestAddr i = 0; i < 4; i++) text += (i ? "." : "") + std::to_string(mem.read_u8(src + i));
  } else if (af == kAfInet6) {
    std::array<uint8_t, 16> a;
    for (GuestAddr i = 0; i < 16; i++) a[i] = mem.read_u8(src + i);
    text = libc_format_ipv6(a);
  } else {
    posix_fail(env, kEafnosupport);
    return 0;
  }
  if (text.size() >= size) {
    posix_fail(env, kEnospc);
    return 0;
  }
  mem.write_cstr(dst, text);
  return dst;
}

// getnameinfo: no name server answers, so a host is its numeric form (127.0.0.1 and ::1 are
// "localhost", as the hosts file says) and NI_NAMEREQD fails with EAI_NONAME; a service is its
// name from the services file or its number.
int32_t libc_getnameinfo(Environment& env, GuestAddr sa, uint32_t salen, GuestAddr host, uint32_t hostlen,
                         GuestAddr serv, uint32_t servlen, int32_t flags) {
  constexpr int32_t kNiNumerichost = 0x2, kNiNamereqd = 0x4, kNiNumericserv = 0x8;
  constexpr int32_t kEaiFamily = 5, kEaiOverflow = 14;
  const GuestMemory& mem = posix_memory(env);
  const uint8_t family = mem.read_u8(sa + 1);
  // The family is the second byte of the address. A structure too short for its family, under 16
  // bytes for IPv4 or 28 for IPv6, gives the same error as an unknown family.
  if (!((family == kAfInet && salen >= 16) || (family == kAfInet6 && salen >= 28))) return kEaiFamily;
  // Both families keep the port at offset 2, high byte first.
  const uint16_t port = uint16_t(mem.read_u8(sa + 2) << 8 | mem.read_u8(sa + 3));
  // A null buffer or a zero length means the caller does not want the host; the service is treated
  // the same way below.
  if (host && hostlen) {
    std::string text;
    bool loopback;
    if (family == kAfInet) {
      for (GuestAddr i = 0; i < 4; i++) text += (i ? "." : "") + std::to_string(mem.read_u8(sa + 4 + i));
      // Any address whose first part is 127 counts as loopback, not just 127.0.0.1.
      loopback = mem.read_u8(sa + 4) == 127;
    } else {
      std::array<uint8_t, 16> a;
      // In the IPv6 structure the address starts at offset 8, after the port and the flow
      // information.
      for (GuestAddr i = 0; i < 16; i++) a[i] = mem.read_u8(sa + 8 + i);
      text = libc_format_ipv6(a);
      loopback = text == "::1";
    }
    // NI_NUMERICHOST keeps even a loopback address numeric. NI_NAMEREQD then fails whatever was
    // not turned into a name, including loopback when both flags are set.
    if (!(flags & kNiNumerichost) && loopback) text = "localhost";
    else if (flags & kNiNamereqd) return kEaiNoname;
    if (text.size() >= hostlen) return kEaiOverflow;
    mem.write_cstr(host, text);
  }
  if (serv && servlen) {
    std::string text = std::to_string(port);
    // The number is the starting text and is replaced when the table knows the port: 443 becomes
    // https, while 8080 stays 8080.
    if (!(flags & kNiNumericserv))
      for (const auto& [name, number] : kServices)
        if (number == port) text = name;
    // The host buffer may already be filled when this fails.
    if (text.size() >= servlen) return kEaiOverflow;
    mem.write_cstr(serv, text);
  }
  return 0;
}

// The classful parts of an IPv4 address (host order inside, network order outside).
uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }
uint32_t class_host_mask(uint32_t a) {
  return (a & 0x80000000u) == 0 ? 0x00FFFFFFu : (a & 0xC0000000u) == 0x80000000u ? 0x0000FFFFu : 0x000000FFu;
}
uint32_t libc_inet_lnaof(Environment&, uint32_t in) { return swap32(in) & class_host_mask(swap32(in)); }
uint32_t libc_inet_netof(Environment&, uint32_t in) {
  const uint32_t a = swap32(in), mask = class_host_mask(a);
  return (a & ~mask) >> (mask == 0x00FFFFFFu ? 24 : mask == 0x0000FFFFu ? 16 : 8);
}
uint32_t libc_inet_makeaddr(Environment&, uint32_t net, uint32_t host) {
  uint32_t a;
  // The size of the network number decides how far it moves up: 10 goes up 24 bits and 0xAC10 goes
  // up 16. Host bits that would reach into the network part are masked off, except in the last
  // case, where the network number already fills all four bytes.
  if (net < 128) a = (net << 24) | (host & 0x00FFFFFFu);
  else if (net < 65536) a = (net << 16) | (host & 0x0000FFFFu);
  else if (net < 16777216) a = (net << 8) | (host & 0x000000FFu);
  else a = net | host;
  return swap32(a);
}

// inet_network: up to four parts (decimal, octal after 0, hexadecimal after 0x), each at most
// 255, joined byte by byte; INADDR_NONE for anything else.
uint32_t libc_inet_network(Environment& env, GuestAddr text) {
  const std::string_view t = posix_memory(env).cstr_bytes(text);
  uint32_t parts[4], count = 0, value = 0;
  size_t i = 0;
  for (;;) {
    value = 0;
    uint32_t base = 10;
    bool digit = false;
    // The leading 0 counts as a digit, so a lone 0 is a complete part.
    if (i < t.size() && t[i] == '0') digit = true, base = 8, i++;
    if (i < t.size() && (t[i] == 'x' || t[i] == 'X')) base = 16, i++;
    for (; i < t.size(); i++) {
      const char c = t[i];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        if (base == 8 && c > '7') return 0xFFFFFFFFu;
        value = value * base + uint32_t(c - '0');
      } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
        // The letter f gives 'f' - 'a' + 10 = 15.
        value = value * 16 + uint32_t(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
      } else {
        break;
      }
      digit = true;
      // Testing after each digit also keeps the multiplication from overflowing, since the value
      // never goes beyond 255 * 16 + 15.
      if (value > 0xFF) return 0xFFFFFFFFu;
    }
    // Refuses an empty part, as in 1..2 or after a final dot, and a fifth part.
    if (!digit || count >= 4) return 0xFFFFFFFFu;
    if (i < t.size() && t[i] == '.') {
      parts[count++] = value;
      i++;
      continue;
    }
    // White space ends the text, and whatever follows it is not read.
    if (i < t.size() && !std::isspace(static_cast<unsigned char>(t[i]))) return 0xFFFFFFFFu;
    parts[count++] = value;
    break;
  }
  uint32_t out = 0;
  // Fewer than four parts are not padded: 10.1 gives 0x0A01, which is 2561. The result stays in
  // host order.
  for (uint32_t k = 0; k < count; k++) out = out << 8 | parts[k];
  return out;
}

// hstrerror: the resolver's error texts.
GuestAddr libc_hstrerror(Environment& env, int32_t error) {
  static constexpr std::string_view kTexts[] = {"Resolver Error 0 (no error)", "Unknown host",
                                                "Host name lookup failure", "Unknown server error",
                                                "No address associated with name"};
  // The range check keeps the index inside the five texts; negative codes get the general text
  // too.
  return libc_posix_static_text(env, error >= 0 && error <= 4 ? kTexts[error] : "Unknown resolver error");
}

// if_nameindex: the interfaces as (index, name) pairs up to a (0, NULL) pair, in one heap block
// with their names that if_freenameindex frees.
GuestAddr libc_if_nameindex(Environment& env) {
  std::vector<std::pair<uint32_t, std::string_view>> list;
  // Interface indices start at 1, and the first index without a name ends the list.
  for (uint32_t index = 1; auto name = libc_interface_name(index); index++) list.emplace_back(index, *name);
  // Room for one more pair than there are interfaces, then for each name with its terminator. Two
  // interfaces with three-letter names need 24 + 8 = 32 bytes.
  GuestSize size = GuestSize(8 * (list.size() + 1));
  for (const auto& [_, name] : list) size += GuestSize(name.size() + 1);
  const GuestAddr block = env_heap(env).alloc(size);
  const GuestMemory& mem = posix_memory(env);
  // The names start right after the closing pair, and each pair points at its own name.
  GuestAddr text = block + GuestAddr(8 * (list.size() + 1));
  for (size_t i = 0; i < list.size(); i++) {
    mem.write_u32(block + GuestAddr(8 * i), list[i].first);
    mem.write_u32(block + GuestAddr(8 * i + 4), text);
    mem.write_cstr(text, list[i].second);
    text += GuestAddr(list[i].second.size() + 1);
  }
  mem.write_u32(block + GuestAddr(8 * list.size()), 0);
  mem.write_u32(block + GuestAddr(8 * list.size() + 4), 0);
  return block;
}
void libc_if_freenameindex(Environment& env, GuestAddr list) {
  // One free is enough because the names live in the same block. A null list is accepted.
  if (list) env_heap(env).free(list);
}

// The in6_addr constants: :: and ::1.
template <uint8_t Last>
GuestAddr build_in6addr(Environment& env) {
  // The two constants differ only in their last byte, so that byte is the template argument and
  // each instance builds one symbol.
  GuestAddr at = mem_static_alloc(env, 16);
  posix_memory(env).fill(at, 0, 16);
  posix_memory(env).write_u8(at + 15, Last);
  return at;
}

// The resolver's database calls: there is no host database to open or close.
void libc_sethostent(Environment&, int32_t) {}
void libc_endhostent(Environment&) {}

// The resolver's error line: the resolver never ran, so its error is "no error".
void libc_herror(Environment& env, GuestAddr prefix) {
  std::string line;
  if (prefix) {
    const std::string_view p = posix_memory(env).cstr_bytes(prefix);
    // The colon is written only after a prefix that is neither null nor empty.
    if (!p.empty()) line = std::string(p) + ": ";
  }
  libc_write_host_stderr(line + "Resolver Error 0 (no error)\n");
}

// An Ethernet address as six hexadecimal bytes without leading zeros, in one buffer reused by
// every call.
GuestAddr libc_ether_ntoa(Environment& env, GuestAddr address) {
  PosixState& st = libc_posix_state(env);
  // Six two-digit bytes and five colons are 17 characters, plus the terminator.
  if (!st.ether_buffer) st.ether_buffer = mem_static_alloc(env, 18);
  std::string text;
  for (GuestAddr i = 0; i < 6; i++) {
    const uint8_t b = posix_memory(env).read_u8(address + i);
    if (i) text += ':';
    text += hex_digits(b);
  }
  posix_memory(env).write_cstr(st.ether_buffer, text);
  return st.ether_buffer;
}

int32_t libc_getifaddrs(Environment& env, GuestAddr ifap) {
  const GuestMemory& mem = posix_memory(env);
  GuestHeap& heap = env_heap(env);
  // Two 28-byte records, lo0 followed by en0. Each name block holds three letters and a
  // terminator.
  GuestAddr lo = heap.alloc(28), en = heap.alloc(28);
  GuestAddr lo_name = heap.alloc(4), en_name = heap.alloc(4);
  GuestAddr lo_addr = heap.alloc(16), lo_mask = heap.alloc(16), en_addr = heap.alloc(20);
  mem.write_cstr(lo_name, "lo0");
  mem.write_cstr(en_name, "en0");
  write_sockaddr_in(mem, lo_addr, 0, 0x7F000001);
  write_sockaddr_in(mem, lo_mask, 0, 0xFF000000);
  // A link-layer address (sockaddr_dl): length 20, family AF_LINK (18), interface index 2, a name
  // of 3 bytes and an address of 6, then the name and the address bytes.
  const uint8_t dl[20] = {20, 18, 2, 0, 6, 3, 6, 0, 'e', 'n', '0', 0x02, 0x1a, 0x7d, 0x5c, 0x3e, 0x91, 0, 0, 0};
  mem.write_bytes(en_addr, dl);
  // In order: next, name, flags, address, netmask, destination, data. The flags of lo0 include
  // IFF_UP (1); those of en0 do not, and en0 carries no IP address, which fits an offline device.
  const uint32_t lo_words[7] = {en, lo_name, 0x8049, lo_addr, lo_mask, 0, 0};
  const uint32_t en_words[7] = {0, en_name, 0x8802, en_addr, 0, 0, 0};
  for (GuestAddr i = 0; i < 7; i++) {
    mem.write_u32(lo + 4 * i, lo_words[i]);
    mem.write_u32(en + 4 * i, en_words[i]);
  }
  // All seven blocks are recorded under the head of the list, so freeing does not have to follow
  // guest pointers that the app may have changed.
  libc_posix_state(env).ifaddrs_lists[lo] = {lo, en, lo_name, en_name, lo_addr, lo_mask, en_addr};
  mem.write_u32(ifap, lo);
  return 0;
}

void libc_freeifaddrs(Environment& env, GuestAddr ifa) {
  auto& lists = libc_posix_state(env).ifaddrs_lists;
  auto it = lists.find(ifa);
  // A pointer that is not the head of a live list is ignored, where libc_freeaddrinfo reports a
  // guest crash.
  if (it == lists.end()) return;
  // The blocks are freed before the entry is erased, because the loop reads the entry's own
  // vector.
  for (GuestAddr b : it->second) env_heap(env).free(b);
  lists.erase(it);
}

uint32_t libc_if_nametoindex(Environment& env, GuestAddr name) {
  return libc_interface_index(posix_memory(env).cstr_bytes(name));
}

// The name of an interface index into the caller's buffer (IF_NAMESIZE, 16 bytes); NULL with
// ENXIO for an index no interface has.
GuestAddr libc_if_indextoname(Environment& env, uint32_t index, GuestAddr name) {
  auto n = libc_interface_name(index);
  if (!n) {
    posix_fail(env, kEnxio);
    return 0;
  }
  posix_memory(env).write_cstr(name, *n);
  return name;
}

int32_t libc_gethostname(Environment& env, GuestAddr name, uint32_t size) {
  const std::string_view host = env_ipad(env) ? "iPad" : "iPhone";
  // Equality fails because the terminator needs a byte: iPhone has 6 characters and needs a size
  // of 7.
  if (size <= host.size()) return posix_fail(env, kEnametoolong);
  posix_memory(env).write_cstr(name, host);
  return 0;
}

// Several functions here take fewer parameters than the guest passes, because the remaining
// arguments do not affect the answer. The three entries marked leaf compute from their arguments
// alone and do not use the environment.
constexpr HostFunctionEntry kSocketTable[] = {
    {"_socket", host_fn<&libc_socket>},
    {"_connect", host_fn<&libc_connect>},
    {"_sendto", host_fn<&libc_sendto>},
    {"_send", host_fn<&libc_send>},
    {"_recv", host_fn<&libc_recv>},
    {"_sendmsg", host_fn<&libc_sendmsg>},
    {"_recvmsg", host_fn<&libc_recvmsg>},
    {"_shutdown", host_fn<&libc_not_connected>},
    {"_getpeername", host_fn<&libc_not_connected>},
    {"_bind", host_fn<&libc_bind>},
    {"_listen", host_fn<&libc_listen>},
    {"_accept", host_fn<&libc_accept>},
    {"_recvfrom", host_fn<&libc_recvfrom>},
    {"_setsockopt", host_fn<&libc_setsockopt>},
    {"_getsockopt", host_fn<&libc_getsockopt>},
    {"_getsockname", host_fn<&libc_getsockname>},
    {"_select", host_fn<&libc_select>},
    {"_poll", host_fn<&libc_poll>},
    {"_pselect", host_fn<&libc_pselect>},
    {"_gethostbyname", host_fn<&libc_gethostbyname>},
    {"_gethostbyname2", host_fn<&libc_gethostbyname2>},
    {"_gethostbyaddr", host_fn<&libc_gethostbyaddr>},
    {"_getservbyname", host_fn<&libc_getservbyname>},
    {"_getservbyport", host_fn<&libc_getservbyport>},
    {"_getprotobyname", host_fn<&libc_getprotobyname>},
    {"_getprotobynumber", host_fn<&libc_getprotobynumber>},
    {"_getaddrinfo", host_fn<&libc_getaddrinfo>},
    {"_freeaddrinfo", host_fn<&libc_freeaddrinfo>},
    {"_gai_strerror", host_fn<&libc_gai_strerror>},
    {"_inet_addr", host_fn<&libc_inet_addr>},
    {"_inet_aton", host_fn<&libc_inet_aton>},
    {"_inet_ntoa", host_fn<&libc_inet_ntoa>},
    {"_getifaddrs", host_fn<&libc_getifaddrs>},
    {"_freeifaddrs", host_fn<&libc_freeifaddrs>},
    {"_if_nametoindex", host_fn<&libc_if_nametoindex>},
    {"_if_indextoname", host_fn<&libc_if_indextoname>},
    {"_inet_pton", host_fn<&libc_inet_pton>},
    {"_inet_ntop", host_fn<&libc_inet_ntop>},
    {"_sethostent", host_fn<&libc_sethostent>},
    {"_endhostent", host_fn<&libc_endhostent>},
    {"_herror", host_fn<&libc_herror>},
    {"_hstrerror", host_fn<&libc_hstrerror>},
    {"_getnameinfo", host_fn<&libc_getnameinfo>},
    {"_inet_lnaof", host_fn<&libc_inet_lnaof>, HostCallKind::leaf},
    {"_inet_netof", host_fn<&libc_inet_netof>, HostCallKind::leaf},
    {"_inet_makeaddr", host_fn<&libc_inet_makeaddr>, HostCallKind::leaf},
    {"_inet_network", host_fn<&libc_inet_network>},
    {"_if_nameindex", host_fn<&libc_if_nameindex>},
    {"_if_freenameindex", host_fn<&libc_if_freenameindex>},
    {"_ether_ntoa", host_fn<&libc_ether_ntoa>},
    {"_gethostname", host_fn<&libc_gethostname>},
};

// Each entry names the builder that allocates and fills the constant and returns its guest
// address.
constexpr DataSymbolEntry kSocketData[] = {
    {"_in6addr_any", &build_in6addr<0>},
    {"_in6addr_loopback", &build_in6addr<1>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_socket_functions() { return kSocketTable; }
std::span<const DataSymbolEntry> libc_socket_data_symbols() { return kSocketData; }

}  // namespace vh
