#include "runtime/libc/search.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/state.h"
#include "runtime/objc/blocks.h"

namespace vh {

namespace {

constexpr uint32_t kEsrch = 3;

// ---- comparators: a function, a function with the caller's thunk first, or a block ----

struct Comparator {
  enum Kind : uint8_t { plain, thunk_first, block } kind;
  GuestAddr target;  // the function, or the block
  uint32_t thunk = 0;

  int32_t operator()(Environment& env, GuestAddr a, GuestAddr b) const {
    switch (kind) {
      case thunk_first: return int32_t(uint32_t(env_call_guest(env, target, {thunk, a, b})));
      case block: return int32_t(uint32_t(env_call_guest(env, objc_block_invoke(env, target), {target, a, b})));
      case plain: break;
    }
    return int32_t(uint32_t(env_call_guest(env, target, {a, b})));
  }
};

// The most elements a sort orders: its index table is host memory, four bytes an element.
constexpr uint32_t kMaxSortElements = 1u << 24;

// Sorts count elements of width bytes at base, stably, by a merge sort of their indexes whose
// loops are bounded by the ranges alone, so an inconsistent comparator gives some order but never
// a read outside the array. The comparator sees the elements where they lie; the array is
// rearranged once at the end, through a guest block, which goes back also when the comparator
// jumps or throws out of the sort.
void sort_elements(Environment& env, GuestAddr base, uint32_t count, GuestSize width, const Comparator& cmp) {
  if (count < 2 || width == 0) return;
  env_memory(env).check_write(base, uint64_t(count) * width);
  std::vector<uint32_t> order(count), merged(count);
  for (uint32_t i = 0; i < count; i++) order[i] = i;
  auto at = [&](uint32_t i) { return GuestAddr(base + uint64_t(i) * width); };
  for (uint32_t run = 1; run < count; run *= 2) {
    for (uint32_t lo = 0; lo < count; lo += 2 * run) {
      uint32_t mid = std::min(count, lo + run), hi = std::min<uint64_t>(count, uint64_t(lo) + 2 * run);
      uint32_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) merged[k++] = cmp(env, at(order[j]), at(order[i])) < 0 ? order[j++] : order[i++];
      while (i < mid) merged[k++] = order[i++];
      while (j < hi) merged[k++] = order[j++];
    }
    order.swap(merged);
  }
  struct Scratch {
    GuestHeap& heap;
    GuestAddr block;
    ~Scratch() { heap.free(block); }
  } scratch{env_heap(env), env_heap(env).alloc(GuestSize(uint64_t(count) * width))};
  const GuestMemory& mem = env_memory(env);
  mem.copy_within(base, scratch.block, GuestSize(uint64_t(count) * width));
  for (uint32_t i = 0; i < count; i++)
    mem.copy_within(GuestAddr(scratch.block + uint64_t(order[i]) * width), at(i), width);
}

// The BSD sorts' common checks: 0 and -1 with EINVAL for a zero width (mergesort: under two
// bytes), ENOMEM past the index table's limit.
int32_t checked_sort(Environment& env, GuestAddr base, uint32_t count, GuestSize width, GuestSize min_width,
                     const Comparator& cmp) {
  if (count <= 1) return 0;
  if (width < min_width) {
    libc_set_errno(env, kEinval);
    return -1;
  }
  if (count > kMaxSortElements) {
    libc_set_errno(env, kEnomem);
    return -1;
  }
  sort_elements(env, base, count, width, cmp);
  return 0;
}

// qsort_r and the other forms without an error return stop the app past the limit.
void unchecked_sort(Environment& env, std::string_view name, GuestAddr base, uint32_t count, GuestSize width,
                    const Comparator& cmp) {
  if (count > kMaxSortElements && width != 0)
    env_guest_crash(env, std::string(name) + ": " + std::to_string(count) + " elements is more than the " +
                             std::to_string(kMaxSortElements) + " this system sorts");
  sort_elements(env, base, count, width, cmp);
}

int32_t libc_heapsort(Environment& env, GuestAddr base, uint32_t count, GuestSize width, GuestAddr compar) {
  return checked_sort(env, base, count, width, 1, {Comparator::plain, compar});
}
int32_t libc_mergesort(Environment& env, GuestAddr base, uint32_t count, GuestSize width, GuestAddr compar) {
  return checked_sort(env, base, count, width, 2, {Comparator::plain, compar});
}
int32_t libc_heapsort_b(Environment& env, GuestAddr base, uint32_t count, GuestSize width, GuestAddr block) {
  return checked_sort(env, base, count, width, 1, {Comparator::block, block});
}
int32_t libc_mergesort_b(Environment& env, GuestAddr base, uint32_t count, GuestSize width, GuestAddr block) {
  return checked_sort(env, base, count, width, 2, {Comparator::block, block});
}
void libc_qsort_r(Environment& env, GuestAddr base, uint32_t count, GuestSize width, uint32_t thunk, GuestAddr compar) {
  unchecked_sort(env, "qsort_r", base, count, width, {Comparator::thunk_first, compar, thunk});
}
void libc_qsort_b(Environment& env, GuestAddr base, uint32_t count, GuestSize width, GuestAddr block) {
  unchecked_sort(env, "qsort_b", base, count, width, {Comparator::block, block});
}
void libc_psort(Environment& env, GuestAddr base, uint32_t count, GuestSize width, GuestAddr compar) {
  unchecked_sort(env, "psort", base, count, width, {Comparator::plain, compar});
}
void libc_psort_r(Environment& env, GuestAddr base, uint32_t count, GuestSize width, uint32_t thunk, GuestAddr compar) {
  unchecked_sort(env, "psort_r", base, count, width, {Comparator::thunk_first, compar, thunk});
}
void libc_psort_b(Environment& env, GuestAddr base, uint32_t count, GuestSize width, GuestAddr block) {
  unchecked_sort(env, "psort_b", base, count, width, {Comparator::block, block});
}

GuestAddr libc_bsearch_b(Environment& env, GuestAddr key, GuestAddr base, uint32_t count, GuestSize width,
                         GuestAddr block) {
  Comparator cmp{Comparator::block, block};
  uint32_t lo = 0, hi = count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    GuestAddr e = GuestAddr(base + uint64_t(mid) * width);
    int32_t r = cmp(env, key, e);
    if (r == 0) return e;
    if (r > 0) lo = mid + 1;
    else hi = mid;
  }
  return 0;
}

