// The libraries' state in the Environment: one slot per state type, keyed by the type itself.
// A library declares its state type in its own header and reaches it with env_state<T>(env); the
// core names none of them, so a library added above the core adds no line here.
//
//   struct LibcState { ... };                 // runtime/libc/state.h
//   LibcState& s = env_state<LibcState>(env); // made (default value) on the first use
//
// Each state type is given a small index once per process, the first time any Environment asks
// for it; an Environment keeps its states in a vector of boxes under those indexes. After the
// first use a lookup is the index's load and test, a bounds test and the box's load and test.
// A state is destroyed with its Environment, the last made first.
#pragma once
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace vh {


namespace state_detail {
// T's index plus one; 0 until T is first used (constant-initialised, so read with no guard).
template <class T>
inline std::atomic<uint32_t> slot_cell{0};
// Gives the cell the next index counted by `last` (from 1; indexes are never reused) unless
// another thread gave it one first; returns the cell's value. Each kind of keyed slot (states,
// per-thread cells, per-object records) keeps a counter of its own.
uint32_t claim_index(std::atomic<uint32_t>& last, std::atomic<uint32_t>& cell);
// The index of a state type, counted for the states.
uint32_t assign_slot(std::atomic<uint32_t>& cell);
}  // namespace state_detail

// T's index, the same in every Environment of the process.
template <class T>
inline uint32_t state_slot() {
  uint32_t cell = state_detail::slot_cell<T>.load(std::memory_order_relaxed);
  if (cell == 0) [[unlikely]]
    cell = state_detail::assign_slot(state_detail::slot_cell<T>);
  return cell - 1;
}

class StateSlots {
 public:
  StateSlots() = default;
  StateSlots(const StateSlots&) = delete;
  StateSlots& operator=(const StateSlots&) = delete;
  ~StateSlots() { clear(); }

  // The state of type T; made with its default value on the first use (T complete here).
  template <class T>
  T& get() {
    if (T* value = find<T>()) [[likely]]
      return *value;
    return make<T>();
  }
  // The state of type T if it was made; nullptr before (T may be incomplete here).
  template <class T>
  T* find() const {
    uint32_t slot = state_slot<T>();
    return slot < boxes_.size() ? static_cast<T*>(boxes_[slot].value) : nullptr;
  }
  // Replaces the state of type T with one made from the arguments.
  template <class T, class... A>
  T& emplace(A&&... args) {
    T* value = new T(std::forward<A>(args)...);
    put(state_slot<T>(), value, [](void* p) { delete static_cast<T*>(p); });
    return *value;
  }
  // Destroys every state, the last made first.
  void clear();

 private:
  struct Box {
    void* value = nullptr;
    void (*drop)(void*) = nullptr;
  };
  void put(uint32_t slot, void* value, void (*drop)(void*));
  // The first use, kept out of the lookup's line.
  template <class T>
  [[gnu::noinline, gnu::cold]] T& make() {
    return emplace<T>();
  }

  std::vector<Box> boxes_;
  std::vector<uint32_t> made_;  // the slots in the order their states were made
};

}  // namespace vh
