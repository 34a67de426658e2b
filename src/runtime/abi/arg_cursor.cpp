#include "runtime/abi/arg_cursor.h"

#include "cpu/cpu.h"

namespace vh {

ArgCursor ArgCursor::capture(const Cpu& cpu, uint32_t first) {
  ArgCursor c;
  cpu.get_args(c.r, c.sp);
  c.next = first;
  c.mem = &cpu.memory();
  return c;
}

// One return path, so the cursor is built in place in the caller, which reads it word by word
// straight after. The engine charges for every register read: a single word takes the
// single-register read, up to four words the registers they are in, more r0-r3 and SP, each in
// one engine call.
ArgCursor ArgCursor::capture_words(const Cpu& cpu, uint32_t words) {
  ArgCursor c;
  if (words == 1) c.r[0] = cpu.get_reg(0);
  else if (words > 4) cpu.get_args(c.r, c.sp);
  else if (words > 1) cpu.get_arg_regs(c.r, words);
  c.mem = &cpu.memory();
  return c;
}

void abi_set_result_words(Cpu& cpu, uint64_t bits, bool two_words) {
  cpu.set_reg(0, uint32_t(bits));
  if (two_words) cpu.set_reg(1, uint32_t(bits >> 32));
}

void abi_set_result_registers(Cpu& cpu, const uint32_t* words, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) cpu.set_reg(i, words[i]);
}

}  // namespace vh
