// Turns the window system's input into HostEvents: the left mouse button as touches, typed text, the
// editing keys, F2 as a device rotation, and close requests as quits.
#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "host/window.h"

namespace vh {

namespace {

std::optional<HostKey> editing_key(SDL_Keycode key) {
  switch (key) {
    case SDLK_BACKSPACE: return HostKey::Backspace;
    case SDLK_DELETE: return HostKey::Delete;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return HostKey::Enter;
    case SDLK_ESCAPE: return HostKey::Escape;
    case SDLK_TAB: return HostKey::Tab;
    case SDLK_LEFT: return HostKey::Left;
    case SDLK_RIGHT: return HostKey::Right;
    case SDLK_HOME: return HostKey::Home;
    case SDLK_END: return HostKey::End;
    default: return std::nullopt;
  }
}

// False when the UTF-8 text holds a control character, U+0000-U+001F or U+007F-U+009F. In UTF-8 the
// C1 controls are exactly the byte 0xC2 followed by 0x80-0x9F.
bool printable(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F)
      return false;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return false;
  }
  return true;
}

void key_pressed(HostWindow& w, const SDL_KeyboardEvent& key) {
  if (key.keysym.sym == SDLK_F2) {
    if (!key.repeat)
      w.events.push_back(HostEvent::rotate_device());
    return;
  }
  if (auto k = editing_key(key.keysym.sym))
    w.events.push_back(HostEvent::key_press(*k));
  // Typed text arrives as its own text-input event.
}

void left_button(HostWindow& w, const SDL_MouseButtonEvent& button) {
  bool pressed = button.type == SDL_MOUSEBUTTONDOWN;
  if (pressed == w.left_button_down)
    return;  // a second press while held, or a release after the cursor left the window
  // The button event carries the pointer position; it equals the last motion report.
  w.cursor_x = button.x;
  w.cursor_y = button.y;
  w.left_button_down = pressed;
  host_push_touch(w, pressed ? host_touch_began : host_touch_ended);
}

}  // namespace

bool host_take_redraw_request(HostWindow& w) { return std::exchange(w.redraw_requested, false); }

void host_window_event(HostWindow& w, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      w.loop_ended = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: w.events.push_back(HostEvent::quit()); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: w.focused = true; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: w.redraw_requested = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: w.focused = false; break;
        case SDL_WINDOWEVENT_LEAVE:
          if (w.left_button_down) {
            w.left_button_down = false;
            host_push_touch(w, host_touch_ended);
          }
          break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION:
      w.cursor_x = e.motion.x;
      w.cursor_y = e.motion.y;
      if (w.left_button_down)
        host_push_touch(w, host_touch_moved);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        left_button(w, e.button);
      break;
    case SDL_KEYDOWN:
      key_pressed(w, e.key);
      break;
    case SDL_TEXTINPUT:
      if (std::string_view text = e.text.text; !text.empty() && printable(text))
        w.events.push_back(HostEvent::typed(std::string(text)));
      break;
    default:
      break;
  }
}

void host_push_touch(HostWindow& w, uint8_t phase) {
  // The cursor is in the window's pixels, the requested size over the divisor. A zero-sized
  // window counts as one pixel, so the touch lands at 0.
  uint32_t divisor = std::max<uint32_t>(w.divisor, 1);
  double width = std::max<uint32_t>(w.width / divisor, 1), height = std::max<uint32_t>(w.height / divisor, 1);
  double x = std::min(std::max(w.cursor_x, 0.0), width - 1) / width;
  double y = std::min(std::max(w.cursor_y, 0.0), height - 1) / height;
  w.events.push_back(HostEvent::touch(static_cast<float>(x), static_cast<float>(y), phase));
}

}  // namespace vh