// atexit_b: the block, copied, runs among the exit handlers as its invoke function with itself.
int32_t libc_atexit_b(Environment& env, GuestAddr block) {
  GuestAddr kept = objc_block_copy(env, block);
  env_libc(env).exit_handlers.push_back({objc_block_invoke(env, kept), kept, 0});
  return 0;
}

// radixsort and sradixsort: an array of string pointers ordered by their bytes' weights (the
// table, or the bytes themselves); a string ends at the byte whose weight is that of endbyte,
// which must be 0 (shorter strings first) or 255 (last). Both are stable here.
int32_t radix(Environment& env, GuestAddr base, int32_t count, GuestAddr table, uint32_t endbyte) {
  const GuestMemory& mem = env_memory(env);
  uint8_t weight[256];
  for (int i = 0; i < 256; i++) weight[i] = table ? mem.read_u8(table + GuestAddr(i)) : uint8_t(i);
  uint8_t end = weight[endbyte & 0xFF];
  if (end != 0 && end != 255) {
    libc_set_errno(env, kEinval);
    return -1;
  }
  if (count <= 1) return 0;
  if (uint32_t(count) > kMaxSortElements) {
    libc_set_errno(env, kEnomem);
    return -1;
  }
  mem.check_write(base, uint64_t(count) * 4);
  std::vector<std::pair<std::string, GuestAddr>> keys{size_t(count)};
  for (int32_t i = 0; i < count; i++) {
    GuestAddr s = mem.read_u32(base + 4 * GuestAddr(i));
    std::string& k = keys[size_t(i)].first;
    for (GuestAddr p = s;; p++) {
      uint8_t w = weight[mem.read_u8(p)];
      if (w == end) break;
      k.push_back(char(w));
    }
    keys[size_t(i)].second = s;
  }
  // With the end weight 255, an ended string sorts after every longer one sharing its start.
  auto less = [end](const auto& a, const auto& b) {
    const std::string &x = a.first, &y = b.first;
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; i++)
      if (x[i] != y[i]) return uint8_t(x[i]) < uint8_t(y[i]);
    return end == 0 ? x.size() < y.size() : x.size() > y.size();
  };
  std::stable_sort(keys.begin(), keys.end(), less);
  for (int32_t i = 0; i < count; i++) mem.write_u32(base + 4 * GuestAddr(i), keys[size_t(i)].second);
  return 0;
}
int32_t libc_radixsort(Environment& env, GuestAddr base, int32_t count, GuestAddr table, uint32_t endbyte) {
  return radix(env, base, count, table, endbyte);
}

