// The dyld compressed-information byte code: rebase, bind, weak-bind and lazy-bind streams
// decoded into flat record lists in stream order.
#include <cstdio>

#include "common/text.h"
#include "macho/macho.h"

namespace vh {
namespace {

// Repeat opcodes take their counts from the stream, so a few bytes can ask for billions of
// records. A stream may expand to at most this many bytes of records (names included); beyond
// that it fails instead of exhausting host memory. Real executables stay far below it. The fuzz
// targets build with a smaller budget so that each input stays quick.
#ifndef VH_DYLD_RECORD_BUDGET_MIB
#define VH_DYLD_RECORD_BUDGET_MIB 64
#endif
constexpr uint64_t kRecordBudgetBytes = uint64_t{VH_DYLD_RECORD_BUDGET_MIB} << 20;

MachOError over_budget() { return MachOError::message("dyld opcode stream expands to too many records"); }

MachOResult<LebValue> read_leb(std::span<const uint8_t> bytes, size_t pos, bool is_signed) {
  uint64_t value = 0;
  for (unsigned n = 0; n < 10; ++n) {
    if (pos >= bytes.size()) return MachOError::truncated();
    uint8_t b = bytes[pos++];
    if (n == 9) {
      // The tenth group holds only bit 63 and must end the number.
      if (b & 0x80) return MachOError::message(is_signed ? "sleb128 overflow" : "uleb128 overflow");
      value |= uint64_t{b & 1u} << 63;
      return LebValue{value, pos};
    }
    value |= uint64_t{b & 0x7Fu} << (7 * n);
    if (!(b & 0x80)) {
      unsigned shift = 7 * (n + 1);
      if (is_signed && (b & 0x40)) value |= ~uint64_t{0} << shift;  // shift <= 63 here
      return LebValue{value, pos};
    }
  }
  return MachOError::truncated();  // not reached: the tenth byte always returns
}

// The read position in a stream and the record budget spent so far, shared by both interpreters.
struct Cursor {
  std::span<const uint8_t> stream;
  size_t pos = 0;
  uint64_t spent = 0;

