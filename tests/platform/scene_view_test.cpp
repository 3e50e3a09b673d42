#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/scenes.hpp"

namespace platform {
namespace {

// Runs `onEnter` in its didEnter, as a button's listener would while the scene is up.
class Late : public Scene {
 public:
  explicit Late(std::function<void(Late&)> onEnter) : onEnter_(std::move(onEnter)) {}
  void didEnter() override { onEnter_(*this); }

 private:
  std::function<void(Late&)> onEnter_;
};

bool anyRect(const Group& group) {
  for (const auto& child : group.children()) {
    if (as<Rect>(child.get())) return true;
    if (const auto* g = as<Group>(child.get()); g && anyRect(*g)) return true;
  }
  return false;
}

TEST(SceneView, AfterTheViewWentWritesGoNowhere) {
  Clock clock;
  Stage stage;
  SceneManager scenes{stage, clock};
  bool wrote = false;
  scenes.add("late", [&] {
    return std::make_unique<Late>([&](Late& self) {
      scenes.removeScene("late");  // takes the view away while this handler runs
      ASSERT_FALSE(self.hasView());
      Group& view = self.view();
      view.add<Rect>(10, 10);
      view.x = 99;
      EXPECT_EQ(&self.view(), &view) << "always the same stand-in";
      EXPECT_FALSE(view.onStage());
      wrote = true;
    });
  });
  scenes.gotoScene("late");
  scenes.step();
  EXPECT_TRUE(wrote);
  EXPECT_FALSE(anyRect(stage));
}

}  // namespace
}  // namespace platform
