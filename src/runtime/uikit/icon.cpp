/*
 * Fetches the app's icon at start-up, scales it down once and uses the same pixels for the window
 * and for a PNG on disk, whose path goes into the UIKit state.
 */
#include "runtime/uikit/icon.h"

#include <algorithm>

#include "app/app_icon.h"
#include "app/bundle.h"
#include "common/host_file.h"
#include "common/png.h"
#include "host/window.h"
#include "runtime/core/env.h"
#include "runtime/uikit/app.h"
#include "runtime/uikit/state.h"

namespace vh {

namespace {
constexpr uint32_t kIconSide = 256;
}

std::filesystem::path ui_app_icon_file_path(const AppBundle& bundle) {
  std::string name = bundle_identifier(bundle) + ".icon.png";
  std::filesystem::path parent = bundle.sandbox.parent_path();
  return parent.empty() ? std::filesystem::path(name) : parent / name;
}

void ui_app_icon_install(Environment& env) {
  std::optional<CgImageState> icon = app_icon_find(env.bundle);
  if (!icon) return;
  // The width asked for is at most the icon's own: 1024 asks for 256, 120 stays 120.
  CgImageState shrunk = app_icon_shrink(*icon, std::min(icon->width, kIconSide));
  if (HostWindow* w = ui_host_window(env)) (void)host_set_window_icon(*w, shrunk.pixels, shrunk.width, shrunk.height);
  std::filesystem::path path = ui_app_icon_file_path(env.bundle);
  std::error_code ec;
  if (!path.parent_path().empty()) std::filesystem::create_directories(path.parent_path(), ec);
  // A directory that could not be made shows up here as a failed write, which leaves app_icon_path
  // as it was.
  if (host_replace_file(path, png_encode(shrunk.width, shrunk.height, shrunk.pixels)))
    uikit_state(env).app_icon_path = path.string();
}

}  // namespace vh
