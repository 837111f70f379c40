// bake web: the resource folder for the browser build. A copy of the baked folder in which every
// atlas page that is smaller as lossless WebP is stored so (the browser decodes it with its own
// decoder); the manifests name the new files. The fonts' distance atlases too (the game finds a
// font's .webp where its .png is missing). Each WebP page is decoded again here and must give
// exactly the PNG's pixels, every byte of every pixel, or the step fails. --report writes, per
// page, both sizes and a checksum of its pixels (the browser test reads a page back and compares).

#include <webp/decode.h>
#include <webp/encode.h>

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Art.h"
#include "Bake.h"

namespace bake {

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// FNV-1a over the RGBA bytes, bottom row first: the order a GL read-back of the page gives.
uint32_t PixelSum(const uint8_t* rgba, int w, int h) {
  uint32_t sum = 2166136261u;
  const size_t row = size_t(w) * 4;
  for (int y = h - 1; y >= 0; y--)
    for (size_t i = 0; i < row; i++) sum = (sum ^ rgba[size_t(y) * row + i]) * 16777619u;
  return sum;
}

struct Page {
  fs::path png;        // in the baked folder
  fs::path to;         // the folder it goes to
  std::string folder;  // under QM/Art, "" for the full-size set
  bool font = false;
  std::string name;  // as the manifest names it now
  int w = 0, h = 0;
  size_t pngBytes = 0, webpBytes = 0;
  uint32_t sum = 0;
  bool webp = false;
  std::string error;
};

// Lossless, `exact` so that even the colour under transparent pixels stays; the slowest preset
// packs the tightest and is the baker's time, not the player's.
std::vector<uint8_t> Encode(const uint8_t* rgba, int w, int h) {
  WebPConfig config;
  WebPPicture pic;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 9) || !WebPPictureInit(&pic)) return {};
  config.exact = 1;
  pic.use_argb = 1;
  pic.width = w;
  pic.height = h;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  pic.writer = WebPMemoryWrite;
  pic.custom_ptr = &writer;
  bool ok = WebPPictureImportRGBA(&pic, rgba, w * 4) && WebPEncode(&config, &pic);
  std::vector<uint8_t> out;
  if (ok) out.assign(writer.mem, writer.mem + writer.size);
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&pic);
  return out;
}

// Converts one page into its folder of the web copy.
void Convert(Page& p) {
  const fs::path& dir = p.to;
  std::vector<uint8_t> png = ReadAll(p.png);
  p.pngBytes = png.size();
  int n = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> px(
      stbi_load_from_memory(png.data(), int(png.size()), &p.w, &p.h, &n, 4), stbi_image_free);
  if (!px) {
    p.error = "cannot read " + p.png.string();
    return;
  }
  p.sum = PixelSum(px.get(), p.w, p.h);
  std::vector<uint8_t> webp = Encode(px.get(), p.w, p.h);
  int dw = 0, dh = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> back(
      webp.empty() ? nullptr : WebPDecodeRGBA(webp.data(), webp.size(), &dw, &dh), WebPFree);
  if (!back || dw != p.w || dh != p.h || std::memcmp(back.get(), px.get(), size_t(p.w) * p.h * 4) != 0) {
    p.error = p.png.string() + ": the WebP does not decode to the same pixels";
    return;
  }
  p.webp = webp.size() < png.size();
  p.webpBytes = webp.size();
  p.name = p.webp ? p.png.stem().string() + ".webp" : p.png.filename().string();
  std::error_code ec;
  if (p.webp && (!WriteAll(dir / p.name, webp) || !fs::remove(dir / p.png.filename(), ec)))
    p.error = "cannot write " + (dir / p.name).string();
}

}  // namespace