// ---- search.h ----

// lfind and lsearch: the first element the comparator calls equal (0), in order.
GuestAddr find_linear(Environment& env, GuestAddr key, GuestAddr base, uint32_t count, GuestSize width,
                      GuestAddr compar) {
  Comparator cmp{Comparator::plain, compar};
  for (uint32_t i = 0; i < count; i++) {
    GuestAddr e = GuestAddr(base + uint64_t(i) * width);
    if (cmp(env, key, e) == 0) return e;
  }
  return 0;
}
GuestAddr libc_lfind(Environment& env, GuestAddr key, GuestAddr base, GuestAddr count_ptr, GuestSize width,
                     GuestAddr compar) {
  return find_linear(env, key, base, env_memory(env).read_u32(count_ptr), width, compar);
}
GuestAddr libc_lsearch(Environment& env, GuestAddr key, GuestAddr base, GuestAddr count_ptr, GuestSize width,
                       GuestAddr compar) {
  uint32_t count = env_memory(env).read_u32(count_ptr);
  if (GuestAddr found = find_linear(env, key, base, count, width, compar)) return found;
  GuestAddr slot = GuestAddr(base + uint64_t(count) * width);
  env_memory(env).check_write(slot, width);
  env_memory(env).copy_within(key, slot, width);
  env_memory(env).write_u32(count_ptr, count + 1);
  return slot;
}

// insque and remque over the app's elements, whose first two words are the next and previous
// links; a NULL predecessor starts a list of one.
void libc_insque(Environment& env, GuestAddr element, GuestAddr pred) {
  const GuestMemory& mem = env_memory(env);
  if (pred == 0) {
    mem.write_u32(element, 0);
    mem.write_u32(element + 4, 0);
    return;
  }
  GuestAddr next = mem.read_u32(pred);
  mem.write_u32(element, next);
  mem.write_u32(element + 4, pred);
  mem.write_u32(pred, element);
  if (next != 0) mem.write_u32(next + 4, element);
}
void libc_remque(Environment& env, GuestAddr element) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr next = mem.read_u32(element), prev = mem.read_u32(element + 4);
  if (prev != 0) mem.write_u32(prev, next);
  if (next != 0) mem.write_u32(next + 4, prev);
}

// The binary trees of tsearch: nodes of three words on the guest heap (the key pointer first,
// which is what the app reads through the node a call returns, then the left and right links),
// unbalanced, as the BSD functions keep them.
constexpr GuestSize kNodeBytes = 12;
GuestAddr left_link(GuestAddr node) { return node + 4; }
GuestAddr right_link(GuestAddr node) { return node + 8; }

// The link that holds the key's node, or the empty link where it belongs.
GuestAddr find_link(Environment& env, GuestAddr key, GuestAddr rootp, GuestAddr compar) {
  const GuestMemory& mem = env_memory(env);
  Comparator cmp{Comparator::plain, compar};
  GuestAddr link = rootp;
  for (GuestAddr node; (node = mem.read_u32(link)) != 0;) {
    int32_t r = cmp(env, key, mem.read_u32(node));
    if (r == 0) break;
    link = r < 0 ? left_link(node) : right_link(node);
  }
  return link;
}

