// A big texture goes to the GPU a few rows a frame: it draws nothing until the last row is up,
// the page counts as pending until then, and the picture is the one the pixels hold.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "GL.h"
#include "engine/Camera.h"
#include "engine/RenderTarget.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

// 64 x 64 pixels: four horizontal bands, red, green, blue and white from the bottom up, so a
// row uploaded at the wrong height or not at all shows.
std::vector<uint8_t> Bands() {
  std::vector<uint8_t> px(64 * 64 * 4, 255);
  const uint8_t colors[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) std::copy_n(colors[y / 16], 3, &px[(size_t(y) * 64 + x) * 4]);
  return px;
}

struct TextureUploadTest : testing::Test {
  void SetUp() override {
    if (!EnsureGL()) GTEST_SKIP() << "no offscreen GL";
  }
  void TearDown() override { Scene::Clear(); }
};

}  // namespace

TEST_F(TextureUploadTest, ATextureUploadedInPartsDrawsOnlyWhenWholeAndWhole) {
  auto tex = Texture::Create(64, 64, Bands());
  auto sprite = Sprite::Create(tex, {0, 0, 64, 64}, {0.5f, 0.5f}, 16);  // 4 x 4 units

  RenderTarget rt(64, 64);
  auto* cam = Node::Create("cam")->Add<Camera>();
  cam->orthoSize = 2;
  cam->background = {0, 0, 0, 1};
  cam->target = &rt;
  auto* r = Node::Create("s")->Add<SpriteRenderer>();
  r->sprite = sprite;

  // 16 rows (4 KB) a call: four calls, pending and undrawn before the last.
  const size_t rowBytes = 64 * 4;
  for (int part = 0; part < 3; part++) {
    EXPECT_FALSE(tex->UploadPart(16 * rowBytes)) << "part " << part;
    EXPECT_TRUE(tex->IsPending());
    Graphics::Render(*cam);
    EXPECT_EQ(Graphics::Stats().drawCalls, 0) << "nothing drawn from a part upload";
  }
  EXPECT_TRUE(tex->UploadPart(16 * rowBytes));
  EXPECT_FALSE(tex->IsPending());

  Graphics::Render(*cam);
  EXPECT_EQ(Graphics::Stats().drawCalls, 1);
  std::vector<uint8_t> px = Graphics::ReadPixels(0, 0, 64, 64);  // top row first
  const uint8_t want[4][3] = {{255, 255, 255}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
  for (int band = 0; band < 4; band++) {
    const uint8_t* p = &px[(size_t(band * 16 + 8) * 64 + 32) * 4];
    for (int c = 0; c < 3; c++) EXPECT_NEAR(p[c], want[band][c], 2) << "band " << band << " channel " << c;
  }
}

TEST_F(TextureUploadTest, APartUploadCutShortByNewPixelsStartsAgainWithThem) {
  auto tex = Texture::Create(64, 64, Bands());
  EXPECT_FALSE(tex->UploadPart(16 * 64 * 4));
  tex->SetPixels(std::vector<uint8_t>(64 * 64 * 4, 255));
  EXPECT_FALSE(tex->IsPending()) << "whole pixels again: a draw uploads them at once";
  EXPECT_NE(tex->GLId(), 0u);
  EXPECT_FALSE(tex->IsPending());
}

// A switch waits for Resources::Pending: a page still going up in parts must count in it.
TEST_F(TextureUploadTest, APageStaysPendingUntilItsLastPartIsUp) {
  Resources::SetAsync(true);
  auto bg = Resources::LoadSprite("QM/Art/bg_map");  // a big page: more than one frame's part
  Resources::SetAsync(false);
  ASSERT_NE(bg, nullptr);
  ASSERT_GT(size_t(bg->texture->Width()) * bg->texture->Height() * 4, size_t(4) << 20);

  int pumps = 0, arrivedAt = -1;
  for (int i = 0; i < 1000 && Resources::Pending() > 0; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Resources::Pump(true);
    pumps++;
    if (arrivedAt < 0 && !bg->texture->Pixels().empty()) arrivedAt = pumps;
    if (Resources::Pending() > 0) EXPECT_TRUE(bg->texture->IsPending()) << "counted, so not drawn";
  }
  EXPECT_EQ(Resources::Pending(), 0);
  EXPECT_FALSE(bg->texture->IsPending());
  ASSERT_GT(arrivedAt, 0) << "its pixels stayed in memory while parts went up";
  EXPECT_GT(pumps, arrivedAt) << "more than one frame's upload";
  EXPECT_TRUE(bg->texture->Pixels().empty()) << "the CPU copy goes once it is all up";
}
