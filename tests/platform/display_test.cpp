/*
 * Drives the display tree through small trees built on a local Stage, then reads back what the
 * tree reports. The first tests follow ownership: removal on a stage detaches an object at once,
 * collectRemoved() destroys it later, and a Ref reads null from the moment of removal. The rest
 * covers bounds and alpha composed through parents, sprite frames chosen by elapsed time, and
 * texts shrunk to the room they have. Times are passed in as plain numbers and the measurers
 * replace real fonts, so expected values can be worked out by hand. Larger groups of cases are
 * tables fed to one parameterised test.
 */
#include "platform/display.hpp"
#include <gtest/gtest.h>
#include "platform/drawlist.hpp"

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// Children are listed in drawing order, the last one on top, so a single comparison checks both
// which children are there and how they are stacked.
std::vector<std::string> names(const Group& group) {
  std::vector<std::string> out;
  for (const auto& child : group.children()) out.push_back(child->name);
  return out;
}

// The parent owns the new rect. The returned reference stays usable after a removal on the stage,
// but dangles once the rect is collected.
Rect& rect(Group& parent, const std::string& name, double w = 10, double h = 10) {
  Rect& r = parent.add<Rect>(w, h);
  r.name = name;
  return r;
}

// --- Tree order and ownership ---

TEST(DisplayTree, ChildrenDrawInInsertionOrderAndToFrontMovesOnTop) {
  Stage stage;
  Group& g = stage.add<Group>();
  rect(g, "a");
  Rect& b = rect(g, "b");
  rect(g, "c");
  EXPECT_EQ(names(g), (std::vector<std::string>{"a", "b", "c"}));
  g.toFront(b);
  EXPECT_EQ(names(g), (std::vector<std::string>{"a", "c", "b"}));
  // The reorder moves the child within its parent without detaching it, so the parent and stage it
  // reports stay the same and the reference remains good.
  EXPECT_EQ(b.parent(), &g);
  EXPECT_EQ(b.stage(), &stage);
}

TEST(DisplayTree, SystemLayerStaysAboveWhatTheGameAdds) {
  Stage stage;
  Group& first = stage.add<Group>();
  first.name = "first";
  stage.add<Group>().name = "second";
  // Two groups were added after the stage made its own layer, yet that layer is still the last
  // child: adding to the stage puts a child below it.
  EXPECT_EQ(&stage.child(stage.numChildren() - 1), &stage.systemLayer());
  // Even an explicit move to the front stops below the system layer, so first passes second and
  // nothing else.
  stage.toFront(first);
  EXPECT_EQ(names(stage), (std::vector<std::string>{"second", "first", "systemLayer"}));
  stage.systemLayer().removeSelf();  // the engine's own layer cannot go
  EXPECT_TRUE(stage.systemLayer().onStage());
}

TEST(DisplayTree, RemovalDetachesAtOnceAndDestroysAtCollection) {
  Stage stage;
  Group& g = stage.add<Group>();
  Rect& inner = rect(g, "inner");
  Group& deep = g.add<Group>();
  Rect& leaf = rect(deep, "leaf");
  // One Ref for each depth: the group to be removed, its child, and a grandchild inside a nested
  // group.
  Ref<Group> group(&g);
  Ref<Rect> innerRef(&inner);
  Ref<Rect> leafRef(&leaf);

  g.removeSelf();
  EXPECT_EQ(stage.numChildren(), 1u);  // only the system layer
  EXPECT_FALSE(group.onStage());
  // The removal was asked of the group alone. Its descendants are still attached to it, but their
  // Refs go null too because the whole branch has left the stage.
  EXPECT_FALSE(innerRef);
  EXPECT_FALSE(leafRef);
  // Reading through the plain reference is allowed here because destruction waits for
  // collectRemoved(). The same line after the collection would touch freed memory.
  EXPECT_FALSE(leaf.onStage());  // still alive until collected
  EXPECT_EQ(leafRef.get(), nullptr);

  g.removeSelf();     // twice: nothing
  leaf.removeSelf();  // a descendant of something removed: nothing
  // From here on g, inner, deep and leaf dangle, so the checks that follow ask the Refs alone.
  stage.collectRemoved();
  EXPECT_FALSE(group);
  EXPECT_EQ(leafRef.get(), nullptr);
  // A second collection finds nothing left to destroy and must do no harm.
  stage.collectRemoved();
}

