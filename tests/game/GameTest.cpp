// The game shell: screen switches with their fades, the per-frame drive of the view, the back
// key, refits and saving when the app leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Game.h"
#include "Core/GameGo.h"
#include "Core/Save.h"
#include "UI/Btn.h"
#include "UI/Popup.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Screen.h"

namespace {

// The counts live in the fixture, outside the view, so a test can still read them after the view
// that raised them is destroyed.
struct Counts {
  int build = 0, tick = 0, back = 0, relayout = 0;
};

// Every hook writes through c without a null check, so c has to be set before Build runs; Open
// does that in the callback it hands to Game::Go.
struct ViewA : View {
  Counts* c = nullptr;
  void Build() override { c->build++; }
  void Tick() override { c->tick++; }
  void Back() override { c->back++; }
  void Relayout() override { c->relayout++; }
};
struct ViewB : ViewA {};
// Lays out once, from the fit at its build: a mark on each edge of the usable band.
struct Laid : View {
  Node* top = nullptr;
  Node* bottom = nullptr;
  void Build() override {
    top = Node::Create("top", root);
    top->SetLocalPosition({-5, Fit::Top - 0.5f, 0});
    bottom = Node::Create("bottom", root);
    bottom->SetLocalPosition({5, Fit::Bottom + 0.5f, 0});
  }
};
struct Broken : View {
  void Build() override { throw std::runtime_error("no art"); }
};

struct GameTest : testing::Test {
  Counts a, b;
  std::vector<std::string> lines;
  eng::Log::Sink old;

  // The screen size, the log sink and OpenFirstScreen are set before Game is added, so the shell
  // finds them in place from its start.
  void SetUp() override {
    eng::Screen::SetSize(1080, 2400);
    old = eng::Log::SetSink([this](eng::LogLevel, std::string_view s) { lines.emplace_back(s); });
    Game::OpenFirstScreen = [] {};  // no first screen: the test opens its own
    Node* boot = Node::Create("Bootstrap");
    boot->Add<eng::Camera>();
    boot->Add<Game>();
  }
  // The scene goes first, while the sink still points at this fixture. The old sink then returns,
  // since the lambda captures this and must not outlive the test.
  void TearDown() override {
    Scene::Clear();
    eng::Log::SetSink(old);
  }
  // Begins a new input frame, then steps 1/60 s. To press the back key within a frame, a test
  // spells out both calls with the press between them.
  static void Frame() {
    eng::Input::BeginFrame();
    Scene::Step(1.0f / 60);
  }
  template <class T>
  T* Open(bool fade, Counts* c) {
    return Game::Go<T>(fade, [c](T* v) { v->c = c; });
  }
  // Steps until the switch ends and returns the number of frames, 0 when already idle. The limit
  // of 1000 turns a switch that never ends into a failed expectation instead of a hang.
  int FramesUntilIdle() {
    int n = 0;
    while (Game::Busy() && n < 1000) Frame(), n++;
    return n;
  }
};

}  // namespace

TEST_F(GameTest, FirstScreenWithoutFade) {
  auto* v = Open<ViewA>(false, &a);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(Game::Busy()) << "the switch began inside Go";
  EXPECT_EQ(v->node->name, "ViewA");
  EXPECT_FALSE(v->Enabled());
  EXPECT_EQ(FramesUntilIdle(), 1);
  EXPECT_EQ(a.build, 1);
  EXPECT_EQ(Game::I()->current, v);
  EXPECT_EQ(v->root, v->node);
  EXPECT_EQ(Game::I()->fader->color.a, 0);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[QM] screen ViewA"), lines.end());
}

