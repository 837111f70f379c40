// What stays in memory: atlas pages live only while a sprite of theirs does, drop their CPU
// copy once uploaded, and existence checks answer from the manifest without decoding.

#include <gtest/gtest.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "GL.h"
#include "TestTemp.h"
#include "engine/Resources.h"
#include "engine/Texture.h"

using eng::Resources;

namespace {

// Checks texture lifetime and pixel contents through the counters in Resources and Texture:
// resident pages, pending pages, CPU and GPU bytes. Those counters and the async and worker
// switches are shared by the tests, so a test that flips a switch flips it back, and its sprite
// handles release their pages when it ends. The asynchronous tests switch async on just for their
// loads, then call Pump until Pending reaches zero. The two decoding tests leave Resources aside
// and check Texture::Decode on images they write themselves, with stb_image as the reference.
struct TextureMemoryTest : ::testing::Test {
  void SetUp() override { Resources::SetRoot(LUNCHBOX_TEST_RES); }
  void TearDown() override { Resources::SetRoot(LUNCHBOX_TEST_RES); }
};

TEST_F(TextureMemoryTest, ExistenceAndSizeComeFromTheManifestWithoutDecoding) {
  // A sprite still held from elsewhere would keep its page resident and make the second zero below
  // meaningless, so the test stops here if the count is off.
  ASSERT_EQ(Resources::PagesResident(), 0);
  EXPECT_TRUE(Resources::HasSprite("QM/Art/bg_intro"));
  EXPECT_FALSE(Resources::HasSprite("QM/Art/no_such_sprite"));
  auto size = Resources::SpriteSize("QM/Art/b_album");
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(Resources::PagesResident(), 0) << "nothing decoded";

  auto play = Resources::LoadSprite("QM/Art/b_album");
  ASSERT_NE(play, nullptr);
  EXPECT_FLOAT_EQ(play->Size().x, size->x);
  EXPECT_FLOAT_EQ(play->Size().y, size->y);
}

TEST_F(TextureMemoryTest, APageGoesWithItsLastSprite) {
  auto a = Resources::LoadSprite("QM/Art/b_album");
  ASSERT_NE(a, nullptr);
  auto b = Resources::LoadSprite("QM/Art/b_album");
  EXPECT_EQ(a->texture, b->texture) << "one page, decoded once";
  EXPECT_EQ(Resources::PagesResident(), 1);
  // Taken while both handles are alive, so the drop measured after b.reset() includes this page's
  // pixels.
  size_t before = eng::Texture::Totals().cpuBytes;
  a.reset();
  EXPECT_EQ(Resources::PagesResident(), 1) << "still drawn by b";
  b.reset();
  EXPECT_EQ(Resources::PagesResident(), 0);
  EXPECT_LT(eng::Texture::Totals().cpuBytes, before);
}

TEST_F(TextureMemoryTest, UploadedPagesKeepNoCpuCopyButStillAnswerAlpha) {
  if (!EnsureGL()) GTEST_SKIP() << "no offscreen GL";
  auto panel = Resources::LoadSprite("QM/Art/ui_panel");
  ASSERT_NE(panel, nullptr);
  // A reference, not a share in ownership: after panel.reset() it must not be used, which is why
  // the last check reads totals alone.
  auto& tex = *panel->texture;
  ASSERT_FALSE(tex.Pixels().empty());
  eng::TextureTotals before = eng::Texture::Totals();

  // Asking for the GL name is what uploads the page, so the "before" totals and the check for
  // non-empty pixels have to come first.
  EXPECT_NE(tex.GLId(), 0u);
  EXPECT_TRUE(tex.Pixels().empty()) << "freed after upload";
  eng::TextureTotals after = eng::Texture::Totals();
  EXPECT_EQ(after.cpuBytes, before.cpuBytes - size_t(tex.Width()) * tex.Height() * 4);
  EXPECT_EQ(after.gpuBytes, before.gpuBytes + size_t(tex.Width()) * tex.Height() * 4);

  EXPECT_GT(panel->AlphaAt({0, 0}), 0.99f) << "decoded again when asked";
  EXPECT_EQ(panel->AlphaAt({-0.99f, 0.99f}), 0) << "outside the rounded corner";
  panel.reset();
  EXPECT_EQ(eng::Texture::Totals().gpuBytes, before.gpuBytes) << "its GL texture went with it";
}

TEST_F(TextureMemoryTest, AFontAtlasTakesOneByteAPixelOnTheGpuAndNoneInMemory) {
  if (!EnsureGL()) GTEST_SKIP() << "no offscreen GL";
  auto font = Resources::LoadFont("QM/Fonts/LilitaOne SDF");
  ASSERT_NE(font, nullptr);
  auto& atlas = *font->atlas;
  eng::TextureTotals before = eng::Texture::Totals();
  EXPECT_NE(atlas.GLId(), 0u);
  EXPECT_TRUE(atlas.Pixels().empty());
  // There is no factor of 4 here, unlike the RGBA page: a 1024 x 1024 atlas would add 1,048,576
  // bytes, not 4,194,304. The sum holds only if the atlas was not yet uploaded when "before" was
  // taken.
  EXPECT_EQ(eng::Texture::Totals().gpuBytes, before.gpuBytes + size_t(atlas.Width()) * atlas.Height());
}

TEST_F(TextureMemoryTest, AsyncPagesDecodeOnAWorkerAndArriveAtPump) {
  Resources::SetAsync(true);
  auto a = Resources::LoadSprite("QM/Art/b_album");
  auto panel = Resources::LoadSprite("QM/Art/bg_map");
  // Switched off ahead of the assertions, since a failed ASSERT returns from the test and would
  // leave later loads asynchronous.
  Resources::SetAsync(false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(a->texture->IsPending());
  EXPECT_GT(a->texture->Width(), 0) << "its size is known at once";
  EXPECT_EQ(Resources::Pending(), 2);

  // Ends as soon as nothing is pending; after 500 rounds of 10 ms, about 5 seconds, it gives up,
  // so a lost page fails the check below instead of hanging the run.
  for (int i = 0; i < 500 && Resources::Pending() > 0; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Resources::Pump();
  }
  EXPECT_EQ(Resources::Pending(), 0);
  EXPECT_FALSE(a->texture->IsPending());
  EXPECT_EQ(a->texture->Pixels().size(), size_t(a->texture->Width()) * a->texture->Height() * 4);
}

// Without worker threads (the web build) each Pump decodes one page, so a screen switch spreads
// its pages over frames; a page decoded on demand meanwhile is not decoded again.
TEST_F(TextureMemoryTest, WithoutWorkersEachPumpDecodesOnePage) {
  Resources::SetWorkers(false);
  Resources::SetAsync(true);
  auto a = Resources::LoadSprite("QM/Art/b_album");
  auto bg = Resources::LoadSprite("QM/Art/bg_map");
  auto intro = Resources::LoadSprite("QM/Art/bg_intro");
  Resources::SetAsync(false);
  ASSERT_TRUE(a && bg && intro);
  ASSERT_EQ(Resources::Pending(), 3) << "three pages";
  EXPECT_GT(a->AlphaAt({0, 0}), 0.5f);  // decodes its page now
  std::vector<int> pending;
  for (int i = 0; i < 3; i++) {
    Resources::Pump();
    pending.push_back(Resources::Pending());
  }
  Resources::SetWorkers(true);
  // One less after each Pump: the page AlphaAt already decoded still takes a turn of its own. A
  // first value of 1 would mean that two pages left the count in one Pump.
  EXPECT_EQ(pending, (std::vector<int>{2, 1, 0}));
  for (auto* s : {&a, &bg, &intro}) {
    EXPECT_FALSE((*s)->texture->IsPending());
    EXPECT_EQ((*s)->texture->Pixels().size(), size_t((*s)->texture->Width()) * (*s)->texture->Height() * 4);
  }
}

TEST_F(TextureMemoryTest, APixelAskedOfAPendingPageDecodesItAtOnce) {
  Resources::SetAsync(true);
  auto panel = Resources::LoadSprite("QM/Art/ui_panel");
  Resources::SetAsync(false);
  ASSERT_NE(panel, nullptr);
  EXPECT_GT(panel->AlphaAt({0, 0}), 0.99f);
  // No Pump has run yet, so it was AlphaAt itself that ended the pending state.
  EXPECT_FALSE(panel->texture->IsPending());
  for (int i = 0; i < 500 && Resources::Pending() > 0; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Resources::Pump();  // the worker's copy arrives late and is ignored
  }
  EXPECT_GT(panel->AlphaAt({0, 0}), 0.99f);
}

TEST_F(TextureMemoryTest, APrefetchedPageIsHeldUntilItsSpriteIsLoaded) {
  Resources::Prefetch("QM/Art/b_album");
  Resources::Prefetch("QM/Art/no_such_sprite");
  // The unknown name adds no page, hence 1 and not 2.
  EXPECT_EQ(Resources::PagesResident(), 1) << "decoding before anyone asked";
  EXPECT_FALSE(Resources::Async()) << "loads after it are as they were";

  auto a = Resources::LoadSprite("QM/Art/b_album");
  ASSERT_NE(a, nullptr);
  auto b = Resources::LoadSprite("QM/Art/b_album");
  EXPECT_EQ(a->texture, b->texture);
  for (int i = 0; i < 500 && Resources::Pending() > 0; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Resources::Pump();
  }
  EXPECT_FALSE(a->texture->IsPending());
  a.reset();
  b.reset();
  EXPECT_EQ(Resources::PagesResident(), 0) << "the prefetch no longer holds it";
}

// Every kind of 8-bit PNG decodes to the same RGBA pixels, bottom row first, as stb_image
// gives them.
TEST_F(TextureMemoryTest, PngsOfEveryChannelCountDecodeAsStbDoes) {
  // With an odd width, rows of 1, 2 or 3 channels take 37, 74 or 111 bytes, none a multiple of 4,
  // so a decoder that pads rows would show.
  const int w = 37, h = 11;
  auto path = TestTemp("decode.png");
  for (int n = 1; n <= 4; n++) {
    std::vector<uint8_t> src(size_t(w) * h * n);
    // The i / 13 term keeps the pattern from repeating every 256 bytes; the cast wraps, so i = 40
    // gives 280 + 3 = 283, stored as 27.
    for (size_t i = 0; i < src.size(); i++) src[i] = uint8_t(i * 7 + i / 13);
    ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, n, src.data(), w * n));

    int dw = 0, dh = 0;
    std::vector<uint8_t> px = eng::Texture::Decode(path.string(), dw, dh);
    int sw = 0, sh = 0, sn = 0;
    // stb normally returns the top row first; flipping makes the reference match Decode's row
    // order.
    stbi_set_flip_vertically_on_load_thread(1);
    uint8_t* ref = stbi_load(path.c_str(), &sw, &sh, &sn, 4);
    stbi_set_flip_vertically_on_load_thread(0);  // stb's default, for later readers on this thread
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
    EXPECT_TRUE(px == std::vector<uint8_t>(ref, ref + size_t(sw) * sh * 4)) << n << " channel(s)";
    stbi_image_free(ref);
  }

