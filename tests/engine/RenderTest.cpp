// The draw pass, checked by pixel probes on an offscreen frame: sorting orders, tint, sliced
// panels, sprite masks, outlined text, batching and screenshots.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "GL.h"
#include "TestTemp.h"
#include "engine/Camera.h"
#include "engine/RenderTarget.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

// 200 x 200 pixels showing 4 x 4 world units: 50 pixels per unit, origin in the middle.
struct RenderTest : testing::Test {
  std::unique_ptr<RenderTarget> rt;
  Camera* cam = nullptr;
  std::vector<uint8_t> px;
  std::shared_ptr<Sprite> white, round, dot;

  void SetUp() override {
    if (!EnsureGL()) GTEST_SKIP() << "no offscreen GL";
    rt = std::make_unique<RenderTarget>(200, 200);
    cam = Node::Create("cam")->Add<Camera>();
    cam->orthoSize = 2;
    cam->background = {0, 0, 0, 1};
    cam->target = rt.get();
    white =
        Sprite::Create(Texture::Create(4, 4, std::vector<uint8_t>(64, 255)), {0, 0, 4, 4}, {0.5f, 0.5f}, 4);
    // A rounded tile like the game's: radius 22 of 64 pixels, border 22.
    std::vector<uint8_t> r(64 * 64 * 4, 255), d(64 * 64 * 4, 255);
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 64; x++) {
        float dx = std::max({22 - (x + 0.5f), (x + 0.5f) - 42, 0.0f}),
              dy = std::max({22 - (y + 0.5f), (y + 0.5f) - 42, 0.0f});
        r[(y * 64 + x) * 4 + 3] = uint8_t(std::clamp(22.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f) * 255);
        d[(y * 64 + x) * 4 + 3] = std::hypot(x - 31.5f, y - 31.5f) < 30 ? 255 : 0;
      }
    round = Sprite::Create(Texture::Create(64, 64, r), {0, 0, 64, 64}, {0.5f, 0.5f}, 100, {22, 22, 22, 22});
    dot = Sprite::Create(Texture::Create(64, 64, d), {0, 0, 64, 64}, {0.5f, 0.5f}, 64);
  }
  void TearDown() override {
    Scene::Clear();
    rt.reset();
  }

  SpriteRenderer* Quad(Vec3 pos, Vec2 size, Color c, int order) {
    auto* r = Node::Create("q")->Add<SpriteRenderer>();
    r->sprite = white;
    r->color = c;
    r->sortingOrder = order;
    r->node->SetLocalPosition(pos);
    r->node->SetLocalScale({size.x, size.y, 1});
    return r;
  }
  void Draw() {
    Graphics::Render(*cam);
    px = Graphics::ReadPixels(0, 0, 200, 200);
  }
  // Pixel at world point (x, y): 50 pixels per unit, image rows from the top.
  const uint8_t* At(float x, float y) const {
    int ix = std::clamp(int(100 + x * 50), 0, 199), iy = std::clamp(int(100 - y * 50), 0, 199);
    return &px[(size_t(iy) * 200 + ix) * 4];
  }
  static bool Near(const uint8_t* p, int r, int g, int b, int tol = 8) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
  }
};

}  // namespace

TEST_F(RenderTest, HigherSortingOrderDrawsOnTopWhateverTheCreationOrder) {
  Quad({0.5f, 0}, {2, 2}, {0, 0, 1, 1}, 5);      // blue, made first, above
  Quad({-0.5f, 0}, {2, 2}, {1, 0, 0, 1}, 2);     // red below
  Quad({0, -1.5f}, {1, 0.5f}, {0, 1, 0, 1}, 5);  // same order as blue, made later: above it
  Draw();
  EXPECT_TRUE(Near(At(0, 0), 0, 0, 255)) << "overlap is blue";
  EXPECT_TRUE(Near(At(-1.2f, 0), 255, 0, 0));
  EXPECT_TRUE(Near(At(0.3f, -1.5f), 0, 255, 0)) << "ties go by creation order";
  EXPECT_TRUE(Near(At(1.8f, 1.8f), 0, 0, 0));
}

TEST_F(RenderTest, TintAndFlip) {
  auto* r = Quad({0, 0}, {2, 2}, {1, 0.5f, 0, 0.5f}, 1);
  r->flipX = true;
  Draw();
  EXPECT_TRUE(Near(At(0, 0), 128, 64, 0, 10)) << "half-transparent orange over black";
}

