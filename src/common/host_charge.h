// One object's share of the budget of host memory that the app's objects hold (the budget and its
// accounting are the runtime core's, runtime/core/host_memory.h); a host-only type, so that the
// readers' records below the runtime (a picture's pixels) can carry their charge.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

namespace vh {

struct Environment;

// The bytes the objects hold, shared by the budget and every charge, so that a charge may outlive
// the Environment (a record destroyed after the budget's slot gives back into a live count).
struct HostBudgetCount {
  std::atomic<uint64_t> held{0};
};

// The bytes one object holds against the budget, given back when the charge is reset, replaced or
// destroyed with the object's record. Empty (0 bytes) by default; moves carry the bytes over, and
// a copy of a record starts empty (only the record the budget charged holds the bytes; a copy is
// charged again where it becomes an object of its own).
class HostCharge {
 public:
  HostCharge() = default;
  HostCharge(HostCharge&& other) noexcept : count_(std::move(other.count_)), bytes_(other.bytes_) { other.bytes_ = 0; }
  HostCharge& operator=(HostCharge&& other) noexcept {
    if (this != &other) {
      reset();
      count_ = std::move(other.count_);
      bytes_ = other.bytes_;
      other.bytes_ = 0;
    }
    return *this;
  }
  HostCharge(const HostCharge&) noexcept {}
  HostCharge& operator=(const HostCharge& other) noexcept {
    if (this != &other) reset();
    return *this;
  }
  ~HostCharge() { reset(); }

  uint64_t bytes() const { return bytes_; }
  void reset() {
    if (count_ && bytes_) count_->held.fetch_sub(bytes_, std::memory_order_relaxed);
    bytes_ = 0;
  }

 private:
  friend bool env_host_charge(Environment& env, HostCharge& charge, uint64_t bytes);
  std::shared_ptr<HostBudgetCount> count_;
  uint64_t bytes_ = 0;
};

}  // namespace vh
