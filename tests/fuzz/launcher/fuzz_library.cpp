// The library loader on any library.plist: it never fails, and saving what it read and loading
// that again gives the same entries.
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "launcher/library.h"
#include "../temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = vh::fuzz::temp_folder("fuzz_library");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "library.plist", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  vh::LibraryLoad first = vh::launcher_load_library(dir);
  // Entries that hold characters the file cannot carry come back with U+FFFD: compare after one
  // round, which leaves only what the file can hold.
  if (vh::launcher_save_library(dir, first.entries)) std::abort();
  vh::LibraryLoad second = vh::launcher_load_library(dir);
  if (second.notice) std::abort();
  if (vh::launcher_save_library(dir, second.entries)) std::abort();
  if (vh::launcher_load_library(dir).entries != second.entries) std::abort();
  if (second.entries.size() != first.entries.size()) std::abort();
  return 0;
}
