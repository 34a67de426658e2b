// Streams, ports and file handles in the run loop: NSStream's scheduling and the main run loop's
// delivery of stream events, NSPort's run-loop bookkeeping and NSRunLoop's port methods, and
// NSFileHandle's background reads, waits and accepts. These are host categories on the classes of
// io.cpp, so the stream and file-handle core links without the run loop.
//
// A background operation does its work at once: every handle here is a file, a standard stream
// or the null device, which never keep a reader waiting (a standard stream and the null device
// read nothing). Its notification, with the handle as its object, is posted from the run loop of
// the thread that asked, at that run loop's next pass, as a background thread's completion
// would arrive. The modes are taken as given: the run loops here run every source in every mode.
//
// Ports are only recorded: nothing is ever delivered to a port. Each entry of scheduled_ports
// knows whether addPort:forMode: took a retain for it, and only such an entry gives one back.
#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/notification.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/ops.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/runloop.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

NsStreamState* stream_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsstream(objc_runtime(env), obj) : nullptr;
}

// ---- streams ----

void NSStream_scheduleInRunLoop(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  NsStreamState* s = stream_of(env, self);
  if (!s || s->scheduled) return;
  s->scheduled = true;
  objc_retain(env, self);
  env_foundation_io(env).scheduled_streams.push_back(self);
  ns_run_loop_state(env).ns_io_run_loop_step = &ns_io_run_loop_step;
}
void NSStream_removeFromRunLoop(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  NsStreamState* s = stream_of(env, self);
  if (!s || !s->scheduled) return;
  s->scheduled = false;
  std::erase(env_foundation_io(env).scheduled_streams, self);
  objc_release(env, self);
}

// ---- ports ----

std::vector<ScheduledPort>& scheduled_ports(Environment& env) { return env_foundation_io(env).scheduled_ports; }
bool port_listed(Environment& env, GuestAddr port) {
  return std::ranges::any_of(scheduled_ports(env), [port](const ScheduledPort& e) { return e.port == port; });
}
// Removes every entry of the port; whether one of them held a retain.
bool unlist_port(Environment& env, GuestAddr port) {
  bool retained = false;
  std::erase_if(scheduled_ports(env), [&](const ScheduledPort& e) {
    if (e.port != port) return false;
    retained = retained || e.retained;
    return true;
  });
  return retained;
}

void NSPort_scheduleInRunLoop(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  if (!port_listed(env, self)) scheduled_ports(env).push_back({self, false});
}
// Neither this nor invalidate gives back a retain that addPort:forMode: took.
void NSPort_removeFromRunLoop(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  unlist_port(env, self);
}
void NSPort_invalidate(Environment& env, GuestAddr self, GuestAddr) {
  if (NsPortState* p = objc_host_object_get_nsport(objc_runtime(env), self)) p->valid = false;
  unlist_port(env, self);
}
// A port still listed without a retain of its own leaves the list as it goes.
void NSPort_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::erase_if(scheduled_ports(env), [self](const ScheduledPort& e) { return e.port == self && !e.retained; });
  if (NsPortState* p = objc_host_object_get_nsport(objc_runtime(env), self)) {
    auto& listed = env_foundation_io(env).ports_by_number;
    if (auto it = listed.find(p->port_number); it != listed.end() && it->second == self) listed.erase(it);
  }
  objc_free_object(env, self);
}

void NSRunLoop_addPort(Environment& env, GuestAddr, GuestAddr, GuestAddr port, GuestAddr) {
  if (port_listed(env, port)) return;
  objc_retain(env, port);
  scheduled_ports(env).push_back({port, true});
}
void NSRunLoop_removePort(Environment& env, GuestAddr, GuestAddr, GuestAddr port, GuestAddr) {
  if (unlist_port(env, port)) objc_release(env, port);
}

// ---- file handles ----

constexpr int32_t kNotASocket = 38;  // ENOTSOCK
constexpr int32_t kBadDescriptor = 9;  // EBADF

std::string bad_descriptor_reason(std::string_view method) {
  return "*** -[NSConcreteFileHandle " + std::string(method) + "]: Bad file descriptor";
}

// Posts the notification of the handle from the calling thread's run loop at its next pass.
void post_from_run_loop(Environment& env, GuestAddr handle, std::string_view name, std::span<const NsPair> info) {
  GuestAddr user_info = 0;
  if (!info.empty()) user_info = objc_autorelease(env, ns_dictionary_from_pairs(env, info));
  GuestAddr note = ns_notification_new_autoreleased(env, ns_string_intern(env, name), handle, user_info);
  GuestAddr center = objc_send_named(env, objc_class_by_name(env, "NSNotificationCenter"), "defaultCenter");
  ns_schedule_perform_after_delay(env, center, objc_intern_selector(env, "postNotification:"), note, 0);
}

