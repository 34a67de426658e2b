// The one body of every collection's countByEnumeratingWithState:objects:count:, and the
// collections' mutations cells.
#include <algorithm>
#include <cstring>

#include "cpu/cpu.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/foundation/collections_state.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/objc/objc_env.h"

namespace vh {

// The state's first word is the index of the next item, +4 points at the batch and +8 at the
// mutations cell. With 20 ids and a capacity of 16, successive calls return 16, 4 and 0, and 0
// ends the loop.
uint32_t ns_fast_enumeration_fill(Environment& env, GuestAddr collection, std::span<const GuestAddr> ids,
                                  uint32_t value, GuestAddr state, GuestAddr buffer, uint32_t capacity) {
  GuestMemory& mem = env_cpu(env).memory();
  CollectionsState& cs = env_collections(env);
  uint32_t pos = mem.read_u32(state);
  if (pos != 0) {
    // Later batches refresh the cell chosen at the start, so the loop sees a changed value as a
    // mutation.
    mem.write_u32(mem.read_u32(state + 8), value);
  } else {
    GuestAddr cell;
    if (collection) {
      GuestAddr& own = cs.cells[collection];
      if (!own) own = env_heap(env).alloc(4);
      cell = own;
    } else {
      if (!cs.zero_cell) cs.zero_cell = mem_static_alloc(env, 4);
      cell = cs.zero_cell;
      value = 0;
    }
    mem.write_u32(cell, value);
    mem.write_u32(state + 8, cell);
  }
  // Comparing first keeps the subtraction from wrapping when the collection has shrunk below the
  // saved index.
  uint64_t n = pos < ids.size() ? std::min<uint64_t>(capacity, ids.size() - pos) : 0;
  if (n) {
    std::span<uint8_t> out = mem.writable(buffer, GuestSize(n * 4));  // checked in 64 bits first
    std::memcpy(out.data(), ids.data() + pos, n * 4);
  }
  mem.write_u32(state, uint32_t(pos + n));
  mem.write_u32(state + 4, buffer);
  return uint32_t(n);
}

// Frees the collection's cell; a collection without one is left alone.
void ns_fast_enumeration_forget(Environment& env, GuestAddr collection) {
  CollectionsState& cs = env_collections(env);
  auto it = cs.cells.find(collection);
  if (it == cs.cells.end()) return;
  env_heap(env).free(it->second);
  cs.cells.erase(it);
}

}  // namespace vh
