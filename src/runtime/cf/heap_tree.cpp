// CFBinaryHeap and CFTree, two CF kinds without a Foundation counterpart: host objects keeping the
// app's callbacks. A heap orders its values by the app's compare callback (with the compare
// context's info) and hands out the minimum first; a tree node holds its context's info, its
// parent (not retained) and its children (each retained by its parent).
#include <algorithm>
#include <cstring>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/cf/callbacks.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// The info word of a heap's compare context or a tree's context, with the context's callbacks:
// retain and release take the info and copyDescription describes it.
struct CfContextInfo {
  // Holds what the retain callback returned, which may differ from the word in the app's
  // structure; the release and compare callbacks are given this stored value.
  GuestAddr info = 0;
  GuestAddr retain = 0;
  GuestAddr release = 0;
  GuestAddr copy_description = 0;
};

// Host-side state attached to a __CFBinaryHeap object and found again through heap_of. Callbacks
// can run guest code that reaches the same heap, so functions here copy what they need before
// calling out and look the state up again afterwards.
struct CfBinaryHeapState {
  CfValueCallbacks callbacks;  // `equal` holds the compare callback
  CfContextInfo context;
  std::vector<GuestAddr> values;  // a binary min-heap: values[0] is the least
};
VH_HOST_STATE_ACCESSORS(CfBinaryHeapState, cfbinaryheap)

struct CfTreeState {
  CfContextInfo context;
  // 0 for a root. As the link holds no retain, whoever drops a child must clear it, or the child
  // would point at a node that may be gone.
  GuestAddr parent = 0;
  std::vector<GuestAddr> children;  // each retained by this node
};
VH_HOST_STATE_ACCESSORS(CfTreeState, cftree)

using namespace cf_detail;

