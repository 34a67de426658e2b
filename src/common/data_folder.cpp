#include "common/data_folder.h"

#include <cstdlib>

namespace vh {

std::optional<std::filesystem::path> vornhaven_data_folder() {
  auto variable = [](const char* name) -> const char* {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
  };
  if (const char* xdg = variable("XDG_DATA_HOME")) return std::filesystem::path(xdg) / "Vornhaven";
  if (const char* home = variable("HOME")) return std::filesystem::path(home) / ".local" / "share" / "Vornhaven";
  return std::nullopt;
}

}  // namespace vh
