/*
 * Checks that the display digest differs between two stages exactly when they would look
 * different. Each case builds two equal scenes, applies its setup to both and its change to one,
 * then compares the digests. As the scenes are separate objects, the case without a change also
 * shows that the digest does not depend on addresses.
 */
#include "platform/sdl/digest.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::Stage;

// One stage with something of every kind, and a way to reach each of them.
struct Scene {
  // The members below are built from the ones above them, so this order has to stay.
  Stage stage;
  platform::Group& group = stage.add<platform::Group>();
  platform::Rect& rect = group.add<platform::Rect>(10, 10);
  platform::Text& text = group.add<platform::Text>("12", "DroidSans-Bold.ttf", 20);
  platform::Image& image = group.add<platform::Image>("images/a.png", 5, 5);
  // Two empty frames are enough, since the sequence only needs frames 1 and 2 to exist.
  platform::Sprite& sprite = group.add<platform::Sprite>(
      std::make_shared<platform::ImageSheet>(platform::ImageSheet{"images/s.png", {{}, {}}, 0, 0}),
      std::vector<platform::SpriteSequence>{{"a", {1, 2}, 100, 0}});
};

TEST(DisplayDigest, ChangesWithWhatIsSeenAndOnlyThat) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    bool changes;
    std::function<void(Scene&)> setup = [](Scene&) {};  // applied to both
  };
  const Case cases[] = {
      {"nothing", [](Scene&) {}, false},
      {"position", [](Scene& s) { s.rect.x += 1; }, true},
      {"parent scale", [](Scene& s) { s.group.xScale = 0.5; }, true},
      {"alpha", [](Scene& s) { s.text.alpha = 0.5; }, true},
      {"visibility", [](Scene& s) { s.image.visible = false; }, true},
      {"text", [](Scene& s) { s.text.text = "13"; }, true},
      {"colour",
       [](Scene& s) {
         s.rect.fill = platform::Color{1, 2, 3};
       },
       true},
      {"file", [](Scene& s) { s.image.file = "images/b.png"; }, true},
      {"sprite frame",
       [](Scene& s) {
         s.sprite.play();
         s.sprite.advance(0);
         // Two frames share 100 ms, so 60 ms is past the first one's 50 and shows the second.
         s.sprite.advance(60);
       },
       true},
      {"new object", [](Scene& s) { s.stage.add<platform::Group>(); }, true},
      {"a hidden object moving", [](Scene& s) { s.rect.x = 99; }, false, [](Scene& s) { s.group.visible = false; }},
      {"the name", [](Scene& s) { s.rect.name = "renamed"; }, false},
  };
  for (const Case& c : cases) {
    Scene before;
    Scene after;
    c.setup(before);
    c.setup(after);
    c.change(after);
    // The inner comparison yields whether the digests differ, which must equal the case's flag, so
    // missed and needless changes both fail.
    EXPECT_EQ(platform::sdl::displayDigest(before.stage) != platform::sdl::displayDigest(after.stage), c.changes)
        << c.what;
  }
}

}  // namespace
