/*
 * Carries out the bulk and string accesses to guest memory and the fatal stops of the checked
 * accessors. Each operation checks its whole range before touching a byte, so a refused write
 * leaves nothing half done. Bulk calls of length 0 return before the check, whatever the address.
 */
#include "cpu/memory.h"

#include <cstdio>

#include "common/panic.h"
#include "common/text.h"

namespace vh {

void GuestMemory::fault(GuestAddr addr, uint64_t len) {
  panic("guest memory fault: access of " + std::to_string(len) + " bytes at " + hex_text(addr, 8));
}

// Being below the guard's end does not prove a hit, as gaps between ranges get here too. With one
// range [0x8000, 0x9000), 4 bytes at 0x4000 pass, while 4 at 0x7FFE stop with 0x8000.
void GuestMemory::refuse_read_only(GuestAddr addr, uint64_t len) const {
  GuestAddr at = first_read_only(addr, len);
  if (!at) return;
  if (guard_->refuse) guard_->refuse(guard_->context, at);
  panic("WRITE_PROTECTED to " + hex_text(at));
}

void GuestMemory::write_bytes(GuestAddr addr, std::span<const uint8_t> data) const {
  if (data.empty()) return;
  std::memcpy(check_write(addr, data.size()), data.data(), data.size());
}

void GuestMemory::fill(GuestAddr addr, uint8_t value, GuestSize len) const {
  if (len == 0) return;
  std::memset(check_write(addr, len), value, len);
}

void GuestMemory::copy_within(GuestAddr src, GuestAddr dst, GuestSize len) const {
  if (len == 0) return;
  const uint8_t* from = check(src, len);
  // The ranges may overlap, which memcpy would not allow.
  std::memmove(check_write(dst, len), from, len);
}

namespace {
// Out of the string read's own frame, which a short string's read keeps small.
[[noreturn, gnu::noinline, gnu::cold]] void unterminated_string(GuestAddr addr) {
  panic("guest memory fault: unterminated string at " + hex_text(addr, 8));
}
}  // namespace

std::string_view GuestMemory::cstr_bytes(GuestAddr addr) const {
  const uint8_t* start = check(addr, 1);
  // The check above put addr below size_, so the subtraction cannot wrap.
  const void* nul = std::memchr(start, 0, size_ - addr);
  if (!nul) [[unlikely]]
    unterminated_string(addr);
  return {reinterpret_cast<const char*>(start), size_t(static_cast<const uint8_t*>(nul) - start)};
}

// Bytes 41 FF 42 become "A", U+FFFD, "B": five bytes from three, so the result can outgrow the
// reserve.
std::string GuestMemory::read_cstring(GuestAddr addr) const {
  std::string_view raw = cstr_bytes(addr);
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    size_t start = i;
    uint32_t cp;
    if (utf8_next_valid(raw, i, cp)) {
      out.append(raw.substr(start, i - start));
    } else {
      out += "\xEF\xBF\xBD";  // one U+FFFD for each byte that starts no valid sequence
      i++;
    }
  }
  return out;
}

void GuestMemory::write_cstr(GuestAddr addr, std::string_view text) const {
  // Widened first, so adding the NUL cannot wrap.
  uint8_t* out = check_write(addr, uint64_t(text.size()) + 1);
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
}

}  // namespace vh