// What availableData reads (to the end of a file), or readDataToEndOfFile, under the data key.
void read_and_notify(Environment& env, GuestAddr self, std::string_view method, std::string_view name) {
  ns_file_handle_fd_or_raise(env, self, bad_descriptor_reason(method));
  const NsPair item[] = {{ns_string_intern(env, "NSFileHandleNotificationDataItem"),
                          ns_file_handle_read_data(env, self, false, 0)}};
  post_from_run_loop(env, self, name, item);
}
void NSFileHandle_readInBackgroundAndNotifyForModes(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  read_and_notify(env, self, "readInBackgroundAndNotifyForModes:", "NSFileHandleReadCompletionNotification");
}
void NSFileHandle_readToEndOfFileInBackgroundAndNotifyForModes(Environment& env, GuestAddr self, GuestAddr,
                                                               GuestAddr) {
  read_and_notify(env, self, "readToEndOfFileInBackgroundAndNotifyForModes:",
                  "NSFileHandleReadToEndOfFileCompletionNotification");
}
// A file, a standard stream and the null device always have data (or their end) to read.
void NSFileHandle_waitForDataInBackgroundAndNotifyForModes(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  ns_file_handle_fd_or_raise(env, self, bad_descriptor_reason("waitForDataInBackgroundAndNotifyForModes:"));
  post_from_run_loop(env, self, "NSFileHandleDataAvailableNotification", {});
}
// No handle here is a listening socket (a handle is only ever made on a file, a standard stream
// or the null device, and the device's sockets never take a connection), so the accept fails as
// accept() does on such a descriptor: the notification carries no new handle and the error
// number under "NSFileHandleError", ENOTSOCK, or EBADF for a closed file.
void NSFileHandle_acceptConnectionInBackgroundAndNotifyForModes(Environment& env, GuestAddr self, GuestAddr,
                                                                GuestAddr) {
  const NsFileHandleState& h = ns_file_handle_state(env, self);
  const int32_t error = h.source == kNsFileHandleHostFile && !h.file.open() ? kBadDescriptor : kNotASocket;
  const NsPair item[] = {{ns_string_intern(env, "NSFileHandleError"),
                          ns_number_new_autoreleased(env, NumberValue::of_int(error))}};
  post_from_run_loop(env, self, "NSFileHandleConnectionAcceptedNotification", item);
}
// readabilityHandler and writeabilityHandler: a file, a standard stream and the null device are
// always ready to be read (to their end) and written, so while a handler is set it is called
// again, with the handle, on a background queue (an operation queue of its own) each time its
// last call has ended, seen from the main run loop's pass. Setting nil stops it.
NsFileHandleHandlers* handlers_of(Environment& env, GuestAddr handle) {
  auto& all = env_foundation_io(env).handle_handlers;
  auto it = all.find(handle);
  return it == all.end() ? nullptr : &it->second;
}
template <GuestAddr NsFileHandleHandlers::*Block>
GuestAddr NSFileHandle_handler(Environment& env, GuestAddr self, GuestAddr) {
  const NsFileHandleHandlers* h = handlers_of(env, self);
  return h ? h->*Block : 0;
}
template <GuestAddr NsFileHandleHandlers::*Block>
void NSFileHandle_setHandler(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  GuestAddr copy = objc_block_copy(env, block);
  GuestAddr old = std::exchange(env_foundation_io(env).handle_handlers[self].*Block, copy);
  objc_block_release(env, old);
  if (copy) ns_run_loop_state(env).ns_io_run_loop_step = &ns_io_run_loop_step;
}
GuestAddr handler_queue(Environment& env) {
  GuestAddr& queue = env_foundation_io(env).handler_queue;
  if (!queue) {
    GuestAddr made = objc_send_named(env, objc_alloc_instance(env, objc_class_by_name(env, "NSOperationQueue")), "init");
    objc_make_permanent(env, made);
    queue = made;
  }
  return queue;
}
template <GuestAddr NsFileHandleHandlers::*Block, GuestAddr NsFileHandleHandlers::*Call>
void fire_handler(Environment& env, GuestAddr handle) {
  NsFileHandleHandlers* h = handlers_of(env, handle);
  if (!h || !(h->*Block)) return;
  if (GuestAddr op = h->*Call) {
    const OperationState* s = objc_host_object_get_nsoperation(objc_runtime(env), op);
    if (s && !s->finished) return;
    h->*Call = 0;
    objc_release(env, op);
  }
  GuestAddr queue = handler_queue(env);
  if (!(h = handlers_of(env, handle)) || !(h->*Block)) return;
  const uint32_t words[] = {handle};
  const GuestAddr keep[] = {handle};
  GuestAddr op = ns_operation_queue_add_block_call(env, queue, h->*Block, words, keep);
  if ((h = handlers_of(env, handle))) h->*Call = op;
  else objc_release(env, op);
}
void fire_handlers(Environment& env) {
  std::vector<GuestAddr> handles;
  for (const auto& [handle, h] : env_foundation_io(env).handle_handlers) handles.push_back(handle);
  for (GuestAddr handle : handles) {
    fire_handler<&NsFileHandleHandlers::readability, &NsFileHandleHandlers::reading>(env, handle);
    fire_handler<&NsFileHandleHandlers::writeability, &NsFileHandleHandlers::writing>(env, handle);
  }
}
// A handle goes with its handlers. A call in flight holds the handle, so none is.
void NSFileHandle_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  auto& all = env_foundation_io(env).handle_handlers;
  if (auto it = all.find(self); it != all.end()) {
    const NsFileHandleHandlers h = it->second;
    all.erase(it);
    objc_block_release(env, h.readability);
    objc_block_release(env, h.writeability);
    objc_release(env, h.reading);
    objc_release(env, h.writing);
  }
  objc_free_object(env, self);
}

