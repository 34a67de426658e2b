// The app icon at start-up: the window's icon and the PNG file beside the sandbox folder that
// desktop notifications and the launcher show.
#pragma once
#include <filesystem>

namespace vh {

struct Environment;
struct AppBundle;

// Where the icon file goes: CFBundleIdentifier (empty when it is no text) + ".icon.png", in the
// folder that holds the sandbox folder.
std::filesystem::path ui_app_icon_file_path(const AppBundle& bundle);
// Finds the icon, shrinks it to at most 256 pixels, sets it as the window's icon when a window is
// open and writes the file, recording its path in app_icon_path. Every failure is silent.
void ui_app_icon_install(Environment& env);

}  // namespace vh