namespace {

// Reads a context structure (version, info, retain, release, copyDescription: 20 bytes, checked)
// and retains its info through its retain callback; NULL is the empty context.
CfContextInfo take_context(Environment& env, GuestAddr addr) {
  CfContextInfo c;
  // All callbacks stay 0 here, so a later drop_context makes no call.
  if (!addr) return c;
  // Covers the five 4-byte words at offsets 0 to 16 before the first read. The version word at
  // offset 0 is not looked at.
  mem(env).check(addr, 20);
  c.info = mem(env).read_u32(addr + 4);
  c.retain = mem(env).read_u32(addr + 8);
  c.release = mem(env).read_u32(addr + 12);
  c.copy_description = mem(env).read_u32(addr + 16);
  // The callback's result replaces the info, so the release in drop_context is balanced against
  // the value that was really retained.
  if (c.retain) c.info = GuestAddr(env_call_guest(env, c.retain, {c.info}));
  return c;
}

// Gives back the retain made by take_context. Callers pass a copy already detached from the
// object's state, because the release callback may run guest code that comes back to that object.
void drop_context(Environment& env, const CfContextInfo& c) {
  if (c.release) env_call_guest(env, c.release, {c.info});
}

void write_context(Environment& env, const CfContextInfo& c, GuestAddr out) {
  uint8_t* p = mem(env).check_write(out, 20);
  // The version is written as 0. The info goes out as stored, with no extra retain for the
  // receiver.
  const uint32_t words[5] = {0, c.info, c.retain, c.release, c.copy_description};
  std::memcpy(p, words, sizeof words);
}

// ---- binary heaps ----

CfBinaryHeapState* heap_of(Environment& env, GuestAddr obj) {
  // A null object skips the lookup and ends in the same crash as an object of another kind.
  // Callers dereference the result without a test of their own.
  CfBinaryHeapState* s = obj ? objc_host_object_get_cfbinaryheap(objc_runtime(env), obj) : nullptr;
  if (!s) env_guest_crash(env, "CFBinaryHeap function called on an object that is no CFBinaryHeap");
  return s;
}

// Sift operations on a host copy of the values: the compare callback may run guest code, so the
// state is written back only once the order is settled.
struct HeapOrder {
  Environment& env;
  GuestAddr compare;
  GuestAddr info;
  // Only a negative result counts as less, so equal values are never swapped and a sift stops at
  // them.
  bool less(GuestAddr a, GuestAddr b) const { return cf_callback_compare(env, compare, a, b, info) < 0; }
  // Appends the value and swaps it up while it is less than its parent at (i - 1) / 2. Pushing 1
  // onto [2, 5, 4] puts it at index 3, swaps it with 5 at index 1, then with 2 at index 0, giving
  // [1, 2, 4, 5].
  void push(std::vector<GuestAddr>& v, GuestAddr value) const {
    v.push_back(value);
    for (size_t i = v.size() - 1; i > 0;) {
      size_t parent = (i - 1) / 2;
      if (!less(v[i], v[parent])) break;
      std::swap(v[i], v[parent]);
      i = parent;
    }
  }
  // Needs a non-empty vector. The last value replaces the root and sinks below its lesser child
  // until neither child is less: [1, 2, 4, 5] becomes [5, 2, 4], then [2, 5, 4], and 1 is
  // returned. With a single value the vector ends up empty and the loop stops in its first round.
  GuestAddr pop(std::vector<GuestAddr>& v) const {
    GuestAddr top = v.front();
    v.front() = v.back();
    v.pop_back();
    for (size_t i = 0;;) {
      size_t l = 2 * i + 1, r = l + 1, least = i;
      if (l < v.size() && less(v[l], v[least])) least = l;
      // Compares with v[least], which may already be the left child, so the least of the three
      // moves up. The range test comes first because the last parent may have no right child.
      if (r < v.size() && less(v[r], v[least])) least = r;
      if (least == i) break;
      std::swap(v[i], v[least]);
      i = least;
    }
    return top;
  }
};

// Copies the callback and info words, so the order stays usable even if the state changes while
// the compare callback runs.
HeapOrder order_of(Environment& env, const CfBinaryHeapState& s) { return {env, s.callbacks.equal, s.context.info}; }

// The values least first.
std::vector<GuestAddr> sorted_values(Environment& env, GuestAddr heap) {
  CfBinaryHeapState* s = heap_of(env, heap);
  HeapOrder order = order_of(env, *s);
  // The pops empty this copy, while the heap keeps its own vector. The result carries no retains
  // of its own.
  std::vector<GuestAddr> v = s->values, out;
  while (!v.empty()) out.push_back(order.pop(v));
  return out;
}

// Takes over a context whose info is already retained; BinaryHeap_dealloc releases it. The heap
// starts empty.
GuestAddr new_heap(Environment& env, CfValueCallbacks cb, CfContextInfo context) {
  GuestAddr obj = alloc_of(env, "__CFBinaryHeap");
  objc_host_object_insert_cfbinaryheap(objc_runtime(env), obj, {cb, context, {}});
  return obj;
}

// The two unnamed parameters have no effect; in particular, the count does not limit the heap's
// size.
GuestAddr CFBinaryHeapCreate(Environment& env, GuestAddr, int32_t, GuestAddr callbacks, GuestAddr compare_context) {
  CfValueCallbacks cb = cf_read_heap_callbacks(env, callbacks);
  return new_heap(env, cb, take_context(env, compare_context));
}

// The copy keeps the callbacks and the compare context (its info retained again), each value
// retained once more.
GuestAddr CFBinaryHeapCreateCopy(Environment& env, GuestAddr, int32_t, GuestAddr heap) {
  // A copy of the whole state, so the retain callbacks below cannot disturb the vector being
  // walked.
  CfBinaryHeapState s = *heap_of(env, heap);
  if (s.context.retain) s.context.info = GuestAddr(env_call_guest(env, s.context.retain, {s.context.info}));
  // Each result is stored in the same position. The heap order is carried over from the source and
  // the compare callback is not called.
  for (GuestAddr& v : s.values) v = cf_callback_retain(env, s.callbacks, v);
  GuestAddr obj = new_heap(env, s.callbacks, s.context);
  objc_host_object_get_cfbinaryheap(objc_runtime(env), obj)->values = std::move(s.values);
  return obj;
}

void CFBinaryHeapAddValue(Environment& env, GuestAddr heap, GuestAddr value) {
  const CfValueCallbacks cb = heap_of(env, heap)->callbacks;
  GuestAddr kept = cf_callback_retain(env, cb, value);
  // Looked up only after the retain callback, which may have run guest code. The push then works
  // on a copy, and the state is fetched once more for the write-back.
  CfBinaryHeapState* s = heap_of(env, heap);
  HeapOrder order = order_of(env, *s);
  std::vector<GuestAddr> v = s->values;
  order.push(v, kept);
  heap_of(env, heap)->values = std::move(v);
}

int32_t CFBinaryHeapGetCount(Environment& env, GuestAddr heap) { return int32_t(heap_of(env, heap)->values.size()); }

// Returns 0 for an empty heap, which looks the same as a stored 0; CFBinaryHeapGetMinimumIfPresent
// tells the two apart. The value is not retained for the caller.
GuestAddr CFBinaryHeapGetMinimum(Environment& env, GuestAddr heap) {
  CfBinaryHeapState* s = heap_of(env, heap);
  return s->values.empty() ? 0 : s->values.front();
}

bool CFBinaryHeapGetMinimumIfPresent(Environment& env, GuestAddr heap, GuestAddr value_out) {
  CfBinaryHeapState* s = heap_of(env, heap);
  if (s->values.empty()) return false;
  // A null value_out is accepted and asks only whether there is a minimum. On an empty heap the
  // app's word is left untouched.
  if (value_out) mem(env).write_u32(value_out, s->values.front());
  return true;
}

void CFBinaryHeapRemoveMinimumValue(Environment& env, GuestAddr heap) {
  CfBinaryHeapState* s = heap_of(env, heap);
  if (s->values.empty()) return;
  HeapOrder order = order_of(env, *s);
  const CfValueCallbacks cb = s->callbacks;
  std::vector<GuestAddr> v = s->values;
  GuestAddr least = order.pop(v);
  // Stored before the release below, so a release callback that looks at the heap no longer finds
  // the removed value.
  heap_of(env, heap)->values = std::move(v);
  cf_callback_release(env, cb, least);
}

void CFBinaryHeapRemoveAllValues(Environment& env, GuestAddr heap) {
  CfBinaryHeapState* s = heap_of(env, heap);
  const CfValueCallbacks cb = s->callbacks;
  std::vector<GuestAddr> old = std::move(s->values);
  // A moved-from vector has unspecified contents, so it is cleared explicitly. The heap is then
  // empty before the first release callback runs.
  s->values.clear();
  for (GuestAddr v : old) cf_callback_release(env, cb, v);
}

// Values the compare callback finds equal (0) to the value.
int32_t CFBinaryHeapGetCountOfValue(Environment& env, GuestAddr heap, GuestAddr value) {
  CfBinaryHeapState* s = heap_of(env, heap);
  const GuestAddr compare = s->callbacks.equal, info = s->context.info;
  std::vector<GuestAddr> v = s->values;
  int32_t n = 0;
  // Heap order does not say where equal values lie, so the whole array is scanned. It is a copy,
  // as the compare callback may change the heap.
  for (GuestAddr x : v)
    if (cf_callback_compare(env, compare, x, value, info) == 0) n++;
  return n;
}

bool CFBinaryHeapContainsValue(Environment& env, GuestAddr heap, GuestAddr value) {
  CfBinaryHeapState* s = heap_of(env, heap);
  const GuestAddr compare = s->callbacks.equal, info = s->context.info;
  std::vector<GuestAddr> v = s->values;
  // The same scan as in CFBinaryHeapGetCountOfValue, but it stops calling the compare callback at
  // the first match.
  for (GuestAddr x : v)
    if (cf_callback_compare(env, compare, x, value, info) == 0) return true;
  return false;
}

// Least first, into the app's buffer, checked whole before the first write.
void CFBinaryHeapGetValues(Environment& env, GuestAddr heap, GuestAddr out) {
  std::vector<GuestAddr> v = sorted_values(env, heap);
  // An empty heap returns before the buffer is checked, so the pointer does not matter then.
  // Otherwise each value takes 4 bytes: three values need 12.
  if (v.empty()) return;
  std::memcpy(mem(env).check_write(out, uint64_t(v.size()) * 4), v.data(), v.size() * 4);
}

// The applier sees the values least first.
void CFBinaryHeapApplyFunction(Environment& env, GuestAddr heap, GuestAddr applier, GuestAddr context) {
  // Sorting is finished before the first applier call, so an applier that changes the heap does
  // not alter the sequence being visited.
  for (GuestAddr v : sorted_values(env, heap)) env_call_guest(env, applier, {v, context});
}

void BinaryHeap_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (CfBinaryHeapState* s = objc_host_object_get_cfbinaryheap(objc_runtime(env), self)) {
    // The state is taken out and emptied before any callback, so guest code reaching the heap
    // again finds nothing to release twice. Moving only copies the context's plain words, hence
    // the explicit reset below.
    const CfBinaryHeapState held = std::move(*s);
    s->values.clear();
    s->context = {};
    for (GuestAddr v : held.values) cf_callback_release(env, held.callbacks, v);
    // The info goes last, after the values have been released through their own callbacks.
    drop_context(env, held.context);
  }
  objc_free_object(env, self);
}

