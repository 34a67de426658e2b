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
  // The kernel's pages, all of them executable: the 0x3000 bytes the product marks as code.
  static constexpr uint32_t kCodeSize = 0x3000;
  static constexpr uint32_t kReturnOffset = 0x2000;
  static constexpr uint32_t kStackSize = 0x10000;
  void map_with_page_tables(uint32_t code);
  uc_struct* uc_ = nullptr;
  std::vector<uint32_t> tables_;  // the short-descriptor tables, mapped at physical 0x40000000
  uint32_t code_;
  uint32_t stack_top_;
};

// The call shape of a leaf host call on the CPU engine library alone: ARM guest code at `code`,
// data words at `data`, a stack, and trampolines of two words each (SVC #i; BX LR) from
// `trampolines`, number 0 the return to the host. Trampoline 1 answers strlen of r0 the way the
// chosen hook does, with nothing else around it: the SVC's interrupt hook; a block hook bounded
// to the trampolines that answers the call at the SVC word and moves the PC to LR without the
// exception; or the same hook answering at the trampoline's BX LR word, which the caller then
// branches to (return_word), so the trampoline's own BX LR returns.
class BareCalls {
 public:
  enum class Answer { svc, block, return_word };
  BareCalls(uint32_t code, const std::vector<uint32_t>& words, uint32_t data, const std::vector<uint32_t>& data_words,
            uint32_t trampolines, Answer answer);
  ~BareCalls();
  BareCalls(const BareCalls&) = delete;
  BareCalls& operator=(const BareCalls&) = delete;

  // Runs from entry (ARM) with r0-r3 until the return trampoline; returns its seconds.
  double call(uint32_t entry, uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3);

 private:
  static constexpr uint32_t kSize = 0x10000;
  static void on_interrupt(uc_struct* uc, uint32_t intno, void* user);
  static void on_block(uc_struct* uc, uint64_t address, uint32_t size, void* user);
  static void on_return_word(uc_struct* uc, uint64_t address, uint32_t size, void* user);
  void answer_strlen();
  uc_struct* uc_ = nullptr;
  uint32_t data_, trampolines_;
  std::vector<uint8_t> code_mem_, data_mem_, tramp_mem_, stack_mem_;
};

}  // namespace vh
