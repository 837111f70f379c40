#pragma once
// A level screen built through the game shell on a 1080 x 2400 phone (half height 12, 100 px
// per unit), with a fresh save record, and a resource folder of plain stand-ins so the
// geometry is known: every box 10.2 x 5.1 units, the serving tray 9.9 x 4, food sprites
// 1 x 1, and short constant clips for the sounds the tests listen for. Sounds go through
// OpenAL's loopback device, so Sfx's pool shows what plays and at which pitch. Frames are
// stepped at 60 Hz with touches fed in between; `Perform` plays a BotAct with the finger.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Game.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Stickers.h"
#include "Level/Box.h"
#include "Level/Data.h"
#include "Level/LevelScreen.h"
#include "Mechanics/Mechanics.h"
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
#include "game/ShellBoot.h"

// A step that records what the level screen tells it and answers as configured. Its run lasts
// until `done` is set.
struct ProbeStep : Step {
  bool done = false;
  bool allowPlace = true;  // CanPlace, on top of the default
  bool takeDrops = false;  // OnDrop's answer
  std::vector<Food*> taps, placed, rejected, dropped;
  std::vector<Vec3> worldTaps;

  Seq Run() override {
    co_await Until([this] { return done; });
  }
  void OnTap(Food* f) override { taps.push_back(f); }
  void OnTapWorld(Vec3 p) override { worldTaps.push_back(p); }
  bool CanPlace(Food* f, Slot* s) override { return allowPlace && Step::CanPlace(f, s); }
  void OnPlaced(Food* f) override { placed.push_back(f); }
  void OnRejected(Food* f) override { rejected.push_back(f); }
  bool OnDrop(Food* f, Vec3 p) override {
    (void)p;
    dropped.push_back(f);
    return takeDrops;
  }
};

struct LevelFixture : SaveFixture, FrameSteps {
  std::filesystem::path dir;
  LevelScreen* L = nullptr;

  void SetUp() override {
    SaveFixture::SetUp();
    namespace fs = std::filesystem;
    dir = fs::temp_directory_path() / ("lunchbox_level_" + std::to_string(::getpid()) + "_" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "QM/Art");
    for (auto& e : fs::directory_iterator(SharedArt()))
      fs::create_symlink(e.path(), dir / "QM/Art" / e.path().filename());
    // Loose files only, under a manifest without pages (a missing one is named as missing).
    std::ofstream(dir / "QM/Art/atlas.json") << R"({"pages": [], "sprites": {}})";
    Sounds({"nope", "snap", "hover", "pick", "group_done", "place_soft", "place_juicy", "place_crunch",
            "place_wrap", "tray_in"});
    fs::path fonts = fs::path(LUNCHBOX_TEST_RES) / "QM/Fonts";
    if (fs::exists(fonts)) fs::create_directory_symlink(fonts, dir / "QM/Fonts");
    UseRoot(dir.string());
    eng::Audio::OpenLoopback(Rate, 1);
    Random::Seed(12345);

    BootShell();
    Frame();
  }

  void TearDown() override {
    Scene::Clear();
    std::filesystem::remove_all(dir);
    SaveFixture::TearDown();
  }

