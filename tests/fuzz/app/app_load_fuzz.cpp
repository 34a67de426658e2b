// An .ipa of any bytes turned into an app as `vornhaven run` and the launcher do: unpacked into a
// work folder (entry names made safe), its bundle and Info.plist opened, its executable parsed and
// its icon found. Every refusal is an error text; none may crash, and nothing may land outside the
// work folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/app_icon.h"
#include "../temp_folder.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = vh::fuzz::temp_folder("app_load_fuzz");
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / "work");
  const fs::path ipa = root / "Game.ipa";
  {
    std::ofstream out(ipa, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  auto loaded = vh::app_load(ipa, root / "work");
  if (auto* app = std::get_if<vh::LoadedApp>(&loaded)) (void)vh::app_icon_find(app->bundle);
  // Everything the unpacking wrote stays in the work folder.
  for (const auto& e : fs::recursive_directory_iterator(root, fs::directory_options::none, ec)) {
    const fs::path rel = e.path().lexically_relative(root);
    if (rel != "Game.ipa" && *rel.begin() != "work") __builtin_trap();
  }
  return 0;
}
