// Streams and ports in the run loop: NSStream's scheduling and the main run loop's delivery of
// stream events, NSPort's run-loop bookkeeping and NSRunLoop's port methods. These are host
// categories on the classes of io.cpp, so the stream and file-handle core links without the
// run loop.
//
// Ports are only recorded: nothing is ever delivered to a port. Each entry of scheduled_ports
// knows whether addPort:forMode: took a retain for it, and only such an entry gives one back.
#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/runloop.h"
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
  ns_run_loop_state(env).ns_stream_deliver_pending_events = &ns_stream_deliver_pending_events;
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
};

}  // namespace

void ns_stream_deliver_pending_events(Environment& env) {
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
}

std::span<const HostCategoryDescriptor> foundation_io_categories() { return kIoRunloopCategories; }

}  // namespace vh
