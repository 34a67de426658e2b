/*
 * Runs C++ support routines natively for a guest program, working on structures in guest memory.
 * Guards for function-local statics pass through acquire and then release or abort; the guard
 * bytes hold the state, and guard_owners in the shared runtime state records which thread is
 * initialising. List and tree routines relink nodes in place through Nodes, which reads and writes
 * link fields and counts steps so that damaged links end in a guest crash instead of an endless
 * loop. The tables at the end bind guest symbol names to these functions.
 */
#include "runtime/cxx/support.h"

#include <optional>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/sched_wait.h"
#include "runtime/cxx/state.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/stdlib.h"

namespace vh {

namespace {

// ---- static-initialisation guards: byte 0 bit 0 done, byte 1 in progress ----

std::optional<uint32_t> _cxa_guard_acquire(Environment& env, GuestAddr guard) {
  // Answers 0 when the static is already built and 1 when the caller has claimed the guard and
  // must build it, then call release or abort.
  const GuestMemory& mem = env_memory(env);
  if (mem.read_u8(guard) & 1) return 0;
  CxxRuntimeState& st = env_cxx(env);
  uint32_t self = sched_current_thread_id(env);
  if (mem.read_u8(guard + 1)) {
    auto owner = st.guard_owners.find(guard);
    // Waiting on itself would never end, so re-entry by the owning thread crashes the guest; so
    // does an in-progress byte with no recorded owner.
    if (owner == st.guard_owners.end() || owner->second == self)
      env_guest_crash(env, "__cxa_guard_acquire: recursive initialization of a function-local static");
    // Another guest thread is initialising it: wait until it has finished or given up.
    auto settled = [guard](Environment& e) { return env_memory(e).read_u8(guard + 1) == 0; };
    // On nullopt nothing has been claimed: the guard bytes and guard_owners are as they were.
    if (!sched_block_until(env, "a function-local static", settled)) return std::nullopt;
    // The other thread either released the guard (byte 0 set, nothing left to do) or aborted, in
    // which case this thread falls through and claims it.
    if (mem.read_u8(guard) & 1) return 0;
  }
  mem.write_u8(guard + 1, 1);
  st.guard_owners[guard] = self;
  return 1;
}

void _cxa_guard_release(Environment& env, GuestAddr guard) {
  // Done is set before in-progress is cleared, because waiters watch byte 1: once they see it
  // clear, byte 0 must already tell them the object exists.
  env_memory(env).write_u8(guard, 1);
  env_memory(env).write_u8(guard + 1, 0);
  env_cxx(env).guard_owners.erase(guard);
}

// Byte 0 stays clear, so the next acquire, or a thread already waiting, runs the initialiser
// again.
void _cxa_guard_abort(Environment& env, GuestAddr guard) {
  env_memory(env).write_u8(guard + 1, 0);
  env_cxx(env).guard_owners.erase(guard);
}

// ---- operator new and delete: the guest heap, never std::bad_alloc ----

GuestAddr operator_new_nothrow(Environment& env, GuestSize size, GuestAddr /*nothrow*/) { return libc_malloc(env, size); }
void operator_delete(Environment& env, GuestAddr p) { libc_free_checked(env, p, "operator delete"); }

// Allocates the word on first use and keeps its address in the runtime state, so later calls
// answer the same address.
GuestAddr std_nothrow(Environment& env) {
  CxxRuntimeState& st = env_cxx(env);
  if (!st.nothrow) {
    GuestAddr word = mem_static_alloc(env, 4);
    env_memory(env).write_u32(word, 0);
    env_cxx(env).nothrow = word;
  }
  return env_cxx(env).nothrow;
}

// ---- the reference-count helpers ----

void atomic_add(Environment& env, GuestAddr word, int32_t value) {
  // Unsigned addition wraps, so a negative value subtracts: adding -1 to 3 gives 2.
  env_memory(env).write_u32(word, env_memory(env).read_u32(word) + uint32_t(value));
}
// Answers the value before the addition: a count of 0 with value -1 returns 0 and leaves -1 in
// memory.
int32_t exchange_and_add(Environment& env, GuestAddr word, int32_t value) {
  uint32_t old = env_memory(env).read_u32(word);
  env_memory(env).write_u32(word, old + uint32_t(value));
  return int32_t(old);
}

// ---- list nodes ----

struct Nodes {
  Environment& env;
  const GuestMemory& mem;
  const char* routine;
  const char* structure;
  // One budget for the whole routine call, shared by all the loops that run on this object.
  uint32_t steps = 0;

