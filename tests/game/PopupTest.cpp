// Popups and toasts driven through the real pointer and frames: stacking and the input layer,
// the back key, closing, the real-time animations, the settings widgets and the toast's life.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Haptic.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Toast.h"
#include "PngFiles.h"
#include "PointerFixture.h"
#include "UI/Btn.h"
#include "UI/Popup.h"
#include "engine/Java.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "java/TestJvm.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the game shell: the button pass first thing every frame.
struct Shell : Component {
  void Update() override {
    Btn::Tick();
    Popup::Tick();
  }
};

struct PopupTest : PointerFixture {
  fs::path dir;
  Node* screen = nullptr;

  void SetUp() override {
    // Sprites at 100 pixels per unit, and a store of our own for the settings.
    dir = fs::temp_directory_path() / ("popup_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "QM/Art");
    for (const char* s : {"ui_toggle_on", "ui_toggle_off"}) Png(s, 220, 100);
    for (const char* s : {"b_music", "b_sound", "b_vibe", "b_ok"}) Png(s, 100, 100);
    Png("ui_ribbon", 500, 100);
    fs::copy(fs::path(LUNCHBOX_TEST_RES) / "QM/Fonts", dir / "QM/Fonts");
    eng::Resources::SetRoot(dir.string());
    eng::Prefs::Open((dir / "prefs").string());
    eng::Prefs::DeleteAll();
    Save::Load();

    PointerFixture::SetUp();
    Btn::Reset();
    Haptic::Reset();
    Node::Create("shell")->Add<Shell>();
    screen = Node::Create("screen");
  }
  void TearDown() override {
    Popup::CloseAll();
    PointerFixture::TearDown();
    eng::Prefs::DeleteAll();
    fs::remove_all(dir);
  }
  // A short silent 16-bit mono WAV.
  void Wav(const std::string& id) {
    fs::create_directories(dir / "QM/Audio");
    std::ofstream f(dir / "QM/Audio" / (id + ".wav"), std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t frames = 441;
    f.write("RIFF", 4), u32(36 + frames * 2), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    u32(44100), u32(44100 * 2), u16(2), u16(16), f.write("data", 4), u32(frames * 2);
    std::vector<char> pcm(frames * 2, 0);
    f.write(pcm.data(), std::streamsize(pcm.size()));
  }
  void Png(const std::string& name, int w, int h) { png::WriteWhite(dir / "QM/Art", name, w, h); }

  // A whole tap at `w`: down, held for a frame, up.
  void Tap(Vec3 w) {
    TouchDown(w);
    Frame();
    TouchUp(w);
  }
  static void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }

  // A renderer by node name under `n`, inactive ones too.
  template <class R>
  static R* Find(Node* n, const std::string& name) {
    std::vector<R*> all;
    n->GetAllInChildren(all, true);
    for (R* r : all)
      if (r->node->name == name) return r;
    return nullptr;
  }
};

}  // namespace