TEST(DisplayTree, RefOfAnObjectOffTheStageIsNull) {
  Stage stage;
  auto loose = std::make_unique<Group>();
  Rect& r = loose->add<Rect>(5, 5);
  // The Ref is made while the group still belongs to the unique_ptr and has no stage. It remembers
  // the object but reads null.
  Ref<Rect> ref(&r);
  EXPECT_FALSE(ref);
  EXPECT_EQ(r.stage(), nullptr);
  // Inserting hands over ownership without moving the rect in memory, so the same Ref, not made
  // again, starts to read the object at its old address.
  stage.insert(std::move(loose));
  EXPECT_TRUE(ref);
  EXPECT_EQ(ref.get(), &r);
}

TEST(DisplayTree, RemovingInsideAHandlerOfTheSameObjectIsSafe) {
  Stage stage;
  Group& parent = stage.add<Group>();
  Rect& r = rect(parent, "r");
  Ref<Rect> ref(&r);
  // The handler removes its own target and then the parent, so the second removal meets a group
  // whose child has just been detached.
  r.touchHandler = [&parent](TouchEvent& e) {
    e.target->removeSelf();
    parent.removeSelf();
    return e.target->name == "r";  // the object is still alive for the rest of the call
  };
  TouchEvent event;
  event.target = &r;
  // Runs a copy of the handler, so the code being executed does not depend on a member of the
  // object it removes.
  TouchHandler call = r.touchHandler;
  EXPECT_TRUE(call(event));
  // The Ref is null as soon as the handler returns. The collection comes afterwards, when no
  // handler is running.
  EXPECT_FALSE(ref);
  stage.collectRemoved();
}

// An object that removes another when it is destroyed, as a game object owning a Ref might.
struct Remover : Rect {
  Ref<DisplayObject> other;
  explicit Remover(Ref<DisplayObject> o) : Rect(1, 1), other(o) {}
  // Runs while the stage is in the middle of destroying things, so removeSelf() re-enters the tree
  // at that point. The check is needed because the other object may have gone first.
  ~Remover() override {
    if (other) other->removeSelf();
  }
};

TEST(DisplayTree, DestroyingRemovedObjectsMayRemoveOthers) {
  Stage stage;
  Rect& victim = rect(stage, "victim");
  Ref<Rect> victimRef(&victim);
  // The Remover is added and removed in one expression and then waits for collection. The victim
  // stays on the stage, so the Ref in the destructor still reads it.
  stage.add<Remover>(Ref<DisplayObject>(&victim)).removeSelf();
  stage.collectRemoved();
  // The victim was removed from within collectRemoved() itself. That leaves the stage with its
  // system layer as the one child.
  EXPECT_FALSE(victimRef);
  EXPECT_EQ(stage.numChildren(), 1u);
}

TEST(DisplayTree, StageGoingDownWithLiveRefsIsSafe) {
  // Declared outside the block so that it outlives the stage it refers to.
  Ref<Rect> survivor;
  {
    Stage stage;
    Rect& a = rect(stage, "a");
    // Destroying the stage runs this destructor while the tree is coming down. Its Ref then has to
    // give a usable answer, whether or not the other rect still exists.
    stage.add<Remover>(Ref<DisplayObject>(&a));
    survivor = Ref<Rect>(&a);
  }
  // Neither the stage nor the object exists any more, so reading the Ref must not depend on either
  // of them.
  EXPECT_FALSE(survivor);
}

