// A small Environment for the runtime's host-side tests: guest memory, the static data region,
// the heap, a trampoline table with a tiny run loop, and the Objective-C runtime. Guest crashes
// become Panics whose message is "guest crash: " + the text.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "macho/macho.h"
#include "runtime/abi/host_fn.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/fs.h"
#include "runtime/cxx/state.h"
#include "runtime/core/pending_frees.h"
#include "runtime/foundation/collections_state.h"
#include "runtime/foundation/services.h"
#include "runtime/foundation/state.h"
#include "runtime/libc/state.h"
#include "runtime/objc/runtime.h"

namespace vh {

struct Environment {
  std::unique_ptr<Cpu> cpu = Cpu::create();
  StaticDataRegion static_data;
  GuestHeap heap;
  MachOImage image;
  struct Trampoline {
    std::string name;
    HostFn fn;
  };
  std::vector<Trampoline> trampolines{{"<return to host>", nullptr}};
  std::vector<GuestAddr> nested_calls;
  bool trace = false;
  std::string trace_output;
  bool secondary_thread = false;
  ObjcRuntime objc;
  FoundationState foundation;
  CollectionsState collections;
  FoundationServicesState services;
  PendingGuestFrees pending_frees;
  LibcState libc;  // the exception unwinder keeps its chain head there
  CxxRuntimeState cxx;
  GuestFileSystem fs;

  // Fills the runtime's hooks of the C++ runtime and Foundation, as the process does.
  Environment();

  GuestMemory& mem() { return cpu->memory(); }
  const Trampoline& trampoline_at(GuestAddr imp) const { return trampolines.at((imp - kTrampolineBase) / 8); }
};

}  // namespace vh
