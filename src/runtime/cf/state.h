// CoreFoundation's part of the Environment: the addresses of the constants that CF functions
// compare arguments with, the cells of the exported CF constants, and the app buffers that the
// NoCopy functions hand over to the objects they make.
#pragma once
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/runtime.h"

namespace vh {

// Guest addresses of the built CF constants; each 0 until first built, then never changed.
struct CfBuiltConstants {
  GuestAddr type_key_callbacks = 0;         // kCFTypeDictionaryKeyCallBacks, 24 bytes
  GuestAddr copy_string_key_callbacks = 0;  // kCFCopyStringDictionaryKeyCallBacks, 24 bytes
  GuestAddr type_value_callbacks = 0;       // kCFTypeDictionaryValueCallBacks, 20 bytes
  GuestAddr null_allocator = 0;             // the 16-byte block kCFAllocatorNull points at
  GuestAddr array_callbacks = 0;            // kCFTypeArrayCallBacks, 20 bytes
};

struct CfState {
  CfBuiltConstants built;
  // The CfConstantCellMap: constant name -> its 4-byte cell in the static data region.
  StringMap<GuestAddr> cells;
  // Objects made by a NoCopy function -> the app's heap buffer, freed when the object is freed
  // (on the device the buffer lives as long as the object, so the app may keep reading it).
  std::unordered_map<GuestAddr, GuestAddr> buffers_freed_with;
  bool free_observer_added = false;
  // The CF run-loop registry: app-defined sources listed by CFRunLoopAddSource, one retain each,
  // performed by the main run loop's pass.
  std::vector<GuestAddr> sources;
  // The observers added to any run loop (CFRunLoopAddObserver), one retain each, in the order
  // they were added; told of the main run loop's activities.
  std::vector<GuestAddr> observers;
  // The modes CFRunLoopAddCommonMode made common, beside the default mode: (run loop, mode name).
  std::vector<std::pair<GuestAddr, std::string>> common_modes;
  // CFStringGetListOfAvailableEncodings's block, made on the first ask and kept.
  GuestAddr available_encodings = 0;
  // The HTTP read streams scheduled on any run loop, one retain each, served by the same pass.
  std::vector<GuestAddr> streams;
};

CfState& cf_state(Environment& env);

}  // namespace vh
