#include "cpu/memory.h"

#include <cstdio>

#include "common/panic.h"
#include "common/text.h"

namespace vh {

void GuestMemory::fault(GuestAddr addr, uint64_t len) {
  panic("guest memory fault: access of " + std::to_string(len) + " bytes at " + hex_text(addr, 8));
}

void GuestMemory::write_bytes(GuestAddr addr, std::span<const uint8_t> data) const {
  if (data.empty()) return;
  std::memcpy(check(addr, data.size()), data.data(), data.size());
}

void GuestMemory::fill(GuestAddr addr, uint8_t value, GuestSize len) const {
  if (len == 0) return;
  std::memset(check(addr, len), value, len);
}

void GuestMemory::copy_within(GuestAddr src, GuestAddr dst, GuestSize len) const {
  if (len == 0) return;
  const uint8_t* from = check(src, len);
  std::memmove(check(dst, len), from, len);
}

std::string_view GuestMemory::cstr_bytes(GuestAddr addr) const {
  const uint8_t* start = check(addr, 1);
  const void* nul = std::memchr(start, 0, size_ - addr);
  if (!nul) panic("guest memory fault: unterminated string at " + hex_text(addr, 8));
  return {reinterpret_cast<const char*>(start), size_t(static_cast<const uint8_t*>(nul) - start)};
}

namespace {

// Length of the valid UTF-8 sequence at s (at most n bytes), or 0 when it is invalid.
size_t utf8_sequence(const uint8_t* s, size_t n) {
  uint8_t c = s[0];
  if (c < 0x80) return 1;
  size_t len;
  uint32_t min, cp;
  if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
  else return 0;
  if (len > n) return 0;
  for (size_t i = 1; i < len; i++) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string GuestMemory::read_cstring(GuestAddr addr) const {
  std::string_view raw = cstr_bytes(addr);
  std::string out;
  out.reserve(raw.size());
  auto* s = reinterpret_cast<const uint8_t*>(raw.data());
  size_t i = 0;
  while (i < raw.size()) {
    size_t len = utf8_sequence(s + i, raw.size() - i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      i++;
    } else {
      out.append(raw.data() + i, len);
      i += len;
    }
  }
  return out;
}

void GuestMemory::write_cstr(GuestAddr addr, std::string_view text) const {
  write_bytes(addr, text);
  write_u8(GuestAddr(addr + text.size()), 0);
}

}  // namespace vh