TEST_F(PopupTest, OpenBuildsThePanelOnThePopupsOrders) {
  Popup* p = Popup::Open("Pause", 8, 6, {}, 1.5f);
  EXPECT_EQ(p->node->name, "popup_Pause");
  EXPECT_EQ(p->node->Parent(), Scene::Root());
  EXPECT_EQ(p->layer, 10);
  EXPECT_EQ(p->order, 2000);
  EXPECT_EQ(Btn::TopLayer, 10);
  EXPECT_EQ(Popup::Top(), p);

  EXPECT_EQ(p->dim->sortingOrder, 2000);
  EXPECT_FLOAT_EQ(p->dim->color.a, 0);
  EXPECT_EQ(p->panel->LocalPosition(), Vec3(0, 1.5f, 0));
  EXPECT_FLOAT_EQ(p->panel->LocalScale().x, 0.6f);
  auto* bg = Find<SpriteRenderer>(p->panel, "ui_panel");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->sortingOrder, 2001);
  EXPECT_EQ(bg->drawMode, eng::DrawMode::Sliced);
  EXPECT_EQ(bg->size, Vec2(8, 6));

  // The ribbon is 0.9 of the panel wide, at most 7; the title keeps its size on it.
  auto* ribbon = Find<SpriteRenderer>(p->panel, "ui_ribbon");
  ASSERT_NE(ribbon, nullptr);
  EXPECT_EQ(ribbon->sortingOrder, 2002);
  EXPECT_NEAR(ribbon->node->LocalScale().x * 5, 7, 1e-4);
  EXPECT_NEAR(ribbon->node->LocalPosition().y, 3.05f, 1e-5);
  auto* title = ribbon->node->GetInChildren<TextRenderer>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "Pause");
  EXPECT_EQ(title->sortingOrder, 2003);
  EXPECT_FLOAT_EQ(title->fontSize, 7.5f);
  EXPECT_FLOAT_EQ(title->outlineWidth, 0.22f);
  Frames(30);  // opened: the panel is at scale 1
  EXPECT_NEAR(title->node->LossyScale().x, 1, 1e-4);
  EXPECT_NEAR(title->node->Position().y - ribbon->node->Position().y, 0.12f, 1e-4);

  // Content helpers
  Btn* b = p->Button("b_ok", {0, -1, 0}, 1.2f, {}, "OK", 6, "ok");
  EXPECT_EQ(b->node->Parent(), p->panel);
  EXPECT_EQ(b->layer, 10);
  EXPECT_EQ(b->sr->sortingOrder, 2005);
  EXPECT_EQ(b->label->sortingOrder, 2006);
  EXPECT_EQ(p->Sprite("b_music", {}, 1)->sortingOrder, 2004);
  EXPECT_EQ(p->Sprite("b_music", {}, 1, 7)->sortingOrder, 2007);
  TextRenderer* big = p->Label("Paused", {}, 6, Art::Ink);
  TextRenderer* body = p->Label("Take a break", {}, 4, Art::Ink, false);
  EXPECT_EQ(big->sortingOrder, 2005);
  EXPECT_FLOAT_EQ(big->outlineWidth, 0.2f);
  ASSERT_NE(Art::Title(), nullptr);
  EXPECT_EQ(big->font, Art::Title());
  EXPECT_FLOAT_EQ(body->outlineWidth, 0);
  EXPECT_EQ(body->font, Art::Body());

  // An empty title makes no ribbon.
  Popup* bare = Popup::Open("", 6, 4);
  EXPECT_EQ(Find<SpriteRenderer>(bare->panel, "ui_ribbon"), nullptr);
  EXPECT_EQ(bare->panel->GetInChildren<TextRenderer>(true), nullptr);
}

TEST_F(PopupTest, StackedPopupTakesInputAndClosingGivesItBack) {
  int screenClicks = 0, lowerClicks = 0, upperClicks = 0;
  Btn::Make(
      "b_ok", screen, {3.5f, -8, 0}, 1.2f, [&] { screenClicks++; }, 100, "", 6, "screen");
  Popup* lower = Popup::Open("Pause", 8, 8);
  lower->Button(
      "b_ok", {0, -3, 0}, 1.2f, [&] { lowerClicks++; }, "", 6, "lower");
  Popup* upper = Popup::Open("Sure?", 6, 4);
  upper->Button(
      "b_ok", {0, 1, 0}, 1.2f, [&] { upperClicks++; }, "", 6, "upper");
  Frames(30);

  EXPECT_EQ(upper->layer, 20);
  EXPECT_EQ(upper->order, 2200);
  EXPECT_EQ(upper->dim->sortingOrder, 2200);
  EXPECT_EQ(Btn::Find("upper")->sr->sortingOrder, 2205);
  EXPECT_EQ(Btn::TopLayer, 20);
  EXPECT_EQ(Popup::Top(), upper);

  // Only the top popup answers, even where it does not cover what lies below.
  Tap({0, -3, 0});
  Tap({3.5f, -8, 0});
  Tap({0, 1, 0});
  EXPECT_EQ(lowerClicks, 0);
  EXPECT_EQ(screenClicks, 0);
  EXPECT_EQ(upperClicks, 1);

  upper->Close();
  EXPECT_EQ(Btn::TopLayer, 10);
  EXPECT_EQ(Popup::Top(), lower);
  Tap({0, -3, 0});
  EXPECT_EQ(lowerClicks, 1);
  Seconds(0.3f);
  EXPECT_EQ(Scene::FindTop("popup_Sure?"), nullptr) << "destroyed once faded";

  // A third popup goes where the closed one was.
  Popup* again = Popup::Open("Again", 6, 4);
  EXPECT_EQ(again->layer, 20);
  EXPECT_EQ(again->order, 2200);
  again->Close();

  lower->Close();
  EXPECT_EQ(Btn::TopLayer, 0);
  EXPECT_EQ(Popup::Top(), nullptr);
  Tap({3.5f, -8, 0});
  EXPECT_EQ(screenClicks, 1);
}

