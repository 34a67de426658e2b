// The POSIX layer's process state beyond the descriptor table: memory mappings, asynchronous
// reads, directory streams, the name-resolution lists, extended attributes, the Mach ports and
// the dynamic loader's handles. Held by LibcState::posix; only the C library's modules read it.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

struct MemoryMapping {
  int host_fd = -1;  // a duplicate of the descriptor's host file; -1 for an anonymous mapping
  uint64_t offset = 0;
  uint32_t length = 0;  // as given, not rounded
  bool shared = false;
  GuestAddr block = 0;  // the guest heap block that holds the region
};

struct AioRecord {
  int32_t result = -1;
  uint32_t error = 0;
};

struct DirectoryListingEntry {
  std::string name;
  uint8_t type = 8;
};

struct DirectoryStream {
  std::vector<DirectoryListingEntry> entries;
  size_t position = 0;
  GuestAddr dirent_buffer = 0;
  std::string path;  // the folder's normalised guest path
  int32_t fd = -1;   // the descriptor dirfd answers (made on its first call, closed by closedir)
};

struct ExceptionPortEntry {
  uint32_t mask = 0, port = 0, behavior = 0, flavor = 0;
};

struct PosixState {
  // Descriptors and files.
  std::map<GuestAddr, MemoryMapping> mappings;  // by region address
  std::map<GuestAddr, AioRecord> aio;           // by aiocb address

  // Directory streams by DIR handle.
  std::map<GuestAddr, DirectoryStream> dirs;

  // Paths: (path text as given, attribute name) -> value.
  std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> xattrs;
  GuestAddr basename_buffer = 0;
  GuestAddr dirname_buffer = 0;
  uint32_t umask = 022;

  // Name resolution: getaddrinfo lists (first entry -> every addrinfo of the list), getifaddrs
  // lists (head -> its seven blocks), and the records and texts made once per distinct value.
  std::map<GuestAddr, std::vector<GuestAddr>> addrinfo_lists;
  std::map<GuestAddr, std::vector<GuestAddr>> ifaddrs_lists;
  std::map<std::string, GuestAddr> servents;  // by service name
  std::map<std::string, GuestAddr> protoents;  // by protocol name
  GuestAddr ntoa_buffer = 0;
  GuestAddr ether_buffer = 0;  // ether_ntoa's text, made on its first call

  // Texts handed out in static data (getaddrinfo's and Mach's error texts, dladdr's names): one
  // copy per distinct text, handed out again on every later call.
  std::map<std::string, GuestAddr, std::less<>> static_texts;

  // System information: architecture records by (cpu type, stored subtype).
  std::map<std::pair<int32_t, int32_t>, GuestAddr> arch_records;
  GuestAddr local_arch = 0;

  // Mach: message queues by port name, reply ports by thread id, blocked receives by
  // (thread id, port) with their deadline, the exception ports, memory handed out by the Mach
  // calls (address -> size), and the error texts by code.
  std::map<uint32_t, std::deque<std::vector<uint8_t>>> ports;
  std::map<uint32_t, uint32_t> reply_ports;
  std::map<std::pair<uint32_t, uint32_t>, double> receive_waits;
  std::vector<ExceptionPortEntry> exception_ports;
  std::map<GuestAddr, uint32_t> mach_allocations;

  // Dynamic loading: handles by the exact path, the last unread error, the error buffer and the
  // image name.
  std::map<std::string, GuestAddr> dlopen_handles;
  std::optional<std::string> dlerror_text;
  GuestAddr dlerror_buffer = 0;
  GuestAddr image_name = 0;
};

PosixState& libc_posix_state(Environment& env);
// The static-data copy of a text (NUL-terminated), made on its first request.
GuestAddr libc_posix_static_text(Environment& env, std::string_view text);

}  // namespace vh
