// NSIndexPath: an immutable list of indexes, kept on the host; table views hand out
// [section, row] paths and read any path they are given as (section, row).
#include <cstdio>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/tableview.h"

namespace vh {

namespace {

// Answers a reference into the object's state, or to the shared empty list for null or an object
// without index path state. Take a copy if the list must outlast a change to that state or a call
// into the guest.
const std::vector<uint32_t>& indexes_of(Environment& env, GuestAddr obj) {
  static const std::vector<uint32_t> kNone;
  NsIndexPathState* s = obj ? objc_host_object_get_nsindexpath(objc_runtime(env), obj) : nullptr;
  return s ? s->indexes : kNone;
}

// Backs the class methods, the derived paths and ui_index_path_new: allocates an instance of the
// class, attaches the list as host state and answers it autoreleased, so callers do not own it.
GuestAddr make(Environment& env, GuestAddr cls, std::vector<uint32_t> indexes) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_nsindexpath(objc_runtime(env), obj, NsIndexPathState{std::move(indexes)});
  return objc_autorelease(env, obj);
}

GuestAddr NSIndexPath_class_indexPathForRowInSection(Environment& env, GuestAddr self, GuestAddr, uint32_t row,
                                                     uint32_t section) {
  // The arguments come row first but the list is stored section first: row 3 in section 1 becomes
  // {1, 3}. The class follows the receiver, not a fixed NSIndexPath.
  return make(env, ns_receiver_class(env, self), {section, row});
}
GuestAddr NSIndexPath_class_indexPathWithIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  return make(env, ns_receiver_class(env, self), {index});
}
// The whole array is checked against guest memory first, so a wild length faults at once
// instead of growing a host list.
std::vector<uint32_t> read_indexes(Environment& env, GuestAddr words, uint32_t length) {
  std::vector<uint32_t> indexes;
  // With length 0 the pointer is never looked at, so any value will do for it.
  if (length) {
    const GuestMemory& mem = env_cpu(env).memory();
    // The size is computed in 64 bits: a length of 0x40000001 would wrap to 4 bytes in 32 bits and
    // slip past the check.
    mem.check(words, uint64_t(length) * 4);
    indexes.reserve(length);
    for (uint64_t i = 0; i < length; ++i) indexes.push_back(mem.read_u32(GuestAddr(words + i * 4)));
  }
  return indexes;
}
GuestAddr NSIndexPath_class_indexPathWithIndexesLength(Environment& env, GuestAddr self, GuestAddr, GuestAddr words,
                                                      uint32_t length) {
  return make(env, ns_receiver_class(env, self), read_indexes(env, words, length));
}
// Shared by the init methods: the object is already allocated, so only its state is put in place,
// and the same object is answered.
GuestAddr set_indexes(Environment& env, GuestAddr self, std::vector<uint32_t> indexes) {
  objc_host_object_insert_nsindexpath(objc_runtime(env), self, NsIndexPathState{std::move(indexes)});
  return self;
}
GuestAddr NSIndexPath_initWithIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  return set_indexes(env, self, {index});
}
GuestAddr NSIndexPath_initWithIndexesLength(Environment& env, GuestAddr self, GuestAddr, GuestAddr words,
                                            uint32_t length) {
  return set_indexes(env, self, read_indexes(env, words, length));
}
// The whole buffer is checked before the first word is written.
void NSIndexPath_getIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr out) {
  const std::vector<uint32_t> v = indexes_of(env, self);
  // An empty path writes nothing, and its out pointer is not checked.
  if (v.empty()) return;
  const GuestMemory& mem = env_memory(env);
  // The caller's buffer must have room for 4 bytes per index; the method has no length argument to
  // limit the copy.
  mem.check_write(out, uint64_t(v.size()) * 4);
  for (size_t i = 0; i < v.size(); ++i) mem.write_u32(GuestAddr(out + 4 * i), v[i]);
}
GuestAddr NSIndexPath_indexPathByAddingIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  // Works on a copy, as the receiver must stay unchanged.
  std::vector<uint32_t> v = indexes_of(env, self);
  v.push_back(index);
  // The first word of an object is its class pointer, so the new path has the class of the one it
  // came from.
  return make(env, env_cpu(env).memory().read_u32(self), std::move(v));
}
GuestAddr NSIndexPath_indexPathByRemovingLastIndex(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<uint32_t> v = indexes_of(env, self);
  // Removing from an empty path gives another empty path.
  if (!v.empty()) v.pop_back();
  return make(env, env_cpu(env).memory().read_u32(self), std::move(v));
}

