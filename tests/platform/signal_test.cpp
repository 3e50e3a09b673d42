/*
 * Checks how signals deliver to their listeners while the set of listeners is changing. A small
 * rig connects three listeners, one of which acts in the middle of an emission, and the text they
 * write shows who heard which number and in what order. Two further tests cover what a connection
 * handle reports and when a listener's closure is destroyed. The last covers signals whose
 * delivery ends at the first listener that returns true.
 */
#include "platform/signal.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// Listeners A, B and C, connected in that order; one of them acts on its first call, before
// it writes what it heard. Writing after acting shows that its closure is still whole.
struct Rig {
  // Held by pointer so that a listener can destroy the signal in the middle of an emission.
  std::unique_ptr<Signal<int>> signal = std::make_unique<Signal<int>>();
  std::array<Connection, 4> handles;  // A, B, C and one connected later
  Connection kept;
  std::string heard;

  void connect(int index, std::function<void(Rig&)> act) {
    const std::string name(1, static_cast<char>('A' + index));
    // Keeping the handle is what keeps the listener connected: overwriting a slot with an empty
    // Connection disconnects it, as the "handle dropped" cases do.
    handles[static_cast<std::size_t>(index)] = signal->connect([this, name, act, first = true](int n) mutable {
      if (first) {
        first = false;  // before acting: a nested emission finds it has had its first call
        if (act) act(*this);
      }
      heard += name + std::to_string(n) + " ";
    });
  }
  void emit(int n) {
    // The bar is written even when the signal has gone, so destroying it during the first emission
    // gives "A1 B1 | | ".
    if (signal) signal->emit(n);
    heard += "| ";
  }
};

TEST(SignalTest, DeliveryWhileListenersComeAndGo) {
  struct Case {
    const char* what;
    int actor;  // 0 for A, 1 for B, 2 for C
    std::function<void(Rig&)> act;
    std::string heard;  // after two emissions, 1 then 2
  };
  const Case cases[] = {
      {"nothing happens", 0, nullptr, "A1 B1 C1 | A2 B2 C2 | "},
      {"connect during emit: heard from the next one", 0, [](Rig& r) { r.connect(3, nullptr); },
       "A1 B1 C1 | A2 B2 C2 D2 | "},
      {"disconnect self", 1, [](Rig& r) { r.handles[1].disconnect(); }, "A1 B1 C1 | A2 C2 | "},
      {"disconnect a later one", 0, [](Rig& r) { r.handles[2].disconnect(); }, "A1 B1 | A2 B2 | "},
      {"disconnect an earlier one", 2, [](Rig& r) { r.handles[0].disconnect(); }, "A1 B1 C1 | B2 C2 | "},
      {"handle dropped", 0, [](Rig& r) { r.handles[1] = Connection(); }, "A1 C1 | A2 C2 | "},
      {"own handle dropped", 1, [](Rig& r) { r.handles[1] = Connection(); }, "A1 B1 C1 | A2 C2 | "},
      {"handle moved: still connected", 0,
       [](Rig& r) {
         // B's connection now belongs to `kept`, so clearing the slot it came from must not
         // disconnect B.
         r.kept = std::move(r.handles[1]);
         r.handles[1] = Connection();
       },
       "A1 B1 C1 | A2 B2 C2 | "},
      {"handle moved onto another: that one goes", 0, [](Rig& r) { r.handles[2] = std::move(r.handles[1]); },
       "A1 B1 | A2 B2 | "},
      {"nested emit", 1, [](Rig& r) { r.signal->emit(11); }, "A1 A11 B11 C11 B1 C1 | A2 B2 C2 | "},
      {"disconnect self, then nested emit", 1,
       [](Rig& r) {
         r.handles[1].disconnect();
         // B is still inside its call for 1, so the nested run writes A11 C11 before B1, and C1
         // comes last from the outer run.
         r.signal->emit(11);
       },
       "A1 A11 C11 B1 C1 | A2 C2 | "},
      {"connect, then nested emit: the nested one hears it", 0,
       [](Rig& r) {
         r.connect(3, nullptr);
         // D is connected by now and hears 11, but the outer emission of 1 had already begun, so
         // it passes D over.
         r.signal->emit(11);
       },
       "A11 B11 C11 D11 A1 B1 C1 | A2 B2 C2 D2 | "},
      {"signal destroyed", 1, [](Rig& r) { r.signal.reset(); }, "A1 B1 | | "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    for (int i = 0; i < 3; ++i) r.connect(i, i == c.actor ? c.act : nullptr);
    r.emit(1);
    r.emit(2);
    EXPECT_EQ(r.heard, c.heard);
  }
}

TEST(SignalTest, AConnectionTellsWhetherItIsConnectedAndOutlivesItsSignal) {
  auto signal = std::make_unique<Signal<>>();
  int heard = 0;
  Connection a = signal->connect([&] { ++heard; });
  Connection b = signal->connect([&] { heard += 10; });
  Connection none;
  EXPECT_TRUE(a.connected());
  EXPECT_FALSE(none.connected());
  EXPECT_EQ(signal->size(), 2U);
  none.disconnect();  // nothing to do
  b.disconnect();
  // Disconnecting twice must not affect the other listener: the size stays at 1.
  b.disconnect();
  EXPECT_FALSE(b.connected());
  EXPECT_EQ(signal->size(), 1U);
  signal->emit();
  EXPECT_EQ(heard, 1);
  signal.reset();
  EXPECT_FALSE(a.connected());
  a.disconnect();  // its signal has gone: nothing happens
  Connection moved = std::move(a);
  EXPECT_FALSE(moved.connected());
}

TEST(SignalTest, AClosureLeavesOnceItsListenerHasDisconnected) {
  Signal<> signal;
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  Connection c = signal.connect([token] { ++*token; });
  // The closure now holds the one strong reference left, so `watch` expires exactly when the
  // closure is destroyed.
  token.reset();
  signal.emit();
  EXPECT_FALSE(watch.expired());
  c.disconnect();
  EXPECT_TRUE(watch.expired());
}

TEST(ClaimSignalTest, DeliveryStopsAtTheFirstClaimerInOrder) {
  struct Case {
    const char* what;
    std::string claimers;  // the listeners, of A, B and C, that claim
    bool bDisconnectsC;    // B, on its call, disconnects C
    std::string heard;
    bool claimed;
  };
  const Case cases[] = {
      {"none claims", "", false, "ABC", false},
      {"the second claims", "B", false, "AB", true},
      {"the first of two claimers takes it", "AC", false, "A", true},
      {"the last claims", "C", false, "ABC", true},
      {"a claimer disconnected meanwhile is not asked", "C", true, "AB", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClaimSignal<const std::string&> signal;
    std::string heard;
    std::array<Connection, 3> handles;
    for (std::size_t i = 0; i < handles.size(); ++i) {
      const char name = static_cast<char>('A' + i);
      // `name` is captured by value because it ends with each pass of the loop, while the closures
      // are called after it.
      handles[i] = signal.connect([&, name](const std::string& key) {
        heard += name;
        // C would claim, but it is gone before its turn: "AB" is heard and emit returns false.
        if (name == 'B' && c.bDisconnectsC) handles[2].disconnect();
        return c.claimers.find(name) != std::string::npos && key == "back";
      });
    }
    EXPECT_EQ(signal.emit("back"), c.claimed);
    EXPECT_EQ(heard, c.heard);
  }
}

}  // namespace
}  // namespace platform
