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

ArgCursor ArgCursor::capture_words(const Cpu& cpu, uint32_t words) {
  if (words > 4) return capture(cpu);
  ArgCursor c;
  for (uint32_t i = 0; i < words; i++) c.r[i] = cpu.get_reg(i);
  c.mem = &cpu.memory();
  return c;
}

void abi_set_result_words(Cpu& cpu, uint64_t bits, bool two_words) {
  cpu.set_reg(0, uint32_t(bits));
  if (two_words) cpu.set_reg(1, uint32_t(bits >> 32));
}

}  // namespace vh