TEST_F(RenderTest, SlicedPanelKeepsCornersAndFillsItsSize) {
  auto* p = Node::Create("panel")->Add<SpriteRenderer>();
  p->sprite = round;
  p->drawMode = DrawMode::Sliced;
  p->size = {3, 1};
  p->color = {1, 1, 1, 1};
  Draw();
  EXPECT_TRUE(Near(At(0, 0), 255, 255, 255));
  EXPECT_TRUE(Near(At(1.45f, 0), 255, 255, 255)) << "straight edge reaches the full width";
  EXPECT_TRUE(Near(At(1.49f, 0.49f), 0, 0, 0)) << "corner is rounded off";
  EXPECT_TRUE(Near(At(0, 0.6f), 0, 0, 0)) << "nothing beyond the size";
}

TEST_F(RenderTest, MaskClipsInsideRenderersOnly) {
  Node* m = Node::Create("mask");
  m->Add<SpriteMask>()->sprite = dot;  // a disc of radius ~0.47 units at the origin
  auto* inside = Quad({0, 0}, {3, 0.4f}, {0, 1, 0, 1}, 3);
  inside->maskInteraction = MaskInteraction::VisibleInsideMask;
  Quad({0, 0}, {0.4f, 3}, {1, 0, 0, 1}, 2);  // not masked
  Draw();
  EXPECT_TRUE(Near(At(0.3f, 0), 0, 255, 0)) << "inside the disc";
  EXPECT_TRUE(Near(At(1.2f, 0), 0, 0, 0)) << "clipped outside the disc";
  EXPECT_TRUE(Near(At(0, 1.2f), 255, 0, 0)) << "unmasked renderers are not clipped";
}

TEST_F(RenderTest, TheStencilComesWithMasksAndGoesAfterFramesWithout) {
  Quad({0, 0}, {3, 0.4f}, {0, 1, 0, 1}, 3);
  Draw();
  EXPECT_FALSE(rt->HasStencil()) << "nothing masked";

  // Twice: the second stencil is made on a target that already had one and let it go.
  for (int round = 0; round < 2; round++) {
    Node* m = Node::Create("mask");
    m->Add<SpriteMask>()->sprite = dot;
    auto* inside = Quad({0, 0}, {3, 0.4f}, {0, 0, 1, 1}, 4);
    inside->maskInteraction = MaskInteraction::VisibleInsideMask;
    Draw();
    EXPECT_TRUE(rt->HasStencil()) << "round " << round;
    EXPECT_TRUE(Near(At(0.3f, 0), 0, 0, 255)) << "round " << round << ": blue inside the disc";
    EXPECT_TRUE(Near(At(1.2f, 0), 0, 255, 0)) << "round " << round << ": clipped, green shows";

    m->Destroy();
    inside->node->Destroy();
    Scene::FlushDestroyed();
    for (int f = 0; f < RenderTarget::StencilIdleFrames; f++) Graphics::Render(*cam);
    EXPECT_TRUE(rt->HasStencil()) << "kept over a short gap";
    Draw();
    EXPECT_FALSE(rt->HasStencil()) << "let go after " << RenderTarget::StencilIdleFrames << " frames";
    EXPECT_TRUE(Near(At(0.3f, 0), 0, 255, 0));
  }
}

TEST_F(RenderTest, OutlinedTextAndTextsDoNotShareOutlines) {
  auto font = Resources::LoadFont("QM/Fonts/LilitaOne SDF");
  ASSERT_NE(font, nullptr) << "baked font";
  auto make = [&](const char* s, float y, float outline) {
    auto* t = Node::Create("t")->Add<TextRenderer>();
    t->font = font;
    t->text = s;
    t->fontSize = 12;
    t->color = {1, 1, 1, 1};
    t->outlineWidth = outline;
    t->outlineColor = {0, 1, 0, 1};
    t->node->SetLocalPosition({0, y, 0});
    return t;
  };
  make("I", 1, 0.5f);
  make("I", -1, 0);
  Draw();
  auto scan = [&](float y, bool& face, bool& outline) {
    face = outline = false;
    for (float x = -1; x <= 1; x += 0.01f) {
      const uint8_t* p = At(x, y);
      face |= Near(p, 255, 255, 255, 30);
      outline |= p[1] > 150 && p[0] < 80 && p[2] < 80;
    }
  };
  bool face, outline;
  scan(1, face, outline);
  EXPECT_TRUE(face);
  EXPECT_TRUE(outline) << "outlined text shows its outline colour";
  scan(-1, face, outline);
  EXPECT_TRUE(face);
  EXPECT_FALSE(outline) << "the other text keeps no outline";
}

