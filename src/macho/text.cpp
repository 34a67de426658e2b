// Names read from the file, the processor's text and the error texts.
#include <algorithm>
#include <cstdio>

#include "common/text.h"
#include "macho/macho.h"

namespace vh {

std::string macho_read_fixed_name(std::span<const uint8_t> bytes, size_t pos) {
  // Returning early here also keeps `pos + 16` below from wrapping, since `pos` is then a valid
  // index; with 20 bytes and `pos` 10, `end` is 20 and at most 10 bytes are read.
  if (pos >= bytes.size()) return {};
  size_t end = std::min(bytes.size(), pos + 16), stop = pos;
  while (stop < end && bytes[stop] != 0) ++stop;
  return utf8_lossy({reinterpret_cast<const char*>(bytes.data()) + pos, stop - pos});
}

std::string macho_read_c_string(std::span<const uint8_t> bytes, size_t start, size_t end) {
  // Clamping before the comparison lets one test cover an empty range, a reversed one and a
  // `start` beyond the buffer.
  end = std::min(end, bytes.size());
  if (start >= end) return {};
  size_t stop = start;
  while (stop < end && bytes[stop] != 0) ++stop;
  return utf8_lossy({reinterpret_cast<const char*>(bytes.data()) + start, stop - start});
}

CpuType macho_cpu_type_from_header(uint32_t cputype, uint32_t cpusubtype) {
  if (cputype == 12) {
    // The mask drops the capability bits in the top byte: 0x80000009 becomes 9 and gives ArmV7.
    switch (cpusubtype & 0xFFFFFF) {
      case 6: return {CpuKind::ArmV6, 0, 0};
      case 9: return {CpuKind::ArmV7, 0, 0};
      case 11: return {CpuKind::ArmV7s, 0, 0};
      // Other subtypes of cputype 12 leave the switch for the final return, which keeps the
      // unmasked subtype.
      default: break;
    }
  } else if (cputype == 0x0100000C) {
    // The subtype is not examined, so every 64-bit ARM variant compares equal.
    return {CpuKind::Arm64, 0, 0};
  }
  return {CpuKind::Other, cputype, cpusubtype};
}

std::string macho_cpu_type_display(const CpuType& cpu) {
  switch (cpu.kind) {
    case CpuKind::ArmV6: return "ArmV6";
    case CpuKind::ArmV7: return "ArmV7";
    case CpuKind::ArmV7s: return "ArmV7s";
    case CpuKind::Arm64: return "Arm64";
    case CpuKind::Other: break;
  }
  // Capability bits show up in the decimal number: subtype 0x80000002 prints as 2147483650.
  return "Other(" + std::to_string(cpu.cputype) + ", " + std::to_string(cpu.cpusubtype) + ")";
}

std::string macho_error_display(const MachOError& error) {
  switch (error.kind) {
    case MachOError::Kind::Io: return "io: " + error.text;
    case MachOError::Kind::BadMagic: return "unsupported mach-o magic " + hex_text(error.magic);
    case MachOError::Kind::Truncated: return "truncated mach-o";
    case MachOError::Kind::NoArmSlice: return "no suitable arm slice in fat binary";
    case MachOError::Kind::MissingEntry: return "missing entry point";
    // MachOError carries no file name for this kind, so a generic subject fills the sentence.
    case MachOError::Kind::Arm64Only: return macho_arm64_refusal("the file");
    case MachOError::Kind::Message: break;
  }
  return error.text;
}

std::string macho_arm64_refusal(std::string_view executable) {
  return std::string(executable) + " is a 64-bit (arm64) executable: only 32-bit ARM apps (armv6, armv7, armv7s) run";
}

}  // namespace vh
