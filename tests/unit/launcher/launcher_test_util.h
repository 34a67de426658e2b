// What the launcher's unit tests share: a fresh folder per test and hex for the test child's steps.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace vh::test {

inline std::filesystem::path fresh_folder(const std::string& name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / ("vh_launcher_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

inline std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

}  // namespace vh::test
