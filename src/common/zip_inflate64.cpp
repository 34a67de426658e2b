// Deflate64: deflate with a 64 KiB window, length code 285 carrying 16 extra bits (lengths 3 to
// 65538) and the distance codes 30 and 31. zlib reads only plain deflate, so this small decoder
// handles the method; the whole entry is decoded in memory, which is also its window.
#include <algorithm>
#include <array>

#include "common/zip.h"

namespace vh {

namespace {

// Decodes one compressed entry block by block until the block marked last. Stored bytes, literals
// and back-references all go through one append step, which enforces the declared size and grows
// the output. Huffman blocks first obtain a literal/length table and a distance table, then share
// one symbol loop. The first error is kept and makes later steps give up, so bit reads are often
// checked once after several of them. Success means that exactly the declared number of bytes came
// out.
constexpr int kMaxBits = 15;

// A canonical code: count[len] is how many symbols have that code length, and symbol lists them by
// length, then by value. Lengths {2, 1, 3, 3} give the order {1, 0, 2, 3}.
struct Huffman {
  std::array<uint16_t, kMaxBits + 1> count{};
  std::array<uint16_t, 320> symbol{};
};

class Inflater {
 public:
  Inflater(std::span<const uint8_t> in, uint64_t size, std::vector<uint8_t>& out)
      : in_(in), size_(size), out_(out) {}

  bool run(std::string& error) {
    out_.clear();
    // The declared size is not allocated up front: 1000 input bytes declaring 1 MiB start with
    // 65536 bytes, and put() doubles from there.
    out_.resize(static_cast<size_t>(std::min<uint64_t>(size_, std::max<uint64_t>(uint64_t{in_.size()} * 4, 1 << 16))));
    bool last = false;
    while (!last) {
      last = bits(1);
      uint32_t type = bits(2);
      bool ok = type == 0 ? stored() : type == 1 ? fixed() : type == 2 ? dynamic() : fail("bad block type");
      if (!ok || !error_.empty()) break;
    }
    if (error_.empty() && used_ < size_)
      error_ = "data ends after " + std::to_string(used_) + " of its declared " + std::to_string(size_) + " bytes";
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    // Drops the unused tail of the working buffer; on failure the buffer keeps its working size
    // and partial data.
    out_.resize(used_);
    return true;
  }

 private:
  // Keeps the first message, so a follow-on failure cannot hide the cause.
  bool fail(const char* text) {
    if (error_.empty()) error_ = text;
    return false;
  }

  // Reads n bits, least significant first; past the end of the input it fails (and reads zeros).
  uint32_t bits(int n) {
    // Loads a byte only when short of bits, so fewer than 8 bits stay buffered between calls;
    // stored() relies on this. For n = 0 it reads nothing and returns 0.
    while (bit_count_ < n) {
      if (pos_ >= in_.size()) {
        fail("compressed data is truncated");
        return 0;
      }
      bit_buf_ |= uint64_t{in_[pos_++]} << bit_count_;
      bit_count_ += 8;
    }
    uint32_t v = static_cast<uint32_t>(bit_buf_ & ((uint64_t{1} << n) - 1));
    bit_buf_ >>= n;
    bit_count_ -= n;
    return v;
  }

  bool put(uint8_t byte) {
    if (used_ >= size_) return fail("data inflates beyond its declared size");
    // Size zero was refused above, so the buffer is never empty here and doubling always makes
    // room.
    if (used_ == out_.size()) out_.resize(static_cast<size_t>(std::min<uint64_t>(size_, uint64_t{out_.size()} * 2)));
    out_[used_++] = byte;
    return true;
  }

  bool stored() {
    // The leftover bits all belong to the last byte loaded, so dropping them loses no whole byte.
    bit_buf_ = 0;
    bit_count_ = 0;  // to the next byte boundary
    if (in_.size() - pos_ < 4) return fail("compressed data is truncated");
    uint32_t len = in_[pos_] | (in_[pos_ + 1] << 8);
    uint32_t nlen = in_[pos_ + 2] | (in_[pos_ + 3] << 8);
    pos_ += 4;
    // The second field is the complement of the first: length 5 comes with 0xFFFA. The mask
    // removes the high bits that ~ sets in 32 bits.
    if (len != (~nlen & 0xFFFF)) return fail("damaged stored block");
    if (in_.size() - pos_ < len) return fail("compressed data is truncated");
    for (uint32_t i = 0; i < len; ++i)
      if (!put(in_[pos_ + i])) return false;
    pos_ += len;
    return true;
  }

  static bool build(Huffman& h, const uint8_t* lengths, int n) {
    h.count.fill(0);
    for (int i = 0; i < n; ++i) h.count[lengths[i]]++;
    if (h.count[0] == n) return true;  // no codes: any use of the table fails
    // Counts the codes still free at each length. Three codes of length 1 give 2 - 3 = -1 and are
    // refused; leftover free codes are accepted, and decode() fails if the data uses one.
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
      left <<= 1;
      left -= h.count[len];
      if (left < 0) return false;  // over-subscribed
    }
    std::array<uint16_t, kMaxBits + 1> offs{};
    // offs[len] is where the symbols of that length begin; the loop below advances it as it places
    // them.
    for (int len = 1; len < kMaxBits; ++len) offs[len + 1] = offs[len] + h.count[len];
    for (int i = 0; i < n; ++i)
      if (lengths[i]) h.symbol[offs[lengths[i]]++] = static_cast<uint16_t>(i);
    return true;
  }