// The forms without modes run in the default mode.
template <void (*WithModes)(Environment&, GuestAddr, GuestAddr, GuestAddr)>
void in_default_mode(Environment& env, GuestAddr self, GuestAddr cmd) {
  WithModes(env, self, cmd, 0);
}

constexpr HostMethod kFileHandleMethods[] = {
    {"readInBackgroundAndNotify", host_fn<&in_default_mode<&NSFileHandle_readInBackgroundAndNotifyForModes>>},
    {"readInBackgroundAndNotifyForModes:", host_fn<&NSFileHandle_readInBackgroundAndNotifyForModes>},
    {"readToEndOfFileInBackgroundAndNotify",
     host_fn<&in_default_mode<&NSFileHandle_readToEndOfFileInBackgroundAndNotifyForModes>>},
    {"readToEndOfFileInBackgroundAndNotifyForModes:",
     host_fn<&NSFileHandle_readToEndOfFileInBackgroundAndNotifyForModes>},
    {"waitForDataInBackgroundAndNotify",
     host_fn<&in_default_mode<&NSFileHandle_waitForDataInBackgroundAndNotifyForModes>>},
    {"waitForDataInBackgroundAndNotifyForModes:", host_fn<&NSFileHandle_waitForDataInBackgroundAndNotifyForModes>},
    {"acceptConnectionInBackgroundAndNotify",
     host_fn<&in_default_mode<&NSFileHandle_acceptConnectionInBackgroundAndNotifyForModes>>},
    {"acceptConnectionInBackgroundAndNotifyForModes:",
     host_fn<&NSFileHandle_acceptConnectionInBackgroundAndNotifyForModes>},
    {"readabilityHandler", host_fn<&NSFileHandle_handler<&NsFileHandleHandlers::readability>>, HostCallKind::leaf},
    {"setReadabilityHandler:", host_fn<&NSFileHandle_setHandler<&NsFileHandleHandlers::readability>>},
    {"writeabilityHandler", host_fn<&NSFileHandle_handler<&NsFileHandleHandlers::writeability>>, HostCallKind::leaf},
    {"setWriteabilityHandler:", host_fn<&NSFileHandle_setHandler<&NsFileHandleHandlers::writeability>>},
    {"dealloc", host_fn<&NSFileHandle_dealloc>},
};
constexpr HostMethod kStreamMethods[] = {
    {"scheduleInRunLoop:forMode:", host_fn<&NSStream_scheduleInRunLoop>},
    {"removeFromRunLoop:forMode:", host_fn<&NSStream_removeFromRunLoop>},
};
constexpr HostMethod kPortMethods[] = {
    {"scheduleInRunLoop:forMode:", host_fn<&NSPort_scheduleInRunLoop>},
    {"removeFromRunLoop:forMode:", host_fn<&NSPort_removeFromRunLoop>},
    {"invalidate", host_fn<&NSPort_invalidate>},
    {"dealloc", host_fn<&NSPort_dealloc>},
};
constexpr HostMethod kRunLoopMethods[] = {
    {"addPort:forMode:", host_fn<&NSRunLoop_addPort>},
    {"removePort:forMode:", host_fn<&NSRunLoop_removePort>},
};
constexpr HostCategoryDescriptor kIoRunloopCategories[] = {
    {"NSStream", {}, kStreamMethods},
    {"NSPort", {}, kPortMethods},
    {"NSRunLoop", {}, kRunLoopMethods},
    {"NSFileHandle", {}, kFileHandleMethods},
};

}  // namespace

void ns_io_run_loop_step(Environment& env) {
  // Streams scheduled or removed by the handlers count from the next pass.
  const std::vector<GuestAddr> streams = env_foundation_io(env).scheduled_streams;
  GuestAddr sel = objc_intern_selector(env, "stream:handleEvent:");
  for (GuestAddr stream : streams) {
    NsStreamState* s = stream_of(env, stream);
    if (!s || !s->pending_events) continue;
    GuestAddr target = s->delegate ? s->delegate : stream;
    uint32_t events = std::exchange(s->pending_events, 0);
    // A handler that removes its stream from the run loop must not free it under the rest of
    // this pass's events.
    objc_retain(env, stream);
    for (uint32_t bit = kNsStreamEventOpenCompleted; bit <= kNsStreamEventEnd; bit <<= 1) {
      // A target without the method loses the event.
      if ((events & bit) && objc_responds_to_selector_named(env, target, "stream:handleEvent:"))
        objc_send_message(env, target, sel, {stream, bit});
    }
    objc_release(env, stream);
  }
  fire_handlers(env);
}

std::span<const HostCategoryDescriptor> foundation_io_categories() { return kIoRunloopCategories; }

}  // namespace vh