TEST_F(GameTest, FadedSwitchDestroysTheOldScreenAndRefusesASecondGo) {
  auto* first = Open<ViewA>(false, &a);
  FramesUntilIdle();
  // A Ref turns false once its node is destroyed; first itself would dangle by the time the test
  // asks.
  Ref<Node> oldNode = first->node;
  auto* second = Open<ViewB>(true, &b);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Open<ViewB>(true, &b), nullptr) << "a second Go during a switch is refused";
  // Fade out over 0.22 s of real time, even with the game paused.
  Time::timeScale = 0;
  int n = 0;
  while (Game::I()->fader->color.a < 1 && n < 100) Frame(), n++;
  // 0.22 s at 60 frames a second is 13.2 frames, plus one for the start: 14.2, so 13 to 16 frames
  // pass.
  EXPECT_NEAR(n, 1 + 0.22 * 60, 2);
  EXPECT_FALSE(oldNode) << "destroyed at the end of the frame the fade ends";
  EXPECT_EQ(b.build, 0) << "built one frame later";
  int rest = FramesUntilIdle();
  // One frame to build and 0.25 s of fading in, 15 frames, give 16; the wider tolerance accepts 13
  // to 19.
  EXPECT_NEAR(rest, 1 + 0.25 * 60, 3);
  EXPECT_EQ(b.build, 1);
  EXPECT_EQ(Game::I()->fader->color.a, 0);
  EXPECT_EQ(Game::I()->current, second);
}

