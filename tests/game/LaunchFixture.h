#pragma once
// The screens of a launch (intro, loading) built through the game shell on a chosen screen,
// with a fresh save record and a resource folder of this test's own: plain white pictures of
// known sizes for the sprites a test names (written once per run and linked), short constant
// clips for the sounds it listens for, and the baked fonts. Everything else is missing. Sounds go through
// OpenAL's loopback device, so Sfx records what played. The log is kept with the frame of every line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Bot/Bot.h"
#include "Core/Ads.h"
#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Game.h"
#include "Core/GameGo.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Level/Data.h"
#include "UI/Btn.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/WavFiles.h"
#include "game/FrameSteps.h"
#include "game/PngFiles.h"
#include "game/ResourceRoot.h"
#include "game/SaveFixture.h"

struct LaunchFixture : SaveFixture, FrameSteps {
  struct Line {
    int frame;
    std::string text;
  };
  std::filesystem::path dir;
  std::vector<Line> lines;

  void SetUp() override {
    SaveFixture::SetUp();
    namespace fs = std::filesystem;
    dir = fs::temp_directory_path() / ("lunchbox_launch_" + std::to_string(::getpid()) + "_" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "QM/Art");
    fs::path fonts = fs::path(LUNCHBOX_TEST_RES) / "QM/Fonts";
    if (fs::exists(fonts)) fs::create_directory_symlink(fonts, dir / "QM/Fonts");
    UseRoot(dir.string());
    eng::Audio::OpenLoopback(Rate, 1);
    Random::Seed(12345);
    eng::Log::SetSink([this](eng::LogLevel, std::string_view s) {
      lines.push_back({Time::frameCount, std::string(s)});
    });
    Game::OpenFirstScreen = [] {};  // no first screen: the test opens its own
  }

  void TearDown() override {
    Scene::Clear();
    std::filesystem::remove_all(dir);
    SaveFixture::TearDown();
  }

  // The bootstrap node on a w x h screen, and its first frame.
  void Boot(int w = 1080, int h = 2400) {
    eng::Screen::SetSize(w, h);
    Node* boot = Node::Create("Bootstrap");
    boot->Add<eng::Camera>();
    boot->Add<Game>();
    Frame();
  }
  // Opens the first screen as the shell does (no fade) and waits until it is built.
  template <class T>
  T* Open() {
    T* v = Game::Go<T>(false);
    EXPECT_NE(v, nullptr);
    for (int i = 0; i < 10 && Game::Busy(); i++) Frame();
    return v;
  }

  // Stand-in "QM/Art/<key>.png" for each key: a white picture of the size the stand-in table
  // gives (pixels; 100 to a world unit, pivot centred).
  void Link(std::initializer_list<std::string> keys) const {
    for (const std::string& key : keys) {
      std::filesystem::path link = dir / "QM/Art" / (key + ".png");
      if (!std::filesystem::exists(link)) std::filesystem::create_symlink(Shared(key), link);
    }
  }
  void Unlink(const std::string& key) const { std::filesystem::remove(dir / "QM/Art" / (key + ".png")); }
  // The shared picture of `key`, written on first use in this run.
  static std::filesystem::path Shared(const std::string& key) {
    static const std::map<std::string, std::pair<int, int>> sizes = {
        {"bg_loading", {1080, 2400}},   {"bg_intro", {1400, 2400}},     {"ui_logo", {880, 460}},
        {"ui_mascot_wink", {520, 540}}, {"ui_mascot_jump", {520, 600}}, {"ui_mascot_wave", {520, 540}},
        {"ui_bar_track", {300, 60}},    {"ui_bar_fill", {300, 60}},     {"f_pinkdonut", {277, 228}},
        {"fx_glow", {300, 300}},        {"mascot_frame", {520, 620}},
    };
    static struct Folder {
      std::filesystem::path path =
          std::filesystem::temp_directory_path() / ("lunchbox_launch_art_" + std::to_string(::getpid()));
      Folder() { std::filesystem::create_directories(path); }
      ~Folder() { std::filesystem::remove_all(path); }
    } folder;
    // The walk and idle frames all share one picture.
    bool frame = key.rfind("mw_", 0) == 0 || key.rfind("mi_", 0) == 0;
    std::string name = frame ? "mascot_frame" : key;
    std::filesystem::path file = folder.path / (name + ".png");
    if (!std::filesystem::exists(file)) {
      auto it = sizes.find(name);
      EXPECT_NE(it, sizes.end()) << "no stand-in size for " << key;
      auto [w, h] = it == sizes.end() ? std::pair{100, 100} : it->second;
      png::WriteWhite(file, w, h);
    }
    return file;
  }
  void Sound(const std::string& id) const {
    wav::WriteDc(dir / "QM/Audio" / (id + ".wav"), 0.1f, 0.05f, Rate);
  }

  // A touch that goes down in one frame and up in the next.
  static void Tap() {
    Frame([] { eng::Input::TouchDown(1, {540, 1200}); });
    Frame([] { eng::Input::TouchUp(1, {540, 1200}); });
  }

  // The current view as a T, or null.
  template <class T>
  static T* Current() {
    Game* g = Game::I();
    return g ? dynamic_cast<T*>(g->current) : nullptr;
  }
  // Frames of the log lines equal to `text`.
  std::vector<int> FramesOf(const std::string& text) const {
    std::vector<int> out;
    for (const Line& l : lines)
      if (l.text == text) out.push_back(l.frame);
    return out;
  }
};
