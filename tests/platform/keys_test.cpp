/*
 * Checks which listeners hear a key and what the delivery returns. Listeners are called in the
 * order they were added until one returns true, and that answer becomes the result; false means
 * that nobody handled the key. Later tests connect, disconnect and deliver from inside a listener,
 * which must not upset the delivery under way.
 */
#include "platform/keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Keys, DeliveryStopsAtTheFirstListenerThatHandlesTheKey) {
  Keys keys;
  std::vector<std::string> heard;
  const Connection a = keys.listen([&](const KeyEvent& e) {
    heard.push_back("a " + e.keyName + " " + toString(e.phase));
    return e.keyName == "back";
  });
  const Connection b = keys.listen([&](const KeyEvent& e) {
    heard.push_back("b " + e.keyName);
    return false;
  });
  EXPECT_TRUE(keys.deliver({"back", KeyPhase::down}));
  EXPECT_FALSE(keys.deliver({"volumeup", KeyPhase::up}));
  EXPECT_EQ(heard, (std::vector<std::string>{"a back down", "a volumeup up", "b volumeup"}));
}

TEST(Keys, NoListenersLeaveTheKeyToTheSystem) {
  Keys keys;
  Connection id = keys.listen([](const KeyEvent&) { return true; });
  id.disconnect();
  id.disconnect();  // twice: nothing
  EXPECT_FALSE(keys.deliver({"back", KeyPhase::down}));
}

TEST(Keys, ListenersMayStopOrStartListeningDuringADelivery) {
  Keys keys;
  std::vector<std::string> heard;
  Connection second;
  Connection added;
  Connection first = keys.listen([&](const KeyEvent&) {
    heard.emplace_back("first");
    first.disconnect();   // itself
    second.disconnect();  // one not yet called
    added = keys.listen([&](const KeyEvent&) {
      heard.emplace_back("added");
      return true;
    });
    return false;
  });
  second = keys.listen([&](const KeyEvent&) {
    heard.emplace_back("second");
    return true;
  });
  // Both second and added would return true, so false shows that neither was called.
  EXPECT_FALSE(keys.deliver({"back", KeyPhase::down}));  // the added one hears only the next key
  EXPECT_TRUE(keys.deliver({"back", KeyPhase::up}));
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
}

TEST(Keys, ADeliveryInsideADeliveryIsSafe) {
  Keys keys;
  int calls = 0;
  // Declared ahead of the listener, which captures it by reference to disconnect itself.
  Connection id;
  id = keys.listen([&](const KeyEvent& e) {
    ++calls;
    if (e.phase == KeyPhase::down) {
      id.disconnect();
      // The only listener has just disconnected, so this inner delivery reaches nobody and calls
      // stays at 1. The outer one still returns the running listener's true.
      keys.deliver({"back", KeyPhase::up});
    }
    return true;
  });
  EXPECT_TRUE(keys.deliver({"back", KeyPhase::down}));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace platform
