/*
 * Feeds hand-made SDL events to an InputMapper and checks the Result of each map() call: touches
 * and keys for the game, and flags such as captureMouse, quit or redraw for the window. The small
 * builders fill in one event each, and mapper() sets the geometry their positions are converted
 * with. The mapper remembers between calls which touches are down, so the order of events inside a
 * test matters, and a case that must start afresh takes a new mapper. The largest test also sends
 * its keys through a recording and the script parser and compares both ends.
 */
#include "platform/sdl/input.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/recorder.hpp"
#include "launcher/script.hpp"

namespace {

using platform::Input;
using platform::KeyEvent;
using platform::KeyPhase;
using platform::TouchInput;
using platform::TouchPhase;
using platform::sdl::InputMapper;

// x and y are in window points, as SDL reports the mouse, not in pixels. SDL_TOUCH_MOUSEID as the
// mouse marks an event SDL made up from a finger; the default 0 passes for an ordinary mouse.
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

// x and y are shares of the window from 0 to 1, as SDL reports fingers, so the mapper must scale
// them by the window's size. The default device only has to differ from SDL_MOUSE_TOUCHID, which
// marks touches SDL made up from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.touchId = device;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// A repeat other than 0 marks the events SDL sends while a key is held down.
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
  // With this geometry a mouse point doubles: 150, 256 becomes 300, 512. A finger is scaled by the
  // window first: 0.5, 0.25 is 150, 128 in points and so 300, 256 in units.
  m.setGeometry(platform::LetterboxMapping::of(600, 1024), 2, 300, 512);
  return m;
}

// EXPECT_EQ lets the code run on after a failure, so the empty case must be caught before front()
// is called; the caller then gets a default touch and its own checks go on.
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
  // A drag that leaves the window still moves the touch, which is why the press asked for the
  // mouse to be captured.
  EXPECT_EQ(touchOf(m.map(mouseMotion(-20, 600))).phase, TouchPhase::moved);  // outside the window
  auto up = m.map(mouseButton(SDL_MOUSEBUTTONUP, -20, 600));
  TouchInput ended = touchOf(up);
  EXPECT_EQ(ended.phase, TouchPhase::ended);
  // Positions outside the window are scaled but not clamped: -20 becomes -40, and 600 becomes
  // 1200.
  EXPECT_DOUBLE_EQ(ended.x, -40);
  EXPECT_DOUBLE_EQ(ended.y, 1200);
  EXPECT_TRUE(up.releaseMouse);
  EXPECT_TRUE(m.map(mouseButton(SDL_MOUSEBUTTONUP, 0, 0)).inputs.empty());  // no second end
}

TEST(InputMapper, MouseEventsMadeUpFromFingersAndOtherButtonsAreIgnored) {
  InputMapper m = mapper();
  // SDL can report one finger both as a touch and as a mouse press, and one mouse press also as a
  // finger. Unless both made-up kinds are dropped, a single press would reach the game twice.
  EXPECT_TRUE(m.map(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)).inputs.empty());
  EXPECT_TRUE(m.map(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)).inputs.empty());
  // Ignored presses must leave no trace in the mapper either, or a later motion would count as a
  // drag.
  EXPECT_FALSE(m.mouseDown());
  EXPECT_TRUE(m.map(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)).inputs.empty());
}

TEST(InputMapper, FingersTakeTheSmallestFreeIdFromTwo) {
  InputMapper m = mapper();
  // Id 1 belongs to the mouse, so fingers count from 2, whatever finger ids SDL hands out. The
  // positions are compared loosely because SDL gives them as floats.
  TouchInput a = touchOf(m.map(finger(SDL_FINGERDOWN, 100, 0.5f, 0.25f)));
  EXPECT_EQ(a.id, 2);
  EXPECT_NEAR(a.x, 300, 1e-3);
  EXPECT_NEAR(a.y, 256, 1e-3);
  EXPECT_EQ(touchOf(m.map(finger(SDL_FINGERDOWN, 200, 0.1f, 0.1f))).id, 3);
  TouchInput moved = touchOf(m.map(finger(SDL_FINGERMOTION, 100, 0.0f, 0.0f)));
  EXPECT_EQ(moved.phase, TouchPhase::moved);
  EXPECT_EQ(moved.id, 2);
  EXPECT_EQ(touchOf(m.map(finger(SDL_FINGERUP, 100, 0.0f, 0.0f))).phase, TouchPhase::ended);
  // Finger 100 has gone up and freed id 2 while finger 200 still holds 3, so the newcomer gets 2
  // and not 4.
  EXPECT_EQ(touchOf(m.map(finger(SDL_FINGERDOWN, 300, 0.1f, 0.1f))).id, 2);
  EXPECT_TRUE(m.map(finger(SDL_FINGERUP, 999, 0.1f, 0.1f)).inputs.empty());  // never went down
}

