#include "platform/sdl/input.hpp"

#include <SDL.h>

#include <string>

namespace platform::sdl {

namespace {

constexpr int mouseTouchId = 1;

// Keys by the names the game's key listeners know; the rest by SDL's own name.
const char* keyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      return "back";
    case SDLK_VOLUMEUP:
      return "volumeUp";
    case SDLK_VOLUMEDOWN:
      return "volumeDown";
    default:
      return SDL_GetKeyName(key);
  }
}

}  // namespace

Point InputMapper::fromWindow(double x, double y) const {
  return box_.toContent(x * pixelsPerPoint_, y * pixelsPerPoint_);
}

TouchInput InputMapper::touch(TouchPhase phase, int id, double windowX, double windowY) const {
  Point p = fromWindow(windowX, windowY);
  return TouchInput{phase, id, p.x, p.y};
}

void InputMapper::cancelAll(Result& result) {
  if (mouseDown_) {
    result.inputs.emplace_back(touch(TouchPhase::cancelled, mouseTouchId, mouseAt_.x, mouseAt_.y));
    result.releaseMouse = true;
    mouseDown_ = false;
  }
  for (auto& [finger, f] : fingers_) result.inputs.emplace_back(touch(TouchPhase::cancelled, f.id, f.at.x, f.at.y));
  fingers_.clear();
}

InputMapper::Result InputMapper::map(const SDL_Event& event) {
  Result result;
  switch (event.type) {
    case SDL_QUIT:
      result.quit = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) result.quit = true;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) cancelAll(result);
      if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN)
        result.hidden = true;
      if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
          event.window.event == SDL_WINDOWEVENT_SHOWN)
        result.shown = true;
      result.redraw = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
      mouseDown_ = true;
      mouseAt_ = {static_cast<double>(event.button.x), static_cast<double>(event.button.y)};
      result.inputs.emplace_back(touch(TouchPhase::began, mouseTouchId, mouseAt_.x, mouseAt_.y));
      result.captureMouse = true;
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      mouseAt_ = {static_cast<double>(event.motion.x), static_cast<double>(event.motion.y)};
      result.inputs.emplace_back(touch(TouchPhase::moved, mouseTouchId, mouseAt_.x, mouseAt_.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      mouseAt_ = {static_cast<double>(event.button.x), static_cast<double>(event.button.y)};
      result.inputs.emplace_back(touch(TouchPhase::ended, mouseTouchId, mouseAt_.x, mouseAt_.y));
      result.releaseMouse = true;
      break;
    case SDL_FINGERDOWN: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // The smallest id from 2 that no finger holds, so ids stay small and never meet the mouse's.
      auto taken = [this](int id) {
        for (auto& [finger, f] : fingers_)
          if (f.id == id) return true;
        return false;
      };
      int id = mouseTouchId + 1;
      while (taken(id)) ++id;
      Point at{event.tfinger.x * windowWidth_, event.tfinger.y * windowHeight_};
      fingers_[event.tfinger.fingerId] = {id, at};
      result.inputs.emplace_back(touch(TouchPhase::began, id, at.x, at.y));
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      auto it = fingers_.find(event.tfinger.fingerId);
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID || it == fingers_.end()) break;
      it->second.at = {event.tfinger.x * windowWidth_, event.tfinger.y * windowHeight_};
      bool up = event.type == SDL_FINGERUP;
      result.inputs.emplace_back(
          touch(up ? TouchPhase::ended : TouchPhase::moved, it->second.id, it->second.at.x, it->second.at.y));
      if (up) fingers_.erase(it);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat) break;
      SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_F11) {
        result.toggleFullscreen = event.type == SDL_KEYDOWN;
        break;
      }
      std::string name = keyName(key);
      if (name.empty()) break;
      result.inputs.emplace_back(KeyEvent{name, event.type == SDL_KEYDOWN ? KeyPhase::down : KeyPhase::up});
      break;
    }
    default:
      break;
  }
  return result;
}

}  // namespace platform::sdl