// The shell's back key runs Top()->Back(): only the top popup reacts.
TEST_F(PopupTest, BackClosesOnlyTheTopPopupOrRunsItsCallback) {
  int lowerBacks = 0;
  Popup* lower = Popup::Open("Pause", 8, 8, [&] { lowerBacks++; });
  Popup::Open("Settings", 8, 8);

  Popup::Top()->Back();  // no onBack: closes
  EXPECT_EQ(Popup::Top(), lower);
  EXPECT_EQ(lowerBacks, 0);
  EXPECT_EQ(Btn::TopLayer, 10);

  Popup::Top()->Back();  // onBack: only the callback
  EXPECT_EQ(lowerBacks, 1);
  EXPECT_EQ(Popup::Top(), lower);
  EXPECT_EQ(Btn::TopLayer, 10);
  Seconds(0.5f);
  EXPECT_EQ(Scene::FindTop("popup_Settings"), nullptr);
  EXPECT_NE(Scene::FindTop("popup_Pause"), nullptr);
}

// A backdrop tap runs Back only on popups that ask for it; every other popup ignores it, and a
// tap on a stacked popup's backdrop reaches only the top one.
TEST_F(PopupTest, BackdropTapRunsBackOnlyWhereThePopupAsksForIt) {
  struct Case {
    const char* name;
    bool optIn, withOnBack;
    bool closes;
    int backs;
  };
  const Case cases[] = {
      {"asks, closes itself", true, false, true, 0},
      {"asks, own back action", true, true, false, 1},
      {"as given", false, false, false, 0},
      {"as given, own back action", false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Popup* lower = Popup::Open("Lower", 8, 8);
    lower->closeOnBackdrop = true;
    int backs = 0;
    Popup* p = Popup::Open("Top", 6, 4, c.withOnBack ? std::function<void()>([&] { backs++; }) : nullptr);
    p->closeOnBackdrop = c.optIn;
    Seconds(0.5f);

    Tap({0, -7, 0});
    EXPECT_EQ(Popup::Top() != p, c.closes);
    EXPECT_EQ(backs, c.backs);
    EXPECT_NE(Popup::Top(), nullptr) << "the popup below stays";
    Popup::CloseAll();
    Frame();
  }
}

TEST_F(PopupTest, ClosingPopupCannotBeClickedAndClosesOnce) {
  Popup* lower = Popup::Open("Pause", 8, 8);
  int clicks = 0;
  Popup* p = Popup::Open("Exit?", 6, 4);
  Btn* yes = p->Button("b_ok", {0, 0, 0}, 1.2f, [&] {
    clicks++;
    p->Close();
  });
  Frames(30);

  Tap({0, 0, 0});
  Tap({0, 0, 0});  // the popup still shows, shrinking
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(yes->interactable);

  // A second Close does not take the popup below off the stack.
  p->Close();
  EXPECT_EQ(Popup::Top(), lower);
  EXPECT_EQ(Btn::TopLayer, 10);
}

// Pausing stops the game clock; popups open and close on real time regardless.
TEST_F(PopupTest, AnimationsRunOnRealTime) {
  Time::timeScale = 0;
  Popup* p = Popup::Open("Pause", 8, 8);
  Frames(12);
  EXPECT_GT(p->panel->LocalScale().x, 1) << "OutBack overshoots on its way";
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(p->panel->LocalScale().x, 1);
  EXPECT_FLOAT_EQ(p->dim->color.a, 0.55f);

  Ref<Node> node = p->node;
  p->Close();
  EXPECT_EQ(Popup::Top(), nullptr);
  Frames(10);
  ASSERT_TRUE(node);
  EXPECT_LT(p->panel->LocalScale().x, 1);
  EXPECT_LT(p->dim->color.a, 0.55f);
  Seconds(0.15f);
  EXPECT_FALSE(node);
}

// Closed while still growing, the popup shrinks at once rather than finishing its opening.
TEST_F(PopupTest, CloseWhileOpeningShrinksFromWhereItIs) {
  Popup* p = Popup::Open("Pause", 8, 8);
  Frames(3);
  float atClose = p->panel->LocalScale().x;
  float alphaAtClose = p->dim->color.a;
  p->Close();
  Frames(8);
  EXPECT_LT(p->panel->LocalScale().x, atClose);
  EXPECT_LT(p->dim->color.a, alphaAtClose);
}

TEST_F(PopupTest, CloseAllRemovesEveryPopupAtOnce) {
  Popup* closing = Popup::Open("Old", 6, 4);
  closing->Button("b_ok", {}, 1.2f, {}, "", 6, "old");
  closing->Close();
  Popup::Open("Pause", 8, 8);
  Popup* top = Popup::Open("Settings", 8, 8);
  top->Button("b_ok", {}, 1.2f, {}, "", 6, "settings");
  Frames(2);

  Popup::CloseAll();
  EXPECT_EQ(Popup::Top(), nullptr);
  EXPECT_EQ(Btn::TopLayer, 0);
  Frame();
  for (const char* name : {"popup_Old", "popup_Pause", "popup_Settings"})
    EXPECT_EQ(Scene::FindTop(name), nullptr) << name;
  EXPECT_EQ(Btn::Find("settings"), nullptr);

  // The next popup starts the stack afresh.
  EXPECT_EQ(Popup::Open("Next", 6, 4)->layer, 10);
}

// Without an audio device every effect lands on the pool's first source, which tells what
// played last and how loud.
TEST_F(PopupTest, OpenCloseAndToastPlayTheirSounds) {
  for (const char* id : {"ui_popin", "ui_popout", "locked"}) Wav(id);
  auto last = [] {
    const eng::AudioSource& s = Sfx::I()->pool[0];
    return std::pair(s.Clip() ? s.Clip()->Name() : std::string(), s.Volume());
  };
  Popup* p = Popup::Open("Pause", 8, 8);
  EXPECT_EQ(last(), std::pair(std::string("ui_popin"), 0.7f));
  p->Close();
  EXPECT_EQ(last(), std::pair(std::string("ui_popout"), 0.5f));
  Toast::Show("Hi");
  EXPECT_EQ(last(), std::pair(std::string("locked"), 0.6f));
}

// Settings k: 0 music, 1 sound, 2 vibration. Each click flips the record and stores it.
TEST_F(PopupTest, SettingsRowsFlipAndStoreTheSettings) {
  Popup* p = Popup::Open("Settings", 8, 8);
  Save::D().sound = false;
  p->SettingsRows(1.5f);
  Frames(30);

  auto flags = [] {
    const SaveData& d = Save::D();
    return std::vector<bool>{d.music, d.sound, d.vibration};
  };
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(k);
    Btn* b = Btn::Find("toggle_" + std::to_string(k));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->round);
    EXPECT_EQ(b->sfx, "ui_toggle");
    EXPECT_EQ(b->layer, 10);
    EXPECT_NEAR(b->node->Position().y, 1.5f - k * 1.45f, 1e-4);
    EXPECT_NEAR(b->node->Position().x, 1.3f, 1e-4);
    auto* icon = Find<SpriteRenderer>(p->panel, std::vector<std::string>{"b_music", "b_sound", "b_vibe"}[k]);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->sortingOrder, 2004);
    EXPECT_NEAR(icon->node->Position().y, b->node->Position().y, 1e-4);

    bool was = Popup::Get(k);
    EXPECT_EQ(b->sr->sprite, Art::S(was ? "ui_toggle_on" : "ui_toggle_off"));
    std::vector<bool> expect = flags();
    expect[k] = !was;

    Tap(b->node->Position());
    EXPECT_EQ(flags(), expect);
    EXPECT_EQ(b->sr->sprite, Art::S(was ? "ui_toggle_off" : "ui_toggle_on"));
    Save::Load();  // as stored
    EXPECT_EQ(flags(), expect);
  }
}

