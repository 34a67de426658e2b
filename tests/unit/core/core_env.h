// Real Environments for the core's tests, built by env_new from small Mach-O images made in
// memory: a __TEXT segment at 0x4000 holding the given code, a __DATA segment at 0x8000 holding
// the given words with its sections, and the symbols, binding streams, indirect symbols and
// external relocations given.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "cpu/panic_text.h"
#include "macho/image_builder.h"
#include "runtime/process/env.h"

namespace vh::test {

inline constexpr GuestAddr kText = 0x4000, kData = 0x8000;

struct Sym {
  std::string name;
  uint8_t type = 0x01;  // undefined external; 0x0F defined in a section
  uint8_t sect = 0;
  uint16_t desc = 0;
  uint32_t value = 0;
};

struct DataSection {
  std::string name;
  uint32_t offset;  // from kData
  uint32_t size;
  uint32_t type;    // 6 non-lazy, 7 lazy pointers, 9 initialisers
  uint32_t reserved1 = 0;
};

struct ImageSpec {
  std::vector<uint32_t> code;  // ARM words at kText + code_offset()
  std::vector<uint32_t> data;  // words at kData
  std::vector<DataSection> sections;
  std::vector<Sym> symbols;
  bool dyld_info = false;
  Bytes binds, lazy_binds, rebases;
  std::vector<uint32_t> indirect;
  std::vector<std::pair<uint32_t, uint32_t>> relocations;  // (r_address, packed word)
  uint32_t entry_word = 0;  // entry at the code word of this index
  uint32_t text_vmaddr = kText, data_vmsize = 0x1000;
  std::vector<std::string> dylibs;  // LC_LOAD_DYLIB install names, ordinals from 1
};

// Where the code words start in guest memory.
GuestAddr code_address(const ImageSpec& spec, uint32_t word = 0);
Bytes build_image(const ImageSpec& spec);

// A bind stream: each (segment, offset, name, weak, addend) one bind.
struct Bind {
  uint8_t segment;
  uint32_t offset;
  std::string name;
  bool weak = false;
  int32_t addend = 0;
  uint8_t ordinal = 0;  // the library (ImageSpec::dylibs, from 1); 0 sets none
};
Bytes bind_stream(const std::vector<Bind>& binds);

// An app folder in a fresh temporary folder, removed with the object.
struct TempApp {
  std::filesystem::path root;
  TempApp();
  ~TempApp();
  AppBundle bundle() const;
};

// env_new over the image (and extra host tables, the plain engine on or off); the Environment or
// the error's text.
std::variant<std::unique_ptr<Environment>, std::string> make_env(const Bytes& image, const TempApp& app,
                                                                 std::span<const ModuleTables> extra = {},
                                                                 std::optional<bool> plain_engine = std::nullopt);

}  // namespace vh::test