// ---- trees ----

CfTreeState* tree_of(Environment& env, GuestAddr obj) {
  CfTreeState* s = obj ? objc_host_object_get_cftree(objc_runtime(env), obj) : nullptr;
  if (!s) env_guest_crash(env, "CFTree function called on an object that is no CFTree");
  return s;
}

// The info is retained before the object is allocated. The new node is a root without children.
GuestAddr CFTreeCreate(Environment& env, GuestAddr, GuestAddr context) {
  CfContextInfo c = take_context(env, context);
  GuestAddr obj = alloc_of(env, "__CFTree");
  objc_host_object_insert_cftree(objc_runtime(env), obj, {c, 0, {}});
  return obj;
}

void CFTreeGetContext(Environment& env, GuestAddr tree, GuestAddr out) {
  write_context(env, tree_of(env, tree)->context, out);
}

// The new info is retained before the old is released.
void CFTreeSetContext(Environment& env, GuestAddr tree, GuestAddr context) {
  // Only checks the kind: a wrong object crashes before the new context's retain callback has run.
  tree_of(env, tree);
  CfContextInfo c = take_context(env, context);
  CfTreeState* s = tree_of(env, tree);
  CfContextInfo old = s->context;
  // The new context is in place before the old one's release callback runs, so guest code called
  // from there already sees the new info.
  s->context = c;
  drop_context(env, old);
}