  // Reads a ULEB128 operand into `v`; the error when it is cut or too long.
  std::optional<MachOError> uleb(uint64_t& v) {
    auto r = read_leb(stream, pos, false);
    if (!r) return r.error();
    v = r->value;
    pos = r->next;
    return std::nullopt;
  }
  // Charges one record of `cost` bytes; false once the budget is exhausted.
  bool charge(uint64_t cost) {
    spent += cost;
    return spent <= kRecordBudgetBytes;
  }
};

}  // namespace

MachOResult<LebValue> macho_read_uleb128(std::span<const uint8_t> bytes, size_t pos) {
  return read_leb(bytes, pos, false);
}

MachOResult<LebValue> macho_read_sleb128(std::span<const uint8_t> bytes, size_t pos) {
  return read_leb(bytes, pos, true);
}

MachOResult<std::vector<BindRecord>> macho_run_bind_opcodes(std::span<const uint8_t> stream,
                                                            uint32_t pointer_size, bool lazy) {
  std::vector<BindRecord> out;
  BindRecord state;
  Cursor c{stream};
  size_t& pos = c.pos;
  auto uleb = [&](uint64_t& v) { return c.uleb(v); };
  auto emit = [&]() -> bool {
    if (!c.charge(sizeof(BindRecord) + state.symbol_name.size())) return false;
    out.push_back(state);
    return true;
  };

  while (pos < stream.size()) {
    uint8_t byte = stream[pos++];
    uint8_t op = byte & 0xF0, imm = byte & 0x0F;
    uint64_t a = 0, b = 0;
    switch (op) {
      case 0x00:  // DONE
        if (!lazy) return out;
        break;
      case 0x10:  // SET_DYLIB_ORDINAL_IMM
        state.library_ordinal = imm;
        break;
      case 0x20:  // SET_DYLIB_ORDINAL_ULEB
        if (auto e = uleb(a)) return *e;
        state.library_ordinal = static_cast<int32_t>(static_cast<uint32_t>(a));
        break;
      case 0x30:  // SET_DYLIB_SPECIAL_IMM
        state.library_ordinal = imm == 0 ? 0 : static_cast<int32_t>(0xFFFFFFF0u | imm);
        break;
      case 0x40: {  // SET_SYMBOL_TRAILING_FLAGS_IMM
        size_t end = pos;
        while (end < stream.size() && stream[end] != 0) ++end;
        if (end >= stream.size()) return MachOError::truncated();
        state.symbol_name = utf8_lossy({reinterpret_cast<const char*>(stream.data()) + pos, end - pos});
        state.weak_import = imm & 1;
        pos = end + 1;
        break;
      }
      case 0x50:  // SET_TYPE_IMM
        state.bind_type = imm;
        break;
      case 0x60: {  // SET_ADDEND_SLEB
        auto r = macho_read_sleb128(stream, pos);
        if (!r) return r.error();
        state.addend = static_cast<int64_t>(r->value);
        pos = r->next;
        break;
      }
      case 0x70:  // SET_SEGMENT_AND_OFFSET_ULEB
        state.segment_index = imm;
        if (auto e = uleb(a)) return *e;
        state.offset = a;
        break;
      case 0x80:  // ADD_ADDR_ULEB
        if (auto e = uleb(a)) return *e;
        state.offset += a;
        break;
      case 0x90:  // DO_BIND
        if (!emit()) return over_budget();
        state.offset += pointer_size;
        break;
      case 0xA0:  // DO_BIND_ADD_ADDR_ULEB
        if (!emit()) return over_budget();
        if (auto e = uleb(a)) return *e;
        state.offset += pointer_size + a;
        break;
      case 0xB0:  // DO_BIND_ADD_ADDR_IMM_SCALED
        if (!emit()) return over_budget();
        state.offset += uint64_t{pointer_size} * (imm + 1u);
        break;
      case 0xC0:  // DO_BIND_ULEB_TIMES_SKIPPING_ULEB
        if (auto e = uleb(a)) return *e;
        if (auto e = uleb(b)) return *e;
        for (uint64_t i = 0; i < a; ++i) {
          if (!emit()) return over_budget();
          state.offset += b + pointer_size;
        }
        break;
      default:
        return MachOError::message("unknown bind opcode " + hex_text(op) + " at " + std::to_string(pos));
    }
  }
  return out;
}

MachOResult<std::vector<RebaseRecord>> macho_run_rebase_opcodes(std::span<const uint8_t> stream,
                                                                uint32_t pointer_size) {
  std::vector<RebaseRecord> out;
  RebaseRecord state;
  Cursor c{stream};
  size_t& pos = c.pos;
  auto uleb = [&](uint64_t& v) { return c.uleb(v); };
  // Emits `count` records, advancing the offset by `step` after each.
  auto emit = [&](uint64_t count, uint64_t step) -> bool {
    for (uint64_t i = 0; i < count; ++i) {
      if (!c.charge(sizeof(RebaseRecord))) return false;
      out.push_back(state);
      state.offset += step;
    }
    return true;
  };

  while (pos < stream.size()) {
    uint8_t byte = stream[pos++];
    uint8_t op = byte & 0xF0, imm = byte & 0x0F;
    uint64_t a = 0, b = 0;
    switch (op) {
      case 0x00:  // DONE
        return out;
      case 0x10:  // SET_TYPE_IMM
        state.rebase_type = imm;
        break;
      case 0x20:  // SET_SEGMENT_AND_OFFSET_ULEB
        state.segment_index = imm;
        if (auto e = uleb(a)) return *e;
        state.offset = a;
        break;
      case 0x30:  // ADD_ADDR_ULEB
        if (auto e = uleb(a)) return *e;
        state.offset += a;
        break;
      case 0x40:  // ADD_ADDR_IMM_SCALED
        state.offset += uint64_t{imm} * pointer_size;
        break;
      case 0x50:  // DO_REBASE_IMM_TIMES
        if (!emit(imm, pointer_size)) return over_budget();
        break;
      case 0x60:  // DO_REBASE_ULEB_TIMES
        if (auto e = uleb(a)) return *e;
        if (!emit(a, pointer_size)) return over_budget();
        break;
      case 0x70:  // DO_REBASE_ADD_ADDR_ULEB
        if (!emit(1, 0)) return over_budget();
        if (auto e = uleb(a)) return *e;
        state.offset += pointer_size + a;
        break;
      case 0x80:  // DO_REBASE_ULEB_TIMES_SKIPPING_ULEB
        if (auto e = uleb(a)) return *e;
        if (auto e = uleb(b)) return *e;
        if (!emit(a, b + pointer_size)) return over_budget();
        break;
      default:
        return MachOError::message("unknown rebase opcode " + hex_text(op) + " at " + std::to_string(pos));
    }
  }
  return out;
}

}  // namespace vh
