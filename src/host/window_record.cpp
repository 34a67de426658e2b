#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "host/gl_functions.h"
#include "host/window.h"

namespace vh {

HostWindow::HostWindow(std::string t, uint32_t w, uint32_t h)
    : title(std::move(t)), width(w), height(h), gl(std::make_unique<HostGlFunctions>()) {}
HostWindow::HostWindow(HostWindow&&) noexcept = default;
HostWindow& HostWindow::operator=(HostWindow&&) noexcept = default;
HostWindow::~HostWindow() = default;

// The software renderer draws into blue-green-red-alpha targets without depth or stencil (the
// drawables of host_store_window_order_renderbuffer) with a rasterizer of its own that rounds
// colours unlike its general one; asked before the renderer starts to keep to the general one, so
// a drawable's pixels do not depend on its byte order. Other renderers ignore the variable.
void host_keep_general_rasterizer() {
  constexpr std::string_view kFlag = "no_rast_linear";
  const char* set = std::getenv("LP_PERF");
  std::string flags = set ? set : "";
  if (flags.find(kFlag) != std::string::npos)
    return;
  flags += flags.empty() ? kFlag : "," + std::string(kFlag);
  setenv("LP_PERF", flags.c_str(), 1);
}

}  // namespace vh