TEST_F(PopupTest, IconTogglesPaintTheirState) {
  Save::D().music = false;
  Popup* p = Popup::Open("Pause", 8, 8);
  p->IconToggles(-2);
  Frames(30);

  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(k);
    Btn* b = Btn::Find("toggle_" + std::to_string(k));
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->node->Position().x, (k - 1) * 1.75f, 1e-4);
    auto* slash = Find<SpriteRenderer>(b->node, "slash");
    ASSERT_NE(slash, nullptr);
    EXPECT_EQ(slash->sortingOrder, 2007);
    EXPECT_NEAR(slash->node->LossyScale().x, 0.14f, 1e-4);
    EXPECT_NEAR(slash->node->LossyScale().y, 1.2f, 1e-4);
    EXPECT_FLOAT_EQ(slash->node->LocalRotation(), 45);

    auto painted = [&](bool on) {
      EXPECT_EQ(slash->node->ActiveSelf(), !on);
      EXPECT_EQ(b->sr->color, on ? Color(1, 1, 1, 1) : Color(0.62f, 0.6f, 0.66f, 1));
    };
    bool was = Popup::Get(k);
    painted(was);
    Tap(b->node->Position());
    EXPECT_EQ(Popup::Get(k), !was);
    painted(!was);
    Save::Load();
    EXPECT_EQ(Popup::Get(k), !was);
  }
}