// Keyed coding: the length, and a one-index path's index as a number; a longer path's indexes as
// data, each index in groups of seven bits, low group first, the high bit set on all but the last.
void NSIndexPath_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Copied, because the list is used across several messages to the coder.
  const std::vector<uint32_t> v = indexes_of(env, self);
  // The length is written even for an empty path, which has no other key; the decoder picks the
  // form to read from it.
  objc_send_named(env, coder, "encodeInteger:forKey:", {uint32_t(v.size()), ns_string_intern(env, "NSIndexPathLength")});
  if (v.size() == 1) {
    objc_send_named(env, coder, "encodeInteger:forKey:", {v[0], ns_string_intern(env, "NSIndexPathValue")});
  } else if (v.size() > 1) {
    std::vector<uint8_t> bytes;
    for (uint32_t i : v) {
      // 300 is written as 0xAC 0x02: its low seven bits, 44, with the high bit set, then 300 >> 7
      // = 2. An index below 0x80 skips the loop and takes one byte.
      for (; i >= 0x80; i >>= 7) bytes.push_back(uint8_t(0x80 | (i & 0x7F)));
      bytes.push_back(uint8_t(i));
    }
    GuestAddr data = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
    objc_send_named(env, coder, "encodeObject:forKey:", {data, ns_string_intern(env, "NSIndexPathData")});
  }
}
// Undoes encodeWithCoder: the length tells whether to read a single number or the data; length 0
// gives an empty path.
GuestAddr NSIndexPath_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  uint32_t length = objc_send_named(env, coder, "decodeIntegerForKey:", {ns_string_intern(env, "NSIndexPathLength")});
  std::vector<uint32_t> v;
  if (length == 1) {
    v.push_back(objc_send_named(env, coder, "decodeIntegerForKey:", {ns_string_intern(env, "NSIndexPathValue")}));
  } else if (length > 1) {
    GuestAddr data = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NSIndexPathData")});
    // The indexes come from the data alone, so a length the archive overstates grows nothing.
    uint32_t value = 0, shift = 0;
    for (uint8_t b : data ? ns_data_bytes(env, data) : std::vector<uint8_t>{}) {
      // A 32-bit index needs at most five groups, at shifts 0 to 28. Groups past that are ignored,
      // as shifting a 32-bit value by 32 or more is undefined.
      if (shift < 32) value |= uint32_t(b & 0x7F) << shift;
      shift += 7;
      // A set high bit means more groups follow. For 0xAC 0x02, 44 is held until 2 << 7 = 256
      // joins it, giving 300. A last index whose final group is absent is dropped.
      if (b & 0x80) continue;
      // Indexes beyond the stated length are read over but not kept.
      if (v.size() < length) v.push_back(value);
      value = shift = 0;
    }
  }
  return set_indexes(env, self, std::move(v));
}

// Table view paths hold the section at position 0; an empty path answers 0.
uint32_t NSIndexPath_section(Environment& env, GuestAddr self, GuestAddr) {
  const auto& v = indexes_of(env, self);
  return v.empty() ? 0 : v[0];
}
// A path with fewer than two indexes answers row 0, so {4} reads as section 4, row 0.
uint32_t NSIndexPath_row(Environment& env, GuestAddr self, GuestAddr) {
  const auto& v = indexes_of(env, self);
  return v.size() < 2 ? 0 : v[1];
}
uint32_t NSIndexPath_length(Environment& env, GuestAddr self, GuestAddr) {
  return uint32_t(indexes_of(env, self).size());
}
uint32_t NSIndexPath_indexAtPosition(Environment& env, GuestAddr self, GuestAddr, uint32_t position) {
  const auto& v = indexes_of(env, self);
  return position < v.size() ? v[position] : 0x7FFFFFFFu;  // NSNotFound
}
// Null, or an object without index path state, is unequal. Otherwise both length and order count,
// so {1} differs from {1, 0}.
bool NSIndexPath_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  NsIndexPathState* o = other ? objc_host_object_get_nsindexpath(objc_runtime(env), other) : nullptr;
  return o && o->indexes == indexes_of(env, self);
}
// Depends on the indexes alone, so equal paths hash alike, as isEqual: requires. {1, 3} gives 17 *
// 31 + 1 = 528, then 528 * 31 + 3 = 16371; larger sums wrap at 32 bits.
uint32_t NSIndexPath_hash(Environment& env, GuestAddr self, GuestAddr) {
  uint32_t h = 17;
  for (uint32_t i : indexes_of(env, self)) h = h * 31 + i;
  return h;
}
// Compares index by index as unsigned numbers, answering -1, 0 or 1; the first difference decides.
// When one path is the start of the other, the shorter comes first: {1, 3} before {1, 3, 0}. A
// null other path counts as empty.
int32_t NSIndexPath_compare(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  const auto& a = indexes_of(env, self);
  const auto& b = indexes_of(env, other);
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
GuestAddr NSIndexPath_description(Environment& env, GuestAddr self, GuestAddr) {
  const auto& v = indexes_of(env, self);
  char head[64];
  // The fixed buffer holds only the head, whose length is bounded; the indexes go into the string,
  // which can grow. A path {1, 3} ends in "2 indexes [1, 3]".
  std::snprintf(head, sizeof head, "<NSIndexPath 0x%x> %zu indexes [", self, v.size());
  std::string text = head;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) text += ", ";
    text += std::to_string(v[i]);
  }
  text += "]";
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}

