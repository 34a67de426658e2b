// The dispatch library's part of the Environment.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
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
};

}  // namespace vh
