/*
 * Posts events on an EventBus and records what the listeners hear: the copied fields, the time,
 * the order of calls and what happens when listeners come or go during a delivery. A Connection
 * stands for one listener and ends it when disconnected, overwritten or destroyed, so the tests
 * keep each one in a variable. The closures capture locals by reference; those locals are declared
 * before the connection and therefore outlive it.
 */
#include "platform/events.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// The clock is declared before the bus, which is built on it, and so is also destroyed after it.
// The second value set here, 233.5, is the time the events are expected to carry.
class EventsTest : public ::testing::Test {
 protected:
  EventsTest() { clock.set(7, 233.5); }
  Clock clock;
  EventBus bus{clock};
};

TEST_F(EventsTest, AListenerReceivesTheNameTheTimeAndACopyOfTheFields) {
  std::vector<Event> heard;
  // The returned connection has to be kept: dropping it would end the listening before the first
  // post.
  const Connection listening = bus.listen("onSFX", [&](const Event& e) { heard.push_back(e); });
  Fields fields{{"sfx", std::string("click")}};
  bus.post("onSFX", fields);
  bus.post("onScore");
  ASSERT_EQ(heard.size(), 1U);
  EXPECT_EQ(heard[0].name, "onSFX");
  EXPECT_EQ(heard[0].time, 233.5);
  EXPECT_EQ(heard[0].text("sfx"), "click");
  // A missing field reads as empty text and raises no error.
  EXPECT_EQ(heard[0].text("missing"), "");
  EXPECT_EQ(fields.size(), 1U);  // the poster's own table is left as it was
  EXPECT_EQ(fields.count("time"), 0U);
}

// A poster may set the time through a field of that name, but only as a number: 12 is taken over,
// while the text falls back to the clock's 233.5.
TEST_F(EventsTest, ANumericTimeFromThePosterIsKept) {
  std::vector<double> times;
  const Connection listening = bus.listen("e", [&](const Event& e) { times.push_back(e.time); });
  bus.post("e", {{"time", 12.0}});
  bus.post("e", {{"time", std::string("soon")}});  // not a number: the post's own time
  EXPECT_EQ(times, (std::vector<double>{12.0, 233.5}));
}

TEST_F(EventsTest, ListenersOfANameAreCalledInTheOrderTheyListened) {
  std::vector<int> order;
  const Connection first = bus.listen("e", [&](const Event&) { order.push_back(1); });
  // Registered between the two others to show that it neither hears "e" nor disturbs their order.
  const Connection other = bus.listen("other", [&](const Event&) { order.push_back(99); });
  const Connection second = bus.listen("e", [&](const Event&) { order.push_back(2); });
  bus.post("e");
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(bus.listenerCount("e"), 2U);
  EXPECT_EQ(bus.listenerCount("nobody"), 0U);
}

TEST_F(EventsTest, DisconnectingAnEmptyOrAnotherNamesConnectionDoesNothing) {
  int heard = 0;
  Connection id = bus.listen("e", [&](const Event&) { ++heard; });
  Connection{}.disconnect();
  // Ending a listener of another name must leave the one for "e" in place, which the next post
  // proves.
  bus.listen("f", [](const Event&) {}).disconnect();
  bus.post("e");
  id.disconnect();
  // A second disconnect on the same connection has no effect. Only the post before the first one
  // was heard, so the count stays at 1.
  id.disconnect();
  bus.post("e");
  EXPECT_EQ(heard, 1);
}

TEST_F(EventsTest, AListenerThatStopsItselfKeepsItsClosureUntilItReturns) {
  auto text = std::make_shared<std::string>("alive");
  std::vector<std::string> seen;
  // Declared on its own first, because the closure refers to it before the assignment has
  // happened.
  Connection self;
  self = bus.listen("e", [&, text](const Event&) {
    // From here on the bus no longer needs the closure, yet the next line still reads a captured
    // value. If the closure were destroyed at once, that read would touch freed memory.
    self.disconnect();
    seen.push_back(*text);
  });
  // Drops the test's own share, so the copy inside the closure is the only thing keeping the
  // string alive.
  text.reset();
  bus.post("e");
  bus.post("e");
  EXPECT_EQ(seen, std::vector<std::string>{"alive"});
  EXPECT_EQ(bus.listenerCount("e"), 0U);
}

TEST_F(EventsTest, AListenerStoppedDuringADeliveryIsNotCalledAgain) {
  std::vector<int> order;
  Connection second;
  const Connection first = bus.listen("e", [&](const Event&) {
    order.push_back(1);
    // The second listener was still connected when the delivery began, so the bus has to check
    // again before each call and not only at the start.
    second.disconnect();
  });
  second = bus.listen("e", [&](const Event&) { order.push_back(2); });
  bus.post("e");
  EXPECT_EQ(order, std::vector<int>{1});
}

