#include "platform/sdl/input.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

namespace {

using platform::Input;
using platform::KeyEvent;
using platform::KeyPhase;
using platform::TouchInput;
using platform::TouchPhase;
using platform::sdl::InputMapper;

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  e.button.which = which;
  return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.touchId = device;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

// A 300 by 512 window on a screen of two pixels per point: 600 by 1024 pixels, one per unit.
InputMapper mapper() {
  InputMapper m;
  m.setGeometry(platform::sdl::Letterbox::of(600, 1024), 2, 300, 512);
  return m;
}

TouchInput touchOf(const InputMapper::Result& r) {
  EXPECT_EQ(r.inputs.size(), 1u);
  return r.inputs.empty() ? TouchInput{} : std::get<TouchInput>(r.inputs.front());
}

TEST(InputMapper, MouseIsTouchOneInContentUnitsWithCaptureWhileDown) {
  InputMapper m = mapper();
  EXPECT_TRUE(m.map(mouseMotion(10, 10)).inputs.empty());  // hovering is no touch
  auto down = m.map(mouseButton(SDL_MOUSEBUTTONDOWN, 150, 256));
  TouchInput began = touchOf(down);
  EXPECT_EQ(began.phase, TouchPhase::began);
  EXPECT_EQ(began.id, 1);
  EXPECT_DOUBLE_EQ(began.x, 300);
  EXPECT_DOUBLE_EQ(began.y, 512);
  EXPECT_TRUE(down.captureMouse);
  EXPECT_EQ(touchOf(m.map(mouseMotion(-20, 600))).phase, TouchPhase::moved);  // outside the window
  auto up = m.map(mouseButton(SDL_MOUSEBUTTONUP, -20, 600));
  TouchInput ended = touchOf(up);
  EXPECT_EQ(ended.phase, TouchPhase::ended);
  EXPECT_DOUBLE_EQ(ended.x, -40);
  EXPECT_DOUBLE_EQ(ended.y, 1200);
  EXPECT_TRUE(up.releaseMouse);
  EXPECT_TRUE(m.map(mouseButton(SDL_MOUSEBUTTONUP, 0, 0)).inputs.empty());  // no second end
}

TEST(InputMapper, MouseEventsMadeUpFromFingersAndOtherButtonsAreIgnored) {
  InputMapper m = mapper();
  EXPECT_TRUE(m.map(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)).inputs.empty());
  EXPECT_TRUE(m.map(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)).inputs.empty());
  EXPECT_FALSE(m.mouseDown());
  EXPECT_TRUE(m.map(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)).inputs.empty());
}

TEST(InputMapper, FingersTakeTheSmallestFreeIdFromTwo) {
  InputMapper m = mapper();
  TouchInput a = touchOf(m.map(finger(SDL_FINGERDOWN, 100, 0.5f, 0.25f)));
  EXPECT_EQ(a.id, 2);
  EXPECT_NEAR(a.x, 300, 1e-3);
  EXPECT_NEAR(a.y, 256, 1e-3);
  EXPECT_EQ(touchOf(m.map(finger(SDL_FINGERDOWN, 200, 0.1f, 0.1f))).id, 3);
  TouchInput moved = touchOf(m.map(finger(SDL_FINGERMOTION, 100, 0.0f, 0.0f)));
  EXPECT_EQ(moved.phase, TouchPhase::moved);
  EXPECT_EQ(moved.id, 2);
  EXPECT_EQ(touchOf(m.map(finger(SDL_FINGERUP, 100, 0.0f, 0.0f))).phase, TouchPhase::ended);
  EXPECT_EQ(touchOf(m.map(finger(SDL_FINGERDOWN, 300, 0.1f, 0.1f))).id, 2);
  EXPECT_TRUE(m.map(finger(SDL_FINGERUP, 999, 0.1f, 0.1f)).inputs.empty());  // never went down
}

TEST(InputMapper, LosingFocusCancelsEveryTouchInProgress) {
  InputMapper m = mapper();
  m.map(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
  m.map(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  auto r = m.map(focus);
  ASSERT_EQ(r.inputs.size(), 2u);
  EXPECT_EQ(std::get<TouchInput>(r.inputs[0]).phase, TouchPhase::cancelled);
  EXPECT_EQ(std::get<TouchInput>(r.inputs[1]).id, 2);
  EXPECT_TRUE(r.releaseMouse);
  EXPECT_TRUE(m.map(mouseButton(SDL_MOUSEBUTTONUP, 10, 10)).inputs.empty());
}

TEST(InputMapper, KeysByTheNamesTheGameKnows) {
  struct Case {
    SDL_Keycode sym;
    const char* name;
  };
  const Case cases[] = {{SDLK_ESCAPE, "back"},       {SDLK_BACKSPACE, "back"},        {SDLK_AC_BACK, "back"},
                        {SDLK_VOLUMEUP, "volumeUp"}, {SDLK_VOLUMEDOWN, "volumeDown"}, {SDLK_SPACE, "Space"}};
  for (const Case& c : cases) {
    InputMapper m = mapper();
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      auto r = m.map(key(type, c.sym));
      ASSERT_EQ(r.inputs.size(), 1u) << c.name;
      const auto& k = std::get<KeyEvent>(r.inputs[0]);
      EXPECT_EQ(k.keyName, c.name);
      EXPECT_EQ(k.phase, type == SDL_KEYDOWN ? KeyPhase::down : KeyPhase::up);
    }
  }
}

TEST(InputMapper, WindowCommandsAreNotGameInput) {
  InputMapper m = mapper();
  EXPECT_TRUE(m.map(key(SDL_KEYDOWN, SDLK_ESCAPE, 1)).inputs.empty());  // held keys repeat nothing
  auto f11 = m.map(key(SDL_KEYDOWN, SDLK_F11));
  EXPECT_TRUE(f11.toggleFullscreen);
  EXPECT_TRUE(f11.inputs.empty());
  EXPECT_FALSE(m.map(key(SDL_KEYUP, SDLK_F11)).toggleFullscreen);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(m.map(quit).quit);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  EXPECT_TRUE(m.map(close).quit);
}

TEST(InputMapper, AMinimisedOrHiddenWindowSaysSoUntilItIsBack) {
  struct Case {
    Uint8 event;
    bool hidden;
    bool shown;
  };
  const Case cases[] = {{SDL_WINDOWEVENT_MINIMIZED, true, false}, {SDL_WINDOWEVENT_HIDDEN, true, false},
                        {SDL_WINDOWEVENT_RESTORED, false, true},  {SDL_WINDOWEVENT_MAXIMIZED, false, true},
                        {SDL_WINDOWEVENT_SHOWN, false, true},     {SDL_WINDOWEVENT_FOCUS_LOST, false, false},
                        {SDL_WINDOWEVENT_EXPOSED, false, false}};
  for (const Case& c : cases) {
    InputMapper m = mapper();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = c.event;
    auto r = m.map(e);
    EXPECT_EQ(r.hidden, c.hidden) << int{c.event};
    EXPECT_EQ(r.shown, c.shown) << int{c.event};
    EXPECT_TRUE(r.redraw) << int{c.event};
  }
}

}  // namespace