  // A white picture "QM/Art/<key>.png" of this test's own: w / 100 x h / 100 world units.
  void Png(const std::string& key, int w, int h) const { png::WriteWhite(dir / "QM/Art", key, w, h); }
  // Stand-in sounds "QM/Audio/<id>.wav" of this test's own, a quiet constant `seconds` long.
  void Sounds(std::initializer_list<const char*> ids, float seconds = 0.05f) const {
    for (const char* id : ids)
      wav::WriteDc(dir / "QM/Audio" / (std::string(id) + ".wav"), 0.1f, seconds, Rate);
  }
  // The stand-in pictures, written once per run; each test's folder links to them.
  static const std::filesystem::path& SharedArt() {
    static struct Folder {
      std::filesystem::path path =
          std::filesystem::temp_directory_path() / ("lunchbox_level_art_" + std::to_string(::getpid()));
      Folder() {
        std::filesystem::create_directories(path);
        for (int n = 1; n <= LevelData::Count; n++) {
          png::WriteWhite(path, Boxes::Body(n), 1020, 510);
          png::WriteWhite(path, Boxes::Lid(n), 1020, 510);
          png::WriteWhite(path, Boxes::LidMini(n), 256, 128);
        }
        png::WriteWhite(path, "tray_serving", 990, 400);
        png::WriteWhite(path, "ui_shelf", 1040, 400);
        png::WriteWhite(path, "ui_panel", 200, 200);
        for (const char* s : {"b_pill_lime", "b_pill_purple"}) png::WriteWhite(path, s, 300, 100);
        for (const char* s : {"b_pause", "b_tick", "b_replay", "b_home", "b_music", "b_sound", "b_vibe"})
          png::WriteWhite(path, s, 100, 100);
        for (int i = 0; i < Stickers::Total; i++) png::WriteWhite(path, Stickers::Id(i), 100, 100);
        for (const std::string& food : Foods::All()) png::WriteWhite(path, Foods::Sprite(food), 100, 100);
        for (const char* s : {"v_strawberry_dusty", "v_orange_dusty", "v_orange_unpeeled", "v_orange_peeled",
                              "v_bread_plain", "v_biscuit_plain"})
          png::WriteWhite(path, s, 100, 100);
      }
      ~Folder() { std::filesystem::remove_all(path); }
    } folder;
    return folder.path;
  }

  // Opens level n through the shell and waits until it is built. With `ownSteps` the level's
  // flow is stopped and the box has finished popping in, so a test can run its own steps.
  LevelScreen* Open(int n, bool ownSteps = true) {
    Game::PlayingLevel = n;
    L = Game::Go<LevelScreen>(false);
    EXPECT_NE(L, nullptr);
    for (int i = 0; i < 100 && Game::Busy(); i++) Frame();
    if (ownSteps) {
      L->flow.Stop();
      Frames(40);
    }
    return L;
  }
  // Starts `s` as the current step, as the flow would.
  template <class S>
  S* Start(std::unique_ptr<S> s) {
    S* raw = s.get();
    L->StartSeq(L->RunStep(std::move(s)));
    return raw;
  }
  ProbeStep* Probe() { return Start(std::make_unique<ProbeStep>()); }
  // The factory's step for `t` started as the current step, `settle` seconds on. Null (a
  // failure noted) when the factory made no T.
  template <class T>
  T* RunTray(const TrayDef& t, float settle = 1) {
    std::unique_ptr<Step> s = Mechanics::Make(t);
    T* tray = dynamic_cast<T*>(s.get());
    EXPECT_NE(tray, nullptr) << "the factory's step for " << MechName(t.mech);
    Start(std::move(s));
    Seconds(settle);
    return tray;
  }

  // A pickable piece of `food` resting at world point `at`, 1.6 units on its larger side.
  Food* Piece(const std::string& food, Vec3 at, int order = 35) {
    Food* f = Food::Make(food, Foods::Sprite(food), L->work, at, 1.6f, Mech::Drag, order);
    L->pickables.push_back(f);
    return f;
  }
  // Puts a piece into every free place of `food` but the first `keepFree`.
  void Fill(const std::string& food, int keepFree = 0) {
    std::vector<Slot*> free;
    for (auto& s : L->box->slots)
      if (s->food == food && s->Free()) free.push_back(s.get());
    for (size_t i = size_t(keepFree); i < free.size(); i++)
      L->PlaceIn(Food::Make(food, Foods::Sprite(food), L->work, free[i]->pos, 1, Mech::Drag, 35), free[i]);
  }
  Group* GroupOf(const std::string& food) const {
    for (auto& g : L->box->groups)
      if (g->food == food) return g.get();
    return nullptr;
  }

