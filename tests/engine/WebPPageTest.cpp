// Lossless WebP pages (the browser build's): decoded here they give exactly the pixels they were
// made from, bottom row first, and an atlas page stored so loads like a PNG one, at once and on
// a worker (its size read from the file's header first).

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestTemp.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace fs = std::filesystem;

namespace {

constexpr int W = 37, H = 11;

// Rows top first, as a file holds them: every alpha from 0 to 255, colour under transparent
// pixels too (kept, as a lossless page keeps it), and the top row opaque red.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> px(size_t(W) * H * 4);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      uint8_t* p = &px[(size_t(y) * W + x) * 4];
      int i = y * W + x;
      p[0] = uint8_t(i * 7);
      p[1] = uint8_t(i * 13 + y);
      p[2] = uint8_t(255 - i);
      p[3] = uint8_t(i % 256);
      if (y == 0) p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
    }
  return px;
}

std::vector<uint8_t> Lossless(const std::vector<uint8_t>& rgba) {
  WebPConfig config;
  WebPPicture pic;
  EXPECT_TRUE(WebPConfigInit(&config) && WebPConfigLosslessPreset(&config, 6) && WebPPictureInit(&pic));
  config.exact = 1;
  pic.use_argb = 1;
  pic.width = W;
  pic.height = H;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  pic.writer = WebPMemoryWrite;
  pic.custom_ptr = &writer;
  EXPECT_TRUE(WebPPictureImportRGBA(&pic, rgba.data(), W * 4) && WebPEncode(&config, &pic));
  std::vector<uint8_t> out(writer.mem, writer.mem + writer.size);
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&pic);
  return out;
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes, size_t count) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(count));
}

std::vector<uint8_t> BottomFirst(const std::vector<uint8_t>& px) {
  std::vector<uint8_t> out(px.size());
  const size_t row = size_t(W) * 4;
  for (int y = 0; y < H; y++) std::copy_n(&px[size_t(H - 1 - y) * row], row, &out[size_t(y) * row]);
  return out;
}

}  // namespace

TEST(WebPPageTest, DecodesToExactlyItsPixelsBottomRowFirstAndACutFileToNothing) {
  const std::vector<uint8_t> src = Picture();
  const std::vector<uint8_t> file = Lossless(src);
  fs::path path = TestTemp("page.webp");
  Write(path, file, file.size());
  int w = 0, h = 0;
  std::vector<uint8_t> px = eng::Texture::Decode(path.string(), w, h);
  EXPECT_EQ(w, W);
  EXPECT_EQ(h, H);
  EXPECT_TRUE(px == BottomFirst(src)) << "every byte of every pixel, the top row last";

  // Cut short anywhere, its end included: no half picture.
  for (size_t keep : {file.size() - 1, file.size() / 2, size_t(20), size_t(0)}) {
    Write(path, file, keep);
    std::string why;
    EXPECT_TRUE(eng::Texture::Decode(path.string(), w, h, &why).empty()) << keep << " bytes";
    EXPECT_FALSE(why.empty()) << keep << " bytes";
  }
  fs::remove(path);
}

TEST(WebPPageTest, AnAtlasPageStoredAsWebPLoadsAtOnceAndOnAWorker) {
  fs::path root = TestTemp("res");
  fs::create_directories(root / "QM/Art");
  const std::vector<uint8_t> file = Lossless(Picture());
  Write(root / "QM/Art/page0.webp", file, file.size());
  // "top" is the picture's top row (opaque red).
  std::ofstream(root / "QM/Art/atlas.json") << R"({"pages": ["page0.webp"], "sprites": {
      "top": {"page": 0, "rect": [0, 0, 37, 1]}}})";
  const std::string saved = eng::Resources::Root();
  eng::Resources::SetRoot(root.string());

  for (bool async : {false, true}) {
    eng::Resources::SetAsync(async);
    auto top = eng::Resources::LoadSprite("QM/Art/top");
    eng::Resources::SetAsync(false);
    ASSERT_NE(top, nullptr) << "async " << async;
    EXPECT_EQ(top->texture->Width(), W) << "its size from the file's header, before it decodes";
    EXPECT_EQ(top->texture->Height(), H);
    if (async) EXPECT_TRUE(top->texture->IsPending()) << "handed to the decoder, not decoded on the spot";
    for (int i = 0; i < 500 && eng::Resources::Pending() > 0; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      eng::Resources::Pump();
    }
    ASSERT_FALSE(top->texture->IsPending()) << "async " << async;
    const auto& px = top->texture->Pixels();
    ASSERT_EQ(px.size(), size_t(W) * H * 4);
    const uint8_t* red = &px[size_t(H - 1) * W * 4];
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[3], 255);
    EXPECT_EQ(top->AlphaAt({0, 0}), 1.0f);
    EXPECT_EQ(top->texture->AlphaAt(0, H - 2), W % 256) << "the second row's first pixel";
    EXPECT_EQ(top->texture->AlphaAt(1, H - 2), (W + 1) % 256);
  }
  eng::Resources::SetRoot(saved);
  fs::remove_all(root);
}
