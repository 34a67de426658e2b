/*
 * Makes provider objects, each a record of where its bytes lie in guest memory and what to let go
 * of at the end. Providers over the app's own memory or data object point straight at those bytes.
 * The sequential, direct and file forms read their whole source at creation into a new NSData and
 * hang the provider on that. Readers then need only an address and a length, whatever the source
 * was. Deallocation calls the app's release callback, if there is one, and releases the data
 * object behind the bytes.
 */
#include "runtime/cg/data_provider.h"

#include <algorithm>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/file_urls.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/cg/type_ids.h"

namespace vh {

namespace {

// The sequential reader's step and the most it reads.
constexpr uint32_t kSequentialStep = 65536;
// Bounds both the sequential and the direct reader, since each holds its whole source in host
// memory.
constexpr uint64_t kSequentialLimit = 536870912;

// Callers fill the state by position: address, length, info, release callback, retained data
// object.
GuestAddr new_provider(Environment& env, CgDataProviderState state) {
  GuestAddr p = objc_alloc_instance(env, objc_class_by_name(env, "CGDataProvider"));
  objc_host_object_insert_cgdataprovider(objc_runtime(env), p, state);
  return p;
}

GuestAddr CGDataProviderCreateWithData(Environment& env, GuestAddr info, GuestAddr data, uint32_t size,
                                       GuestAddr release) {
  // The bytes are not copied, so the app's memory has to stay valid until the release callback is
  // called. No data object is retained, hence the 0.
  return new_provider(env, {data, size, info, release, 0});
}

GuestAddr CGDataProviderCreateWithCFData(Environment& env, GuestAddr data) {
  // The provider keeps an address inside the data object, so the object must live as long as the
  // provider does. Deallocation gives this reference back.
  GuestAddr kept = objc_retain(env, data);
  const NsDataState* d = objc_host_object_get_nsdata(objc_runtime(env), kept);
  return new_provider(env, {d ? d->bytes : 0, d ? d->length : 0, 0, 0, kept});
}

GuestAddr CGDataProviderCreateSequential(Environment& env, GuestAddr info, GuestAddr callbacks) {
  if (!callbacks) return 0;
  const GuestMemory& mem = env_cpu(env).memory();
  // The fields are 32 bits wide. Only those at offsets 4 and 16 are used, as the stream is read
  // once from start to end.
  GuestAddr get_bytes = mem.read_u32(callbacks + 4);
  GuestAddr release_info = mem.read_u32(callbacks + 16);
  GuestAddr buffer = env_heap(env).alloc(kSequentialStep);
  // Steps are kept apart until the end, so a long stream never needs a reallocated copy.
  std::vector<std::vector<uint8_t>> steps;
  uint64_t total = 0;
  // Without a reading callback the loop is skipped and the provider is empty. Otherwise a return
  // of 0 marks the end of the stream.
  while (get_bytes) {
    uint32_t n = uint32_t(env_call_guest(env, get_bytes, {info, buffer, kSequentialStep}));
    if (n == 0) break;
    // The buffer holds just one step, so a larger count from the callback must not be used for the
    // copy.
    if (n > kSequentialStep) n = kSequentialStep;
    total += n;
    if (total > kSequentialLimit)
      env_guest_crash(env, "CGDataProviderCreateSequential: the stream is larger than 512 MB");
    std::span<const uint8_t> got = env_cpu(env).memory().bytes(buffer, n);
    steps.emplace_back(got.begin(), got.end());
  }
  env_heap(env).free(buffer);
  std::vector<uint8_t> all;
  // The exact total is known by now, so joining the steps takes a single allocation.
  all.reserve(size_t(total));
  for (const std::vector<uint8_t>& step : steps) all.insert(all.end(), step.begin(), step.end());
  return cg_data_provider_new_over_data(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), all),
                                        info, release_info);
}

// The bytes of a direct provider, read at creation: through the byte pointer when the app gives
// one (and handed back to it), else position by position. The size is the app's.
GuestAddr CGDataProviderCreateDirect(Environment& env, GuestAddr info, int64_t size, GuestAddr callbacks) {
  // The size is signed. A negative one has to be refused before the casts to unsigned below, which
  // would make it huge.
  if (!callbacks || size < 0) return 0;
  if (uint64_t(size) > kSequentialLimit)
    env_guest_crash(env, "CGDataProviderCreateDirect: the data is larger than 512 MB");
  const GuestMemory& mem = env_cpu(env).memory();
  // Five 32-bit fields make 20 bytes. The first one is not read.
  mem.check(callbacks, 20);
  GuestAddr get_pointer = mem.read_u32(callbacks + 4), release_pointer = mem.read_u32(callbacks + 8);
  GuestAddr get_at = mem.read_u32(callbacks + 12), release_info = mem.read_u32(callbacks + 16);
  std::vector<uint8_t> all;
  all.reserve(size_t(size));
  // A callback that returns null is treated like a missing one, and reading by position is tried
  // next.
  GuestAddr pointer = get_pointer ? GuestAddr(env_call_guest(env, get_pointer, {info})) : 0;
  if (pointer) {
    std::span<const uint8_t> got = env_cpu(env).memory().bytes(pointer, GuestSize(size));
    // The copy has to be complete before the pointer is handed back, as the app may then free or
    // reuse the memory.
    all.assign(got.begin(), got.end());
    if (release_pointer) env_call_guest(env, release_pointer, {info, pointer});
  } else if (get_at) {
    GuestAddr buffer = env_heap(env).alloc(kSequentialStep);
    while (all.size() < uint64_t(size)) {
      uint64_t at = all.size();
      // The last request is cut to what is left: for a size of 100000 the steps are 65536 and
      // 34464.
      uint32_t want = uint32_t(std::min<uint64_t>(kSequentialStep, uint64_t(size) - at));
      // The position is a 64-bit argument passed as two 32-bit halves, the low one first.
      uint32_t n = uint32_t(env_call_guest(env, get_at, {info, buffer, uint32_t(at), uint32_t(at >> 32), want}));
      // The app may stop early. The provider then holds only the bytes received, not the size
      // announced.
      if (n == 0) break;
      n = std::min(n, want);
      std::span<const uint8_t> got = env_cpu(env).memory().bytes(buffer, n);
      all.insert(all.end(), got.begin(), got.end());
    }
    env_heap(env).free(buffer);
  } else {
    return 0;
  }
  return cg_data_provider_new_over_data(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), all),
                                        info, release_info);
}

