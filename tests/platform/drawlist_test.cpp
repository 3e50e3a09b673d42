/*
 * Checks the flat list of paint commands that drawList() makes of a Stage. Tests build a fresh
 * stage, ask for the list and compare it field by field: order, transform and alpha composed
 * through the parents, geometry in the object's own space, and the clip taken from the letterbox.
 * Objects that are not shown give entries in held instead of commands. The last tests reduce the
 * list to a digest, which must change with the picture and stay equal when only names or object
 * ids differ.
 */
#include "platform/drawlist.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Bounds;
using platform::Color;
using platform::DrawCommand;
using platform::DrawList;
using platform::DrawOp;
using platform::Fill;
using platform::Group;
using platform::Letterbox;
using platform::Rect;
using platform::Stage;
using platform::Text;
using platform::Transform;

// Searches depth first, an object before its children, and returns the first match or null. Names
// used in a case should therefore be unique on its stage. The result still belongs to the tree.
const platform::DisplayObject* findNamed(const platform::DisplayObject& o, const std::string& name) {
  if (o.name == name) return &o;
  if (const auto* group = platform::as<Group>(&o)) {
    for (const auto& child : group->children())
      if (const auto* found = findNamed(*child, name)) return found;
  }
  return nullptr;
}

// Returns the rect so that a case can change one more property in the same statement, such as its
// alpha or scale.
Rect& rectAt(Group& parent, const std::string& name, double x, double y) {
  Rect& r = parent.add<Rect>(10, 20);
  r.name = name;
  r.x = x;
  r.y = y;
  return r;
}

void expectBounds(const Bounds& actual, const Bounds& expected) {
  EXPECT_DOUBLE_EQ(actual.xMin, expected.xMin);
  EXPECT_DOUBLE_EQ(actual.yMin, expected.yMin);
  EXPECT_DOUBLE_EQ(actual.xMax, expected.xMax);
  EXPECT_DOUBLE_EQ(actual.yMax, expected.yMax);
}