GuestAddr libc_tfind(Environment& env, GuestAddr key, GuestAddr rootp, GuestAddr compar) {
  if (rootp == 0) return 0;
  return env_memory(env).read_u32(find_link(env, key, rootp, compar));
}

GuestAddr libc_tsearch(Environment& env, GuestAddr key, GuestAddr rootp, GuestAddr compar) {
  if (rootp == 0) return 0;
  GuestAddr link = find_link(env, key, rootp, compar);
  const GuestMemory& mem = env_memory(env);
  if (GuestAddr node = mem.read_u32(link)) return node;
  GuestAddr node = env_heap(env).alloc(kNodeBytes);
  mem.write_u32(node, key);
  mem.write_u32(left_link(node), 0);
  mem.write_u32(right_link(node), 0);
  mem.write_u32(link, node);
  return node;
}

// tdelete: returns the deleted node's parent (the old root itself when the root goes), NULL
// when the key is not in the tree. The right subtree's leftmost node takes the node's place.
GuestAddr libc_tdelete(Environment& env, GuestAddr key, GuestAddr rootp, GuestAddr compar) {
  const GuestMemory& mem = env_memory(env);
  if (rootp == 0 || mem.read_u32(rootp) == 0) return 0;
  Comparator cmp{Comparator::plain, compar};
  GuestAddr parent = mem.read_u32(rootp), link = rootp;
  for (;;) {
    GuestAddr node = mem.read_u32(link);
    int32_t r = cmp(env, key, mem.read_u32(node));
    if (r == 0) break;
    parent = node;
    link = r < 0 ? left_link(node) : right_link(node);
    if (mem.read_u32(link) == 0) return 0;
  }
  GuestAddr node = mem.read_u32(link);
  GuestAddr left = mem.read_u32(left_link(node)), right = mem.read_u32(right_link(node));
  GuestAddr replacement = left == 0 ? right : left;
  if (left != 0 && right != 0) {
    if (mem.read_u32(left_link(right)) == 0) {
      mem.write_u32(left_link(right), left);
      replacement = right;
    } else {
      GuestAddr above = right, q = mem.read_u32(left_link(right));
      while (mem.read_u32(left_link(q)) != 0) above = q, q = mem.read_u32(left_link(q));
      mem.write_u32(left_link(above), mem.read_u32(right_link(q)));
      mem.write_u32(left_link(q), left);
      mem.write_u32(right_link(q), right);
      replacement = q;
    }
  }
  env_heap(env).free(node);
  mem.write_u32(link, replacement);
  return parent;
}

// twalk: each node with its depth (0 at the root), a leaf once (leaf, 3), an inner node before
// (preorder, 0), between (postorder, 1) and after (endorder, 2) its subtrees; by an explicit stack,
// so a degenerate tree of any depth walks.
void libc_twalk(Environment& env, GuestAddr root, GuestAddr action) {
  if (root == 0 || action == 0) return;
  const GuestMemory& mem = env_memory(env);
  struct Step {
    GuestAddr node;
    uint32_t level;
    uint8_t stage;  // 0: not visited yet, 1: left done, 2: right done
  };
  std::vector<Step> stack{{root, 0, 0}};
  while (!stack.empty()) {
    Step& s = stack.back();
    GuestAddr node = s.node, left = mem.read_u32(left_link(node)), right = mem.read_u32(right_link(node));
    uint32_t level = s.level;
    if (left == 0 && right == 0) {
      stack.pop_back();
      env_call_guest(env, action, {node, 3, level});
      continue;
    }
    if (s.stage == 0) {
      s.stage = 1;
      env_call_guest(env, action, {node, 0, level});
      if (left != 0) stack.push_back({left, level + 1, 0});
    } else if (s.stage == 1) {
      s.stage = 2;
      env_call_guest(env, action, {node, 1, level});
      if (right != 0) stack.push_back({right, level + 1, 0});
    } else {
      stack.pop_back();
      env_call_guest(env, action, {node, 2, level});
    }
  }
}

