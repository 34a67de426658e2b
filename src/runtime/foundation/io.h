// Foundation's byte channels: NSInputStream and NSOutputStream over files, data, growing memory
// and app buffers, with their delegates, properties and run-loop events; NSFileHandle over host
// files, the standard streams and the null device; NSPort's bookkeeping and NSRunLoop's port
// methods; and the I/O counter that numbers handles, ports and unique strings.
//
// Every host file is opened through the guest file system (libc_open_host_file), never by a
// host path the app chose. The records below are the one state of each kind of object; the
// constructors, delegates and scheduling build and read the same records.
//
// Stream events are only queued (as bits of pending_events) by the stream operations; the main
// run loop's pass delivers them through ns_io_run_loop_step, which the first scheduled stream
// (or the first file-handle handler) installs as the pass's hook.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// An open host file descriptor, closed when dropped.
class HostFd {
 public:
  HostFd() = default;
  explicit HostFd(int fd) : fd_(fd) {}
  HostFd(HostFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  HostFd& operator=(HostFd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  ~HostFd() { reset(); }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void reset();

 private:
  int fd_ = -1;
};

// ---- streams ----

struct NsStreamFileBacking {
  HostFd file;  // absent until open and after close
  std::string path;
  bool append = false;
  bool for_writing = false;  // set for output streams
};
struct NsStreamDataBacking {
  std::vector<uint8_t> bytes;
  size_t position = 0;
};
struct NsStreamMemoryBacking {
  std::vector<uint8_t> bytes;
};
struct NsStreamBufferBacking {
  GuestAddr address = 0;
  uint32_t capacity = 0;
  uint32_t used = 0;
};
using NsStreamBacking =
    std::variant<NsStreamFileBacking, NsStreamDataBacking, NsStreamMemoryBacking, NsStreamBufferBacking>;

// NSStreamStatus values the stream operations set.
enum : uint32_t { kNsStreamNotOpen = 0, kNsStreamOpen = 2, kNsStreamAtEnd = 5, kNsStreamClosed = 6, kNsStreamError = 7 };
// NSStreamEvent bits.
enum : uint32_t {
  kNsStreamEventOpenCompleted = 1,
  kNsStreamEventHasBytes = 2,
  kNsStreamEventHasSpace = 4,
  kNsStreamEventError = 8,
  kNsStreamEventEnd = 16,
};

// The host state of an NSInputStream or NSOutputStream.
struct NsStreamState {
  NsStreamBacking backing;
  std::vector<std::pair<GuestAddr, GuestAddr>> properties;  // (key copy, retained value)
  uint32_t status = kNsStreamNotOpen;
  GuestAddr delegate = 0;  // not retained; 0: the stream itself
  GuestAddr error = 0;     // retained NSError, or 0
  uint32_t pending_events = 0;
  bool scheduled = false;
  bool input = false;
};
VH_HOST_STATE_ACCESSORS(NsStreamState, nsstream)

// ---- file handles ----

// Sources of a file handle.
enum : int32_t {
  kNsFileHandleStdin = 0,
  kNsFileHandleStdout = 1,
  kNsFileHandleStderr = 2,
  kNsFileHandleNull = 3,
  kNsFileHandleHostFile = -1,
};

// The host state of an NSFileHandle. A handle without one behaves as the default state, a null
// device with descriptor -1 (ns_file_handle_state attaches it).
struct NsFileHandleState {
  HostFd file;  // present for a host-file source until closeFile
  int32_t source = kNsFileHandleNull;
  int32_t descriptor = -1;
};
VH_HOST_STATE_ACCESSORS(NsFileHandleState, nsfilehandle)

// ---- ports ----

struct NsPortState {
  uint32_t port_number = 0;
  GuestAddr delegate = 0;  // not retained
  bool valid = true;
};
VH_HOST_STATE_ACCESSORS(NsPortState, nsport)

// One entry of scheduled_ports. Only addPort:forMode: takes a retain, and only such an entry
// gives one back when removePort:forMode: removes it.
struct ScheduledPort {
  GuestAddr port = 0;
  bool retained = false;
};

// A file handle's readabilityHandler and writeabilityHandler (block copies), and for each the
// operation of its call in flight (retained; 0 once it has been seen to end).
struct NsFileHandleHandlers {
  GuestAddr readability = 0, writeability = 0;
  GuestAddr reading = 0, writing = 0;
};

// Foundation I/O's part of the Environment.
struct FoundationIoState {
  uint64_t handle_counter = 0;  // raised for each file handle, port and unique string
  GuestAddr file_manager = 0;   // the shared NSFileManager, permanent, 0 until made
  GuestAddr process_info = 0;   // the shared NSProcessInfo, permanent, 0 until made
  std::optional<std::string> process_name;  // set by -[NSProcessInfo setProcessName:]
  std::vector<GuestAddr> scheduled_streams;   // in scheduling order, one retain each
  std::vector<ScheduledPort> scheduled_ports;  // in the order added
  std::map<uint32_t, GuestAddr> ports_by_number;  // every live port with a number, not retained
  std::map<GuestAddr, NsFileHandleHandlers> handle_handlers;  // by handle, not retained
  GuestAddr handler_queue = 0;  // the NSOperationQueue the handlers run on, permanent, 0 until made
};
FoundationIoState& env_foundation_io(Environment& env);

// Raises handle_counter by one and answers its new value.
uint64_t ns_io_next_counter(Environment& env);

// Opens the host file behind a guest path for a file handle: the path must map, the item must
// exist, writing needs a writable mapping; opened with exactly the asked access, never created
// or truncated.
std::optional<HostFd> ns_file_handle_open_host_file(Environment& env, std::string_view path, bool read, bool write);
// A new autoreleased handle of class cls on the opened file (descriptor 100 + counter), or nil.
GuestAddr ns_file_handle_for_path(Environment& env, GuestAddr cls, std::string_view path, bool read, bool write);
// The same for a URL: a file URL's path (isFileURL and path are asked of it), else the empty
// path; a failure also writes an NSCocoaErrorDomain error 4 through error_out when it is given.
GuestAddr ns_file_handle_for_url(Environment& env, GuestAddr cls, GuestAddr url, GuestAddr error_out, bool read,
                                 bool write);
// The handle's state, the default one attached when it has none (or another kind).
NsFileHandleState& ns_file_handle_state(Environment& env, GuestAddr handle);
// Reads from a host-file handle: everything to the end, or at most `limit` bytes; other sources
// give nothing; a closed handle raises NSFileHandleOperationException.
std::vector<uint8_t> ns_file_handle_read(Environment& env, GuestAddr handle, bool limited, uint32_t limit);
// Seeks a host-file handle (origin 0 start, 1 end, 2 current); the new position or 0.
uint64_t ns_file_handle_seek(Environment& env, GuestAddr handle, int origin, int64_t offset);
// The handle's host descriptor; -1 for the fixed sources; a closed host-file handle raises
// NSFileHandleOperationException with the reason given.
int ns_file_handle_fd_or_raise(Environment& env, GuestAddr handle, std::string_view reason);
// ns_file_handle_read's bytes as a new autoreleased NSData (what readDataOfLength: and
// readDataToEndOfFile answer).
GuestAddr ns_file_handle_read_data(Environment& env, GuestAddr handle, bool limited, uint32_t limit);

// Everything an input stream gives, read with read:maxLength: sent to it (any class) until it
// answers 0 or less; an endless stream stops with the guest heap's own exhaustion once the bytes
// could no longer fit one NSData. Nil gives nothing.
std::vector<uint8_t> ns_stream_read_all(Environment& env, GuestAddr stream);
// Writes the bytes to an output stream with write:maxLength: sent to it (any class), as often as
// it takes: the count written, or -1 when a write answered 0 or less before the end.
int64_t ns_stream_write_all(Environment& env, GuestAddr stream, std::span<const uint8_t> bytes);
// The error for a failed ns_stream_write_all: the stream's streamError when it has one, else a new
// NSCocoaErrorDomain error 512 (both autoreleased).
GuestAddr ns_stream_write_error(Environment& env, GuestAddr stream);

// The run-loop step: every scheduled stream's pending events, taken and sent to its delegate
// (the stream itself when none) as stream:handleEvent:, bit by bit from 1 to 16; then each file
// handle's readability and writeability handler whose last call has ended is called again.
void ns_io_run_loop_step(Environment& env);

std::span<const HostClassDescriptor> foundation_io_classes();
// The run-loop side (io_runloop.cpp): NSStream's and NSPort's scheduling, NSPort's invalidate
// and dealloc, NSRunLoop's addPort:forMode: and removePort:forMode:, NSFileHandle's background
// reads, waits and accepts.
std::span<const HostCategoryDescriptor> foundation_io_categories();

}  // namespace vh
