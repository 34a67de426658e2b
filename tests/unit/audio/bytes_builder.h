// Byte builders for the container tests: little- and big-endian numbers, tags, RIFF/IFF/CAF
// chunks and MP4 boxes.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace vh::test {

using Bytes = std::vector<uint8_t>;

struct B {
  Bytes b;
  B& le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  B& be(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  B& tag(const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
    return *this;
  }
  B& raw(const Bytes& x) {
    b.insert(b.end(), x.begin(), x.end());
    return *this;
  }
  B& fill(size_t n, uint8_t v = 0) {
    b.insert(b.end(), n, v);
    return *this;
  }
  B& f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return be(u, 8);
  }
  // An 80-bit extended float, big-endian.
  B& ext80(double v) {
    if (v == 0) return fill(10);
    int x;
    const double f = std::frexp(v, &x);
    return be(uint64_t(x - 1 + 16383), 2).be(uint64_t(std::ldexp(f, 64)), 8);
  }
  operator Bytes() const { return b; }
};

// An MP4 box with a 32-bit size.
inline Bytes box(const char* type, const Bytes& payload) {
  return B().be(payload.size() + 8, 4).tag(type).raw(payload);
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace vh::test