  // A file cut short decodes to nothing rather than to a half picture.
  auto bytes = std::vector<uint8_t>();
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // c is an int so that a 0xFF byte stays distinct from EOF. The whole file is read before "wb"
    // empties it.
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(f);
    f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size() / 2, f);
    std::fclose(f);
  }
  int dw = 0, dh = 0;
  EXPECT_TRUE(eng::Texture::Decode(path.string(), dw, dh).empty());
  std::filesystem::remove(path);
}

// A JPEG decodes bottom row first too, and stb's own reader on the same thread still gives
// pictures top row first afterwards.
TEST_F(TextureMemoryTest, JpegsDecodeBottomRowFirstAndLeaveStbReadingTopFirst) {
  const int w = 16, h = 16;
  std::vector<uint8_t> src(size_t(w) * h * 3, 0);
  // Rows go in top first, so the white half is rows 0 to 7. The edge falls on JPEG's 8-pixel block
  // boundary, so no block mixes both colours; the limits of 40 and 215 leave room for lossy
  // coding.
  std::fill(src.begin(), src.begin() + src.size() / 2, 255);  // the top half white
  auto path = TestTemp("rows.jpg");
  ASSERT_TRUE(stbi_write_jpg(path.c_str(), w, h, 3, src.data(), 95));

  int dw = 0, dh = 0;
  std::vector<uint8_t> px = eng::Texture::Decode(path.string(), dw, dh);
  ASSERT_EQ(px.size(), size_t(w) * h * 4);
  EXPECT_LT(px[0], 40) << "the first row is the bottom one";
  EXPECT_GT(px[size_t(h - 1) * w * 4], 215) << "the last row is the top one";

  int sw = 0, sh = 0, sn = 0;
  // If Decode had left its flip on for this thread, ref[0] would come from the black bottom row.
  uint8_t* ref = stbi_load(path.c_str(), &sw, &sh, &sn, 3);
  ASSERT_NE(ref, nullptr);
  EXPECT_GT(ref[0], 215) << "stb reads the top row first";
  stbi_image_free(ref);
  std::filesystem::remove(path);
}

}  // namespace