TEST_F(RenderTest, SpritesOfTwoTexturesShareADrawAndAThirdSplitsIt) {
  for (int i = 0; i < 500; i++) Quad({i * 0.005f - 1, 0}, {0.1f, 0.1f}, {1, 1, 1, 1}, i % 2 ? 4 : 2);
  Draw();
  EXPECT_EQ(Graphics::Stats().drawCalls, 1);
  EXPECT_EQ(Graphics::Stats().quads, 500);
  auto add = [](const std::shared_ptr<Sprite>& s, int order) {
    auto* r = Node::Create("o")->Add<SpriteRenderer>();
    r->sprite = s;
    r->sortingOrder = order;
  };
  add(dot, 3);  // between the two runs: a second texture takes the draw's other slot
  Draw();
  EXPECT_EQ(Graphics::Stats().drawCalls, 1);
  add(round, 3);  // a third has no slot left: a second draw, which the later run joins
  Draw();
  EXPECT_EQ(Graphics::Stats().drawCalls, 2);
}

// The draw pass measures a run of one sprite once: sprites of one page taking turns keep their
// own rects, and a rect edited between frames shows in the next.
TEST_F(RenderTest, SpritesTakingTurnsKeepTheirRectsAndAnEditedOneShowsNextFrame) {
  auto tex = Texture::Create(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});  // red, green
  auto red = Sprite::Create(tex, {0, 0, 1, 1}, {0.5f, 0.5f}, 1.25f),
       green = Sprite::Create(tex, {1, 0, 1, 1}, {0.5f, 0.5f}, 1.25f);
  const float xs[4] = {-1.5f, -0.5f, 0.5f, 1.5f};
  for (int i = 0; i < 4; i++) {
    auto* r = Node::Create("s")->Add<SpriteRenderer>();
    r->sprite = i % 2 ? red : green;
    r->node->SetLocalPosition({xs[i], 0, 0});
  }
  Draw();
  EXPECT_EQ(Graphics::Stats().drawCalls, 1);
  for (int i = 0; i < 4; i++) EXPECT_TRUE(Near(At(xs[i], 0), i % 2 ? 255 : 0, i % 2 ? 0 : 255, 0)) << i;
  red->rect = {1, 0, 1, 1};
  Draw();
  for (float x : xs) EXPECT_TRUE(Near(At(x, 0), 0, 255, 0)) << x;
}

// Text draws in the sprites' draws, in sorting order: a quad, a text over it, a quad over the
// text, all in one draw, and each covers what is below it.
TEST_F(RenderTest, TextSharesTheSpritesDrawInSortingOrder) {
  auto font = Resources::LoadFont("QM/Fonts/LilitaOne SDF");
  ASSERT_NE(font, nullptr) << "baked font";
  Quad({0, 0}, {2, 1.2f}, {1, 0, 0, 1}, 1);
  auto* t = Node::Create("t")->Add<TextRenderer>();
  t->font = font;
  t->text = "II";
  t->fontSize = 15;
  t->color = {0, 1, 0, 1};
  t->sortingOrder = 2;
  Quad({0.5f, 0}, {1, 1.2f}, {0, 0, 1, 1}, 3);  // hides the right half of the text
  Draw();
  EXPECT_EQ(Graphics::Stats().drawCalls, 1);
  bool greenLeft = false, greenRight = false;
  for (float x = -0.98f; x < 0.98f; x += 0.02f) {
    bool green = Near(At(x, 0), 0, 255, 0, 30);
    (x < 0 ? greenLeft : greenRight) |= green;
  }
  EXPECT_TRUE(greenLeft) << "the text over the red quad";
  EXPECT_FALSE(greenRight) << "the blue quad over the text";
  EXPECT_TRUE(Near(At(0.95f, 0.5f), 0, 0, 255));
  EXPECT_TRUE(Near(At(-0.95f, 0.5f), 255, 0, 0));
}