#if defined(LUNCHBOX_TEST_JVM)
// Switching vibration on gives a medium sample; switching it off gives none (the button's own
// light tick still comes, as it is given before the setting flips).
TEST_F(PopupTest, VibrationToggleSamplesTheMediumVibration) {
  if (!testjvm::Vm()) GTEST_SKIP() << "the Java VM did not start";
  for (bool rows : {true, false}) {
    SCOPED_TRACE(rows ? "rows" : "icons");
    Save::D().vibration = false;
    Popup* p = Popup::Open("Settings", 8, 8);
    if (rows)
      p->SettingsRows(1.5f);
    else
      p->IconToggles(-2);
    Frames(30);
    Vec3 at = Btn::Find("toggle_2")->node->Position();

    Haptic::Reset();
    testjvm::Reset(25);
    testjvm::AttachActivity();
    Tap(at);
    EXPECT_TRUE(Save::D().vibration);
    EXPECT_EQ(testjvm::Calls(), "getSystemService(vibrator);vibrate(22)");

    testjvm::Reset(25);
    Tap(at);
    EXPECT_FALSE(Save::D().vibration);
    EXPECT_EQ(testjvm::Calls(), "vibrate(12)");
    Popup::CloseAll();
    Frame();
    eng::Java::Detach();
  }
}
#endif

// Toasts

TEST_F(PopupTest, ToastLivesOnRealTimeOnTheCamera) {
  Time::timeScale = 0;
  Toast::Show("Video not ready. Try again!");
  Node* t = Toast::cur.Get();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name, "toast");
  EXPECT_EQ(t->Parent(), Fit::Cam->node);
  EXPECT_EQ(t->LocalPosition(), Vec3(0, Fit::Bottom + 3.2f, 5));
  auto* bg = Find<SpriteRenderer>(t, "toastBg");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->sortingOrder, 4950);
  EXPECT_EQ(bg->size, Vec2(8.6f, 1.25f));
  auto* text = t->GetInChildren<TextRenderer>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Video not ready. Try again!");
  EXPECT_EQ(text->sortingOrder, 4951);
  EXPECT_FLOAT_EQ(text->outlineWidth, 0);
  EXPECT_FLOAT_EQ(t->LocalScale().x, 0.7f);

  Ref<Node> ref = t;
  Seconds(0.1f);
  EXPECT_GT(t->LocalScale().x, 0.8f);
  EXPECT_LT(t->LocalScale().x, 0.9f);
  Seconds(0.1f);
  EXPECT_FLOAT_EQ(t->LocalScale().x, 1);
  Seconds(1.45f);  // still holding
  EXPECT_FLOAT_EQ(t->LocalScale().x, 1);
  Seconds(0.15f);  // shrinking
  ASSERT_TRUE(ref);
  EXPECT_LT(t->LocalScale().x, 1);
  Seconds(0.15f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(Toast::cur);
}

TEST_F(PopupTest, SecondToastReplacesTheFirst) {
  Toast::Show("first");
  Ref<Node> first = Toast::cur;
  Seconds(1.0f);
  Toast::Show("second");
  Ref<Node> second = Toast::cur;
  ASSERT_TRUE(second);
  EXPECT_NE(first.Get(), second.Get());
  Frame();
  EXPECT_FALSE(first) << "gone at once";

  // The second runs its own whole life: the first one's end does not touch it.
  Seconds(1.0f);
  ASSERT_TRUE(second);
  EXPECT_FLOAT_EQ(second->LocalScale().x, 1);
  Seconds(1.0f);
  EXPECT_FALSE(second);
}

TEST_F(PopupTest, ToastWithoutCameraShowsNothing) {
  Toast::Show("first");
  Ref<Node> first = Toast::cur;
  Fit::Cam = nullptr;
  Toast::Show("second");
  EXPECT_FALSE(Toast::cur);
  Frame();
  EXPECT_FALSE(first);
  EXPECT_EQ(Scene::FindTop("toast"), nullptr);
}
