// The dispatch library's part of the Environment.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/libc/dispatch.h"

namespace vh {

struct DispatchQueueState {
  std::string label;
  std::deque<DispatchWorkItem> pending;  // held back: serial queue busy, or queue suspended
  bool busy = false;                     // a worker of this serial queue (or an inline sync) runs
  uint32_t worker = 0;
  uint32_t refs = 1;
  GuestAddr target = 0;  // consulted only by dispatch_get_specific
  bool serial = true;
  bool main = false;
  GuestAddr label_copy = 0;  // the C string handed out by dispatch_queue_get_label, made once
  uint32_t pooled = 0;       // items of this concurrent queue waiting in the worker pool's list
  uint32_t running = 0;      // items of this concurrent queue running on pool workers
  bool barrier_running = false;  // a barrier item of this concurrent queue runs
};

struct DispatchNotifyItem {
  GuestAddr queue = 0;  // retained until submitted
  DispatchWorkItem item;
};

struct DispatchGroupState {
  std::vector<DispatchNotifyItem> notify;
  uint32_t count = 0;
  uint32_t refs = 1;
};

struct DispatchSemaphoreState {
  int64_t value = 0;
  uint32_t refs = 1;
};

struct DispatchSourceState {
  bool armed = false;
  double next_fire = 0;
  bool repeating = false;
  double interval = 0.0001;
  GuestAddr queue = 0;  // retained while the record lives
  GuestAddr handler = 0;
  uint32_t suspension = 1;
  uint32_t refs = 1;
  GuestAddr cancel_handler = 0;
  uint32_t data = 0;
  bool cancelled = false;
  // The function forms of the handlers, called with the source's context.
  GuestAddr handler_function = 0, cancel_function = 0;
  uint32_t handle = 0, mask = 0;
  // A data source (DISPATCH_SOURCE_TYPE_DATA_ADD or _OR): what merges gathered since its handler
  // was last submitted.
  enum class DataMerge : uint8_t { none, add, bit_or } merge = DataMerge::none;
  uint32_t merged = 0;
  bool merged_pending = false;
  // What the source watches. Read and write sources ask their descriptor at each pass; vnode,
  // signal and process sources gather events into `merged` as they come.
  enum class Type : uint8_t { timer, data_add, data_or, read, write, vnode, signal, proc, mach_recv, mach_send };
  Type type = Type::timer;
  uint64_t file_device = 0, file_inode = 0;  // a vnode source's file
  // The registration handler runs once, when the source is first resumed.
  GuestAddr registration_handler = 0, registration_function = 0;
  bool registered = false;
  bool in_flight = false;  // a read or write source's handler was submitted and has not run yet
};

// What an item's done token stands for.
struct DispatchDoneHook {
  GuestAddr source = 0;   // a source whose handler ran
  GuestAddr channel = 0;  // an I/O channel whose step ran
  std::vector<GuestAddr> releases;  // dispatch objects the item held
};

// A stretch of guest memory that data objects share, and how it ends when the last of them goes:
// a copy the library made or a buffer the app gave with the free destructor is freed, an app's
// destructor block is submitted to its queue.
struct DispatchDataLeaf {
  GuestAddr bytes = 0;
  uint32_t size = 0;
  enum class End : uint8_t { keep, free, block } end = End::keep;
  GuestAddr destructor = 0;  // the block copy (End::block)
  GuestAddr queue = 0;       // where it runs, retained
  uint32_t users = 0;        // pieces of data objects that refer to it
};
struct DispatchDataPiece {
  uint32_t leaf = 0;
  uint32_t offset = 0, size = 0;  // within the leaf
};
struct DispatchDataState {
  std::vector<DispatchDataPiece> pieces;
  uint32_t size = 0;
  uint32_t refs = 1;
};

// One operation of an I/O channel, run step by step: a read delivers what it has read at each
// step, a write what remains to write, a barrier runs once; the last step says done.
struct DispatchIoOp {
  enum class Kind : uint8_t { read, write, barrier } kind = Kind::read;
  int64_t offset = 0;     // a random-access channel's position for the next step
  uint64_t left = 0;      // bytes still to read (~0: to the end)
  GuestAddr data = 0;     // a write's data still to write (one reference), or 0
  GuestAddr queue = 0;    // the handler's queue, retained
  GuestAddr handler = 0;  // the block copy
  bool finished = false;  // its last step was submitted
  bool cancelled = false;  // the channel was closed (or stopped) before it ran
};

struct DispatchIoState {
  int32_t fd = -1;
  bool owns_fd = false;  // opened for a path: closed with the channel
  bool random = false;
  int64_t start = 0;     // a random-access channel's offsets count from here
  std::string path;      // create_with_path: opened at the first operation
  int32_t oflag = 0;
  uint32_t mode = 0;
  int32_t open_error = 0;
  GuestAddr queue = 0;    // the channel's queue (barriers, the cleanup handler), retained
  GuestAddr cleanup = 0;  // the cleanup handler's block copy, or 0
  uint64_t low_water = ~0ull, high_water = ~0ull;
  uint64_t interval_ns = 0;
  std::deque<DispatchIoOp> ops;
  bool step_pending = false;  // a step of the first operation is submitted and has not run
  bool closing = false, cleaned = false;
  uint32_t refs = 1;  // 0 once the app let it go: it ends when its operations have
};


struct DispatchAfterEntry {
  double due = 0;
  GuestAddr queue = 0;  // retained until submitted
  DispatchWorkItem item;
};

struct DispatchSemaphoreWait {
  GuestAddr semaphore = 0;
  std::optional<double> deadline;
};

struct DispatchState {
  std::map<GuestAddr, DispatchQueueState> queues;
  std::map<GuestAddr, DispatchGroupState> groups;
  std::map<GuestAddr, DispatchSemaphoreState> semaphores;
  std::map<GuestAddr, DispatchSourceState> sources;
  std::map<int32_t, GuestAddr> global_queues;
  std::map<uint32_t, GuestAddr> worker_queues;  // thread id -> the queue whose item it runs
  std::map<uint32_t, DispatchWorkItem> worker_items;
  // The worker pool of the concurrent queues (global and created): items in submission order,
  // and the pool's worker threads, each taking the next item when its own returns.
  std::deque<std::pair<GuestAddr, DispatchWorkItem>> pool_pending;
  std::set<uint32_t> pool_workers;
  std::map<GuestAddr, uint32_t> suspensions;  // objects other than sources
  std::map<std::pair<GuestAddr, uint32_t>, uint32_t> specific;
  // Pending dispatch_after work by (due time, order of appending): the earliest is first, and
  // entries due together keep the order in which they were appended.
  std::map<std::pair<double, uint64_t>, DispatchAfterEntry> after;
  uint64_t after_appended = 0;
  std::map<uint32_t, uint64_t> sync_tickets;
  std::map<uint32_t, double> group_waits;
  std::map<uint32_t, DispatchSemaphoreWait> semaphore_waits;
  std::vector<std::pair<GuestAddr, uint32_t>> once_running;  // (predicate, thread) of running blocks
  GuestAddr main_queue = 0;
  GuestAddr worker_done = 0;
  GuestAddr source_type_timer = 0;
  GuestAddr source_type_data_add = 0, source_type_data_or = 0;
  // dispatch_set_context and dispatch_set_finalizer_f, by object.
  std::map<GuestAddr, GuestAddr> contexts, finalizers;
  GuestAddr attr_concurrent = 0;
  GuestAddr empty_label = 0;
  // The other source types, each a marker block made on first use.
  GuestAddr source_types[7] = {};  // read, write, vnode, signal, proc, mach_recv, mach_send
  uint32_t vnode_sources = 0;      // live vnode sources, for the file functions' first test
  std::map<uint32_t, DispatchDoneHook> done_hooks;
  uint32_t next_done_token = 1;
  // Data objects and the memory they share; the empty data object and the free destructor.
  std::map<GuestAddr, DispatchDataState> datas;
  std::map<uint32_t, DispatchDataLeaf> leaves;
  uint32_t next_leaf = 1;
  GuestAddr data_empty = 0, destructor_free = 0, destructor_free_block = 0;
  std::map<GuestAddr, DispatchIoState> channels;
};

DispatchState& libdispatch_state(Environment& env);
// A new zero-filled dispatch object of the class, in the guest heap; its end, with its context
// and finalizer.
GuestAddr libdispatch_make_object(Environment& env, std::string_view class_name, GuestSize size);
void libdispatch_free_object(Environment& env, GuestAddr object);
GuestAddr libdispatch_global_queue(Environment& env, int32_t identifier);
// A token for an item, whose end libdispatch_item_done then reports to the hook.
uint32_t libdispatch_done_token(Environment& env, DispatchDoneHook hook);

}  // namespace vh