// What reaches the list, object by object: where it lands, how opaque, in which order.
TEST(DrawList, TransformsAlphaAndVisibilityThroughTheTree) {
  // What one command should hold, in list order. The name serves to find the object whose id the
  // command must carry.
  struct Expected {
    const char* name;
    // Scale x, scale y, then the position, all in stage coordinates after the parents have been
    // applied.
    Transform transform;
    double alpha = 1;
  };
  struct Case {
    const char* what;
    std::function<void(Stage&)> build;
    std::vector<Expected> commands;
  };
  const Case cases[] = {
      {"a rect at its place", [](Stage& s) { rectAt(s, "r", 10, 20); }, {{"r", {1, 1, 10, 20}}}},
      {"nested groups: positions and scales",
       [](Stage& s) {
         // Across, 100 + 2 * (50 + 5) gives 210. Down, the inner scale halves the 10 and the outer
         // one doubles it again, so 200 + 10 is 210 as well. The scales multiply to 2 and 1.
         Group& outer = s.add<Group>();
         outer.x = 100;
         outer.y = 200;
         outer.xScale = outer.yScale = 2;
         Group& inner = outer.add<Group>();
         inner.x = 50;
         inner.yScale = 0.5;
         rectAt(inner, "r", 5, 10);
       },
       {{"r", {2, 1, 210, 210}}}},
      {"a negative scale mirrors what is below",
       [](Stage& s) {
         // The position is mirrored along with the shape: 300 - 10 gives 290. The rect's own scale
         // of -2 flips it in place and does not move its y of 5.
         Group& mirror = s.add<Group>();
         mirror.x = 300;
         mirror.xScale = -1;
         rectAt(mirror, "r", 10, 5).yScale = -2;
       },
       {{"r", {-1, -2, 290, 5}}}},
      {"alphas multiply down the tree",
       [](Stage& s) {
         // 0.5 * 0.5 * 0.8 gives the expected 0.2.
         Group& faded = s.add<Group>();
         faded.alpha = 0.5;
         Group& more = faded.add<Group>();
         more.alpha = 0.5;
         rectAt(more, "r", 0, 0).alpha = 0.8;
       },
       {{"r", {1, 1, 0, 0}, 0.2}}},
      {"a hidden group hides everything in it",
       [](Stage& s) {
         // The rect inside has its own visible flag still set, yet gives no command, so the list
         // holds just the rect outside.
         Group& hidden = s.add<Group>();
         hidden.visible = false;
         rectAt(hidden, "gone", 0, 0);
         rectAt(s, "shown", 1, 1);
       },
       {{"shown", {1, 1, 1, 1}}}},
      {"a fully transparent group hides everything in it",
       [](Stage& s) {
         Group& clear = s.add<Group>();
         clear.alpha = 0;
         // The child's alpha of 2 cannot bring it back: multiplied by the group's zero it remains
         // zero.
         rectAt(clear, "gone", 0, 0).alpha = 2;
         rectAt(s, "shown", 1, 1);
       },
       {{"shown", {1, 1, 1, 1}}}},
      {"hidden and transparent leaves",
       [](Stage& s) {
         rectAt(s, "hidden", 0, 0).visible = false;
         rectAt(s, "clear", 0, 0).alpha = 0;
         rectAt(s, "shown", 2, 2);
       },
       {{"shown", {1, 1, 2, 2}}}},
      {"bottom first, and the engine's layer above the game's",
       [](Stage& s) {
         // The panel is created first but must come after the three rects added to the stage
         // itself. The x values 0 to 4 follow the order of creation, so the expected list shows
         // how far the two differ.
         rectAt(s.systemLayer(), "panel", 0, 0);
         rectAt(s, "a", 1, 0);
         rectAt(s, "b", 2, 0);
         rectAt(s.alertLayer(), "alert", 3, 0);
         rectAt(s, "c", 4, 0);
       },
       {{"a", {1, 1, 1, 0}},
        {"b", {1, 1, 2, 0}},
        {"c", {1, 1, 4, 0}},
        {"panel", {1, 1, 0, 0}},
        {"alert", {1, 1, 3, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage;
    c.build(stage);
    DrawList list = platform::drawList(stage, {});
    // An ASSERT rather than an EXPECT, because the loop below indexes the commands by the expected
    // count.
    ASSERT_EQ(list.commands.size(), c.commands.size());
    for (std::size_t i = 0; i < c.commands.size(); ++i) {
      const Expected& e = c.commands[i];
      const DrawCommand& got = list.commands[i];
      SCOPED_TRACE(e.name);
      const auto* source = findNamed(stage, e.name);
      ASSERT_NE(source, nullptr);
      // Compares ids, since a command names its object by number and not by pointer.
      EXPECT_EQ(got.source, source->id());
      EXPECT_DOUBLE_EQ(got.transform.sx, e.transform.sx);
      EXPECT_DOUBLE_EQ(got.transform.sy, e.transform.sy);
      EXPECT_DOUBLE_EQ(got.transform.tx, e.transform.tx);
      EXPECT_DOUBLE_EQ(got.transform.ty, e.transform.ty);
      EXPECT_DOUBLE_EQ(got.alpha, e.alpha);
    }
  }
}

// A fading parent fades every command an object gives, whatever kind it is: an outline, an
// emboss layer or a gradient is painted at the same alpha as the fill beside it.
TEST(DrawList, EveryKindOfCommandFadesWithItsParent) {
  auto sheet = std::make_shared<platform::ImageSheet>(platform::ImageSheet{"images/s.png", {{}}, 0, 0});
  struct Case {
    const char* what;
    std::function<void(Group&)> build;
    // The operations one object should give, in painting order. An embossed text repeats the same
    // one for each layer.
    std::vector<DrawOp> ops;
  };
  const Case cases[] = {
      {"a solid fill", [](Group& g) { g.add<Rect>(10, 10); }, {DrawOp::fillRect}},
      {"a gradient fill",
       [](Group& g) {
         g.add<Rect>(10, 10).fill = Fill::gradient(Color{250, 0, 0}, Color{0, 0, 250});
       },
       {DrawOp::fillRect}},
      {"an outlined rect",
       [](Group& g) {
         Rect& r = g.add<Rect>(10, 10);
         r.stroke = Color{255, 255, 255};
         r.strokeWidth = 4;
       },
       {DrawOp::fillRect, DrawOp::strokeRect}},
      {"an image", [](Group& g) { g.add<platform::Image>("images/a.png", 5, 5); }, {DrawOp::image}},
      {"a sprite",
       [&sheet](Group& g) {
         // The sheet is captured by reference, so it has to be declared before the cases and
         // outlive them.
         g.add<platform::Sprite>(sheet, std::vector<platform::SpriteSequence>{{"a", {1}, 100, 0}});
       },
       {DrawOp::sprite}},
      {"an embossed text",
       [](Group& g) {
         // With both a highlight and a shadow set, the text gives three commands: one for each of
         // them and one for the fill.
         Text& t = g.add<Text>("12", "DroidSans-Bold.ttf", 20);
         t.highlight = Color{255, 255, 255};
         t.shadow = Color{0, 0, 0};
       },
       {DrawOp::text, DrawOp::text, DrawOp::text}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage;
    Group& fading = stage.add<Group>();
    fading.alpha = 0.5;
    c.build(fading);
    // Set after the build, so that the same value reaches whatever kind of object the case made.
    // With the parent's 0.5 it gives 0.4 for each command.
    for (const auto& object : fading.children()) object->alpha = 0.8;  // its own alpha counts too
    DrawList list = platform::drawList(stage, {});
    ASSERT_EQ(list.commands.size(), c.ops.size());
    for (std::size_t i = 0; i < c.ops.size(); ++i) {
      EXPECT_EQ(list.commands[i].op, c.ops[i]) << i;
      EXPECT_DOUBLE_EQ(list.commands[i].alpha, 0.4) << platform::toString(c.ops[i]);
    }
  }
}

TEST(DrawList, RectsAreFilledAndOutlinedInTheirOwnSpace) {
  struct Case {
    const char* what;
    Fill fill;
    std::optional<Color> stroke;
    double strokeWidth;
    // True only in the row that has both a colour and a width. Either one alone gives no outline
    // command.
    bool outlined;
  };
  const Case cases[] = {
      {"solid", Color{1, 2, 3}, {}, 0, false},
      {"gradient", Fill::gradient(Color{250, 0, 0}, Color{0, 0, 250}), {}, 0, false},
      {"outlined", Color{253, 229, 0}, Color{255, 255, 255}, 6, true},
      {"a stroke colour without a width", Color{1, 2, 3}, Color{255, 255, 255}, 0, false},
      {"a width without a stroke colour", Color{1, 2, 3}, {}, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage;
    Rect& rect = stage.add<Rect>(100, 60);
    rect.fill = c.fill;
    rect.stroke = c.stroke;
    rect.strokeWidth = c.strokeWidth;
    DrawList list = platform::drawList(stage, {});
    ASSERT_EQ(list.commands.size(), c.outlined ? 2u : 1u);
    const DrawCommand& fill = list.commands[0];
    EXPECT_EQ(fill.op, DrawOp::fillRect);
    EXPECT_EQ(fill.fill, c.fill);
    // The rect is centred on its own origin, so 100 by 60 becomes -50 to 50 and -30 to 30. Its
    // place on the stage is carried by the transform.
    expectBounds(fill.rect, {-50, -30, 50, 30});
    // The second command exists only for an outlined rect, so reading on without this would run
    // past the end of the list.
    if (!c.outlined) continue;
    const DrawCommand& outline = list.commands[1];
    EXPECT_EQ(outline.op, DrawOp::strokeRect);
    EXPECT_EQ(outline.source, rect.id());
    EXPECT_EQ(outline.color, *c.stroke);
    EXPECT_DOUBLE_EQ(outline.strokeWidth, c.strokeWidth);
    // The outline carries the same rectangle as the fill, not one widened by the stroke, and gives
    // its width separately.
    expectBounds(outline.rect, {-50, -30, 50, 30});  // the edge it straddles
  }
}

TEST(DrawList, ImagesNameTheirFileAndCoverTheirSize) {
  Stage stage;
  auto& image = stage.add<platform::Image>("images/a.png", 40, 30);
  image.x = 5;
  DrawList list = platform::drawList(stage, {});
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].op, DrawOp::image);
  EXPECT_EQ(list.commands[0].file, "images/a.png");
  // The image stands at x 5, but the rectangle remains centred on zero because it is in the
  // image's own space.
  expectBounds(list.commands[0].rect, {-20, -15, 20, 15});
}

// An embossed text becomes one command per layer, in the order they are painted.
TEST(DrawList, EmbossedTextGivesHighlightShadowThenFill) {
  // One painted layer: its offset from the text's place and its colour.
  struct Layer {
    double dx, dy;
    Color color;
  };
  const Color fill{0, 0, 255};
  const Color light{255, 255, 255};
  const Color dark{255, 0, 0};
  struct Case {
    const char* what;
    std::optional<Color> highlight;
    std::optional<Color> shadow;
    std::vector<Layer> layers;
  };
  // The highlight is offset by one to the right and down, the shadow by one to the left and up,
  // and the fill comes last so that it covers both. A colour that is not set drops its layer and
  // leaves the others in order.
  const Case cases[] = {
      {"plain", {}, {}, {{0, 0, fill}}},
      {"both", light, dark, {{1, 1, light}, {-1, -1, dark}, {0, 0, fill}}},
      {"a highlight only", light, {}, {{1, 1, light}, {0, 0, fill}}},
      {"a shadow only", {}, dark, {{-1, -1, dark}, {0, 0, fill}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage;
    Text& text = stage.add<Text>("Won", "Galindo-Regular.ttf", 60);
    text.color = fill;
    text.align = platform::TextAlign::left;
    text.highlight = c.highlight;
    text.shadow = c.shadow;
    DrawList list = platform::drawList(stage, {});
    ASSERT_EQ(list.commands.size(), c.layers.size());
    for (std::size_t i = 0; i < c.layers.size(); ++i) {
      const DrawCommand& got = list.commands[i];
      EXPECT_EQ(got.op, DrawOp::text);
      EXPECT_EQ(got.source, text.id());
      EXPECT_EQ(got.text, "Won");
      EXPECT_EQ(got.font, "Galindo-Regular.ttf");
      EXPECT_DOUBLE_EQ(got.size, 60);
      EXPECT_EQ(got.align, platform::TextAlign::left);
      // The offset has its own fields, apart from the transform, so the layers of a text share the
      // same place and differ only here and in colour.
      EXPECT_DOUBLE_EQ(got.dx, c.layers[i].dx) << i;
      EXPECT_DOUBLE_EQ(got.dy, c.layers[i].dy) << i;
      EXPECT_EQ(got.color, c.layers[i].color) << i;
    }
  }
}

// Nothing to paint, but the backend keeps what the object uses loaded: it may show next frame.
TEST(DrawList, WhatIsNotShownIsHeldApart) {
  struct Case {
    const char* what;
    std::function<void(Stage&)> build;
    // Counts the commands the object would have given, not the objects: an outlined rect holds
    // two, and so does a text with a shadow.
    std::size_t held;
  };
  const Case cases[] = {
      {"an image in a hidden group",
       [](Stage& s) {
         Group& g = s.add<Group>();
         // The image itself is visible with full alpha. Being hidden by its parent is enough to
         // move it to the held entries.
         g.visible = false;
         g.add<platform::Image>("images/a.png", 1, 1);
       },
       1},
      {"a transparent outlined rect",
       [](Stage& s) {
         Rect& r = s.add<Rect>(1, 1);
         r.alpha = 0;
         r.stroke = Color{};
         r.strokeWidth = 1;
       },
       2},
      {"an empty text", [](Stage& s) { s.add<Text>("", platform::systemFont, 20); }, 1},
      {"a text of no size", [](Stage& s) { s.add<Text>("a", platform::systemFont, 0); }, 1},
      {"an embossed text squashed flat",
       [](Stage& s) {
         Text& t = s.add<Text>("a", platform::systemFont, 20);
         t.shadow = Color{};
         // A scale of zero leaves no area to paint, so the text counts as not shown although its
         // alpha and visible flag are untouched.
         t.xScale = 0;
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage;
    c.build(stage);
    DrawList list = platform::drawList(stage, {});
    EXPECT_TRUE(list.commands.empty());
    EXPECT_EQ(list.held.size(), c.held);
  }
}

TEST(DrawList, SpriteFramesAreCutFromTheirSheet) {
  auto sheet = std::make_shared<platform::ImageSheet>();
  sheet->file = "images/sheet.png";
  // Each row gives place and size on the sheet, then the offset within the untrimmed frame and the
  // size of that frame. The last row has zeros there, so its cut size is used instead.
  sheet->frames = {{0, 0, 10, 10, 0, 0, 10, 10}, {10, 0, 4, 6, 6, 4, 10, 10}, {14, 0, 3, 5, 0, 0, 0, 0}};
  sheet->sheetContentWidth = 17;
  sheet->sheetContentHeight = 10;
  struct Case {
    const char* what;
    int frame;
    bool exists;
    // The part that is painted, while bounds below is the whole untrimmed frame. For frame 2 the
    // frame starts at -5 and the offsets are 6 and 4, so the cut piece runs from 1 to 5 across and
    // from -1 to 5 down.
    Bounds rect;
    Bounds bounds;
  };
  const Case cases[] = {
      {"untrimmed", 1, true, {-5, -5, 5, 5}, {-5, -5, 5, 5}},
      {"trimmed to its corner", 2, true, {1, -1, 5, 5}, {-5, -5, 5, 5}},
      {"no untrimmed size given", 3, true, {-1.5, -2.5, 1.5, 2.5}, {-1.5, -2.5, 1.5, 2.5}},
      {"no such frame", 7, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage;
    stage.add<platform::Sprite>(sheet, std::vector<platform::SpriteSequence>{{"s", {c.frame}, 100, 0}});
    DrawList list = platform::drawList(stage, {});
    // Even frame 7, which the sheet does not have, gives a command. It names the file and the
    // number, but has no frame and its rectangles are empty.
    ASSERT_EQ(list.commands.size(), 1u);
    const DrawCommand& got = list.commands[0];
    EXPECT_EQ(got.op, DrawOp::sprite);
    EXPECT_EQ(got.file, "images/sheet.png");
    EXPECT_EQ(got.frameNumber, c.frame);
    EXPECT_DOUBLE_EQ(got.sheetWidth, 17);
    EXPECT_DOUBLE_EQ(got.sheetHeight, 10);
    // Has to stop the test on a mismatch, because the lines below read through the optional.
    ASSERT_EQ(got.frame.has_value(), c.exists);
    if (c.exists) {
      // Frame numbers start at 1 and the vector at 0, hence the subtraction.
      EXPECT_EQ(got.frame->x, sheet->frames[c.frame - 1].x);
      EXPECT_EQ(got.frame->width, sheet->frames[c.frame - 1].width);
    }
    expectBounds(got.rect, c.rect);
    expectBounds(got.bounds, c.bounds);
  }
}

// Everything is clipped to the visible area, whatever part of it the object covers; a backend
// clips, so an object partly or wholly in the margins is still listed.
TEST(DrawList, EveryCommandIsClippedToTheVisibleArea) {
  struct Case {
    Letterbox letterbox;
    // The visible area in stage coordinates, with the 600 by 1024 content at the origin. A visible
    // width of 768 leaves 168 over, half on each side, so it runs from -84 to 684. A height of
    // 1300 likewise gives -138 to 1162.
    Bounds area;
  };
  const Case cases[] = {
      {{{600, 1024}, {}}, {0, 0, 600, 1024}},
      {{{768, 1024}, {}}, {-84, 0, 684, 1024}},
      {{{600, 1300}, platform::LetterboxBorder::plain({18, 18, 22})}, {0, -138, 600, 1162}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letterbox.visible.width);
    Stage stage;
    rectAt(stage, "inside", 300, 512);
    rectAt(stage, "across the edge", 0, 0);
    // Lies outside the area in all three cases and is still expected in the list, because clipping
    // is the backend's work.
    rectAt(stage, "beyond", -500, -500);
    DrawList list = platform::drawList(stage, c.letterbox);
    EXPECT_EQ(list.letterbox, c.letterbox);
    expectBounds(c.letterbox.area(), c.area);
    ASSERT_EQ(list.commands.size(), 3u);
    for (const DrawCommand& command : list.commands) expectBounds(command.clip, c.area);
  }
}

TEST(DrawList, TheLetterboxShowsTheMarginsTheSettingsAllow) {
  // The default settings allow no margins, so whatever the window, 600 by 1024 is visible.
  const platform::LetterboxSettings neutral;
  const platform::LetterboxSettings wide{{768, 1300}, platform::LetterboxBorder::plain({18, 18, 22})};
  struct Case {
    double width, height;
    // A reference to one of the two settings above, which must therefore outlive the table.
    const platform::LetterboxSettings& settings;
    double visibleWidth, visibleHeight;
  };
  // The window is scaled until 600 by 1024 just fits, and what is left over shows as margin up to
  // the limit. At 1536 by 2048 the scale is 2, so 768 by 1024 is visible. At 600 by 2000 the
  // height is cut from 2000 to 1300. A window of no size gives the plain content area.
  const Case cases[] = {
      {600, 1024, neutral, 600, 1024}, {1920, 1080, neutral, 600, 1024}, {600, 2000, neutral, 600, 1024},
      {600, 1024, wide, 600, 1024},    {768, 1024, wide, 768, 1024},     {1536, 2048, wide, 768, 1024},
      {1920, 1080, wide, 768, 1024},   {600, 2000, wide, 600, 1300},     {0, 0, wide, 600, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Letterbox box = platform::letterboxOf(c.width, c.height, c.settings);
    EXPECT_DOUBLE_EQ(box.visible.width, c.visibleWidth);
    EXPECT_DOUBLE_EQ(box.visible.height, c.visibleHeight);
    // The border is passed through from the settings, also when the window leaves no margin for
    // it.
    EXPECT_EQ(box.border, c.settings.border);
  }
}

TEST(DrawList, SourcesTellObjectsApartAndStayTheSame) {
  Stage stage;
  Rect& a = rectAt(stage, "a", 0, 0);
  // The outline gives this rect a second command with the same source, which is why the other rect
  // is found at index 2.
  a.stroke = Color{};
  a.strokeWidth = 2;
  Rect& b = rectAt(stage, "b", 0, 0);
  DrawList first = platform::drawList(stage, {});
  b.x = 40;
  DrawList second = platform::drawList(stage, {});
  ASSERT_EQ(first.commands.size(), 3u);
  // Zero is not handed out as an id, so it stays distinct from those of real objects.
  EXPECT_NE(a.id(), 0u);
  EXPECT_NE(a.id(), b.id());
  EXPECT_NE(a.id(), stage.id());
  EXPECT_EQ(first.commands[0].source, a.id());
  EXPECT_EQ(first.commands[1].source, a.id());
  EXPECT_EQ(first.commands[2].source, b.id());
  // Moving the object changes its command but not its id, so commands can be matched between one
  // list and the next.
  EXPECT_EQ(second.commands[2].source, b.id());
  // A new object never takes an old one's id, even once that one is gone.
  std::uint64_t gone = b.id();
  // The id was copied beforehand because the reference dangles once the rect has been collected.
  b.removeSelf();
  stage.collectRemoved();
  // The new rect may well land at the freed address, so an id derived from the address would not
  // pass here.
  EXPECT_NE(rectAt(stage, "c", 0, 0).id(), gone);
}

// One stage with something of every kind, and a way to reach each of them.
struct Scene {
  Stage stage;
  // Members are initialised in the order they are declared: the stage, then this group, then what
  // goes into it. Changing that order would use a parent before it exists.
  platform::Group& group = stage.add<platform::Group>();
  platform::Rect& rect = group.add<platform::Rect>(10, 10);
  platform::Text& text = group.add<platform::Text>("12", "DroidSans-Bold.ttf", 20);
  platform::Image& image = group.add<platform::Image>("images/a.png", 5, 5);
  platform::Sprite& sprite = group.add<platform::Sprite>(
      std::make_shared<platform::ImageSheet>(platform::ImageSheet{"images/s.png", {{}, {}}, 0, 0}),
      std::vector<platform::SpriteSequence>{{"a", {1, 2}, 100, 0}});
};

// Hashes a newly made list, so two calls compare what would be painted at those moments.
std::uint64_t digest(const Stage& stage, const Letterbox& letterbox = {}) {
  return platform::drawList(stage, letterbox).digest();
}

// Two scenes built alike have objects of different ids, so "nothing" also shows that the digest
// is of the picture, not of the objects.
TEST(DisplayDigest, ChangesWithWhatIsSeenAndOnlyThat) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    bool changes;
    // Brings both scenes to the same starting state, so that the change alone accounts for a
    // difference. By default it does nothing.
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
      {"outline",
       [](Scene& s) {
         // Both properties are set because an outline needs a colour as well as a width to reach
         // the list.
         s.rect.stroke = platform::Color{1, 2, 3};
         s.rect.strokeWidth = 2;
       },
       true},
      {"emboss",
       [](Scene& s) {
         s.text.shadow = platform::Color{1, 2, 3};
       },
       true},
      {"file", [](Scene& s) { s.image.file = "images/b.png"; }, true},
      {"sprite frame",
       [](Scene& s) {
         s.sprite.play();
         // The first advance starts the pass at zero. Two frames share 100 ms, so 60 falls in the
         // second. The two are cut alike, which leaves the frame number as the difference.
         s.sprite.advance(0);
         s.sprite.advance(60);
       },
       true},
      {"new object", [](Scene& s) { s.stage.add<platform::Rect>(1, 1); }, true},
      {"a new group with nothing in it", [](Scene& s) { s.stage.add<platform::Group>(); }, false},
      {"a hidden object moving", [](Scene& s) { s.rect.x = 99; }, false, [](Scene& s) { s.group.visible = false; }},
      {"the name", [](Scene& s) { s.rect.name = "renamed"; }, false},
  };
  for (const Case& c : cases) {
    Scene before;
    Scene after;
    c.setup(before);
    c.setup(after);
    c.change(after);
    // Compares the outcome with the flag, so one line covers both the changes that must show and
    // those that must not.
    EXPECT_EQ(digest(before.stage) != digest(after.stage), c.changes) << c.what;
  }
}

TEST(DisplayDigest, ChangesWithTheLetterbox) {
  Scene scene;
  const Letterbox plain;
  // Changes one part at a time: here the visible size with the same border, then the border with
  // the same size. Each must alter the digest by itself.
  EXPECT_NE(digest(scene.stage, plain), digest(scene.stage, {{768, 1024}, plain.border}));
  EXPECT_NE(digest(scene.stage, plain),
            digest(scene.stage, {plain.visible, platform::LetterboxBorder::plain({18, 18, 22})}));
}

}  // namespace