  Nodes(Environment& e, const char* r, const char* s) : env(e), mem(env_memory(e)), routine(r), structure(s) {}
  GuestAddr get(GuestAddr n, GuestAddr field) const { return mem.read_u32(n + field); }
  void set(GuestAddr n, GuestAddr field, GuestAddr v) const { mem.write_u32(n + field, v); }
  void step() {
    if (++steps > kCxxNodeStepLimit)
      env_guest_crash(env, std::string(routine) + " on a corrupted " + structure);
  }
};

struct List : Nodes {
  explicit List(Environment& e, const char* r = "std::list") : Nodes(e, r, "list") {}
  GuestAddr next(GuestAddr n) const { return get(n, kListNext); }
  GuestAddr prev(GuestAddr n) const { return get(n, kListPrev); }
};

void list_hook(Environment& env, GuestAddr self, GuestAddr position) {
  List l(env);
  // Read before position's back link is overwritten. In an empty list the header is both position
  // and before, so both its links end up at self.
  GuestAddr before = l.prev(position);
  l.set(self, kListNext, position);
  l.set(self, kListPrev, before);
  l.set(before, kListNext, self);
  l.set(position, kListPrev, self);
}

// The neighbours are joined to each other; self keeps its old links, which no longer mean
// anything.
void list_unhook(Environment& env, GuestAddr self) {
  List l(env);
  GuestAddr next = l.next(self), prev = l.prev(self);
  l.set(prev, kListNext, next);
  l.set(next, kListPrev, prev);
}

// Moves [first, last) in front of position. The range must not be empty and position must lie
// outside it, except that position == last returns early as the nodes are already there. With
// header H and list A B C D, moving [B, D) before A gives L = C, F = A, P = H, and the result is B
// C A D.
void list_transfer(Environment& env, GuestAddr position, GuestAddr first, GuestAddr last) {
  if (position == last) return;
  List l(env);
  // All three predecessors are fetched first, since the writes below overwrite the back links they
  // come from.
  GuestAddr L = l.prev(last), F = l.prev(first), P = l.prev(position);
  l.set(L, kListNext, position);
  l.set(F, kListNext, last);
  l.set(P, kListNext, first);
  l.set(position, kListPrev, L);
  l.set(last, kListPrev, F);
  l.set(first, kListPrev, P);
}

void list_swap(Environment& env, GuestAddr x, GuestAddr y) {
  List l(env);
  // After a header takes over another's links, the end nodes still point at the old header; this
  // turns them to h.
  auto relink = [&](GuestAddr h) {
    l.set(l.next(h), kListPrev, h);
    l.set(l.prev(h), kListNext, h);
  };
  auto take = [&](GuestAddr to, GuestAddr from) {  // `to` empty, `from` not
    l.set(to, kListNext, l.next(from));
    l.set(to, kListPrev, l.prev(from));
    relink(to);
    l.set(from, kListNext, from);
    l.set(from, kListPrev, from);
  };
  // An empty list's header points at itself, so plainly exchanging links would leave one header
  // pointing into the other; the empty cases are handled apart.
  bool x_empty = l.next(x) == x, y_empty = l.next(y) == y;
  if (x_empty && y_empty) return;
  if (x_empty) return take(x, y);
  if (y_empty) return take(y, x);
  GuestAddr xn = l.next(x), xp = l.prev(x);
  l.set(x, kListNext, l.next(y));
  l.set(x, kListPrev, l.prev(y));
  l.set(y, kListNext, xn);
  l.set(y, kListPrev, xp);
  relink(x);
  relink(y);
}

void list_reverse(Environment& env, GuestAddr header) {
  List l(env, "std::list::reverse");
  GuestAddr n = header;
  // The header's links are swapped too, which exchanges first and last. An empty list takes one
  // pass and is unchanged.
  do {
    l.step();
    GuestAddr next = l.next(n);
    l.set(n, kListNext, l.prev(n));
    l.set(n, kListPrev, next);
    n = next;
  } while (n != header);
}

// ---- red-black tree nodes ----

struct Tree : Nodes {
  // The header is not an element: its parent link is the root, its left and right links the
  // leftmost and rightmost nodes, and the root's parent is the header. It may stay 0 where root()
  // is not used, as in increment and decrement.
  GuestAddr header;
  Tree(Environment& e, const char* r, GuestAddr h = 0) : Nodes(e, r, "tree"), header(h) {}
  GuestAddr parent(GuestAddr n) const { return get(n, kRbParent); }
  GuestAddr left(GuestAddr n) const { return get(n, kRbLeft); }
  GuestAddr right(GuestAddr n) const { return get(n, kRbRight); }
  // Null counts as black, so callers can test missing children directly.
  bool red(GuestAddr n) const { return n && get(n, kRbColour) == 0; }
  bool black_or_null(GuestAddr n) const { return !red(n); }
  void colour(GuestAddr n, uint32_t c) const { set(n, kRbColour, c); }
  GuestAddr root() const { return parent(header); }