GuestAddr CFTreeGetParent(Environment& env, GuestAddr tree) { return tree_of(env, tree)->parent; }

GuestAddr CFTreeGetFirstChild(Environment& env, GuestAddr tree) {
  CfTreeState* s = tree_of(env, tree);
  return s->children.empty() ? 0 : s->children.front();
}

GuestAddr CFTreeGetNextSibling(Environment& env, GuestAddr tree) {
  GuestAddr parent = tree_of(env, tree)->parent;
  if (!parent) return 0;
  const std::vector<GuestAddr>& siblings = tree_of(env, parent)->children;
  // Stopping one short of the end makes the last child fall through to 0. Among [a, b, c], b gives
  // c, while c matches nothing. Writing i + 1 < size also avoids wrapping below zero on an empty
  // list.
  for (size_t i = 0; i + 1 < siblings.size(); i++)
    if (siblings[i] == tree) return siblings[i + 1];
  return 0;
}

int32_t CFTreeGetChildCount(Environment& env, GuestAddr tree) { return int32_t(tree_of(env, tree)->children.size()); }

// NULL for an index outside the children.
GuestAddr CFTreeGetChildAtIndex(Environment& env, GuestAddr tree, int32_t index) {
  const std::vector<GuestAddr>& c = tree_of(env, tree)->children;
  // The sign is tested before the cast to the unsigned type. The child is returned without a
  // retain for the caller.
  return index >= 0 && size_t(index) < c.size() ? c[size_t(index)] : 0;
}

void CFTreeGetChildren(Environment& env, GuestAddr tree, GuestAddr out) {
  std::vector<GuestAddr> c = tree_of(env, tree)->children;
  if (c.empty()) return;
  std::memcpy(mem(env).check_write(out, uint64_t(c.size()) * 4), c.data(), c.size() * 4);
}

void CFTreeApplyFunctionToChildren(Environment& env, GuestAddr tree, GuestAddr applier, GuestAddr context) {
  // Walks a copy, since the applier may add or remove children and so invalidate iterators into
  // the live vector.
  std::vector<GuestAddr> c = tree_of(env, tree)->children;
  for (GuestAddr child : c) env_call_guest(env, applier, {child, context});
}

GuestAddr CFTreeFindRoot(Environment& env, GuestAddr tree) {
  // The assignment inside the condition is intended: the walk climbs until a node has parent 0. It
  // ends because check_new_child keeps cycles out; a root returns itself.
  for (GuestAddr parent; (parent = tree_of(env, tree)->parent);) tree = parent;
  return tree;
}