  // The finger, in world coordinates, one event per frame.
  static void Down(Vec3 w) {
    Frame([&] { eng::Input::TouchDown(1, Px(w)); });
  }
  static void Move(Vec3 w) {
    Frame([&] { eng::Input::TouchMove(1, Px(w)); });
  }
  static void Up(Vec3 w) {
    Frame([&] { eng::Input::TouchUp(1, Px(w)); });
  }
  static void Tap(Vec3 w) {
    Down(w);
    Up(w);
  }

  // Picks `f` up at its centre and carries it until it rests at `p` (nothing pulling it aside),
  // then lets go. Returns where the piece was released.
  Vec3 DropAt(Food* f, Vec3 p) const {
    Vec3 start = f->node->Position();
    Down(start);
    Move(start + Vec3{0, 0.3f, 0});  // the drag begins
    // The piece rides 0.6 above the finger, keeping 0.35 of where it was grabbed.
    Vec3 finger = p - Vec3{0, 0.6f, 0} - L->dragOffset * 0.35f;
    for (int i = 1; i <= 10; i++) Move(eng::Lerp(start, finger, i / 10.0f));
    Frames(40);
    Vec3 released = f->node->Position();
    Up(finger);
    return released;
  }

  // Plays `a` with the finger the way the autoplay bot does: press, carry with in-out easing,
  // rest, release.
  static void Perform(const BotAct& a) {
    switch (a.kind) {
      case Food::K::Tap:
        Down(a.a);
        Frames(4);
        Up(a.a);
        break;
      case Food::K::Hold:
        Down(a.a);
        Seconds(a.time);
        Up(a.a);
        break;
      case Food::K::Drag: {
        Down(a.a);
        Frames(2);
        int n = std::max(1, int(std::lround(a.time * 60)));
        for (int i = 1; i <= n; i++) {
          float t = float(i) / n;
          float e = t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
          Move(eng::Lerp(a.a, a.b, e));
        }
        Frames(6);
        Up(a.b);
        break;
      }
      default: Frame(); return;
    }
    Frames(2);
  }

  // Plays the bot's answers with the finger until no place of `food` is free (or `maxActions`
  // were taken), then lets the tray leave. Returns the actions taken.
  int PlayOut(const std::string& food, int maxActions = 40) const {
    int n = 0;
    for (int guard = 0; n < maxActions && guard < 2000 && L->box->AnyFree(food); guard++) {
      BotAct a = L->BotNext();
      if (a.IsNone()) {
        Frame();
        continue;
      }
      Perform(a);
      n++;
    }
    Seconds(1);
    return n;
  }
  // Every place of `food` is filled, and each piece of `from` lies in a place of its own.
  static void ExpectPackedOnceEach(const Box& box, const std::string& food,
                                   const std::vector<Ref<Food>>& from) {
    EXPECT_EQ(box.AnyFree(food), nullptr);
    std::set<const Slot*> seen;
    for (const Ref<Food>& r : from) {
      Food* f = r.Get();
      ASSERT_NE(f, nullptr) << "a piece was lost";
      EXPECT_TRUE(f->placed);
      ASSERT_NE(f->slot, nullptr);
      EXPECT_EQ(f->slot->item.Get(), f);
      EXPECT_TRUE(seen.insert(f->slot).second) << "two pieces in one place";
    }
  }

  // Real seconds of the last play of sound `id`, or -1 when it never played.
  static double LastPlay(const std::string& id) {
    auto& plays = Sfx::I()->lastPlay;
    auto it = plays.find(id);
    return it == plays.end() ? -1 : it->second;
  }
  // Particles in flight at sorting order `order`.
  static int Particles(int order) {
    int n = 0;
    for (const Fx::P& p : Fx::Live())
      if (p.r && p.r->sortingOrder == order) n++;
    return n;
  }
};
