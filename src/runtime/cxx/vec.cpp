#include "runtime/cxx/vec.h"

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/cxx/stdexcept.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/stdlib.h"

namespace vh {

namespace {

// The array helpers of the C++ ABI: arrays of count elements of one size, made and ended by the
// element's constructor and destructor (guest functions, 0 for none). A "new" array has a cookie
// of padding bytes before its first element whose last word holds the count; the helpers give
// and take the first element's address.

// Runs work, which calls guest code; when that code throws past this host frame, undo runs first
// (guest calls of its own, with the landing pad's registers kept aside) and the exception goes
// on. A longjmp past the frame leaves without it, as it leaves the app's own frames.
template <class Work, class Undo>
void guest_work_with_cleanup(Environment& env, Work&& work, Undo&& undo) {
  try {
    work();
  } catch (const GuestUnwindSignal& signal) {
    if (signal.jump) throw;
    Cpu& cpu = env_cpu(env);
    CpuContext landing = cpu.save_context();
    try {
      undo();
    } catch (const GuestUnwindSignal&) {
      env_guest_crash(env, "terminate called: an array element's destructor threw while another exception was "
                           "active (std::terminate)");
    }
    cpu.restore_context(landing);
    throw;
  }
}

GuestAddr element(GuestAddr array, uint32_t index, GuestSize size) { return array + index * size; }

// Destroys elements [0, count) newest first; a destructor that throws ends the process.
void destroy_all(Environment& env, GuestAddr array, uint32_t count, GuestSize size, GuestAddr destructor) {
  if (!destructor) return;
  guest_work_with_cleanup(
      env,
      [&] {
        for (uint32_t i = count; i-- > 0;) env_call_guest(env, destructor, {element(array, i, size)});
      },
      [&] {
        env_guest_crash(env, "terminate called: an array element's destructor threw during __cxa_vec_cleanup "
                             "(std::terminate)");
      });
}

// Constructs elements [0, count) in order with construct(i); when the i-th throws, the elements
// before it are destroyed (newest first) and then after_destroy runs, before the exception goes on.
template <class Construct, class AfterDestroy>
void construct_all(Environment& env, GuestAddr array, uint32_t count, GuestSize size, GuestAddr destructor,
                   Construct&& construct, AfterDestroy&& after_destroy) {
  uint32_t built = 0;
  guest_work_with_cleanup(
      env,
      [&] {
        for (; built < count; built++) construct(built);
      },
      [&] {
        destroy_all(env, array, built, size, destructor);
        after_destroy();
      });
}

void cxa_vec_ctor(Environment& env, GuestAddr array, uint32_t count, GuestSize size, GuestAddr constructor,
                  GuestAddr destructor) {
  if (!constructor) return;
  construct_all(
      env, array, count, size, destructor, [&](uint32_t i) { env_call_guest(env, constructor, {element(array, i, size)}); },
      [] {});
}

void cxa_vec_cctor(Environment& env, GuestAddr dest, GuestAddr src, uint32_t count, GuestSize size,
                   GuestAddr constructor, GuestAddr destructor) {
  if (!constructor) return;
  construct_all(
      env, dest, count, size, destructor,
      [&](uint32_t i) { env_call_guest(env, constructor, {element(dest, i, size), element(src, i, size)}); }, [] {});
}

// __cxa_vec_dtor: every element is destroyed newest first; when one destructor throws, the rest
// are still destroyed (a second throw ends the process) and the exception goes on.
void cxa_vec_dtor(Environment& env, GuestAddr array, uint32_t count, GuestSize size, GuestAddr destructor) {
  if (!destructor) return;
  uint32_t left = count;
  guest_work_with_cleanup(
      env,
      [&] {
        while (left > 0) {
          left--;
          env_call_guest(env, destructor, {element(array, left, size)});
        }
      },
      [&] { destroy_all(env, array, left, size, destructor); });
}

void cxa_vec_cleanup(Environment& env, GuestAddr array, uint32_t count, GuestSize size, GuestAddr destructor) {
  destroy_all(env, array, count, size, destructor);
}

// How a new array's block is given back: operator delete[] (one argument) or a deallocator taking
// the block's size too.
struct Deallocator {
  GuestAddr function = 0;  // 0: operator delete[]
  bool sized = false;
};

void deallocate(Environment& env, Deallocator d, GuestAddr block, uint32_t block_size) {
  if (!d.function) libc_free_checked(env, block, "operator delete[]");
  else if (d.sized) env_call_guest(env, d.function, {block, block_size});
  else env_call_guest(env, d.function, {block});
}

// The block's size, or nothing when count × size + padding does not fit the address space: the
// allocation cannot succeed, and operator new[]'s failure (std::bad_alloc) is the answer.
std::optional<uint32_t> block_size(uint32_t count, GuestSize size, GuestSize padding) {
  uint64_t total = uint64_t(count) * size + padding;
  if (total > 0xFFFFFFFFull) return std::nullopt;
  return uint32_t(total);
}

GuestAddr vec_new(Environment& env, uint32_t count, GuestSize size, GuestSize padding, GuestAddr constructor,
                  GuestAddr destructor, GuestAddr allocator, Deallocator d) {
  auto total = block_size(count, size, padding);
  if (!total) cxx_throw_std_bare_exception(env, "St9bad_alloc");
  GuestAddr block = allocator ? GuestAddr(env_call_guest(env, allocator, {*total})) : libc_malloc(env, *total);
  if (!block) return 0;
  GuestAddr array = block + padding;
  if (padding >= 4) env_memory(env).write_u32(array - 4, count);
  if (constructor)
    construct_all(
        env, array, count, size, destructor,
        [&](uint32_t i) { env_call_guest(env, constructor, {element(array, i, size)}); },
        [&] { deallocate(env, d, block, *total); });
  return array;
}

GuestAddr cxa_vec_new(Environment& env, uint32_t count, GuestSize size, GuestSize padding, GuestAddr constructor,
                      GuestAddr destructor) {
  return vec_new(env, count, size, padding, constructor, destructor, 0, {});
}
GuestAddr cxa_vec_new2(Environment& env, uint32_t count, GuestSize size, GuestSize padding, GuestAddr constructor,
                       GuestAddr destructor, GuestAddr allocator, GuestAddr deallocator) {
  return vec_new(env, count, size, padding, constructor, destructor, allocator, {deallocator, false});
}
GuestAddr cxa_vec_new3(Environment& env, uint32_t count, GuestSize size, GuestSize padding, GuestAddr constructor,
                       GuestAddr destructor, GuestAddr allocator, GuestAddr deallocator) {
  return vec_new(env, count, size, padding, constructor, destructor, allocator, {deallocator, true});
}

// The delete helpers: the count comes from the cookie (none without padding, so no destructor
// runs then); the block goes back even when a destructor throws.
void vec_delete(Environment& env, GuestAddr array, GuestSize size, GuestSize padding, GuestAddr destructor,
                Deallocator d) {
  if (!array) return;
  GuestAddr block = array - padding;
  uint32_t count = padding >= 4 ? env_memory(env).read_u32(array - 4) : 0;
  uint32_t total = block_size(count, size, padding).value_or(0);
  guest_work_with_cleanup(
      env, [&] { cxa_vec_dtor(env, array, count, size, destructor); }, [&] { deallocate(env, d, block, total); });
  deallocate(env, d, block, total);
}

void cxa_vec_delete(Environment& env, GuestAddr array, GuestSize size, GuestSize padding, GuestAddr destructor) {
  vec_delete(env, array, size, padding, destructor, {});
}
void cxa_vec_delete2(Environment& env, GuestAddr array, GuestSize size, GuestSize padding, GuestAddr destructor,
                     GuestAddr deallocator) {
  vec_delete(env, array, size, padding, destructor, {deallocator, false});
}
void cxa_vec_delete3(Environment& env, GuestAddr array, GuestSize size, GuestSize padding, GuestAddr destructor,
                     GuestAddr deallocator) {
  vec_delete(env, array, size, padding, destructor, {deallocator, true});
}

constexpr HostFunctionEntry kVecFunctions[] = {
    {"___cxa_vec_ctor", host_fn<&cxa_vec_ctor>},       {"___cxa_vec_cctor", host_fn<&cxa_vec_cctor>},
    {"___cxa_vec_dtor", host_fn<&cxa_vec_dtor>},       {"___cxa_vec_cleanup", host_fn<&cxa_vec_cleanup>},
    {"___cxa_vec_new", host_fn<&cxa_vec_new>},         {"___cxa_vec_new2", host_fn<&cxa_vec_new2>},
    {"___cxa_vec_new3", host_fn<&cxa_vec_new3>},       {"___cxa_vec_delete", host_fn<&cxa_vec_delete>},
    {"___cxa_vec_delete2", host_fn<&cxa_vec_delete2>}, {"___cxa_vec_delete3", host_fn<&cxa_vec_delete3>},
};

}  // namespace

std::span<const HostFunctionEntry> cxx_vec_functions() { return kVecFunctions; }

}  // namespace vh
