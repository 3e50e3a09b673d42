/*
 * Turns one SDL event at a time into game inputs and requests to the window. The mouse press and
 * the held fingers are remembered between calls, so a move or release counts only for a touch that
 * began here, and losing focus cancels whatever is still held. Positions are remembered in window
 * coordinates and converted to content units only when an input is made, so a new geometry applies
 * even to a touch under way.
 */
#include "platform/sdl/input.hpp"

#include <SDL.h>

#include <cctype>
#include <string>
#include <utility>

namespace platform::sdl {

namespace {

constexpr int mouseTouchId = 1;

// The printable ASCII keys that are neither letters nor digits, each by a word.
constexpr std::pair<char, const char*> punctuation[] = {
    {' ', "space"},        {'!', "exclaim"},    {'"', "quotedbl"},    {'#', "hash"},        {'$', "dollar"},
    {'%', "percent"},      {'&', "ampersand"},  {'\'', "apostrophe"}, {'(', "leftparen"},   {')', "rightparen"},
    {'*', "asterisk"},     {'+', "plus"},       {',', "comma"},       {'-', "minus"},       {'.', "period"},
    {'/', "slash"},        {':', "colon"},      {';', "semicolon"},   {'<', "less"},        {'=', "equals"},
    {'>', "greater"},      {'?', "question"},   {'@', "at"},          {'[', "leftbracket"}, {'\\', "backslash"},
    {']', "rightbracket"}, {'^', "caret"},      {'_', "underscore"},  {'`', "grave"},       {'{', "leftbrace"},
    {'|', "bar"},          {'}', "rightbrace"}, {'~', "tilde"},
};

// A character key by its name: letters and digits as themselves, punctuation as a word.
std::string characterName(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return std::string(1, c);
  if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c - 'A' + 'a'));
  for (const auto& [key, word] : punctuation)
    if (key == c) return word;
  // Control codes that keyName has not already named end here, and map drops a key whose name is
  // empty.
  return "";
}