// The one hash table of hcreate: a guest array of ENTRY records (key, data), which hsearch
// hands out, and the host index of their keys' texts.
struct HashTable {
  GuestAddr entries = 0;
  uint32_t capacity = 0, used = 0;
  std::map<std::string, uint32_t> index;
};
constexpr uint32_t kMaxHashEntries = 1u << 24;

int32_t libc_hcreate(Environment& env, uint32_t count) {
  HashTable& t = env_state<HashTable>(env);
  if (t.entries != 0) return 0;
  uint32_t capacity = std::max<uint32_t>(count, 16);
  if (capacity > kMaxHashEntries) {
    libc_set_errno(env, kEnomem);
    return 0;
  }
  t.entries = env_heap(env).alloc(8 * capacity);
  t.capacity = capacity;
  t.used = 0;
  t.index.clear();
  return 1;
}

void libc_hdestroy(Environment& env) {
  HashTable& t = env_state<HashTable>(env);
  if (t.entries) env_heap(env).free(t.entries);
  t = HashTable{};
}

// hsearch(ENTRY item, ACTION action): FIND (0) or ENTER (1); an entered key keeps its first data.
struct Entry {
  static constexpr bool guest_words = true;
  uint32_t key, data;
};
GuestAddr libc_hsearch(Environment& env, Entry item, uint32_t action) {
  HashTable& t = env_state<HashTable>(env);
  if (t.entries == 0) return 0;
  const GuestMemory& mem = env_memory(env);
  std::string key(mem.cstr_bytes(item.key));
  auto it = t.index.find(key);
  if (it != t.index.end()) return t.entries + 8 * it->second;
  if (action == 0) {
    libc_set_errno(env, kEsrch);
    return 0;
  }
  if (t.used == t.capacity) {
    libc_set_errno(env, kEnomem);
    return 0;
  }
  GuestAddr e = t.entries + 8 * t.used;
  mem.write_u32(e, item.key);
  mem.write_u32(e + 4, item.data);
  t.index.emplace(std::move(key), t.used++);
  return e;
}

constexpr HostFunctionEntry kSearch[] = {
    {"_heapsort", host_fn<&libc_heapsort>},
    {"_heapsort_b", host_fn<&libc_heapsort_b>},
    {"_mergesort", host_fn<&libc_mergesort>},
    {"_mergesort_b", host_fn<&libc_mergesort_b>},
    {"_qsort_r", host_fn<&libc_qsort_r>},
    {"_qsort_b", host_fn<&libc_qsort_b>},
    {"_psort", host_fn<&libc_psort>},
    {"_psort_r", host_fn<&libc_psort_r>},
    {"_psort_b", host_fn<&libc_psort_b>},
    {"_bsearch_b", host_fn<&libc_bsearch_b>},
    {"_atexit_b", host_fn<&libc_atexit_b>},
    {"_radixsort", host_fn<&libc_radixsort>},
    {"_sradixsort", host_fn<&libc_radixsort>},
    {"_lfind", host_fn<&libc_lfind>},
    {"_lsearch", host_fn<&libc_lsearch>},
    {"_insque", host_fn<&libc_insque>},
    {"_remque", host_fn<&libc_remque>},
    {"_tsearch", host_fn<&libc_tsearch>},
    {"_tfind", host_fn<&libc_tfind>},
    {"_tdelete", host_fn<&libc_tdelete>},
    {"_twalk", host_fn<&libc_twalk>},
    {"_hcreate", host_fn<&libc_hcreate>},
    {"_hdestroy", host_fn<&libc_hdestroy>},
    {"_hsearch", host_fn<&libc_hsearch>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_search_functions() { return kSearch; }

}  // namespace vh