// A draw that already covers half the view takes no second texture: every fragment of a
// draw with two reads both.
TEST_F(RenderTest, ADrawOverHalfTheViewKeepsToOneTexture) {
  Quad({0, 0}, {2, 2}, {1, 0, 0, 1}, 1);  // a quarter of the 4 x 4 view
  auto* d = Node::Create("d")->Add<SpriteRenderer>();
  d->sprite = dot;
  d->sortingOrder = 2;
  Draw();
  EXPECT_EQ(Graphics::Stats().drawCalls, 1);
  Scene::Clear();
  cam = Node::Create("cam")->Add<Camera>();
  cam->orthoSize = 2;
  cam->target = rt.get();
  Quad({0, 0}, {4, 4}, {1, 0, 0, 1}, 1);  // the whole view
  d = Node::Create("d")->Add<SpriteRenderer>();
  d->sprite = dot;
  d->sortingOrder = 2;
  Draw();
  EXPECT_EQ(Graphics::Stats().drawCalls, 2);
  EXPECT_TRUE(Near(At(0, 0), 255, 255, 255)) << "the dot over the quad";
}

// A renderer joins an earlier draw that has its texture only past renderers it does not
// overlap: draws {A: red quad, B: dot} and {C, D} (two sprites at the dot), then a blue quad
// of A. Drawn in sorting order the blue quad stays on top wherever it sits.
TEST_F(RenderTest, ABatchIsJoinedOnlyPastRenderersThatDoNotOverlap) {
  struct Case {
    const char* what;
    float lastX;  // where the blue quad sits; the sprites of C and D cover x in -0.5..0.5
    int drawCalls;
  };
  const Case cases[] = {
      {"apart: the blue quad joins the first draw", 1.4f, 2},
      {"over the sprites: the blue quad is drawn after them", 0.0f, 3},
      {"over their edge", 0.6f, 3},
  };
  auto other = [](uint8_t g) {
    std::vector<uint8_t> px(64, g);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return Sprite::Create(Texture::Create(4, 4, px), {0, 0, 4, 4}, {0.5f, 0.5f}, 4);
  };
  auto c = other(255), d = other(200);
  for (const Case& k : cases) {
    Quad({-1.4f, 0}, {0.6f, 0.6f}, {1, 0, 0, 1}, 1);
    int order = 2;
    for (const auto& s : {dot, c, d}) {
      auto* r = Node::Create("s")->Add<SpriteRenderer>();
      r->sprite = s;
      r->color = {0, 1, 0, 1};
      r->sortingOrder = order++;
    }
    Quad({k.lastX, 0.35f}, {0.6f, 0.6f}, {0, 0, 1, 1}, 5);
    Draw();
    EXPECT_EQ(Graphics::Stats().drawCalls, k.drawCalls) << k.what;
    EXPECT_TRUE(Near(At(-1.4f, 0), 255, 0, 0)) << k.what;
    EXPECT_TRUE(Near(At(k.lastX, 0.35f), 0, 0, 255)) << k.what << ": the later quad stays on top";
    EXPECT_TRUE(Near(At(0, -0.3f), 0, 200, 0, 10)) << k.what;
    Scene::Clear();
    cam = Node::Create("cam")->Add<Camera>();
    cam->orthoSize = 2;
    cam->background = {0, 0, 0, 1};
    cam->target = rt.get();
  }
}

// A shared shape (a white square) draws from its copy on the page the draw already reads, even
// where a second texture is not allowed (a dim over a background covering the whole view),
// and looks the same; a copy of another size is not used.
TEST_F(RenderTest, ASharedShapeDrawsFromTheCopyOnThePageAtHand) {
  struct Case {
    const char* what;
    int copyId;  // of the white square sprite
    Rect copy;   // where the page holds it; empty for none
    int drawCalls;
  };
  const Case cases[] = {
      {"the page's copy", 0, {10, 2, 4, 4}, 1},
      {"a sprite that is no shared shape", -1, {10, 2, 4, 4}, 2},
      {"a copy of another size", 0, {10, 2, 2, 2}, 2},
      {"no copy on the page", 0, {}, 2},
  };
  for (const Case& k : cases) {
    // Left half blue, right half white: the copy lies inside the white.
    std::vector<uint8_t> px(16 * 8 * 4, 255);
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) px[(size_t(y) * 16 + x) * 4 + 0] = px[(size_t(y) * 16 + x) * 4 + 1] = 0;
    auto page = Texture::Create(16, 8, px);
    if (k.copy.w > 0) page->AddCopy(0, k.copy);
    auto* bg = Node::Create("bg")->Add<SpriteRenderer>();
    bg->sprite = Sprite::Create(page, {0, 0, 8, 8}, {0.5f, 0.5f}, 2);
    bg->sortingOrder = 1;
    auto square = Sprite::Create(white->texture, white->rect, white->pivot, white->pixelsPerUnit);
    square->copy = k.copyId;
    Quad({0, 0}, {4, 4}, {0, 0, 0, 0.5f}, 2)->sprite = square;
    Draw();
    EXPECT_EQ(Graphics::Stats().drawCalls, k.drawCalls) << k.what;
    EXPECT_TRUE(Near(At(0, 0), 0, 0, 128, 2)) << k.what;
    EXPECT_TRUE(Near(At(-1.95f, 1.95f), 0, 0, 128, 2)) << k.what << ": up to the corner";
    Scene::Clear();
    cam = Node::Create("cam")->Add<Camera>();
    cam->orthoSize = 2;
    cam->background = {0, 0, 0, 1};
    cam->target = rt.get();
  }
}