// SDL's own name squeezed to lowercase letters and digits ("AC Search" is "acsearch"); none when
// it holds anything else, such as "Keypad &&" or a letter of another alphabet.
std::string squeezed(const std::string& sdlName) {
  std::string out;
  for (char c : sdlName) {
    if (c == ' ') continue;
    // One unsuitable character rejects the whole name. The casts matter: where char is signed, a
    // byte of a UTF-8 letter is negative, and passing that to isalnum is undefined.
    if (static_cast<unsigned char>(c) > 127 || !std::isalnum(static_cast<unsigned char>(c))) return "";
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace

// The switch must come before the ASCII test: Escape, Tab, Return, Backspace and Delete have codes
// below 128, and characterName would give them no name.
std::string keyName(std::int32_t sym) {
  switch (sym) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
    case SDLK_KP_BACKSPACE:
      return "back";
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return "enter";
    case SDLK_TAB:
    case SDLK_KP_TAB:
      return "tab";
    case SDLK_KP_SPACE:
      return "space";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return "shift";
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return "ctrl";
    case SDLK_LALT:
    case SDLK_RALT:
      return "alt";
    case SDLK_LGUI:
    case SDLK_RGUI:
      return "meta";
    case SDLK_DELETE:
      return "delete";
    case SDLK_NUMLOCKCLEAR:
      return "numlock";
    case SDLK_KP_EQUALSAS400:
      return "equals";
    default:
      break;
  }
  if (sym > 0 && sym < 128) return characterName(static_cast<char>(sym));
  std::string sdlName = SDL_GetKeyName(sym);
  // Keypad keys are named as the keys they copy: keypad 7 is "7", keypad / is "slash".
  const std::string keypad = "Keypad ";
  if (sdlName.rfind(keypad, 0) == 0) {
    std::string rest = sdlName.substr(keypad.size());
    // A single character may be punctuation, which squeezed would reject, so it goes through
    // characterName. A longer rest is squeezed: "MemStore" becomes "memstore".
    return rest.size() == 1 ? characterName(rest[0]) : squeezed(rest);
  }
  return squeezed(sdlName);
}

// Window coordinates become output pixels first, because box_ works in those: at 2 pixels per
// point, (100, 50) is looked up as (200, 100).
Point InputMapper::fromWindow(double x, double y) const {
  return box_.toContent(x * pixelsPerPoint_, y * pixelsPerPoint_);
}

TouchInput InputMapper::touch(TouchPhase phase, int id, double windowX, double windowY) const {
  Point p = fromWindow(windowX, windowY);
  return TouchInput{phase, id, p.x, p.y};
}

// Ends every held touch at its last known position, since the event that leads here carries none.
// Clearing the state also means that a release arriving later finds no touch and is ignored.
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
      // The releases may go to another window once focus is lost, which would leave these touches
      // held.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) cancelAll(result);
      if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN)
        result.hidden = true;
      if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
          event.window.event == SDL_WINDOWEVENT_SHOWN)
        result.shown = true;
      result.redraw = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // A second press while the button is held is dropped, so each began is followed by one ended
      // or cancelled.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
      mouseDown_ = true;
      mouseAt_ = {static_cast<double>(event.button.x), static_cast<double>(event.button.y)};
      result.inputs.emplace_back(touch(TouchPhase::began, mouseTouchId, mouseAt_.x, mouseAt_.y));
      // Matched by releaseMouse, set on the button's release or in cancelAll.
      result.captureMouse = true;
      break;
    case SDL_MOUSEMOTION:
      // Without a press there is no touch to move, so plain hovering produces no input.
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
      // SDL can also make finger events up from the mouse; taking them would report one press as
      // two touches.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // The smallest id from 2 that no finger holds, so ids stay small and never meet the mouse's.
      auto taken = [this](int id) {
        for (auto& [finger, f] : fingers_)
          if (f.id == id) return true;
        return false;
      };
      // With fingers 2 and 3 down, lifting 2 frees that id, and the next finger gets 2 again, not
      // 4.
      int id = mouseTouchId + 1;
      while (taken(id)) ++id;
      // SDL gives finger positions as fractions of the window, so 0.5 across a window 800 wide is
      // 400.
      Point at{event.tfinger.x * windowWidth_, event.tfinger.y * windowHeight_};
      fingers_[event.tfinger.fingerId] = {id, at};
      result.inputs.emplace_back(touch(TouchPhase::began, id, at.x, at.y));
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      auto it = fingers_.find(event.tfinger.fingerId);
      // A finger cancelled by a loss of focus is no longer in the map, so its later moves and its
      // lift are ignored.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID || it == fingers_.end()) break;
      // Stored on every move, so that cancelAll can report where the finger last was.
      it->second.at = {event.tfinger.x * windowWidth_, event.tfinger.y * windowHeight_};
      bool up = event.type == SDL_FINGERUP;
      result.inputs.emplace_back(
          touch(up ? TouchPhase::ended : TouchPhase::moved, it->second.id, it->second.at.x, it->second.at.y));
      // Erased only after the input is built, because that reads the id and position through the
      // iterator.
      if (up) fingers_.erase(it);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A key held down gives one down and one up, without the repeats the system sends between
      // them.
      if (event.key.repeat) break;
      SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_F11) {
        // Only the press toggles. The release is swallowed too, so the game hears nothing of F11.
        result.toggleFullscreen = event.type == SDL_KEYDOWN;
        break;
      }
      std::string name = keyName(key);
      if (name.empty()) break;  // no name a script could say
      result.inputs.emplace_back(KeyEvent{name, event.type == SDL_KEYDOWN ? KeyPhase::down : KeyPhase::up});
      break;
    }
    default:
      break;
  }
  return result;
}

}  // namespace platform::sdl