// The whole file, read now through the guest file system; NULL when it cannot be read.
GuestAddr provider_over_file(Environment& env, std::optional<std::vector<uint8_t>> bytes) {
  // Only a failed read gives NULL. An empty file still yields a provider, of length 0.
  if (!bytes) return 0;
  return cg_data_provider_new_over_data(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), *bytes));
}
GuestAddr CGDataProviderCreateWithURL(Environment& env, GuestAddr url) {
  return provider_over_file(env, ns_read_file_url(env, url));
}
GuestAddr CGDataProviderCreateWithFilename(Environment& env, GuestAddr filename) {
  if (!filename) return 0;
  return provider_over_file(env, ns_read_guest_file(env, env_cpu(env).memory().read_cstring(filename)));
}

GuestAddr CGDataProviderCopyData(Environment& env, GuestAddr provider) {
  const CgDataProviderState* p = cg_data_provider_state(env, provider);
  if (!p) return 0;
  // The result is a separate copy, so it stays valid after the provider is gone.
  std::vector<uint8_t> bytes = cg_data_provider_bytes(env, *p);
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes);
}

void CGDataProvider_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (const CgDataProviderState* p = cg_data_provider_state(env, self)) {
    CgDataProviderState s = *p;  // the callback may change the store
    // The callback comes before the release of the data object, because the address it receives
    // may lie inside that object.
    if (s.release_callback) env_call_guest(env, s.release_callback, {s.info, s.data, s.length});
    if (s.retained_data) objc_release(env, s.retained_data);
  }
  objc_free_object(env, self);
}

constexpr HostFunctionEntry kDataProviderFunctions[] = {
    {"_CGDataProviderGetTypeID", host_fn<&cg_type_id<kCgDataProviderTypeId>>, HostCallKind::leaf},
    {"_CGDataProviderCreateWithData", host_fn<&CGDataProviderCreateWithData>},
    {"_CGDataProviderCreateWithCFData", host_fn<&CGDataProviderCreateWithCFData>},
    {"_CGDataProviderCreateSequential", host_fn<&CGDataProviderCreateSequential>},
    {"_CGDataProviderCreateDirect", host_fn<&CGDataProviderCreateDirect>},
    {"_CGDataProviderCreateWithURL", host_fn<&CGDataProviderCreateWithURL>},
    {"_CGDataProviderCreateWithFilename", host_fn<&CGDataProviderCreateWithFilename>},
    {"_CGDataProviderCopyData", host_fn<&CGDataProviderCopyData>},
    {"_CGDataProviderRetain", &host_stub_retain_self},
    {"_CGDataProviderRelease", &host_stub_release},
};

constexpr HostMethod kProviderMethods[] = {
    {"dealloc", host_fn<&CGDataProvider_dealloc>},
};

constexpr HostClassDescriptor kDataProviderClasses[] = {
    {"CGDataProvider", {}, kProviderMethods, "NSObject"},
};

}  // namespace

// Null for an object without a provider record. The pointer leads into the store, so copy the
// state before running guest code, as the dealloc does.
const CgDataProviderState* cg_data_provider_state(Environment& env, GuestAddr provider) {
  return objc_host_object_get_cgdataprovider(objc_runtime(env), provider);
}

// Takes over the caller's reference to data and does not retain it again. The callers here pass an
// NSData they have just made, and the provider's deallocation releases it.
GuestAddr cg_data_provider_new_over_data(Environment& env, GuestAddr data, GuestAddr info, GuestAddr release_info) {
  const NsDataState* d = objc_host_object_get_nsdata(objc_runtime(env), data);
  return new_provider(env, {d ? d->bytes : 0, d ? d->length : 0, info, release_info, data});
}

// Copies the bytes to host memory, so the result does not change if the guest later writes to the
// source.
std::vector<uint8_t> cg_data_provider_bytes(Environment& env, const CgDataProviderState& provider) {
  std::span<const uint8_t> bytes = env_cpu(env).memory().bytes(provider.data, provider.length);
  return {bytes.begin(), bytes.end()};
}

std::span<const HostFunctionEntry> cg_data_provider_functions() { return kDataProviderFunctions; }
std::span<const HostClassDescriptor> cg_data_provider_classes() { return kDataProviderClasses; }

}  // namespace vh
