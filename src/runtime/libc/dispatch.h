// The guest's dispatch library: queues and their work items, delayed work, time values,
// queue-specific values, suspension, groups, semaphores, once and timer sources.
//
// Nothing runs in parallel. Main-queue work becomes entries of the main run loop's deferred-work
// queue; other queues' work runs on detached secondary guest threads (workers): one per idle
// serial queue, which takes the queue's items one after the other, and one per item of a
// concurrent queue. Delayed work and timer sources are checked once per main run-loop pass.
//
// Dispatch objects are guest-heap blocks whose first word is their class (OS_dispatch_queue,
// _group, _semaphore, _source); a block is freed with its host record when the last reference
// goes, except the main and global queues, which live for the whole run.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// One unit of work of a queue.
struct DispatchWorkItem {
  enum class Kind : uint8_t { Block = 0, Function = 1, GroupBlock = 2, GroupFunction = 3, BlockWords = 4 };
  Kind kind = Kind::Block;
  uint32_t word1 = 0;  // block or function
  uint32_t word2 = 0;  // context (1, 3) or group (2)
  uint32_t word3 = 0;  // group (3)
  bool barrier = false;  // runs alone on a concurrent queue the app made
  std::vector<uint32_t> words = {};  // BlockWords: the block's arguments after itself, at most three
  uint32_t done_token = 0;      // when not 0, libdispatch_item_done hears of the item's end
};

// A time value as a deadline in run-loop seconds; none for ~0 (forever).
std::optional<double> libdispatch_time_to_deadline(uint64_t when, double now, double wall_ns);
// dispatch_time's arithmetic with the monotonic clock read as now_ns.
uint64_t libdispatch_time_add(uint64_t when, int64_t delta, int64_t now_ns);

GuestAddr libdispatch_make_queue(Environment& env, std::string_view label, bool serial, bool main);
GuestAddr libdispatch_main_queue(Environment& env);
void libdispatch_enqueue(Environment& env, GuestAddr queue, DispatchWorkItem item);
void libdispatch_retain_object(Environment& env, GuestAddr object);
void libdispatch_release_object(Environment& env, GuestAddr object);
// Appends delayed work: the item is submitted to the queue by the first pass at or after due.
void libdispatch_after(Environment& env, double due, GuestAddr queue, DispatchWorkItem item);
// The dispatch step of every main run-loop pass: due delayed work and timer sources.
void libdispatch_fire_timers(Environment& env);
// The earliest due time of delayed work and of the timer sources that could fire.
std::optional<double> libdispatch_next_wakeup(Environment& env);
void libdispatch_group_leave(Environment& env, GuestAddr group);
bool libdispatch_semaphore_try_take(Environment& env, GuestAddr semaphore);
// An item that carried a done token has run (on a worker, or as a main-thread deferred entry).
void libdispatch_item_done(Environment& env, uint32_t token);

// The file functions tell the vnode sources what they did to a file (the DISPATCH_VNODE_* bits:
// 0x1 delete, 0x2 write, 0x4 extend, 0x8 attrib, 0x10 link, 0x20 rename), by host descriptor or
// host path; they ask first whether any source watches, so an app without one pays a test.
bool libdispatch_watching_files(Environment& env);
void libdispatch_file_event(Environment& env, int host_fd, uint32_t events);
// A write or truncation: the file's size before it (-1 when no source watches), then the event
// with extend added when the file grew.
int64_t libdispatch_size_before_change(Environment& env, int host_fd);
void libdispatch_file_changed(Environment& env, int host_fd, int64_t size_before, uint32_t events);
// A path's file is looked up before the function changes it (nothing when no source watches),
// and told of the change once it succeeded.
struct DispatchFileId {
  uint64_t device = 0, inode = 0;
};
std::optional<DispatchFileId> libdispatch_watched_file(Environment& env, const char* host_path);
void libdispatch_file_id_event(Environment& env, std::optional<DispatchFileId> file, uint32_t events);
inline constexpr uint32_t kVnodeDelete = 0x1, kVnodeWrite = 0x2, kVnodeExtend = 0x4, kVnodeAttrib = 0x8,
                          kVnodeLink = 0x10, kVnodeRename = 0x20;
// A signal sent to the process (raise, kill): the signal sources of that number count it, before
// its action runs.
void libdispatch_signal_sent(Environment& env, int32_t sig);

std::span<const HostFunctionEntry> libc_dispatch_functions();
std::span<const DataSymbolEntry> libc_dispatch_data_symbols();
std::span<const HostClassDescriptor> libc_dispatch_classes();

}  // namespace vh