TEST(DisplayTree, AddingToARemovedGroupKeepsTheChildOffStage) {
  Stage stage;
  Group& g = stage.add<Group>();
  g.removeSelf();
  // The group has been removed but not yet collected, so adding to it is still possible. The child
  // takes its place off the stage with its parent.
  Rect& late = rect(g, "late");
  EXPECT_FALSE(late.onStage());
  // Removes a child of a group that is itself waiting for collection. The collection that follows
  // must cope with both.
  late.removeSelf();
  stage.collectRemoved();
}

// --- What a Ref reads as the tree changes ---

// A stage and a tree built beside it, not yet on it.
struct Tree {
  Stage stage;
  // Declared after the stage and so destroyed before it. It becomes null when a case moves the
  // tree onto the stage or resets it.
  std::unique_ptr<Group> loose = std::make_unique<Group>();
};

// One row of the table: build makes the object, a Ref is taken, and change then acts on the tree
// around it.
struct RefCase {
  const char* what;
  std::function<DisplayObject&(Tree&)> build;         // returns the object watched
  std::function<void(Tree&, DisplayObject&)> change;  // what then happens to the tree
  // Stands for two things the test expects to agree: that the Ref reads the object, and that the
  // object says it is on the stage.
  bool liveBefore;
  bool liveAfter;
  bool destroyed;  // the change destroyed the object
};

class RefReads : public ::testing::TestWithParam<RefCase> {};

// Takes one Ref before the change and reads that same Ref three times: before it, after it, and
// after collection.
TEST_P(RefReads, OnlyWhileTheObjectIsOnTheStage) {
  const RefCase& c = GetParam();
  Tree tree;
  DisplayObject& object = c.build(tree);
  Ref<DisplayObject> ref(&object);
  EXPECT_EQ(ref.get(), c.liveBefore ? &object : nullptr);
  EXPECT_EQ(object.onStage(), c.liveBefore);
  EXPECT_EQ(object.stage(), c.liveBefore ? &tree.stage : nullptr);

  c.change(tree, object);
  EXPECT_EQ(ref.get(), c.liveAfter ? &object : nullptr);
  // When the change has destroyed the object, the reference dangles and only the Ref may be asked.
  // An object removed from the stage is still alive at this point, so it is asked too.
  if (!c.destroyed) {
    EXPECT_EQ(object.onStage(), c.liveAfter);
    EXPECT_EQ(object.stage(), c.liveAfter ? &tree.stage : nullptr);
  }
  tree.stage.collectRemoved();
  // Collection must not alter the answer. The object itself is no longer asked, since it may just
  // have been destroyed.
  EXPECT_EQ(ref.get(), c.liveAfter ? &object : nullptr);
}

DisplayObject& onStage(Tree& t) { return t.stage.add<Rect>(1, 1); }
// Two groups lie between the rect and the stage, so parent()->parent() in the cases below is a
// direct child of the stage.
DisplayObject& deep(Tree& t) { return t.stage.add<Group>().add<Group>().add<Rect>(1, 1); }
DisplayObject& inLoose(Tree& t) { return t.loose->add<Group>().add<Rect>(1, 1); }
void nothing(Tree& /*t*/, DisplayObject& /*o*/) {}

