// A fuzz target's own folder in the temporary folder: named after this process, emptied when first
// asked for, and removed with everything in it when the process exits. libFuzzer ends with exit()
// once its runs or its time are over; a crash leaves the folder as the input left it.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vh::fuzz {

struct TempFolders {
  std::vector<std::filesystem::path> made;
  ~TempFolders() {
    std::error_code ignored;
    for (const auto& p : made) std::filesystem::remove_all(p, ignored);
  }
};
// Constant-initialised, so it goes after every static the target makes while it runs (an
// Environment whose teardown may still write into its work folder).
inline TempFolders temp_folders;

inline std::filesystem::path temp_folder(const std::string& name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / ("vh_" + name + "_" + std::to_string(getpid()));
  std::error_code ignored;
  std::filesystem::remove_all(p, ignored);
  if (std::find(temp_folders.made.begin(), temp_folders.made.end(), p) == temp_folders.made.end())
    temp_folders.made.push_back(p);
  return p;
}

}  // namespace vh::fuzz