  // The node reached by following `side` links from n as far as they go.
  GuestAddr extreme(GuestAddr n, GuestAddr side) {
    while (get(n, side)) {
      step();
      n = get(n, side);
    }
    return n;
  }
  // Climbs while x is its parent's `side` child: x ends at the last such node; answers its parent.
  GuestAddr climb(GuestAddr& x, GuestAddr side) {
    GuestAddr y = parent(x);
    while (x == get(y, side)) {
      step();
      x = y;
      y = parent(y);
    }
    return y;
  }
  GuestAddr minimum(GuestAddr n) { return extreme(n, kRbLeft); }
  GuestAddr maximum(GuestAddr n) { return extreme(n, kRbRight); }
  // Puts `to` where `from` hangs: the root, or its parent's matching child.
  void replace_child(GuestAddr from, GuestAddr to) const {
    GuestAddr p = parent(from);
    // The root is tested first because its parent is the header, whose left and right are the
    // extremes, not children. Only the downward link changes; the caller sets the parent of `to`.
    if (root() == from)
      set(header, kRbParent, to);
    else if (left(p) == from)
      set(p, kRbLeft, to);
    else
      set(p, kRbRight, to);
  }
  // Rotation towards `side` (kRbLeft rotates left: x's right child takes its place).
  void rotate(GuestAddr x, GuestAddr side) const {
    GuestAddr other = side == kRbLeft ? kRbRight : kRbLeft;
    GuestAddr y = get(x, other);
    set(x, other, get(y, side));
    if (get(y, side)) set(get(y, side), kRbParent, x);
    set(y, kRbParent, parent(x));
    // Must run while x still has its old parent, which replace_child reads. The child y must
    // exist.
    replace_child(x, y);
    set(y, side, x);
    set(x, kRbParent, y);
  }
};

constexpr uint32_t kRed = 0, kBlack = 1;

GuestAddr rb_increment(Environment& env, GuestAddr x) {
  Tree t(env, "std::_Rb_tree_increment");
  if (t.right(x)) return t.minimum(t.right(x));
  GuestAddr y = t.climb(x, kRbRight);
  // If the root is also the rightmost node, the climb steps onto the header, leaving x = header
  // and y = root; header.right == y then selects x, the end position.
  return t.right(x) != y ? y : x;  // x.right == y only in the header case
}

GuestAddr rb_decrement(Environment& env, GuestAddr x) {
  Tree t(env, "std::_Rb_tree_decrement");
  // Detects the header, whose predecessor is the rightmost node. The root also is its own
  // grandparent, so only colour tells them apart: the header must be red and the root black.
  if (t.red(x) && t.parent(t.parent(x)) == x) return t.right(x);
  if (t.left(x)) return t.maximum(t.left(x));
  return t.climb(x, kRbLeft);
}

void rb_insert_and_rebalance(Environment& env, uint32_t insert_left, GuestAddr x, GuestAddr p, GuestAddr header) {
  Tree t(env, "std::_Rb_tree_insert_and_rebalance", header);
  t.set(x, kRbParent, p);
  t.set(x, kRbLeft, 0);
  t.set(x, kRbRight, 0);
  // A red node leaves the black count of every path unchanged, so only a red parent can need
  // repair.
  t.colour(x, kRed);
  if (insert_left & 0xFF) {
    t.set(p, kRbLeft, x);
    // Empty tree: x becomes root, leftmost and rightmost. The header's left link was just set
    // through p, so this case needs insert_left to be set.
    if (p == header) {
      t.set(header, kRbParent, x);
      t.set(header, kRbRight, x);
    } else if (p == t.left(header)) {
      t.set(header, kRbLeft, x);
    }
  } else {
    t.set(p, kRbRight, x);
    if (p == t.right(header)) t.set(header, kRbRight, x);
  }
  // A red parent is never the root, which is black on entry, so the grandparent g is a real node.
  while (x != t.root() && t.red(t.parent(x))) {
    t.step();
    GuestAddr xp = t.parent(x), g = t.parent(xp);
    // `near` is the side of g that holds xp, `far` the uncle's side.
    GuestAddr near = xp == t.left(g) ? kRbLeft : kRbRight, far = near == kRbLeft ? kRbRight : kRbLeft;
    GuestAddr uncle = t.get(g, far);
    // Recolouring keeps the black counts but may leave g red under a red parent, so the check
    // resumes two levels up.
    if (t.red(uncle)) {
      t.colour(xp, kBlack);
      t.colour(uncle, kBlack);
      t.colour(g, kRed);
      x = g;
      continue;
    }
    // An inner grandchild is first turned into an outer one. With g = 30, xp = 10, x = 20,
    // rotating 10 left puts 20 under 30; the final rotation then leaves 20 above 10 and 30.
    if (x == t.get(xp, far)) {
      x = xp;
      t.rotate(x, near);
    }
    t.colour(t.parent(x), kBlack);
    t.colour(g, kRed);
    t.rotate(g, far);
  }
  // Recolouring may have reached the root and made it red.
  t.colour(t.root(), kBlack);
}

GuestAddr rb_rebalance_for_erase(Environment& env, GuestAddr z, GuestAddr header) {
  Tree t(env, "std::_Rb_tree_rebalance_for_erase", header);
  // y is the node that leaves its place, x the child that fills the gap, and xp x's parent, kept
  // separately because x may be null.
  GuestAddr y = z, x, xp;
  if (!t.left(z)) {
    x = t.right(z);
  } else if (!t.right(z)) {
    x = t.left(z);
  } else {
    y = t.minimum(t.right(z));
    x = t.right(y);
  }
  // With two children, the successor y is relinked into z's place instead of copying values, so
  // addresses of other nodes stay valid. The header's extremes cannot change here, since z has
  // nodes on both sides.
  if (y != z) {
    t.set(t.left(z), kRbParent, y);
    t.set(y, kRbLeft, t.left(z));
    if (y != t.right(z)) {
      xp = t.parent(y);
      if (x) t.set(x, kRbParent, t.parent(y));
      t.set(t.parent(y), kRbLeft, x);
      t.set(y, kRbRight, t.right(z));
      t.set(t.right(z), kRbParent, y);
    } else {
      // y moves up together with its right subtree, so x already hangs from it.
      xp = y;
    }
    t.replace_child(z, y);
    t.set(y, kRbParent, t.parent(z));
    // y takes z's colour and z takes y's, so z now carries the colour that was lost from the gap.
    uint32_t yc = t.get(y, kRbColour);
    t.colour(y, t.get(z, kRbColour));
    t.colour(z, yc);
    y = z;
  } else {
    xp = t.parent(z);
    if (x) t.set(x, kRbParent, t.parent(z));
    t.replace_child(z, x);
    // Removing the last node makes z's parent the header, so both extremes point back at the
    // header, the empty form.
    if (t.left(header) == z) t.set(header, kRbLeft, t.right(z) ? t.minimum(x) : t.parent(z));
    if (t.right(header) == z) t.set(header, kRbRight, t.left(z) ? t.maximum(x) : t.parent(z));
  }
  // Losing a red node changes no black count. After a black one, paths through x are one black
  // short, and the loop repairs or moves that shortage.
  if (!t.red(y)) {
    while (x != t.root() && t.black_or_null(x)) {
      t.step();
      GuestAddr near = x == t.left(xp) ? kRbLeft : kRbRight, far = near == kRbLeft ? kRbRight : kRbLeft;
      GuestAddr w = t.get(xp, far);
      // Rotating a red sibling up gives x a black sibling, which the cases below need.
      if (t.red(w)) {
        t.colour(w, kBlack);
        t.colour(xp, kRed);
        t.rotate(xp, near);
        w = t.get(xp, far);
      }
      // Reddening w makes both sides equally short, so the shortage moves to xp; if xp is red, the
      // loop ends and it is painted black.
      if (t.black_or_null(t.left(w)) && t.black_or_null(t.right(w))) {
        t.colour(w, kRed);
        x = xp;
        xp = t.parent(xp);
        continue;
      }
      // Only w's near child is red: rotate it up so that the red child lies on the far side.
      if (t.black_or_null(t.get(w, far))) {
        t.colour(t.get(w, near), kBlack);
        t.colour(w, kRed);
        t.rotate(w, far);
        w = t.get(xp, far);
      }
      // The rotation adds a black node on x's side while the subtree's top keeps its colour, so
      // the shortage is gone.
      t.colour(w, t.get(xp, kRbColour));
      t.colour(xp, kBlack);
      if (t.get(w, far)) t.colour(t.get(w, far), kBlack);
      t.rotate(xp, near);
      break;
    }
    if (x) t.colour(x, kBlack);
  }
  // The unlinked node is handed back; nothing here frees it.
  return z;
}

// Names are guest symbols with an extra leading underscore. Array and single forms share one
// function, as do const and non-const tree steps, because they act alike on guest memory.
constexpr HostFunctionEntry kSupportFunctions[] = {
    {"___cxa_guard_acquire", host_fn<&_cxa_guard_acquire>},
    {"___cxa_guard_release", host_fn<&_cxa_guard_release>},
    {"___cxa_guard_abort", host_fn<&_cxa_guard_abort>},
    {"__Znwm", host_fn<&libc_malloc>},
    {"__Znam", host_fn<&libc_malloc>},
    {"__ZnwmRKSt9nothrow_t", host_fn<&operator_new_nothrow>},
    {"__ZnamRKSt9nothrow_t", host_fn<&operator_new_nothrow>},
    {"__ZdlPv", host_fn<&operator_delete>},
    {"__ZdaPv", host_fn<&operator_delete>},
    {"__ZdlPvRKSt9nothrow_t", host_fn<&operator_delete>},
    {"__ZdaPvRKSt9nothrow_t", host_fn<&operator_delete>},
    {"__ZN9__gnu_cxx12__atomic_addEPVii", host_fn<&atomic_add>},
    {"__ZN9__gnu_cxx18__exchange_and_addEPVii", host_fn<&exchange_and_add>},
    {"__ZNSt15_List_node_base4hookEPS_", host_fn<&list_hook>},
    {"__ZNSt15_List_node_base6unhookEv", host_fn<&list_unhook>},
    {"__ZNSt15_List_node_base8transferEPS_S0_", host_fn<&list_transfer>},
    {"__ZNSt15_List_node_base4swapERS_S0_", host_fn<&list_swap>},
    {"__ZNSt15_List_node_base7reverseEv", host_fn<&list_reverse>},
    {"__ZSt18_Rb_tree_incrementPSt18_Rb_tree_node_base", host_fn<&rb_increment>},
    {"__ZSt18_Rb_tree_incrementPKSt18_Rb_tree_node_base", host_fn<&rb_increment>},
    {"__ZSt18_Rb_tree_decrementPSt18_Rb_tree_node_base", host_fn<&rb_decrement>},
    {"__ZSt18_Rb_tree_decrementPKSt18_Rb_tree_node_base", host_fn<&rb_decrement>},
    {"__ZSt29_Rb_tree_insert_and_rebalancebPSt18_Rb_tree_node_baseS0_RS_", host_fn<&rb_insert_and_rebalance>},
    {"__ZSt28_Rb_tree_rebalance_for_erasePSt18_Rb_tree_node_baseRS_", host_fn<&rb_rebalance_for_erase>},
};

constexpr DataSymbolEntry kSupportDataSymbols[] = {
    {"__ZSt7nothrow", &std_nothrow},
};

}  // namespace

std::span<const HostFunctionEntry> cxx_support_functions() { return kSupportFunctions; }
std::span<const DataSymbolEntry> cxx_support_data_symbols() { return kSupportDataSymbols; }

}  // namespace vh
