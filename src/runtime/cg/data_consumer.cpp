/*
 * Makes consumer objects and passes bytes on to where each one leads. A creation function fills in
 * a host record whose kind picks the destination, and cg_data_consumer_put then acts on that kind.
 * Callbacks and data objects receive the bytes during the put, by way of a buffer in guest memory,
 * while a file's bytes collect in the record. Deallocation finishes the work: it writes the file,
 * calls the app's release callback or drops the retained object.
 */
#include "runtime/cg/data_consumer.h"

#include <algorithm>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env_core.h"
#include "runtime/core/run_loop.h"
#include "runtime/cg/type_ids.h"
#include "runtime/foundation/data.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

GuestAddr new_consumer(Environment& env, CgDataConsumerState state) {
  GuestAddr c = objc_alloc_instance(env, objc_class_by_name(env, "CGDataConsumer"));
  objc_host_object_insert_cgdataconsumer(objc_runtime(env), c, std::move(state));
  return c;
}

// NULL without callbacks (the structure is copied).
GuestAddr CGDataConsumerCreate(Environment& env, GuestAddr info, GuestAddr callbacks) {
  if (!callbacks) return 0;
  const GuestMemory& mem = env_cpu(env).memory();
  // The structure is two 32-bit function pointers: put at offset 0 and release at offset 4.
  mem.check(callbacks, 8);
  CgDataConsumerState s;
  s.info = info, s.put_bytes = mem.read_u32(callbacks), s.release_consumer = mem.read_u32(callbacks + 4);
  return new_consumer(env, std::move(s));
}

// Appends to the mutable data, which the consumer retains; NULL for NULL.
GuestAddr CGDataConsumerCreateWithCFData(Environment& env, GuestAddr data) {
  if (!data) return 0;
  CgDataConsumerState s;
  s.kind = CgDataConsumerState::Kind::Data;
  s.target = objc_retain(env, data);
  return new_consumer(env, std::move(s));
}

// A file URL in the app's folders: the file is made (empty) now and holds the bytes once the
// consumer is released; NULL for nil, a URL without a path or a file that cannot be written
// there.
GuestAddr CGDataConsumerCreateWithURL(Environment& env, GuestAddr url) {
  if (!url) return 0;
  GuestAddr path = objc_send_named(env, url, "path", {});
  // Writing the empty file first makes a bad path fail at creation rather than at the end. The
  // path is retained only after that, so the failing way out has nothing to release.
  if (!path || !ns_write_guest_file(env, path, {}, false)) return 0;
  CgDataConsumerState s;
  s.kind = CgDataConsumerState::Kind::File;
  s.target = objc_retain(env, path);
  return new_consumer(env, std::move(s));
}

void CGDataConsumer_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CgDataConsumerState s;
  // The record is moved out before guest code runs, so nothing below depends on the store. An
  // object without a record keeps the default state, which has no release callback, and is simply
  // freed.
  if (CgDataConsumerState* found = objc_host_object_get_cgdataconsumer(objc_runtime(env), self)) s = std::move(*found);
  switch (s.kind) {
    case CgDataConsumerState::Kind::Callbacks:
      if (s.release_consumer) env_call_guest(env, s.release_consumer, {s.info});
      break;
    case CgDataConsumerState::Kind::Data:
      if (s.target) objc_release(env, s.target);
      break;
    case CgDataConsumerState::Kind::File:
      if (s.target) {
        // The one place where the collected bytes reach the file. The path is released only
        // afterwards, because the write needs it.
        ns_write_guest_file(env, s.target, s.bytes, false);
        objc_release(env, s.target);
      }
      break;
  }
  objc_free_object(env, self);
}

constexpr HostFunctionEntry kDataConsumerFunctions[] = {
    {"_CGDataConsumerGetTypeID", host_fn<&cg_type_id<kCgDataConsumerTypeId>>, HostCallKind::leaf},
    {"_CGDataConsumerCreate", host_fn<&CGDataConsumerCreate>},
    {"_CGDataConsumerCreateWithCFData", host_fn<&CGDataConsumerCreateWithCFData>},
    {"_CGDataConsumerCreateWithURL", host_fn<&CGDataConsumerCreateWithURL>},
    {"_CGDataConsumerRetain", &host_stub_retain_self},
    {"_CGDataConsumerRelease", &host_stub_release},
};

constexpr HostMethod kDataConsumerMethods[] = {
    {"dealloc", host_fn<&CGDataConsumer_dealloc>},
};
constexpr HostClassDescriptor kDataConsumerClasses[] = {
    {"CGDataConsumer", {}, kDataConsumerMethods, "NSObject"},
};

// Guest bytes are handed over in steps of at most this many.
constexpr uint32_t kPutStep = 65536;

}  // namespace

// The result can be less than what was offered, but only for callbacks. Files and data objects
// count each step as taken in full.
uint32_t cg_data_consumer_put(Environment& env, GuestAddr consumer, std::span<const uint8_t> bytes) {
  CgDataConsumerState* s = objc_host_object_get_cgdataconsumer(objc_runtime(env), consumer);
  if (!s || bytes.empty()) return 0;
  if (s->kind == CgDataConsumerState::Kind::File) {
    env_check_growth(env, uint64_t(s->bytes.size()) + bytes.size(), "CGDataConsumer: a file");
    s->bytes.insert(s->bytes.end(), bytes.begin(), bytes.end());
    return uint32_t(bytes.size());
  }
  // Guest code called below may change the store, so the loop works on a copy and not through s.
  CgDataConsumerState copy = *s;
  if (copy.kind == CgDataConsumerState::Kind::Callbacks && !copy.put_bytes) return 0;
  GuestHeap& heap = env_heap(env);
  // One buffer serves all steps: 150000 bytes go over as 65536, 65536 and 18928. It is freed after
  // the loop, which is also where an early stop ends up.
  GuestAddr buffer = heap.alloc(GuestSize(std::min<size_t>(bytes.size(), kPutStep)));
  uint64_t done = 0;
  while (done < bytes.size()) {
    uint32_t n = uint32_t(std::min<uint64_t>(bytes.size() - done, kPutStep));
    env_memory(env).write_bytes(buffer, bytes.subspan(size_t(done), n));
    if (copy.kind == CgDataConsumerState::Kind::Data) {
      objc_send_named(env, copy.target, "appendBytes:length:", {buffer, n});
      done += n;
      continue;
    }
    // The app's callback says how much it took; less than offered ends the writing.
    uint32_t took = std::min(uint32_t(env_call_guest(env, copy.put_bytes, {copy.info, buffer, n})), n);
    // A partly taken step still counts: if the second of those steps takes only 40000, the result
    // is 105536.
    done += took;
    if (took < n) break;
  }
  heap.free(buffer);
  return uint32_t(done);
}

std::span<const HostFunctionEntry> cg_data_consumer_functions() { return kDataConsumerFunctions; }
std::span<const HostClassDescriptor> cg_data_consumer_classes() { return kDataConsumerClasses; }

}  // namespace vh