TEST(InputMapper, LosingFocusCancelsEveryTouchInProgress) {
  InputMapper m = mapper();
  // The mouse goes down as touch 1 and the finger as touch 2, so there are two touches to cancel,
  // the mouse's first.
  m.map(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
  m.map(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  auto r = m.map(focus);
  // An ASSERT, since the next lines index both entries.
  ASSERT_EQ(r.inputs.size(), 2u);
  EXPECT_EQ(std::get<TouchInput>(r.inputs[0]).phase, TouchPhase::cancelled);
  EXPECT_EQ(std::get<TouchInput>(r.inputs[1]).id, 2);
  EXPECT_TRUE(r.releaseMouse);
  // The cancel already ended the mouse's touch, so the late button release must not end it again.
  EXPECT_TRUE(m.map(mouseButton(SDL_MOUSEBUTTONUP, 10, 10)).inputs.empty());
}

TEST(InputMapper, KeysByTheNamesTheGameKnows) {
  struct Case {
    SDL_Keycode sym;
    const char* name;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, "back"},
      {SDLK_BACKSPACE, "back"},
      {SDLK_AC_BACK, "back"},
      {SDLK_UP, "up"},
      {SDLK_DOWN, "down"},
      {SDLK_LEFT, "left"},
      {SDLK_RIGHT, "right"},
      {SDLK_RETURN, "enter"},
      {SDLK_KP_ENTER, "enter"},
      {SDLK_SPACE, "space"},
      {SDLK_TAB, "tab"},
      {SDLK_LSHIFT, "shift"},
      {SDLK_RSHIFT, "shift"},
      {SDLK_LCTRL, "ctrl"},
      {SDLK_RALT, "alt"},
      {SDLK_a, "a"},
      {SDLK_z, "z"},
      {SDLK_7, "7"},
      {SDLK_KP_7, "7"},
      {SDLK_F1, "f1"},
      {SDLK_F12, "f12"},
      {SDLK_PAGEUP, "pageup"},
      {SDLK_CAPSLOCK, "capslock"},
      {SDLK_DELETE, "delete"},
      {SDLK_HOME, "home"},
      {SDLK_MINUS, "minus"},
      {SDLK_EQUALS, "equals"},
      {SDLK_COMMA, "comma"},
      {SDLK_PERIOD, "period"},
      {SDLK_SLASH, "slash"},
      {SDLK_BACKSLASH, "backslash"},
      {SDLK_SEMICOLON, "semicolon"},
      {SDLK_QUOTE, "apostrophe"},
      {SDLK_BACKQUOTE, "grave"},
      {SDLK_LEFTBRACKET, "leftbracket"},
      {SDLK_RIGHTBRACKET, "rightbracket"},
      {SDLK_KP_DIVIDE, "slash"},
      {SDLK_EXCLAIM, "exclaim"},
      {SDLK_VOLUMEUP, "volumeup"},
      {SDLK_VOLUMEDOWN, "volumedown"},
      {SDLK_AC_SEARCH, "acsearch"},
  };
  for (const Case& c : cases) {
    // One mapper per key, shared by its down and its up, so no key can be affected by the one
    // before it.
    InputMapper m = mapper();
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      auto r = m.map(key(type, c.sym));
      ASSERT_EQ(r.inputs.size(), 1u) << c.name;
      const auto& k = std::get<KeyEvent>(r.inputs[0]);
      EXPECT_EQ(k.keyName, c.name);
      EXPECT_EQ(k.phase, type == SDL_KEYDOWN ? KeyPhase::down : KeyPhase::up);
    }
  }
  // Nothing a script could say: a letter of another alphabet, a keypad key SDL names in symbols.
  for (SDL_Keycode sym : {SDL_Keycode{0xE9}, SDL_Keycode{SDLK_KP_DBLAMPERSAND}, SDL_Keycode{SDLK_KP_PLUSMINUS},
                          SDL_Keycode{SDLK_UNKNOWN}}) {
    InputMapper m = mapper();
    EXPECT_TRUE(m.map(key(SDL_KEYDOWN, sym)).inputs.empty()) << SDL_GetKeyName(sym);
  }
}