constexpr HostMethod kTableviewIndexPathClassMethods[] = {
    {"indexPathForRow:inSection:", host_fn<&NSIndexPath_class_indexPathForRowInSection>},
    {"indexPathWithIndex:", host_fn<&NSIndexPath_class_indexPathWithIndex>},
    {"indexPathWithIndexes:length:", host_fn<&NSIndexPath_class_indexPathWithIndexesLength>},
};
// Copying just retains the receiver, which holds as long as no method other than the init ones
// changes a path's list.
constexpr HostMethod kTableviewIndexPathInstanceMethods[] = {
    {"section", host_fn<&NSIndexPath_section>, HostCallKind::leaf},
    {"row", host_fn<&NSIndexPath_row>, HostCallKind::leaf},
    {"length", host_fn<&NSIndexPath_length>, HostCallKind::leaf},
    {"indexAtPosition:", host_fn<&NSIndexPath_indexAtPosition>, HostCallKind::leaf},
    {"isEqual:", host_fn<&NSIndexPath_isEqual>, HostCallKind::leaf},
    {"hash", host_fn<&NSIndexPath_hash>, HostCallKind::leaf},
    {"compare:", host_fn<&NSIndexPath_compare>, HostCallKind::leaf},
    {"copyWithZone:", &host_stub_retain_self},
    {"description", host_fn<&NSIndexPath_description>},
    {"initWithIndex:", host_fn<&NSIndexPath_initWithIndex>},
    {"initWithIndexes:length:", host_fn<&NSIndexPath_initWithIndexesLength>},
    {"getIndexes:", host_fn<&NSIndexPath_getIndexes>},
    {"indexPathByAddingIndex:", host_fn<&NSIndexPath_indexPathByAddingIndex>},
    {"indexPathByRemovingLastIndex", host_fn<&NSIndexPath_indexPathByRemovingLastIndex>},
    {"encodeWithCoder:", host_fn<&NSIndexPath_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSIndexPath_initWithCoder>},
};
constexpr HostClassDescriptor kTableviewIndexPathClasses[] = {
    {"NSIndexPath", kTableviewIndexPathClassMethods, kTableviewIndexPathInstanceMethods, "NSObject"},
};

}  // namespace

// Takes the section first, the reverse of indexPathForRow:inSection:, and answers an autoreleased
// path.
GuestAddr ui_index_path_new(Environment& env, uint32_t section, uint32_t row) {
  return make(env, objc_class_by_name(env, "NSIndexPath"), {section, row});
}

// The native code's way to read a path the guest passes in: missing indexes read as 0 and any past
// the second are ignored. Null gives {0, 0}, which looks the same as the first row of the first
// section, so callers that care must test for null themselves.
UiTableRow ui_index_path_section_row(Environment& env, GuestAddr path) {
  const auto& v = indexes_of(env, path);
  if (v.empty()) return {0, 0};
  return {v[0], v.size() > 1 ? v[1] : 0};
}

std::span<const HostClassDescriptor> uikit_index_path_classes() { return kTableviewIndexPathClasses; }

}  // namespace vh