// A sprite whose page is still decoding is left out and counted, so "the first whole
// picture" can wait for it; once filled it draws.
TEST_F(RenderTest, SpriteOfAPendingPageIsCountedAsWaitingUntilFilled) {
  auto tex = Texture::Pending("page.png", 4, 4);
  auto* r = Node::Create("p")->Add<SpriteRenderer>();
  r->sprite = Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 4);
  r->node->SetLocalScale({2, 2, 1});
  Draw();
  EXPECT_EQ(Graphics::Stats().waiting, 1);
  EXPECT_EQ(Graphics::Stats().drawCalls, 0);
  EXPECT_TRUE(Near(At(0, 0), 0, 0, 0));
  tex->Fill(std::vector<uint8_t>(64, 255));
  Draw();
  EXPECT_EQ(Graphics::Stats().waiting, 0);
  EXPECT_EQ(Graphics::Stats().drawCalls, 1);
  EXPECT_TRUE(Near(At(0, 0), 255, 255, 255));
}

TEST_F(RenderTest, ScreenshotsAsPngAndJpeg) {
  Quad({0, 0}, {4, 4}, {1, 0, 0, 1}, 1);
  Graphics::Render(*cam);
  for (const char* name : {"shot.png", "shot.jpg"}) {
    std::string path = TestTemp(name).string();
    ASSERT_TRUE(Graphics::Screenshot(*cam, path));
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr) << name;
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 200);
    EXPECT_GT(img[0], 230);
    EXPECT_LT(img[1], 25);
    stbi_image_free(img);
    std::filesystem::remove(path);
  }
}

// A frame in order after one in order is drawn as it is gathered, masks last: an order that
// breaks in such a frame must still come out sorted, each renderer drawn once.
TEST_F(RenderTest, AnOrderBrokenAfterFramesInOrderIsStillDrawnInOrder) {
  auto* red = Quad({-0.3f, 0}, {1, 1}, {1, 0, 0, 1}, 1);
  Quad({0.3f, 0}, {1, 1}, {0, 0, 1, 1}, 2);
  Node::Create("mask")->Add<SpriteMask>()->sprite = dot;  // a disc of radius ~0.47 units
  Quad({0, 0.3f}, {3, 0.2f}, {0, 1, 0, 1}, 3)->maskInteraction = MaskInteraction::VisibleInsideMask;
  struct Step {
    int redOrder;
    bool redOnTop;
  };
  const Step steps[] = {{1, false}, {1, false}, {4, true}, {4, true}, {1, false}, {1, false}};
  int quads = -1;
  for (const Step& k : steps) {
    red->sortingOrder = k.redOrder;
    Draw();
    if (quads < 0) quads = Graphics::Stats().quads;
    EXPECT_EQ(Graphics::Stats().quads, quads) << "red order " << k.redOrder << ": each drawn once";
    EXPECT_EQ(Graphics::Stats().renderers, 3);
    if (k.redOnTop)
      EXPECT_TRUE(Near(At(0, -0.2f), 255, 0, 0)) << "red above blue";
    else
      EXPECT_TRUE(Near(At(0, -0.2f), 0, 0, 255)) << "blue above red";
    EXPECT_TRUE(Near(At(0.25f, 0.3f), 0, 255, 0)) << "red order " << k.redOrder << ": green inside the mask";
    EXPECT_TRUE(Near(At(0.6f, 0.3f), 0, 0, 255)) << "red order " << k.redOrder << ": green clipped outside";
  }
}
