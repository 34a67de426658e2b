#include <utility>

#include "host/gl_functions.h"
#include "host/window.h"

namespace vh {

HostWindow::HostWindow(std::string t, uint32_t w, uint32_t h)
    : title(std::move(t)), width(w), height(h), gl(std::make_unique<HostGlFunctions>()) {}
HostWindow::HostWindow(HostWindow&&) noexcept = default;
HostWindow& HostWindow::operator=(HostWindow&&) noexcept = default;
HostWindow::~HostWindow() = default;

}  // namespace vh
