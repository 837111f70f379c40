// shotdiff <before dir> <after dir> [tolerance [cell]]: compares every PNG or JPEG of the first
// folder with the file of the same name in the second, pixel by pixel on the colour channels,
// and prints per picture how many pixels differ by more than `tolerance` (0 by default) in any
// channel, the largest difference and the mean difference per channel. With `cell` above 1 it
// compares the means of cell x cell squares instead, which takes out JPEG noise and ordered
// dither and keeps what an eye sees. Exits 0 when every picture has its twin, the same size and
// no pixel (or square) beyond the tolerance; 1 otherwise.

#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGB
};

bool Load(const fs::path& path, Picture& out) {
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &out.w, &out.h, &n, 3);
  if (!data) return false;
  out.px.assign(data, data + size_t(out.w) * out.h * 3);
  stbi_image_free(data);
  return true;
}

// The picture as the rounded means of its cell x cell squares (the last partial ones dropped).
Picture Cells(const Picture& p, int cell) {
  if (cell <= 1) return p;
  Picture out;
  out.w = p.w / cell, out.h = p.h / cell;
  out.px.resize(size_t(out.w) * out.h * 3);
  for (int y = 0; y < out.h; y++)
    for (int x = 0; x < out.w; x++)
      for (int k = 0; k < 3; k++) {
        int sum = 0;
        for (int dy = 0; dy < cell; dy++)
          for (int dx = 0; dx < cell; dx++)
            sum += p.px[(size_t(y * cell + dy) * p.w + x * cell + dx) * 3 + k];
        out.px[(size_t(y) * out.w + x) * 3 + k] = (unsigned char)((sum + cell * cell / 2) / (cell * cell));
      }
  return out;
}

bool IsPicture(const fs::path& p) {
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return e == ".png" || e == ".jpg" || e == ".jpeg";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: shotdiff <before dir> <after dir> [tolerance [cell]]\n");
    return 2;
  }
  const fs::path before = argv[1], after = argv[2];
  const int tolerance = argc > 3 ? std::atoi(argv[3]) : 0;
  const int cell = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
  std::vector<fs::path> names;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(before, ec))
    if (e.is_regular_file() && IsPicture(e.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    std::fprintf(stderr, "shotdiff: no pictures in %s\n", before.c_str());
    return 2;
  }

  bool same = true;
  for (const fs::path& name : names) {
    Picture a, b;
    if (!Load(before / name, a) || !Load(after / name, b)) {
      std::printf("%-28s missing or unreadable in one folder\n", name.c_str());
      same = false;
      continue;
    }
    if (a.w != b.w || a.h != b.h) {
      std::printf("%-28s size %dx%d against %dx%d\n", name.c_str(), a.w, a.h, b.w, b.h);
      same = false;
      continue;
    }
    a = Cells(a, cell), b = Cells(b, cell);
    size_t differing = 0;
    int largest = 0;
    double sum = 0;
    for (size_t i = 0; i < a.px.size(); i += 3) {
      int d = 0;
      for (size_t k = 0; k < 3; k++) {
        int c = std::abs(int(a.px[i + k]) - int(b.px[i + k]));
        d = std::max(d, c);
        sum += c;
      }
      largest = std::max(largest, d);
      differing += d > tolerance;
    }
    std::printf("%-28s %dx%d  %zu pixels differ (%.4f%%), largest %d, mean %.4f\n", name.c_str(), a.w, a.h,
                differing, 100.0 * double(differing) / (double(a.w) * a.h), largest,
                sum / double(a.px.size()));
    same &= differing == 0;
  }
  std::printf(same ? "shotdiff: the same\n" : "shotdiff: DIFFERENT\n");
  return same ? 0 : 1;
}
