#include <algorithm>
#include <string_view>
#include <vector>

#include "runtime/foundation/value.h"

namespace vh {

namespace {

// A type whose members are still being read: a pointer, an array or a structure or union.
struct OpenType {
  char kind;           // '^', '[', '{' or '('
  uint32_t count = 0;  // arrays
  char close = 0;      // structures and unions
  uint32_t size = 0;   // the running offset of a structure, the largest member of a union
  uint32_t align = 1;
  uint32_t bits = 0;   // a structure's run of bit-fields not yet counted into size
};

uint32_t round_up(uint32_t n, uint32_t align) { return (n + align - 1) / align * align; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TypeSizeAlign ns_type_encoding_size_align(std::string_view t, size_t& cur) {
  const size_t end = t.size();
  auto at_end = [&] { return cur >= end; };
  auto skip_digits = [&] {
    while (!at_end() && is_digit(t[cur])) cur++;
  };
  auto skip_one = [&] { cur = std::min(cur + 1, end + 1); };
  std::vector<OpenType> open;
  TypeSizeAlign result;
  // The width of the bit-field just read, 0 for any other type. Consecutive bit-fields of a
  // structure share bytes: their widths add up and the run takes whole bytes, aligned to 1.
  uint32_t bitfield = 0;
  enum class Step { Parse, Members, Deliver } step = Step::Parse;
  for (;;) {
    if (step == Step::Parse) {
      step = Step::Deliver;
      while (!at_end() && std::string_view("rnNoORV").find(t[cur]) != std::string_view::npos) cur++;
      if (at_end()) {
        result = {0, 1};
        continue;
      }
      char c = t[cur++];
      bitfield = 0;
      switch (c) {
        case 'c': case 'C': case 'B': result = {1, 1}; break;
        case 's': case 'S': result = {2, 2}; break;
        case 'q': case 'Q': case 'd': result = {8, 4}; break;
        case 'v': result = {0, 1}; break;
        case '^':
          open.push_back({'^'});
          step = Step::Parse;
          continue;
        case '[': {
          uint32_t n = 0;
          for (; !at_end() && is_digit(t[cur]); cur++) n = n * 10 + uint32_t(t[cur] - '0');
          open.push_back({'[', n});
          step = Step::Parse;
          continue;
        }
        case '{': case '(': {
          char close = c == '{' ? '}' : ')';
          while (!at_end() && t[cur] != '=' && t[cur] != close) cur++;
          if (!at_end() && t[cur] == '=') cur++;
          if (at_end()) {
            result = {0, 1};
            continue;
          }
          open.push_back({c, 0, close});
          step = Step::Members;
          continue;
        }
        case 'b': {
          uint32_t width = 0;
          for (; !at_end() && is_digit(t[cur]); cur++) width = width * 10 + uint32_t(t[cur] - '0');
          bitfield = std::max<uint32_t>(width, 1);
          if (open.empty() || open.back().kind != '{') {
            result = {4, 4};  // a bit-field outside a structure counts as a word
            bitfield = 0;
          } else {
            result = {0, 1};
          }
          break;
        }
        default: result = {4, 4}; break;
      }
      skip_digits();
    } else if (step == Step::Members) {
      OpenType& o = open.back();
      if (!at_end() && t[cur] != o.close) {
        step = Step::Parse;
        continue;
      }
      skip_one();
      o.size += (o.bits + 7) / 8;
      result = {round_up(o.size, o.align), o.align};
      bitfield = 0;
      open.pop_back();
      skip_digits();
      step = Step::Deliver;
    } else {
      if (open.empty()) return result;
      OpenType& o = open.back();
      if (o.kind == '^') {
        result = {4, 4};
        open.pop_back();
        skip_digits();
      } else if (o.kind == '[') {
        skip_one();
        result = {o.count * result.size, result.align};
        open.pop_back();
        skip_digits();
      } else {
        if (o.kind == '{' && bitfield) {
          o.bits += bitfield;
          bitfield = 0;
          step = Step::Members;
          continue;
        }
        if (o.kind == '{') {
          o.size += (o.bits + 7) / 8;
          o.bits = 0;
          o.size = round_up(o.size, result.align) + result.size;
        } else {
          o.size = std::max(o.size, result.size);
        }
        o.align = std::max(o.align, result.align);
        step = Step::Members;
      }
    }
  }
}

}  // namespace vh