// Only a to z and 0 to 9 pass, so "pageup" is a word while "Left Shift" fails at its first
// capital. An empty name is refused because the loop alone would accept it.
bool isOneWord(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Every key the window can give, in SDL's own layout (the dummy driver's): each scancode's key,
// and the printable keys other layouts put where no scancode here does.
std::vector<SDL_Keycode> everyKey() {
  // A set, because the second loop meets many keys the scancodes already gave, such as the
  // letters, and each key should be tested once.
  std::set<SDL_Keycode> keys;
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    SDL_Keycode sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(s));
    if (sym != SDLK_UNKNOWN) keys.insert(sym);
  }
  // Space to tilde is 95 characters; without the 26 capitals, 69 are offered.
  for (SDL_Keycode c = ' '; c <= '~'; ++c)
    if (c < 'A' || c > 'Z') keys.insert(c);  // SDL's letter keys are lowercase in every layout
  return {keys.begin(), keys.end()};
}

// Each key has one lowercase word of a name, shared only by keys that do the same, and a
// recording of it reads back as the same key: no "Left Shift" that a replay cannot parse.
TEST(InputMapper, EveryKeyHasOneWordAndARecordingOfItReplays) {
  // SDL fills in its key layout when video starts, so the keys are gathered between this call and
  // the matching quit.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const std::vector<SDL_Keycode> keys = everyKey();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // With no layout everyKey() would still return the 69 printable keys, and the test would pass
  // having seen hardly any real ones; the bound catches that.
  ASSERT_GT(keys.size(), 200u) << "SDL gave no layout";

  std::ostringstream recording;
  launcher::Recorder recorder(recording, platform::DeviceProfile{}, 1);
  std::vector<KeyEvent> recorded;
  std::map<std::string, std::set<SDL_Keycode>> byName;
  std::set<std::string> dropped;
  // Each recorded event gets a frame of its own, so the recording's order is the order of the
  // events. Dropped keys use up no frame.
  int frame = 1;
  for (SDL_Keycode sym : keys) {
    InputMapper m = mapper();
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      auto r = m.map(key(type, sym));
      if (r.inputs.empty()) {
        // A dropped key comes by twice, down and up, but the set keeps its name once.
        dropped.insert(SDL_GetKeyName(sym));
        continue;
      }
      ASSERT_EQ(r.inputs.size(), 1u);
      const auto& k = std::get<KeyEvent>(r.inputs[0]);
      EXPECT_TRUE(isOneWord(k.keyName)) << SDL_GetKeyName(sym) << " is \"" << k.keyName << '"';
      byName[k.keyName].insert(sym);
      recorder.input(k, frame++);
      recorded.push_back(k);
    }
  }
  // Comes before the text is read below, so that whatever finish() writes is parsed too.
  recorder.finish();
  // The sets must match exactly: a key that newly loses its name fails here, and so does a listed
  // one that gains a name.
  EXPECT_EQ(dropped, (std::set<std::string>{"F11", "Keypad &&", "Keypad ||", "Keypad +/-", "Clear / Again"}))
      << "F11 is the window's; the others have no name a script could say";

  auto parsed = launcher::parseScript("recorded.txt", recording.str());
  ASSERT_TRUE(parsed.script) << parsed.error;
  std::vector<KeyEvent> replayed;
  // Steps with any other command are passed over, leaving just the keys in their recorded order.
  for (const launcher::Step& step : parsed.script->steps)
    if (const auto* k = std::get_if<launcher::Key>(&step.command)) replayed.push_back({k->name, k->phase});
  // Must stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(replayed.size(), recorded.size());
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    EXPECT_EQ(replayed[i].keyName, recorded[i].keyName);
    EXPECT_EQ(replayed[i].phase, recorded[i].phase) << recorded[i].keyName;
  }

  // The names keys share, each for keys that do the same.
  const std::map<std::string, std::set<SDL_Keycode>> shared = {
      {"back", {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK, SDLK_KP_BACKSPACE}},
      {"enter", {SDLK_RETURN, SDLK_RETURN2, SDLK_KP_ENTER}},
      {"tab", {SDLK_TAB, SDLK_KP_TAB}},
      {"space", {SDLK_SPACE, SDLK_KP_SPACE}},
      {"shift", {SDLK_LSHIFT, SDLK_RSHIFT}},
      {"ctrl", {SDLK_LCTRL, SDLK_RCTRL}},
      {"alt", {SDLK_LALT, SDLK_RALT}},
      {"meta", {SDLK_LGUI, SDLK_RGUI}},
      {"0", {SDLK_0, SDLK_KP_0}},
      {"1", {SDLK_1, SDLK_KP_1}},
      {"2", {SDLK_2, SDLK_KP_2}},
      {"3", {SDLK_3, SDLK_KP_3}},
      {"4", {SDLK_4, SDLK_KP_4}},
      {"5", {SDLK_5, SDLK_KP_5}},
      {"6", {SDLK_6, SDLK_KP_6}},
      {"7", {SDLK_7, SDLK_KP_7}},
      {"8", {SDLK_8, SDLK_KP_8}},
      {"9", {SDLK_9, SDLK_KP_9}},
      {"a", {SDLK_a, SDLK_KP_A}},
      {"b", {SDLK_b, SDLK_KP_B}},
      {"c", {SDLK_c, SDLK_KP_C}},
      {"d", {SDLK_d, SDLK_KP_D}},
      {"e", {SDLK_e, SDLK_KP_E}},
      {"f", {SDLK_f, SDLK_KP_F}},
      {"slash", {SDLK_SLASH, SDLK_KP_DIVIDE}},
      {"asterisk", {SDLK_ASTERISK, SDLK_KP_MULTIPLY}},
      {"minus", {SDLK_MINUS, SDLK_KP_MINUS}},
      {"plus", {SDLK_PLUS, SDLK_KP_PLUS}},
      {"period", {SDLK_PERIOD, SDLK_KP_PERIOD}},
      {"comma", {SDLK_COMMA, SDLK_KP_COMMA}},
      {"equals", {SDLK_EQUALS, SDLK_KP_EQUALS, SDLK_KP_EQUALSAS400}},
      {"leftparen", {SDLK_LEFTPAREN, SDLK_KP_LEFTPAREN}},
      {"rightparen", {SDLK_RIGHTPAREN, SDLK_KP_RIGHTPAREN}},
      {"leftbrace", {SDLK_KP_LEFTBRACE, '{'}},
      {"rightbrace", {SDLK_KP_RIGHTBRACE, '}'}},
      {"percent", {SDLK_PERCENT, SDLK_KP_PERCENT}},
      {"caret", {SDLK_CARET, SDLK_KP_POWER}},
      {"less", {SDLK_LESS, SDLK_KP_LESS}},
      {"greater", {SDLK_GREATER, SDLK_KP_GREATER}},
      {"ampersand", {SDLK_AMPERSAND, SDLK_KP_AMPERSAND}},
      {"bar", {SDLK_KP_VERTICALBAR, '|'}},
      {"colon", {SDLK_COLON, SDLK_KP_COLON}},
      {"hash", {SDLK_HASH, SDLK_KP_HASH}},
      {"at", {SDLK_AT, SDLK_KP_AT}},
      {"exclaim", {SDLK_EXCLAIM, SDLK_KP_EXCLAM}},
      {"clear", {SDLK_CLEAR, SDLK_KP_CLEAR}},
  };
  // A name held by one key needs no entry in the table. A name held by several must be listed with
  // exactly those keys, so giving another key an existing name means adding it there.
  for (const auto& [name, syms] : byName) {
    if (syms.size() == 1) continue;
    auto it = shared.find(name);
    if (it == shared.end()) {
      // Reports and carries on, so one run lists all unexpected names; the continue keeps the end
      // iterator from being read.
      ADD_FAILURE() << "keys that do different things share the name " << name;
      continue;
    }
    EXPECT_EQ(syms, it->second) << name;
  }
}

TEST(InputMapper, WindowCommandsAreNotGameInput) {
  InputMapper m = mapper();
  EXPECT_TRUE(m.map(key(SDL_KEYDOWN, SDLK_ESCAPE, 1)).inputs.empty());  // held keys repeat nothing
  // F11 asks for full screen on the way down only. If its release asked as well, one press would
  // switch there and straight back.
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
  // Maximised counts as shown because a minimised window can return in that state. Losing focus
  // and being exposed say nothing about visibility, so both flags stay false for them.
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
    // The braces turn the Uint8 into an int, which prints as a number; streamed as it is, it would
    // come out as a character.
    EXPECT_EQ(r.hidden, c.hidden) << int{c.event};
    EXPECT_EQ(r.shown, c.shown) << int{c.event};
    // Each of these window events asks for a redraw, even those that change neither flag.
    EXPECT_TRUE(r.redraw) << int{c.event};
  }
}

}  // namespace
