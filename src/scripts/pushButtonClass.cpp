/*
 * Draws a button as two stacked rectangles with a label and turns touches into listener calls.
 * create() copies the shared defaults into a new button, then build() applies the caller's values
 * and draws it. From then on the unselected rectangle receives the touches, and press() follows
 * each one, switching the visible rectangle and calling the listener at the end of a press over
 * the button. toggle() reaches the same listener from code.
 */
#include "scripts/pushButtonClass.hpp"

#include "shared.hpp"

namespace quilbo {

using platform::TouchEvent;
using platform::TouchPhase;

namespace {
constexpr double labelMargin = 10;  // between a label and the button's edge
}  // namespace

PushButtonClass& loadPushButtonClass(platform::App& app) {
  if (auto* c = app.modules().find<PushButtonClass>()) return *c;
  auto& c = app.modules().emplace<PushButtonClass>();
  // Copied once, when the first button is made, so gameFont2 must be set by then; a later change
  // does not reach the defaults.
  c.defaults.labelFont = shared(app).gameFont2;
  return c;
}

std::shared_ptr<PushButton> PushButton::create(platform::App& app, platform::Group* parent, std::optional<double> x,
                                               std::optional<double> y, std::string labelText, Listener listener,
                                               const ButtonOptions& options) {
  std::shared_ptr<PushButton> button(new PushButton(app, loadPushButtonClass(app).defaults));
  return build(std::move(button), parent, x, y, std::move(labelText), std::move(listener), options);
}

void PushButton::init(std::optional<double> px, std::optional<double> py, std::string text, Listener call,
                      const ButtonOptions& o) {
  labelText = std::move(text);
  // Calling an empty std::function throws, so a button without a listener gets one that does
  // nothing.
  listener = call ? std::move(call) : [](PushButton&, const TouchEvent&) {};
  if (px) x = *px;
  if (py) y = *py;
  // Options come last and win: a positional x of 100 with an option of 40 gives 40, and with
  // neither the default 300 stays.
  if (o.x) x = *o.x;
  if (o.y) y = *o.y;
  if (o.width) width = *o.width;
  if (o.height) height = *o.height;
  if (o.selFill) selFill = *o.selFill;
  if (o.unselFill) unselFill = *o.unselFill;
  if (o.selStroke) selStroke = *o.selStroke;
  if (o.unselStroke) unselStroke = *o.unselStroke;
  if (o.strokeWidth) strokeWidth = *o.strokeWidth;
  if (o.labelColor) labelColor = *o.labelColor;
  if (o.labelSize) labelSize = *o.labelSize;
  if (o.labelFont) labelFont = *o.labelFont;
}

void PushButton::draw(platform::Group& parent) {
  auto& unsel = parent.add<platform::Rect>(width, height);
  unsel.x = x;
  unsel.y = y;
  unsel.fill = unselFill;
  unsel.stroke = unselStroke;
  unsel.strokeWidth = strokeWidth;
  unsel.isHitTestable = true;                // the touch area whichever look is shown
  unsel.touchListener = shared_from_this();  // so the button goes with its display objects
  unsel.focusable = true;
  unselRect = &unsel;

  auto& sel = parent.add<platform::Rect>(width, height);
  sel.x = x;
  sel.y = y;
  sel.fill = selFill;
  sel.stroke = selStroke;
  sel.strokeWidth = strokeWidth;
  sel.visible = false;
  selRect = &sel;

  auto& text = parent.add<platform::Text>(labelText, labelFont, labelSize);
  text.x = x;
  text.y = y;
  text.color = labelColor;
  // A long translation shrinks to stay clear of the button's edge.
  text.maxWidth = width - 2 * labelMargin;
  text.maxHeight = height;
  label = &text;
}

void PushButton::showLook(bool selectedLook) {
  if (selRect) selRect->visible = selectedLook;
  if (unselRect) unselRect->visible = !selectedLook;
}

bool PushButton::inside(const TouchEvent& event) const {
  // A rectangle that is gone counts as outside, so a press on a removed button never reaches the
  // listener.
  return unselRect && unselRect->contentBounds().contains(event.x, event.y);
}

void PushButton::capture(const TouchEvent& event) { app_.touch().capture(unselRect.get(), event.id); }

void PushButton::release(const TouchEvent& event) {
  // Only our own capture: a second finger that began here must not keep its id captured.
  if (unselRect && app_.touch().captor(event.id) == unselRect.get()) app_.touch().capture(nullptr, event.id);
}

// A push button's press always goes from the unselected look, whatever toggle() left in `selected`.
bool PushButton::touch(TouchEvent& event) { return press(event, false, false); }

bool PushButton::press(TouchEvent& event, bool from, bool keeps) {
  const bool ends = event.phase == TouchPhase::ended || event.phase == TouchPhase::cancelled;
  if (event.phase == TouchPhase::began) {
    capture(event);
    isFocus = true;
    if (!keeps) selected = true;  // only while pressed
    showLook(!from);
    return true;
  }
  // No press is under way, as when a second finger lifts after the first has already ended it; the
  // only thing left to do is give up that finger's capture.
  if (!isFocus) {
    if (ends) release(event);
    return true;
  }
  const bool in = inside(event);
  showLook(in ? !from : from);
  if (!ends) return true;
  release(event);
  isFocus = false;
  // For a button that keeps its state, ending over it flips `from` and ending off it restores
  // `from`: from = true gives false when in is true, and true when in is false. Without keeps the
  // result is false either way.
  selected = keeps && in != from;
  showLook(selected);
  if (in) {
    auto self = shared_from_this();  // the listener may remove the button's objects
    listener(*this, event);
  }
  return true;
}

void PushButton::toggle(bool silent) {
  selected = !selected;
  showLook(selected);
  // Only switching on calls the listener; switching off changes the look and nothing else.
  if (!selected || silent) return;
  // The listener expects a touch, so one is made up: an ended phase at the rectangle's own
  // position, as if a finger had lifted there.
  TouchEvent made;
  made.phase = TouchPhase::ended;
  made.target = unselRect.get();
  if (unselRect) {
    made.x = unselRect->x;
    made.y = unselRect->y;
  }
  made.time = app_.now();
  auto self = shared_from_this();  // the listener may remove the button's objects
  listener(*this, made);
}

void PushButton::setText(std::string text) {
  // Stored even when the label is gone, so getText() still returns the latest text.
  labelText = std::move(text);
  if (label) label->text = labelText;
}

}  // namespace quilbo
