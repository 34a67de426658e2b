// The host implementation of one guest function or method: it takes the Environment, reads its
// arguments from the CPU and writes its results back. Typed C++ functions become HostFns through
// the adapter of runtime/abi/adapter.h.
#pragma once
#include <cstdint>
#include <string_view>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

using HostFn = void (*)(Environment& env);

// What the adapter makes of a typed host function (runtime/abi/adapter.h): the HostFn, and for
// a function shaped like a method (self and _cmd first) the guest type encoding of its C++
// signature, made at compile time. Converts to HostFn wherever one is wanted.
struct TypedHostFn {
  HostFn fn = nullptr;
  const char* method_types = nullptr;
  constexpr operator HostFn() const { return fn; }
};

// How a host function may be called. A `leaf` function returns to its caller without calling
// guest code, without waiting for another guest thread and without a thread turn: it is
// answered inside the CPU's interrupt hook, and the engine goes on without stopping. It may
// move the PC (longjmp, a raised guest exception) and it may fail (panic). Should it turn out
// to need guest code or a wait after all (env_call_guest, a blocking wait, a thread turn, or
// env_require_full_dispatch of run_loop.h), the call is abandoned and runs again from its start
// on the ordinary path: a leaf function reaches those only before any guest-visible change.
//
//   {"_strlen", host_fn<&libc_strlen>, HostCallKind::leaf}
enum class HostCallKind : uint8_t { normal, leaf };

// One entry of a module's table of host functions, under the guest's exact symbol name.
struct HostFunctionEntry {
  std::string_view name;
  HostFn function;
  HostCallKind kind = HostCallKind::normal;
};

// Builds an exported data symbol's value in guest memory on first use and returns its address.
using DataSymbolBuilder = GuestAddr (*)(Environment& env);

struct DataSymbolEntry {
  std::string_view name;
  DataSymbolBuilder build;
};

}  // namespace vh