// Cases that remove an object on the stage have destroyed set to false, because it lives until
// collection. In a tree without a stage, removeSelf() destroys the object on the spot, so that
// case has it set to true.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefReads,
    ::testing::Values(
        RefCase{"on the stage", onStage, nothing, true, true, false},
        RefCase{"deep under groups", deep, nothing, true, true, false},
        RefCase{"itself removed", onStage, [](Tree&, DisplayObject& o) { o.removeSelf(); }, true, false, false},
        RefCase{"its grandparent removed", deep, [](Tree&, DisplayObject& o) { o.parent()->parent()->removeSelf(); },
                true, false, false},
        RefCase{"a sibling removed", deep, [](Tree&, DisplayObject& o) { o.parent()->add<Rect>(1, 1).removeSelf(); },
                true, true, false},
        RefCase{"its group brought to the front", deep,
                [](Tree& t, DisplayObject& o) { t.stage.toFront(*o.parent()->parent()); }, true, true, false},
        RefCase{"built off the stage, then its tree joins it", inLoose,
                [](Tree& t, DisplayObject&) { t.stage.insert(std::move(t.loose)); }, false, true, false},
        RefCase{"its tree joins a group already deep on the stage", inLoose,
                [](Tree& t, DisplayObject&) { t.stage.add<Group>().add<Group>().insert(std::move(t.loose)); }, false,
                true, false},
        RefCase{"removed from its tree off the stage", inLoose, [](Tree&, DisplayObject& o) { o.removeSelf(); }, false,
                false, true},
        RefCase{"its tree destroyed off the stage", inLoose, [](Tree& t, DisplayObject&) { t.loose.reset(); }, false,
                false, true},
        RefCase{"its tree joins a removed group", inLoose,
                [](Tree& t, DisplayObject&) {
                  // The removed group lives until the collection at the end of the test, so it can
                  // still take the loose tree. Joining it does not bring that tree onto the stage.
                  Group& gone = t.stage.add<Group>();
                  gone.removeSelf();
                  gone.insert(std::move(t.loose));
                },
                false, false, false},
        RefCase{"added to a removed group",
                [](Tree& t) -> DisplayObject& {
                  Group& gone = t.stage.add<Group>();
                  gone.removeSelf();
                  return gone.add<Rect>(1, 1);
                },
                nothing, false, false, false},
        RefCase{"the engine's own layer, which stays", [](Tree& t) -> DisplayObject& { return t.stage.alertLayer(); },
                [](Tree&, DisplayObject& o) { o.removeSelf(); }, true, true, false}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, and the names must differ.
      // "its grandparent removed" becomes "its_grandparent_removed".
      std::string name = info.param.what;
      for (char& ch : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// A Ref of a base type reads the same object as one of its own type, and both go together.
TEST(DisplayTree, RefOfABaseTypeFollowsTheSameObject) {
  Stage stage;
  // Remover serves here as a type two levels below DisplayObject. With an empty Ref its destructor
  // removes nothing.
  Remover& r = stage.add<Remover>(Ref<DisplayObject>{});
  Ref<Remover> own(&r);
  // This local hides the helper function of the same name for the rest of the test.
  Ref<Rect> rect(&r);
  Ref<DisplayObject> base(&r);
  EXPECT_EQ(own.get(), &r);
  EXPECT_EQ(rect.get(), &r);
  EXPECT_EQ(base.get(), static_cast<DisplayObject*>(&r));
  // Remover sets no kind of its own, so it reports that of Rect, also when asked through the base
  // type.
  EXPECT_EQ(base->kind(), DisplayKind::rect);
  r.removeSelf();
  EXPECT_FALSE(own);
  EXPECT_FALSE(rect);
  EXPECT_FALSE(base);
  stage.collectRemoved();
  EXPECT_FALSE(base);
}

// --- Bounds and transforms ---

struct BoundsCase {
  const char* what;
  double groupX, groupY, groupXScale, groupYScale;
  double x, y, xScale, yScale;
  // In stage coordinates. For "inner offsets" the 20-wide rect spans -10 to 10, then -7 to 13 at x
  // 3, then 3 to 23 in the group at 10. Doubled and moved by 100, that is 106 to 146.
  Bounds expected;
};

class NestedBounds : public ::testing::TestWithParam<BoundsCase> {};

// The outer group is the same for each case, at (100, 50) with scale 2. The row sets the inner
// group and the rect, so a result passes through three transforms.
TEST_P(NestedBounds, ThroughEveryParent) {
  const BoundsCase& c = GetParam();
  Stage stage;
  Group& outer = stage.add<Group>();
  outer.x = 100;
  outer.y = 50;
  outer.xScale = 2;
  outer.yScale = 2;
  Group& g = outer.add<Group>();
  g.x = c.groupX;
  g.y = c.groupY;
  g.xScale = c.groupXScale;
  g.yScale = c.groupYScale;
  Rect& r = g.add<Rect>(20, 10);
  r.x = c.x;
  r.y = c.y;
  r.xScale = c.xScale;
  r.yScale = c.yScale;
  r.strokeWidth = 8;  // the outline does not count
  Bounds b = r.contentBounds();
  EXPECT_DOUBLE_EQ(b.xMin, c.expected.xMin) << c.what;
  EXPECT_DOUBLE_EQ(b.yMin, c.expected.yMin) << c.what;
  EXPECT_DOUBLE_EQ(b.xMax, c.expected.xMax) << c.what;
  EXPECT_DOUBLE_EQ(b.yMax, c.expected.yMax) << c.what;
}

// The mirrored case shows that the edges are put back in order. The rect spans -5 to 15, the scale
// of -1 turns that into -15 to 5, and the outer group makes it 70 to 110.
INSTANTIATE_TEST_SUITE_P(
    Rects, NestedBounds,
    ::testing::Values(BoundsCase{"identity inner", 0, 0, 1, 1, 0, 0, 1, 1, {80, 40, 120, 60}},
                      BoundsCase{"inner offsets", 10, 5, 1, 1, 3, 2, 1, 1, {106, 54, 146, 74}},
                      BoundsCase{"inner group scaled", 0, 0, 0.5, 3, 0, 0, 1, 1, {90, 20, 110, 80}},
                      BoundsCase{"object scaled", 0, 0, 1, 1, 0, 0, 2, 0.5, {60, 45, 140, 55}},
                      BoundsCase{"position scaled by parents", 0, 0, 0.5, 0.5, 10, 10, 1, 1, {100, 55, 120, 65}},
                      BoundsCase{"negative scale mirrors", 0, 0, -1, 1, 5, 0, 1, 1, {70, 40, 110, 60}}));

TEST(DisplayBounds, GroupIsTheUnionOfAllItsChildren) {
  Stage stage;
  Group& g = stage.add<Group>();
  g.x = 100;
  g.y = 100;
  // An empty group has bounds of no size at its own position, not at the stage origin.
  EXPECT_DOUBLE_EQ(g.contentBounds().width(), 0);
  EXPECT_DOUBLE_EQ(g.contentBounds().xMin, 100);
  EXPECT_DOUBLE_EQ(g.contentBounds().yMin, 100);
  Rect& a = g.add<Rect>(10, 10);
  a.x = -20;
  Rect& b = g.add<Rect>(10, 20);
  b.x = 30;
  b.y = 5;
  b.visible = false;  // counted all the same
  // The first child covers x 75 to 85 and y 95 to 105, the second x 125 to 135 and y 95 to 115.
  // The union is therefore 75 to 135 by 95 to 115.
  Bounds bounds = g.contentBounds();
  EXPECT_DOUBLE_EQ(bounds.xMin, 75);
  EXPECT_DOUBLE_EQ(bounds.xMax, 135);
  EXPECT_DOUBLE_EQ(bounds.yMin, 95);
  EXPECT_DOUBLE_EQ(bounds.yMax, 115);
}

TEST(DisplayBounds, LocalToContentAlphaAndVisibilityCompose) {
  Stage stage;
  Group& g = stage.add<Group>();
  g.x = 10;
  g.xScale = 2;
  g.alpha = 0.5;
  Rect& r = g.add<Rect>(4, 4);
  r.x = 5;
  r.alpha = 0.5;
  // The point starts in the rect's own space: (1 + 5) * 2 + 10 gives 22 across, while nothing
  // moves or scales it vertically.
  Point p = r.localToContent({1, 1});
  EXPECT_DOUBLE_EQ(p.x, 22);
  EXPECT_DOUBLE_EQ(p.y, 1);
  EXPECT_DOUBLE_EQ(r.worldAlpha(), 0.25);
  EXPECT_TRUE(r.worldVisible());
  // The rect's own flag stays true. What it reports for the world also depends on its parents.
  g.visible = false;
  EXPECT_FALSE(r.worldVisible());
}

struct AlignCase {
  TextAlign align;
  // The text is 40 wide and stands at x 100, so centre gives 80 to 120, left starts at 100 and
  // right ends there.
  double xMin, xMax;
};

class TextAlignment : public ::testing::TestWithParam<AlignCase> {};

// Measures every text as 10 units per character and 30 high, so the numbers read easily.
struct FixedMeasurer : TextMeasurer {
  TextMetrics measure(const std::string&, double, const std::string& text) override {
    return {10.0 * static_cast<double>(text.size()), 30};
  }
};

TEST_P(TextAlignment, BoundsFollowTheAnchor) {
  // Declared before the stage so that it outlives it, since the stage is given its address.
  FixedMeasurer measurer;
  Stage stage;
  stage.setTextMeasurer(&measurer);
  Text& t = stage.add<Text>("abcd", systemFont, 20);
  t.x = 100;
  t.y = 200;
  t.align = GetParam().align;
  Bounds b = t.contentBounds();
  EXPECT_DOUBLE_EQ(b.xMin, GetParam().xMin) << toString(GetParam().align);
  EXPECT_DOUBLE_EQ(b.xMax, GetParam().xMax) << toString(GetParam().align);
  // Vertically the text is centred on y whatever the alignment: 200 minus and plus half of 30.
  EXPECT_DOUBLE_EQ(b.yMin, 185);
  EXPECT_DOUBLE_EQ(b.yMax, 215);
}

INSTANTIATE_TEST_SUITE_P(Aligns, TextAlignment,
                         ::testing::Values(AlignCase{TextAlign::center, 80, 120}, AlignCase{TextAlign::left, 100, 140},
                                           AlignCase{TextAlign::right, 60, 100}));

TEST(DisplayText, OffStageUsesThePlaceholderWhichCountsLetters) {
  Text t("héllo", "DroidSans-Bold.ttf", 20);
  TextMetrics m = t.metrics();
  // The accented letter takes two bytes in UTF-8, so counting bytes would give six instead of five
  // and a width of 66 instead of 55.
  EXPECT_DOUBLE_EQ(m.width, 0.55 * 20 * 5);
  EXPECT_DOUBLE_EQ(m.height, 24);
}

// --- Sprites ---

std::shared_ptr<const ImageSheet> sheet() {
  auto s = std::make_shared<ImageSheet>();
  s->file = "images/star-sheet.png";
  // The frames lie 10 apart on the sheet and measure 8 by 6. The closing 12 by 10 is the untrimmed
  // size, which localBounds() reports in a later test.
  for (int i = 0; i < 4; ++i) s->frames.push_back({i * 10, 0, 8, 6, 1, 2, 12, 10});
  return s;
}

struct SpriteCase {
  const char* what;
  // Zero repeats without end. Another number is the count of passes, after which the sprite stops
  // on its last frame.
  int loopCount;
  std::vector<std::pair<double, int>> frameAt;  // time since start -> frame
  bool playingAtEnd;
};

class SpriteTiming : public ::testing::TestWithParam<SpriteCase> {};

// The sequence lists sheet frames 4 down to 1 while the table expects 1 up to 4, so frame() is
// shown to count positions in the sequence, starting at 1.
TEST_P(SpriteTiming, FrameFollowsElapsedTime) {
  const SpriteCase& c = GetParam();
  Stage stage;
  // Four frames over 400 ms: 100 ms each.
  Sprite& s = stage.add<Sprite>(sheet(), std::vector<SpriteSequence>{{"spin", {4, 3, 2, 1}, 400, c.loopCount}});
  s.play();
  // A start other than zero shows that time is counted from the first advance, not from the
  // clock's own zero.
  const double start = 1000;
  stage.advanceSprites(start);  // the first advance starts the pass
  for (auto [t, frame] : c.frameAt) {
    stage.advanceSprites(start + t);
    EXPECT_EQ(s.frame(), frame) << c.what << " at " << t;
  }
  EXPECT_EQ(s.isPlaying(), c.playingAtEnd) << c.what;
}

// The time 1000.0 / 30 * 9 is 300 reached through fractions that may be rounded, and must still
// give frame 4. In the endless case 1350 is 150 into the fourth pass, hence frame 2.
INSTANTIATE_TEST_SUITE_P(
    Loops, SpriteTiming,
    ::testing::Values(
        SpriteCase{"without end",
                   0,
                   {{0, 1}, {99.9, 1}, {100, 2}, {1000.0 / 30 * 9, 4}, {399, 4}, {400, 1}, {1250, 1}, {1350, 2}},
                   true},
        SpriteCase{"two passes", 2, {{0, 1}, {450, 1}, {799, 4}, {800, 4}, {5000, 4}}, false},
        SpriteCase{"one pass", 1, {{150, 2}, {400, 4}}, false}));

TEST(DisplaySprite, WatchedOnceOnStageAndPausedKeepsItsFrame) {
  Stage stage;
  Group& holder = stage.add<Group>();
  auto loose = std::make_unique<Group>();
  Sprite& s = loose->add<Sprite>(sheet(), std::vector<SpriteSequence>{{"spin", {1, 2, 3, 4}, 400, 0}});
  holder.insert(std::move(loose));  // gets onto the stage inside a group: watched all the same
  stage.watchSprite(s);             // a second registration changes nothing
  s.play();
  stage.advanceSprites(0);
  stage.advanceSprites(250);
  EXPECT_EQ(s.frame(), 3);
  EXPECT_EQ(s.sheetFrame(), 3);
  s.pause();
  stage.advanceSprites(900);
  EXPECT_EQ(s.frame(), 3);
  s.play();
  // The sprite had run for 250 ms when it was paused, and the pause does not count. This advance
  // sets the new starting point, so 1060 makes 310 ms in all, which is frame 4.
  stage.advanceSprites(1000);  // resumes where it stopped
  EXPECT_EQ(s.frame(), 3);
  stage.advanceSprites(1060);
  EXPECT_EQ(s.frame(), 4);

  Bounds b = s.localBounds();  // the untrimmed frame
  EXPECT_DOUBLE_EQ(b.width(), 12);
  EXPECT_DOUBLE_EQ(b.height(), 10);
  EXPECT_DOUBLE_EQ(b.xMin, -6);

  holder.removeSelf();
  // The sprite is detached but still alive here, and is gone by the last advance. The stage must
  // therefore have let go of it before or at collection.
  stage.advanceSprites(1200);  // drops the dead sprite
  stage.collectRemoved();
  stage.advanceSprites(1300);
}

TEST(DisplaySprite, SetSequenceStartsTheNewOneFromItsFirstFrame) {
  Stage stage;
  Sprite& s = stage.add<Sprite>(sheet(), std::vector<SpriteSequence>{{"a", {1, 2}, 200, 0}, {"b", {4, 3}, 200, 0}});
  s.play();
  stage.advanceSprites(0);
  stage.advanceSprites(150);
  EXPECT_EQ(s.sheetFrame(), 2);
  s.setSequence("b");
  EXPECT_EQ(s.sequence(), "b");
  // Frames last 100 ms each. The new sequence begins at its first entry, sheet frame 4, and by 260
  // a full 100 ms has passed since this advance, which gives 3.
  stage.advanceSprites(160);
  EXPECT_EQ(s.sheetFrame(), 4);
  stage.advanceSprites(260);
  EXPECT_EQ(s.sheetFrame(), 3);
  s.setSequence("missing");  // ignored
  EXPECT_EQ(s.sequence(), "b");
}

// Measures at whole pixel sizes, as the fonts do: half an em per letter, 1.2 em high.
struct PixelMeasurer : TextMeasurer {
  TextMetrics measure(const std::string&, double size, const std::string& text) override {
    // Rounding makes the width grow in steps, so a fit worked out by simple proportion could land
    // on a size that rounds up and no longer fits.
    const double px = std::round(size);
    return {0.5 * px * static_cast<double>(text.size()), 1.2 * px};
  }
};

// A stage measured by PixelMeasurer, and a 40-unit text on it with the room given.
struct PixelStage {
  // Comes before the stage for the sake of destruction order: the stage holds its address and must
  // go first.
  PixelMeasurer measurer;
  Stage stage;
  PixelStage() { stage.setTextMeasurer(&measurer); }
  Text& text(const char* label, double maxWidth, double maxHeight) {
    Text& t = stage.add<Text>(label, systemFont, 40);
    t.maxWidth = maxWidth;
    t.maxHeight = maxHeight;
    return t;
  }
};

struct FitCase {
  const char* name;
  const char* text;
  // Zero means no limit in that direction.
  double maxWidth, maxHeight;
  bool shrinks;
};

class TextFit : public ::testing::TestWithParam<FitCase> {};

// A text with too little room is drawn at a smaller size that fits, and no smaller than it must.
TEST_P(TextFit, ShrinksJustEnoughToFit) {
  const FitCase& c = GetParam();
  PixelStage fixture;
  Text& t = fixture.text(c.text, c.maxWidth, c.maxHeight);
  const double drawn = t.drawnSize();
  if (!c.shrinks) {
    EXPECT_EQ(drawn, 40);
    return;
  }
  EXPECT_LT(drawn, 40);
  const TextMetrics m = t.metrics();
  // Without a limit the value is compared with itself, so that direction passes trivially.
  EXPECT_LE(m.width, c.maxWidth > 0 ? c.maxWidth : m.width);
  EXPECT_LE(m.height, c.maxHeight > 0 ? c.maxHeight : m.height);
  // Measures one size up without going through the Text. At least one limit must be broken there,
  // or the text was shrunk further than needed.
  const TextMetrics bigger = fixture.measurer.measure(systemFont, drawn + 1, c.text);
  EXPECT_TRUE((c.maxWidth > 0 && bigger.width > c.maxWidth) || (c.maxHeight > 0 && bigger.height > c.maxHeight))
      << "a size of " << drawn + 1 << " would fit too";
  const Bounds b = t.contentBounds();
  EXPECT_DOUBLE_EQ(b.xMax - b.xMin, m.width);
}

// "tooWide" has 22 letters: size 20 gives 220, while 21 gives 231 and exceeds 230. "exactlyWide"
// is just 80, and equal counts as fitting. The empty text keeps size 40 although that is 48 high
// in a room of 10.
INSTANTIATE_TEST_SUITE_P(Rooms, TextFit,
                         ::testing::Values(FitCase{"noLimit", "a long text of many letters", 0, 0, false},
                                           FitCase{"roomEnough", "Easy", 250, 50, false},
                                           FitCase{"exactlyWide", "abcd", 80, 0, false},
                                           FitCase{"tooWide", "Makkelijk, 20 kaartjes", 230, 50, true},
                                           FitCase{"tooTall", "Hi", 0, 30, true},
                                           FitCase{"both", "Gemiddeld, 12 kaartjes", 200, 20, true},
                                           FitCase{"empty", "", 10, 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fit follows the text: a counter that grows shrinks, one that is reset grows back.
TEST(DisplayText, FitFollowsTheTextAndIsWhatIsDrawn) {
  PixelStage fixture;
  Text& t = fixture.text("Time: 9", 200, 0);
  EXPECT_EQ(t.drawnSize(), 40);
  // Fourteen letters at size 40 would take 280 of the 200 allowed, where the seven before took
  // 140.
  t.text = "Time Left: 360";
  const double shrunk = t.drawnSize();
  EXPECT_LT(shrunk, 40);
  DrawList list = drawList(fixture.stage, {});
  ASSERT_EQ(list.commands.size(), 1U);
  EXPECT_EQ(list.commands[0].size, shrunk);
  // Shrinking leaves the size asked for untouched, so the shorter text returns to 40.
  t.text = "Time: 9";
  EXPECT_EQ(t.drawnSize(), 40);
}

}  // namespace
}  // namespace platform