int BakeWeb(const Args& args) {
  if (!args.Has("out") || !args.Has("web")) {
    Fail("web: needs --out <res dir> and --web <web res dir>");
    return 2;
  }
  const fs::path res = args.Get("out"), web = args.Get("web");
  const fs::path art = res / "QM" / "Art";
  std::error_code ec;
  if (!fs::exists(art / "atlas.json")) {
    Fail("web: no atlas in " + art.string() + " (bake art first)");
    return 1;
  }
  // A copy of it all; the pages that shrink are then swapped for their WebP.
  fs::remove_all(web, ec);
  fs::create_directories(web, ec);
  if (!ec) fs::copy(res / "QM", web / "QM", fs::copy_options::recursive, ec);
  if (ec) {
    Fail("web: cannot copy " + res.string() + " to " + web.string() + ": " + ec.message());
    return 1;
  }

  // The full-size manifest and one per set.
  nlohmann::json top = nlohmann::json::parse(std::ifstream(art / "atlas.json"), nullptr, false);
  if (top.is_discarded() || !top.contains("pages")) {
    Fail("web: cannot read " + (art / "atlas.json").string());
    return 1;
  }
  std::vector<std::string> folders{""};
  for (const auto& s : top.value("sets", nlohmann::json::array())) folders.push_back(s.value("folder", ""));
  std::vector<nlohmann::json> manifests;
  std::vector<Page> pages;
  for (const std::string& folder : folders) {
    fs::path from = folder.empty() ? art : art / folder;
    nlohmann::json m =
        folder.empty() ? top : nlohmann::json::parse(std::ifstream(from / "atlas.json"), nullptr, false);
    if (m.is_discarded() || !m.contains("pages")) {
      Fail("web: cannot read " + (from / "atlas.json").string());
      return 1;
    }
    for (const auto& name : m["pages"]) {
      Page p;
      p.png = from / name.get<std::string>();
      p.to = web / "QM" / "Art" / folder;
      p.folder = folder;
      pages.push_back(std::move(p));
    }
    manifests.push_back(std::move(m));
  }
  const size_t artPages = pages.size();
  for (const auto& e : fs::directory_iterator(res / "QM" / "Fonts", ec))
    if (e.path().extension() == ".png") {
      Page p;
      p.png = e.path();
      p.to = web / "QM" / "Fonts";
      p.font = true;
      pages.push_back(std::move(p));
    }

  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  for (unsigned t = 0; t < threads; t++)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < pages.size();) Convert(pages[i]);
    });
  for (auto& w : workers) w.join();

  nlohmann::json report = nlohmann::json::array();
  size_t pngTotal[2] = {}, webTotal[2] = {};
  for (const Page& p : pages) {
    if (!p.error.empty()) {
      Fail("web: " + p.error);
      return 1;
    }
    pngTotal[p.font] += p.pngBytes;
    webTotal[p.font] += p.webp ? p.webpBytes : p.pngBytes;
    report.push_back({{"folder", p.folder},
                      {"font", p.font},
                      {"file", p.name},
                      {"w", p.w},
                      {"h", p.h},
                      {"png", p.pngBytes},
                      {"webp", p.webpBytes},
                      {"sum", p.sum}});
  }
  size_t at = 0;
  for (size_t f = 0; f < folders.size(); f++) {
    nlohmann::json& m = manifests[f];
    for (auto& name : m["pages"]) name = pages[at++].name;
    fs::path to = web / "QM" / "Art" / folders[f] / "atlas.json";
    if (!(std::ofstream(to) << m.dump())) {
      Fail("web: cannot write " + to.string());
      return 1;
    }
  }
  if (args.Has("report") && !(std::ofstream(args.Get("report")) << report.dump(1))) {
    Fail("web: cannot write " + args.Get("report"));
    return 1;
  }
  std::printf("web: %zu atlas pages, %zu bytes as PNG, %zu as shipped; fonts %zu, %zu\n", artPages,
              pngTotal[0], webTotal[0], pngTotal[1], webTotal[1]);
  return 0;
}

}  // namespace bake
