// Names read from the file, the processor's text and the error texts.
#include <algorithm>
#include <cstdio>

#include "macho/macho.h"

namespace vh {

std::string macho_utf8_lossy(std::span<const uint8_t> s) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  auto cont = [&](size_t k, uint8_t lo = 0x80, uint8_t hi = 0xBF) { return k < n && s[k] >= lo && s[k] <= hi; };
  while (i < n) {
    uint8_t b = s[i];
    size_t good = 0;  // length of the valid sequence at i, 0 when invalid
    size_t bad = 1;   // bytes one replacement character stands for when invalid
    if (b < 0x80) {
      good = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      if (cont(i + 1)) good = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      uint8_t lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
      if (cont(i + 1, lo, hi)) {
        if (cont(i + 2)) good = 3; else bad = 2;
      }
    } else if (b >= 0xF0 && b <= 0xF4) {
      uint8_t lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
      if (cont(i + 1, lo, hi)) {
        if (!cont(i + 2)) bad = 2;
        else if (!cont(i + 3)) bad = 3;
        else good = 4;
      }
    }
    if (good) {
      out.append(reinterpret_cast<const char*>(s.data() + i), good);
      i += good;
    } else {
      out += kReplacement;
      i += bad;
    }
  }
  return out;
}

std::string macho_read_fixed_name(std::span<const uint8_t> bytes, size_t pos) {
  if (pos >= bytes.size()) return {};
  size_t end = std::min(bytes.size(), pos + 16), stop = pos;
  while (stop < end && bytes[stop] != 0) ++stop;
  return macho_utf8_lossy(bytes.subspan(pos, stop - pos));
}

std::string macho_read_c_string(std::span<const uint8_t> bytes, size_t start, size_t end) {
  end = std::min(end, bytes.size());
  if (start >= end) return {};
  size_t stop = start;
  while (stop < end && bytes[stop] != 0) ++stop;
  return macho_utf8_lossy(bytes.subspan(start, stop - start));
}

CpuType cpu_type_from_header(uint32_t cputype, uint32_t cpusubtype) {
  if (cputype == 12) {
    switch (cpusubtype & 0xFFFFFF) {
      case 6: return {CpuKind::ArmV6, 0, 0};
      case 9: return {CpuKind::ArmV7, 0, 0};
      case 11: return {CpuKind::ArmV7s, 0, 0};
      default: break;
    }
  } else if (cputype == 0x0100000C) {
    return {CpuKind::Arm64, 0, 0};
  }
  return {CpuKind::Other, cputype, cpusubtype};
}

std::string cpu_type_display(const CpuType& cpu) {
  switch (cpu.kind) {
    case CpuKind::ArmV6: return "ArmV6";
    case CpuKind::ArmV7: return "ArmV7";
    case CpuKind::ArmV7s: return "ArmV7s";
    case CpuKind::Arm64: return "Arm64";
    case CpuKind::Other: break;
  }
  return "Other(" + std::to_string(cpu.cputype) + ", " + std::to_string(cpu.cpusubtype) + ")";
}

std::string macho_error_display(const MachOError& error) {
  switch (error.kind) {
    case MachOError::Kind::Io: return "io: " + error.text;
    case MachOError::Kind::BadMagic: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "0x%x", error.magic);
      return std::string("unsupported mach-o magic ") + buf;
    }
    case MachOError::Kind::Truncated: return "truncated mach-o";
    case MachOError::Kind::NoArmSlice: return "no suitable arm slice in fat binary";
    case MachOError::Kind::MissingEntry: return "missing entry point";
    case MachOError::Kind::Message: break;
  }
  return error.text;
}

}  // namespace vh