  // Codes arrive most significant bit first, unlike bits() values, hence one bit at a time. first
  // is the lowest code of the current length, index its place in symbol. With lengths {2, 1, 3,
  // 3}, bits 1, 0 pass length 1, then match code 2 at length 2: symbol[1] = 0.
  int decode(const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      code |= static_cast<int>(bits(1));
      if (!error_.empty()) return -1;
      int count = h.count[len];
      if (code - count < first) return h.symbol[index + (code - first)];
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    fail("damaged Huffman code");
    return -1;
  }

  bool codes(const Huffman& lit, const Huffman& dist) {
    static constexpr uint16_t len_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
    static constexpr uint8_t len_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
    static constexpr uint16_t dist_base[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                               49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                               2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
    static constexpr uint8_t dist_extra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                               7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
    for (;;) {
      int sym = decode(lit);
      if (sym < 0) return false;
      if (sym < 256) {
        if (!put(static_cast<uint8_t>(sym))) return false;
        continue;
      }
      if (sym == 256) return true;
      sym -= 257;
      // The fixed table also has codes for 286 and 287, which end here.
      if (sym >= 29) return fail("bad length code");
      uint32_t len = len_base[sym] + bits(len_extra[sym]);
      int ds = decode(dist);
      if (ds < 0) return false;
      if (ds >= 32) return fail("bad distance code");
      uint32_t d = dist_base[ds] + bits(dist_extra[ds]);
      if (!error_.empty()) return false;
      // The output is the window, so used_ is the only limit on how far back a copy may reach.
      if (d > used_) return fail("distance reaches before the start of the data");
      // used_ grows with each put(), so the source moves along and may overlap the target:
      // distance 1 repeats the last byte. The byte is passed by value, so a resize in put() does
      // not affect it.
      for (uint32_t i = 0; i < len; ++i)
        if (!put(out_[used_ - d])) return false;
    }
  }

  bool fixed() {
    // Built on first use and kept for later fixed blocks of the same entry.
    if (!fixed_built_) {
      uint8_t l[288];
      std::fill(l, l + 144, 8);
      std::fill(l + 144, l + 256, 9);
      std::fill(l + 256, l + 280, 7);
      std::fill(l + 280, l + 288, 8);
      build(fixed_lit_, l, 288);
      std::fill(l, l + 32, 5);
      build(fixed_dist_, l, 32);
      fixed_built_ = true;
    }
    return codes(fixed_lit_, fixed_dist_);
  }

  bool dynamic() {
    int nlen = static_cast<int>(bits(5)) + 257, ndist = static_cast<int>(bits(5)) + 1, ncode = static_cast<int>(bits(4)) + 4;
    if (!error_.empty()) return false;
    if (nlen > 286) return fail("bad code lengths");
    static constexpr uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // Holds the code-length lengths first, then the literal and distance lengths; the loop below
    // overwrites every entry the later tables use. At most 286 + 32 = 318 entries are needed.
    uint8_t lengths[320] = {};
    for (int i = 0; i < ncode; ++i) lengths[order[i]] = static_cast<uint8_t>(bits(3));
    Huffman lencode, lit, dist;
    if (!error_.empty()) return false;
    if (!build(lencode, lengths, 19)) return fail("bad code lengths");
    int index = 0;
    // Both tables' lengths form one sequence, so a repeat may run from the literal lengths into
    // the distance lengths.
    while (index < nlen + ndist) {
      int sym = decode(lencode);
      if (sym < 0) return false;
      if (sym < 16) {
        lengths[index++] = static_cast<uint8_t>(sym);
        continue;
      }
      uint8_t len = 0;
      int repeat;
      if (sym == 16) {
        if (index == 0) return fail("repeat without a previous length");
        len = lengths[index - 1];
        repeat = 3 + static_cast<int>(bits(2));
      } else if (sym == 17) {
        repeat = 3 + static_cast<int>(bits(3));
      } else {
        repeat = 11 + static_cast<int>(bits(7));
      }
      if (!error_.empty()) return false;
      if (index + repeat > nlen + ndist) return fail("too many code lengths");
      while (repeat--) lengths[index++] = len;
    }
    // Without symbol 256, codes() could not end the block successfully.
    if (lengths[256] == 0) return fail("no end-of-block code");
    if (!build(lit, lengths, nlen) || !build(dist, lengths + nlen, ndist)) return fail("bad code lengths");
    return codes(lit, dist);
  }

  std::span<const uint8_t> in_;
  uint64_t size_;
  std::vector<uint8_t>& out_;
  size_t pos_ = 0;
  uint64_t bit_buf_ = 0;
  int bit_count_ = 0;
  // Bytes produced so far; out_ may be larger while decoding.
  uint64_t used_ = 0;
  std::string error_;
  Huffman fixed_lit_, fixed_dist_;
  bool fixed_built_ = false;
};

}  // namespace

bool zip_inflate64(std::span<const uint8_t> packed, uint64_t size, std::vector<uint8_t>& out, std::string& error) {
  return Inflater(packed, size, out).run(error);
}

}  // namespace vh
