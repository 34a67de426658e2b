// The per-user data folder of vornhaven's programs: the launcher's library, logs and icons, and
// the keychain's protection key live there, beside (never inside) the emulator's work folder.
#pragma once
#include <filesystem>
#include <optional>

namespace vh {

// $XDG_DATA_HOME/Vornhaven when that variable is set and not empty, else
// $HOME/.local/share/Vornhaven; nothing when neither is set (each caller decides what then).
// The folder is not created here.
std::optional<std::filesystem::path> vornhaven_data_folder();

}  // namespace vh