TEST_F(EventsTest, AListenerAddedDuringADeliveryHearsTheNextPost) {
  std::vector<int> order;
  Connection added;
  const Connection first = bus.listen("e", [&](const Event&) {
    order.push_back(1);
    // The check keeps the second post from adding another listener. The first post gives 1 alone,
    // the second 1 and then 2.
    if (!added.connected()) added = bus.listen("e", [&](const Event&) { order.push_back(2); });
  });
  bus.post("e");
  EXPECT_EQ(order, std::vector<int>{1});
  bus.post("e");
  EXPECT_EQ(order, (std::vector<int>{1, 1, 2}));
}

// Posting is a plain nested call: the inner event is fully delivered before the outer listener
// goes on, and nothing is put off until later.
TEST_F(EventsTest, DeliveryHappensInsideThePostersCallEvenWhenNested) {
  std::vector<std::string> order;
  const Connection score = bus.listen("onScore", [&](const Event&) {
    order.emplace_back("score");
    bus.post("onGameOver");
    order.emplace_back("score done");
  });
  const Connection over = bus.listen("onGameOver", [&](const Event&) { order.emplace_back("over"); });
  bus.post("onScore");
  order.emplace_back("posted");
  EXPECT_EQ(order, (std::vector<std::string>{"score", "over", "score done", "posted"}));
}

TEST_F(EventsTest, TheObserverSeesEveryPostBeforeItsListeners) {
  std::vector<std::string> order;
  const Connection listening = bus.listen("e", [&](const Event&) { order.emplace_back("heard e"); });
  // Registered after the listener and still called first. It also sees "unheard", a name with no
  // listener at all.
  const Connection observing = bus.observe([&](const Event& e) { order.push_back("observed " + e.name); });
  bus.post("e");
  bus.post("unheard");
  EXPECT_EQ(order, (std::vector<std::string>{"observed e", "heard e", "observed unheard"}));
}

TEST_F(EventsTest, ADisplayObjectFieldIsNullOnceRemovedOrOfAnotherType) {
  Stage stage;
  auto& card = stage.add<Rect>(10, 10);
  const Event* last = nullptr;
  std::vector<Event> heard;
  const Connection listening = bus.listen("onFlippedCard", [&](const Event& e) { heard.push_back(e); });
  bus.post("onFlippedCard", {{"card", Ref<DisplayObject>(&card)}, {"n", 1.0}});
  ASSERT_EQ(heard.size(), 1U);
  // Pointing into the vector holds only while nothing is added to it; no further event is posted
  // below.
  last = &heard[0];
  EXPECT_EQ(last->object<Rect>("card"), &card);
  EXPECT_EQ(last->object<Group>("card"), nullptr);
  EXPECT_EQ(last->object<Rect>("n"), nullptr);
  EXPECT_EQ(last->object<Rect>("missing"), nullptr);
  // The field turns null as soon as the object is removed, before it is destroyed, so a listener
  // never gets an object that is on its way out.
  card.removeSelf();
  EXPECT_EQ(last->object<Rect>("card"), nullptr);
  stage.collectRemoved();
  EXPECT_EQ(last->object<Rect>("card"), nullptr);  // destroyed: still no dangling pointer
}

TEST(EventConnectionTest, StopsListeningWhenItGoesAwayOrIsMoved) {
  Clock clock;
  EventBus bus(clock);
  int heard = 0;
  {
    Connection sub = bus.listen("e", [&](const Event&) { ++heard; });
    EXPECT_TRUE(sub.connected());
    bus.post("e");
    Connection moved = std::move(sub);
    EXPECT_FALSE(sub.connected());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    bus.post("e");
    Connection other = bus.listen("e", [&](const Event&) { heard += 100; });
    // The assignment first ends the listener that adds 100, then takes over the other. The three
    // posts in this block therefore add 1 each, and the one after it adds nothing.
    other = std::move(moved);  // the one `other` held stops listening
    bus.post("e");
    EXPECT_EQ(bus.listenerCount("e"), 1U);
  }
  bus.post("e");
  EXPECT_EQ(heard, 3);
  EXPECT_EQ(bus.listenerCount("e"), 0U);
}

TEST(EventConnectionTest, DisconnectInsideItsOwnDeliveryIsSafe) {
  Clock clock;
  EventBus bus(clock);
  int heard = 0;
  Connection sub;
  // The connection is cleared while its own listener is running; the delivery must finish normally
  // and the second post must find nobody.
  sub = bus.listen("e", [&](const Event&) {
    ++heard;
    sub.disconnect();
  });
  bus.post("e");
  bus.post("e");
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(sub.connected());
}

}  // namespace
}  // namespace platform
