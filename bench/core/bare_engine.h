// A Thumb kernel run on the CPU engine library alone (see bare_engine.cpp).
#pragma once
#include <cstdint>
#include <vector>

struct uc_struct;

namespace vh {

class BareEngine {
 public:
  BareEngine(uint32_t code, uint32_t data, uint32_t data_size, uint32_t stack_top);
  ~BareEngine();
  BareEngine(const BareEngine&) = delete;
  BareEngine& operator=(const BareEngine&) = delete;

  void load(const std::vector<uint8_t>& code);
  // Calls the kernel with three arguments; returns its seconds, its r0 in result.
  double call(uint32_t a, uint32_t b, uint32_t c, uint32_t& result);

 private:
  static constexpr uint32_t kCodeSize = 0x4000;
  static constexpr uint32_t kReturnOffset = 0x2000;
  static constexpr uint32_t kStackSize = 0x10000;
  uc_struct* uc_ = nullptr;
  uint32_t code_;
  uint32_t stack_top_;
};

}  // namespace vh
