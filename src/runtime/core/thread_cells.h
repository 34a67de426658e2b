// The values that belong to one guest thread, parked in its record while it does not run (and,
// while it runs, the main thread's values). They are keyed by type: each library with a
// per-thread value declares its own cell type (a plain struct with default member initialisers)
// in its own header and reaches the parked values with cells.get<T>(), in the exchange it adds
// to the core's hooks (hooks.h); the core names none of them.
//
//   struct LibcThreadCells { uint32_t errno_value = 0; ... };   // runtime/libc/thread_cells.h
//   LibcThreadCells& parked = cells.get<LibcThreadCells>();     // made on the first use
//
// Each cell type is given a small index once per process, the first time any thread asks for it.
#pragma once
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace vh {

namespace cell_detail {
// T's index plus one; 0 until T is first used.
template <class T>
inline std::atomic<uint32_t> slot_cell{0};
// Gives the cell a fresh index unless another thread gave it one first; returns the cell's value.
uint32_t assign_cell_slot(std::atomic<uint32_t>& cell);
template <class T>
inline uint32_t cell_slot() {
  uint32_t cell = slot_cell<T>.load(std::memory_order_relaxed);
  if (cell == 0) [[unlikely]]
    cell = assign_cell_slot(slot_cell<T>);
  return cell - 1;
}
}  // namespace cell_detail

class ThreadCells {
 public:
  ThreadCells() = default;
  ThreadCells(const ThreadCells&) = delete;
  ThreadCells& operator=(const ThreadCells&) = delete;
  ThreadCells(ThreadCells&& o) noexcept : boxes_(std::move(o.boxes_)) { o.boxes_.clear(); }
  ThreadCells& operator=(ThreadCells&& o) noexcept {
    if (this != &o) {
      clear();
      boxes_ = std::move(o.boxes_);
      o.boxes_.clear();
    }
    return *this;
  }
  ~ThreadCells() { clear(); }

  // The thread's cell of type T, made with its default value on the first use (T complete here).
  template <class T>
  T& get() {
    uint32_t slot = cell_detail::cell_slot<T>();
    if (slot < boxes_.size() && boxes_[slot].value) [[likely]]
      return *static_cast<T*>(boxes_[slot].value);
    return make<T>(slot);
  }
  // The cell of type T if it was made; nullptr before.
  template <class T>
  const T* find() const {
    uint32_t slot = cell_detail::cell_slot<T>();
    return slot < boxes_.size() ? static_cast<const T*>(boxes_[slot].value) : nullptr;
  }

 private:
  struct Box {
    void* value = nullptr;
    void (*drop)(void*) = nullptr;
  };
  template <class T>
  [[gnu::noinline, gnu::cold]] T& make(uint32_t slot) {
    if (slot >= boxes_.size()) boxes_.resize(slot + 1);
    T* value = new T();
    boxes_[slot] = Box{value, [](void* p) { delete static_cast<T*>(p); }};
    return *value;
  }
  void clear() {
    for (Box& b : boxes_)
      if (b.value) b.drop(std::exchange(b.value, nullptr));
    boxes_.clear();
  }

  std::vector<Box> boxes_;
};

}  // namespace vh