// A node joins a parent only while it has none, and never under itself or its own descendant:
// either would leave the tree's retains and parent links inconsistent.
void check_new_child(Environment& env, GuestAddr parent, GuestAddr child, std::string_view function) {
  if (tree_of(env, child)->parent)
    env_guest_crash(env, std::string(function) + ": the new child must be removed from its previous parent first");
  // Starts at the parent itself, so adding a node to itself is caught too. With A above B above C,
  // adding A under C climbs C, B, A and stops at the match.
  for (GuestAddr up = parent; up; up = tree_of(env, up)->parent)
    if (up == child) env_guest_crash(env, std::string(function) + ": a tree cannot become its own descendant");
}

// Links both directions and takes the parent's retain. It makes no checks of its own, so
// check_new_child must come first.
void adopt(Environment& env, GuestAddr parent, GuestAddr child, size_t at) {
  objc_retain(env, child);
  tree_of(env, child)->parent = parent;
  std::vector<GuestAddr>& c = tree_of(env, parent)->children;
  // The position is clamped to the child count: with three children, a position of 5 appends at 3.
  c.insert(c.begin() + std::ptrdiff_t(std::min(at, c.size())), child);
}

void CFTreeAppendChild(Environment& env, GuestAddr tree, GuestAddr child) {
  check_new_child(env, tree, child, "CFTreeAppendChild");
  // The current child count as position places the child after the last one.
  adopt(env, tree, child, tree_of(env, tree)->children.size());
}

void CFTreePrependChild(Environment& env, GuestAddr tree, GuestAddr child) {
  check_new_child(env, tree, child, "CFTreePrependChild");
  adopt(env, tree, child, 0);
}

// The sibling goes right after the tree, under the tree's parent.
void CFTreeInsertSibling(Environment& env, GuestAddr tree, GuestAddr sibling) {
  GuestAddr parent = tree_of(env, tree)->parent;
  if (!parent) env_guest_crash(env, "CFTreeInsertSibling: the tree has no parent");
  check_new_child(env, parent, sibling, "CFTreeInsertSibling");
  const std::vector<GuestAddr>& c = tree_of(env, parent)->children;
  // In [a, b, c] with b as the tree, the search finds index 1 and the sibling goes in at 2, giving
  // [a, b, new, c].
  size_t at = size_t(std::find(c.begin(), c.end(), tree) - c.begin()) + 1;
  adopt(env, parent, sibling, at);
}

// The parent's retain goes with the link; the node may be freed here.
void CFTreeRemove(Environment& env, GuestAddr tree) {
  GuestAddr parent = tree_of(env, tree)->parent;
  if (!parent) return;
  // The list entry and the parent link both go before the release, because that release may free
  // the node and its state could then no longer be touched.
  std::vector<GuestAddr>& c = tree_of(env, parent)->children;
  c.erase(std::remove(c.begin(), c.end(), tree), c.end());
  tree_of(env, tree)->parent = 0;
  objc_release(env, tree);
}

void CFTreeRemoveAllChildren(Environment& env, GuestAddr tree) {
  // The list is detached and cleared first, so code run by the releases below sees a node without
  // children.
  std::vector<GuestAddr> c = std::move(tree_of(env, tree)->children);
  tree_of(env, tree)->children.clear();
  for (GuestAddr child : c) {
    // The link is cleared before the release because a child retained elsewhere lives on, and is
    // then a root that can join another parent. The direct lookup skips a child without tree
    // state, where tree_of would crash.
    if (CfTreeState* s = objc_host_object_get_cftree(objc_runtime(env), child)) s->parent = 0;
    objc_release(env, child);
  }
}

// The app's comparator sees two child trees; equal ones keep their order.
void CFTreeSortChildren(Environment& env, GuestAddr tree, GuestAddr comparator, GuestAddr context) {
  std::vector<GuestAddr> c = tree_of(env, tree)->children;
  std::vector<GuestAddr> sorted = merge_sort_with(env, c, comparator, context);
  // Looked up after the sort, since the comparator is guest code and may have changed the children
  // meanwhile.
  CfTreeState* s = tree_of(env, tree);
  // Children added or removed by the comparator itself leave the order as it is.
  if (std::is_permutation(sorted.begin(), sorted.end(), s->children.begin(), s->children.end()))
    s->children = std::move(sorted);
}

// Children go first, each unlinked and released, which may in turn free whole subtrees. The
// context is then emptied in the state before its release callback runs, and the object itself is
// freed last.
void Tree_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (objc_host_object_get_cftree(objc_runtime(env), self)) {
    CFTreeRemoveAllChildren(env, self);
    CfContextInfo old = tree_of(env, self)->context;
    tree_of(env, self)->context = {};
    drop_context(env, old);
  }
  objc_free_object(env, self);
}

