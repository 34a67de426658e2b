// The C library's printf, scanf and string-to-number engines over app-made formats, texts and
// arguments in guest memory. The first byte picks the engine; the rest up to a NUL is the format
// (or the text), then the text scanf reads, then the argument words. An argument word whose low
// two bits are set stands for an address in a scratch block of guest memory (filled with the
// input), so that %s, %n and scanf's stores reach real memory as well as wild addresses.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "fuzz_env.h"
#include "runtime/alloc/heap.h"
#include "runtime/libc/numconv.h"
#include "runtime/libc/printf.h"
#include "runtime/libc/scanf.h"

namespace {

constexpr vh::GuestSize kScratch = 65536;

vh::GuestVarArgs args_from(vh::Environment& env, vh::GuestAddr scratch, std::string_view words) {
  vh::GuestVarArgs c;
  c.mem = &env.mem();
  uint32_t w[24] = {};
  std::memcpy(w, words.data(), std::min(words.size(), sizeof w));
  for (uint32_t& v : w)
    if ((v & 3) == 3) v = scratch + ((v >> 2) % (kScratch - 256));
  for (int i = 0; i < 4; i++) c.r[i] = w[i];
  c.sp = scratch + kScratch - 128;
  for (int i = 4; i < 24; i++) env.mem().write_u32(c.sp + 4 * (i - 4), w[i]);
  c.next = 0;
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static vh::fuzz::FuzzEnv fuzz;
  static vh::GuestAddr scratch = 0;
  static vh::Environment* scratch_env = nullptr;
  const char engine = char(data[0] % 4);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = std::min(rest.find('\0'), rest.size());
  std::string_view first = rest.substr(0, cut), after = rest.substr(std::min(cut + 1, rest.size()));
  const size_t cut2 = std::min(after.find('\0'), after.size());
  std::string_view second = after.substr(0, cut2), words = after.substr(std::min(cut2 + 1, after.size()));
  fuzz.run([&](vh::Environment& env) {
    if (scratch_env != &env) {
      scratch = env.heap.alloc(kScratch);
      scratch_env = &env;
    }
    env.mem().fill(scratch, 0, kScratch);
    env.mem().write_bytes(scratch, std::span(data, std::min<size_t>(size, kScratch - 256)));
    vh::GuestVarArgs args = args_from(env, scratch, words);
    switch (engine) {
      case 0:
        (void)vh::libc_format_printf(env, first, args);
        break;
      case 1: {
        vh::ScanResult r = vh::libc_scan_format(env, second, first, args);
        if (r.consumed > second.size()) vh::fuzz::fail("scanf consumed more than its input");
        break;
      }
      case 2: {
        const int base = second.empty() ? 0 : (uint8_t(second[0]) % 38);
        vh::IntPrefix i = vh::libc_parse_int_prefix(first, base == 1 ? 0 : base);
        if (i.used > first.size()) vh::fuzz::fail("an integer prefix longer than its text");
        vh::FloatPrefix f = vh::libc_parse_float_prefix(first);
        if (f.used > first.size()) vh::fuzz::fail("a number prefix longer than its text");
        break;
      }
      default: {
        double v = 0;
        std::memcpy(&v, words.data(), std::min(words.size(), sizeof v));
        const int32_t n = second.empty() ? 0 : int32_t(int8_t(second[0]));
        (void)vh::libc_ecvt_digits(v, n);
        (void)vh::libc_fcvt_digits(v, n);
        break;
      }
    }
  });
  return 0;
}