TEST_F(GameTest, ExceptionInBuildDoesNotBlockTheSwitch) {
  Game::Go<Broken>(true);
  // 30 frames are half a second; a switch left hanging would come back as 1000.
  EXPECT_LT(FramesUntilIdle(), 30);
  EXPECT_EQ(Game::I()->fader->color.a, 0);
  bool logged = false;
  for (auto& l : lines) logged |= l.find("Broken.Build failed: no art") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(GameTest, ViewTicksAndBackOnlyWhenIdle) {
  Open<ViewA>(false, &a);
  // Pressed while the switch is pending. The next line steps directly, since Frame would begin a
  // new input frame first.
  eng::Input::BackKey();
  Scene::Step(1.0f / 60);  // busy this frame: neither tick nor back
  EXPECT_EQ(a.tick, 0);
  EXPECT_EQ(a.back, 0);
  Frame();
  EXPECT_EQ(a.tick, 1);
  eng::Input::BeginFrame();
  eng::Input::BackKey();
  Scene::Step(1.0f / 60);
  EXPECT_EQ(a.back, 1);
  Frame();
  EXPECT_EQ(a.back, 1) << "one press, one Back";
}

TEST_F(GameTest, ResizeRefitsOnceOnTheNextFrame) {
  Open<ViewA>(false, &a);
  FramesUntilIdle();
  Frame();
  EXPECT_EQ(a.relayout, 0);
  eng::Screen::SetSize(1536, 2048);
  Frame();
  EXPECT_EQ(a.relayout, 1);
  EXPECT_FLOAT_EQ(Fit::HalfH, 9.6f);
  Frame();
  EXPECT_EQ(a.relayout, 1);
}

TEST_F(GameTest, AScreenThatDoesNotLayItselfOutAgainStaysWholeInViewAfterATurn) {
  auto* v = Game::Go<Laid>(false);
  FramesUntilIdle();
  // Copied, because the Fit members are static and can change with a refit.
  const float top = Fit::Top, bottom = Fit::Bottom, halfH = Fit::HalfH;
  auto inView = [](Node* n) {
    Vec3 p = n->Position();
    // The visible half width follows from the camera's half height and the window's shape: at
    // 2400x1080 a half height of 9.6 gives 21.3. It must also cover Fit::HalfW, so the band shows
    // in its full width.
    float halfH = Fit::Cam->orthoSize, halfW = halfH * float(Fit::W()) / float(Fit::H());
    return std::abs(p.x) < halfW && std::abs(p.y) < halfH && halfW >= Fit::HalfW;
  };
  // Landscape, a square window, landscape again: each time the marks the screen was built with
  // stay on screen, and the band it was laid out for stays what the fit says.
  for (auto [w, h] : {std::pair{2400, 1080}, {1000, 1000}, {2400, 1080}}) {
    eng::Screen::SetSize(w, h);
    Frame();
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    EXPECT_TRUE(Fit::Holding());
    EXPECT_FLOAT_EQ(Fit::Top, top);
    EXPECT_FLOAT_EQ(Fit::Bottom, bottom);
    EXPECT_TRUE(inView(v->top));
    EXPECT_TRUE(inView(v->bottom));
  }
  // Turned back, it is drawn as it was built.
  eng::Screen::SetSize(1080, 2400);
  Frame();
  EXPECT_FLOAT_EQ(Fit::Cam->orthoSize, halfH);
  EXPECT_FLOAT_EQ(Fit::HalfH, halfH);
  EXPECT_FLOAT_EQ(Fit::Top, top);

  // The next screen lays itself out for the shape it finds.
  eng::Screen::SetSize(2400, 1080);
  // Refits under the old screen first, so that Go starts from a held fit and has to release it.
  Frame();
  auto* next = Game::Go<Laid>(false);
  FramesUntilIdle();
  EXPECT_FALSE(Fit::Holding());
  EXPECT_FLOAT_EQ(Fit::HalfH, 9.6f);
  EXPECT_FLOAT_EQ(Fit::Cam->orthoSize, 9.6f);
  EXPECT_LT(next->top->Position().y, 9.6f);
  EXPECT_GT(next->bottom->Position().y, -9.6f);
}

TEST_F(GameTest, LeavingTheAppWritesTheRecord) {
  // Removed first, so that the key can only come from the pause; the second removal does the same
  // for the quit.
  eng::Prefs::DeleteKey(Save::Key);
  Scene::NotifyAppPause(true);
  EXPECT_TRUE(eng::Prefs::HasKey(Save::Key));
  eng::Prefs::DeleteKey(Save::Key);
  Scene::NotifyAppQuit();
  EXPECT_TRUE(eng::Prefs::HasKey(Save::Key));
}

TEST_F(GameTest, BackKeyReachesOnlyTheTopPopup) {
  Open<ViewA>(false, &a);
  FramesUntilIdle();
  int lowerBacks = 0, topBacks = 0;
  Popup::Open("Lower", 6, 6, [&] { lowerBacks++; });
  Popup::Open("Top", 6, 6, [&] { topBacks++; });
  eng::Input::BeginFrame();
  eng::Input::BackKey();
  Scene::Step(1.0f / 60);
  EXPECT_EQ(topBacks, 1);
  EXPECT_EQ(lowerBacks, 0);
  EXPECT_EQ(a.back, 0) << "the screen's Back is not called in that frame";
}

TEST_F(GameTest, SwitchClosesPopupsAndResetsTheButtonLayer) {
  Open<ViewA>(false, &a);
  FramesUntilIdle();
  Popup::Open("Pause", 6, 6);
  EXPECT_GT(Btn::TopLayer, 0);
  Open<ViewB>(false, &b);
  FramesUntilIdle();
  EXPECT_EQ(Popup::Top(), nullptr);
  EXPECT_EQ(Btn::TopLayer, 0);
}

TEST_F(GameTest, AScreenPastTheMenuEndsTheWarmUpsHoldOnItsPages) {
  Art::Keep("bg_map");
  Art::Keep("b_album");
  // The later counts are relative to what is resident now; minus one and minus two hold only if
  // the two pictures lie on different pages.
  int pages = eng::Resources::PagesResident();
  ASSERT_GE(pages, 2);
  struct UsesAlbumButton : View {
    void Build() override { Art::Spr("b_album", root, {}, 1, 0); }
  };
  Game::Go<UsesAlbumButton>(false);
  FramesUntilIdle();
  EXPECT_EQ(eng::Resources::PagesResident(), pages - 1)
      << "the map's background went, the shown button stayed";
  // With the button's screen gone, one frame completes the destruction before Trim looks for pages
  // no longer in use.
  Game::I()->current->node->Destroy();
  Frame();
  Art::Trim();
  EXPECT_EQ(eng::Resources::PagesResident(), pages - 2);
}