constexpr HostMethod kBinaryHeapMethods[] = {{"dealloc", host_fn<&BinaryHeap_dealloc>}};
constexpr HostMethod kTreeMethods[] = {{"dealloc", host_fn<&Tree_dealloc>}};

// The class names must match the strings given to alloc_of, so that new objects get the dealloc
// methods that release their contents.
constexpr HostClassDescriptor kHeapTreeClasses[] = {
    {"__CFBinaryHeap", {}, kBinaryHeapMethods, "NSObject"},
    {"__CFTree", {}, kTreeMethods, "NSObject"},
};

// Maps the C symbol names, with their leading underscore, to the functions above. Only the two
// type ID entries are marked leaf.
constexpr HostFunctionEntry kHeapTreeFunctions[] = {
    {"_CFBinaryHeapCreate", host_fn<&CFBinaryHeapCreate>},
    {"_CFBinaryHeapCreateCopy", host_fn<&CFBinaryHeapCreateCopy>},
    {"_CFBinaryHeapAddValue", host_fn<&CFBinaryHeapAddValue>},
    {"_CFBinaryHeapGetCount", host_fn<&CFBinaryHeapGetCount>},
    {"_CFBinaryHeapGetMinimum", host_fn<&CFBinaryHeapGetMinimum>},
    {"_CFBinaryHeapGetMinimumIfPresent", host_fn<&CFBinaryHeapGetMinimumIfPresent>},
    {"_CFBinaryHeapRemoveMinimumValue", host_fn<&CFBinaryHeapRemoveMinimumValue>},
    {"_CFBinaryHeapRemoveAllValues", host_fn<&CFBinaryHeapRemoveAllValues>},
    {"_CFBinaryHeapGetCountOfValue", host_fn<&CFBinaryHeapGetCountOfValue>},
    {"_CFBinaryHeapContainsValue", host_fn<&CFBinaryHeapContainsValue>},
    {"_CFBinaryHeapGetValues", host_fn<&CFBinaryHeapGetValues>},
    {"_CFBinaryHeapApplyFunction", host_fn<&CFBinaryHeapApplyFunction>},
    {"_CFBinaryHeapGetTypeID", host_fn<&cf_type_id<kCfBinaryHeapTypeId>>, HostCallKind::leaf},
    {"_CFTreeCreate", host_fn<&CFTreeCreate>},
    {"_CFTreeGetContext", host_fn<&CFTreeGetContext>},
    {"_CFTreeSetContext", host_fn<&CFTreeSetContext>},
    {"_CFTreeGetParent", host_fn<&CFTreeGetParent>},
    {"_CFTreeGetFirstChild", host_fn<&CFTreeGetFirstChild>},
    {"_CFTreeGetNextSibling", host_fn<&CFTreeGetNextSibling>},
    {"_CFTreeGetChildCount", host_fn<&CFTreeGetChildCount>},
    {"_CFTreeGetChildAtIndex", host_fn<&CFTreeGetChildAtIndex>},
    {"_CFTreeGetChildren", host_fn<&CFTreeGetChildren>},
    {"_CFTreeApplyFunctionToChildren", host_fn<&CFTreeApplyFunctionToChildren>},
    {"_CFTreeFindRoot", host_fn<&CFTreeFindRoot>},
    {"_CFTreeAppendChild", host_fn<&CFTreeAppendChild>},
    {"_CFTreePrependChild", host_fn<&CFTreePrependChild>},
    {"_CFTreeInsertSibling", host_fn<&CFTreeInsertSibling>},
    {"_CFTreeRemove", host_fn<&CFTreeRemove>},
    {"_CFTreeRemoveAllChildren", host_fn<&CFTreeRemoveAllChildren>},
    {"_CFTreeSortChildren", host_fn<&CFTreeSortChildren>},
    {"_CFTreeGetTypeID", host_fn<&cf_type_id<kCfTreeTypeId>>, HostCallKind::leaf},
};

}  // namespace

// Both spans view constant arrays with static storage, so they stay valid for the whole run.
std::span<const HostFunctionEntry> cf_heap_tree_functions() { return kHeapTreeFunctions; }
std::span<const HostClassDescriptor> cf_heap_tree_classes() { return kHeapTreeClasses; }

}  // namespace vh
