// The web page's first package (src/web/first-package.txt): from its files alone, in either art
// set, the intro plays through and the loading screen comes up with nothing missing, and the
// loading screen waits for the rest of the data before it warms the menu's pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Fit.h"
#include "Screens/Intro.h"
#include "Screens/LoadingScreen.h"
#include "Screens/MenuScreen.h"
#include "engine/Platform.h"
#include "game/LaunchFixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path Res = LUNCHBOX_TEST_RES;

nlohmann::json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

// A pattern of the list ("QM/Fonts/LilitaOne SDF.*") as a regular expression.
std::regex Glob(const std::string& pattern) {
  std::string re;
  for (char c : pattern) {
    if (c == '*')
      re += ".*";
    else if (std::string(".+?^$()[]{}|\\").find(c) != std::string::npos)
      re += std::string("\\") + c;
    else
      re += c;
  }
  return std::regex(re);
}

// The files of the first package for the art set of a screen `artWidth` pixels wide, as paths
// under res/: what the page's packer puts there.
std::set<std::string> FirstFiles(int artWidth) {
  std::vector<std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(Res))
    if (e.is_regular_file()) all.push_back(fs::relative(e.path(), Res).generic_string());

  nlohmann::json top = ReadJson(Res / "QM/Art/atlas.json");
  std::string dir = "QM/Art/";
  int best = INT32_MAX;
  for (auto& s : top.value("sets", nlohmann::json::array()))
    if (artWidth <= s["upTo"].get<int>() && s["upTo"].get<int>() < best)
      best = s["upTo"].get<int>(), dir = "QM/Art/" + s["folder"].get<std::string>() + "/";
  nlohmann::json manifest = ReadJson(Res / dir / "atlas.json");

  std::set<std::string> out{"QM/Art/atlas.json", dir + "atlas.json"};
  std::ifstream list(fs::path(LUNCHBOX_SOURCE_DIR) / "src/web/first-package.txt");
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream words(line);
    std::string kind, name;
    words >> kind;
    std::getline(words >> std::ws, name);
    if (kind == "sprite") {
      EXPECT_TRUE(manifest["sprites"].contains(name)) << name << " is not in " << dir;
      if (!manifest["sprites"].contains(name)) continue;
      std::string page = manifest["pages"][manifest["sprites"][name]["page"].get<int>()];
      out.insert(dir + page);
    } else if (kind == "sound" || kind == "file") {
      std::regex re = kind == "file" ? Glob(name) : std::regex("QM/Audio/" + name + "(_[2-6])?\\.[a-z0-9]+");
      for (const std::string& f : all)
        if (std::regex_match(f, re)) out.insert(f);
    }
  }
  return out;
}

struct FirstPackageTest : LaunchFixture {
  float arrived = 0;

  void SetUp() override {
    LaunchFixture::SetUp();
    fs::remove(dir / "QM/Fonts");  // only what the package holds
    eng::Platform::dataArrived = [this] { return arrived; };
  }
  void TearDown() override {
    eng::Platform::dataArrived = nullptr;
    LaunchFixture::TearDown();
  }
  // Links these files of the baked folder into the test's own.
  void Place(const std::set<std::string>& files) const {
    for (const std::string& f : files) {
      fs::create_directories((dir / f).parent_path());
      if (!fs::exists(dir / f)) fs::create_symlink(Res / f, dir / f);
    }
  }
  std::vector<std::string> MissingLines() const {
    std::vector<std::string> out;
    for (const Line& l : lines)
      if (l.text.find("missing") != std::string::npos) out.push_back(l.text);
    return out;
  }
};

}  // namespace

TEST_F(FirstPackageTest, TheIntroAndTheLoadingScreenNeedNothingElseAndTheMenuWaitsForTheRest) {
  if (!fs::exists(Res / "QM/Art/atlas.json")) GTEST_SKIP() << "no baked resources";
  struct Case {
    int w, h;
  };
  // A phone's small art and a big tablet's full-size art.
  for (Case c : {Case{720, 1280}, Case{1536, 2048}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Scene::Clear();
    lines.clear();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::set<std::string> first = FirstFiles(Fit::ArtWidth(c.w, c.h));
    Place(first);
    UseRoot(dir.string());
    eng::Resources::SetScreenWidth(Fit::ArtWidth(c.w, c.h));
    arrived = 0;

    Boot(c.w, c.h);
    Open<IntroScreen>();
    for (int i = 0; i < 900 && !Current<LoadingScreen>(); i++) Frame();
    ASSERT_NE(Current<LoadingScreen>(), nullptr) << "the intro plays through";
    Frames(240);
    LoadingScreen* L = Current<LoadingScreen>();
    ASSERT_NE(L, nullptr) << "the loading screen waits for the rest";
    EXPECT_LT(L->p, 0.1f);
    arrived = 0.6f;
    Frames(60);
    EXPECT_NEAR(L->p, 0.3f, 0.01f) << "the bar shows the download";
    EXPECT_EQ(MissingLines(), std::vector<std::string>{});
    EXPECT_EQ(eng::Resources::Missing(), std::vector<std::string>{});

    // The rest comes in: everything else of the baked folder.
    std::set<std::string> rest;
    for (const auto& e : fs::recursive_directory_iterator(Res))
      if (e.is_regular_file()) rest.insert(fs::relative(e.path(), Res).generic_string());
    Place(rest);
    arrived = 1;
    for (int i = 0; i < 600 && !Current<MenuScreen>(); i++) Frame();
    EXPECT_NE(Current<MenuScreen>(), nullptr);
    EXPECT_EQ(MissingLines(), std::vector<std::string>{});
  }
}
