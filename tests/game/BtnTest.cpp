// Buttons driven through the real pointer: building and hit areas, press feedback, clicks on
// release, layers, buttons that must not answer, and the click's sound and vibration.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Core/Art.h"
#include "Core/Haptic.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "PngFiles.h"
#include "PointerFixture.h"
#include "UI/Btn.h"
#include "engine/Resources.h"
#include "java/TestJvm.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the game shell: the button pass first thing every frame.
struct Shell : Component {
  // What the button pass returned in the latest frame. The tests read it as "the buttons took the
  // pointer", which stays true through a hold and in the frame of the release.
  bool last = false;
  void Update() override { last = Btn::Tick(); }
};

// Every test gets its own sprite and sound files, a shell that runs the button pass, and an empty
// screen node to hang buttons on. The files come first in SetUp, since the buttons look their
// sprites up by name under this root.
struct BtnTest : PointerFixture {
  fs::path dir;
  Shell* shell = nullptr;
  Node* root = nullptr;
  // The player's settings as they were before the test. SetUp swaps them for true, so the sound
  // and vibration checks don't depend on what was saved, and TearDown puts them back.
  bool sound = true, vibration = true;

  void SetUp() override {
    // Sprites at 100 pixels per unit: a 0.6 icon, a 3 x 1 pill, a 2 x 2 square.
    dir = fs::temp_directory_path() / ("btn_test_" + std::to_string(::getpid()));
    // The process id in the folder name keeps test processes that run side by side from writing
    // over or removing each other's files.
    fs::create_directories(dir / "QM/Art");
    Png("icon", 60, 60);
    Png("pill", 300, 100);
    Png("square", 200, 200);
    fs::create_directories(dir / "QM/Audio");
    Wav("ui_tap");
    Wav("pop");
    eng::Resources::SetRoot(dir.string());
    sound = std::exchange(Save::D().sound, true);
    vibration = std::exchange(Save::D().vibration, true);

    PointerFixture::SetUp();
    // The button list and TopLayer are static and outlive a test, so each test starts by resetting
    // them, before any button is made.
    Btn::Reset();
    shell = Node::Create("shell")->Add<Shell>();
    root = Node::Create("screen");
  }
  void TearDown() override {
    PointerFixture::TearDown();
    Save::D().sound = sound;
    Save::D().vibration = vibration;
    fs::remove_all(dir);
  }
  void Png(const std::string& name, int w, int h) { png::WriteWhite(dir / "QM/Art", name, w, h); }

  // A short silent 16-bit mono clip.
  void Wav(const std::string& name) {
    // Copies the value's bytes as they lie in memory. WAV fields are little-endian, so this relies
    // on a little-endian host.
    auto u32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream f(dir / "QM/Audio" / (name + ".wav"), std::ios::binary);
    const uint32_t frames = 441;
    f.write("RIFF", 4);
    // The RIFF size counts everything after its own first 8 bytes: 36 bytes of header plus 441
    // frames of 2 bytes, 36 + 882 = 918.
    u32(f, 36 + frames * 2);
    f.write("WAVEfmt ", 8);
    u32(f, 16);
    u16(f, 1);  // PCM
    u16(f, 1);  // mono
    u32(f, 44100);
    // Bytes per second: 44100 mono frames of 2 bytes each. The next two fields, 2 bytes per frame
    // and 16 bits per sample, must agree with it.
    u32(f, 44100 * 2);
    u16(f, 2);
    u16(f, 16);
    f.write("data", 4);
    u32(f, frames * 2);
    for (uint32_t i = 0; i < frames; i++) u16(f, 0);
  }

  // A button counting its clicks into `clicks`.
  Btn* Make(const std::string& sprite, Vec3 pos, float size, int& clicks, const std::string& id = "") {
    // The click handler holds `clicks` by reference, so the caller's counter must outlive any
    // click on this button. An empty id makes the button take the sprite's name as its id.
    return Btn::Make(
        sprite, root, pos, size, [&clicks] { clicks++; }, 100, "", 6, id);
  }
  // A whole tap at `w`: down, held for a frame, up.
  void Tap(Vec3 w) {
    // TouchDown and TouchUp each run a frame of their own, which is why tests can check the result
    // straight after them.
    TouchDown(w);
    Frame();
    TouchUp(w);
  }
};

}  // namespace

// For the round cases Contains compares the distance from the centre with half the hit size. The
// icon's radius is 0.55, so (0.4, 0.4) at distance 0.566 is outside, though a square of that size
// would hold it. For the 2 x 2 square, (0.7, 0.7) is at 0.99 and (0.72, 0.72) at 1.018, either
// side of radius 1.
TEST_F(BtnTest, MakeNamesSizesAndShapesTheHitArea) {
  struct Case {
    const char* sprite;
    float size;
    Vec2 hit;
    bool round;
    Vec3 in, out;  // world points just inside and just outside, button at the origin
  } cases[] = {
      {"icon", 0.6f, {1.1f, 1.1f}, true, {0.54f, 0, 0}, {0.4f, 0.4f, 0}},   // raised to 1.1, a circle
      {"pill", 3, {3, 1.1f}, false, {1.45f, 0.54f, 0}, {1.45f, 0.56f, 0}},  // only the height raised
      {"square", 2, {2, 2}, true, {0.7f, 0.7f, 0}, {0.72f, 0.72f, 0}},      // corners are outside
      {"missing", 2, {2, 2}, true, {0, 0.99f, 0}, {0, 1.01f, 0}},           // size x size
  };
  for (auto& c : cases) {
    int clicks = 0;
    Btn* b = Make(c.sprite, {}, c.size, clicks);
    EXPECT_EQ(b->node->name, std::string("btn_") + c.sprite);
    EXPECT_EQ(b->id, c.sprite);
    EXPECT_NEAR(b->hitSize.x, c.hit.x, 1e-4) << c.sprite;
    EXPECT_NEAR(b->hitSize.y, c.hit.y, 1e-4) << c.sprite;
    EXPECT_EQ(b->round, c.round) << c.sprite;
    EXPECT_TRUE(b->Contains(c.in)) << c.sprite;
    EXPECT_FALSE(b->Contains(c.out)) << c.sprite;
    // All cases sit at the origin, so each button has to be gone before the next one is made.
    b->node->Destroy();
    Frame();
  }
}

TEST_F(BtnTest, HitAreaFollowsTheNodeAndShrinksWithIt) {
  int clicks = 0;
  Btn* b = Make("square", {1, 2, 0}, 4, clicks);  // baseScale 2, drawn 4 x 4
  EXPECT_FLOAT_EQ(b->baseScale, 2);
  EXPECT_TRUE(b->Contains({1 + 1.99f, 2, 0}));
  // The radius of 2 shrinks to 1.76, so a point 1.99 away drops out while one 1.75 away stays in.
  b->node->SetLocalScale(2 * 0.88f);  // as held
  EXPECT_FALSE(b->Contains({1 + 1.99f, 2, 0}));
  EXPECT_TRUE(b->Contains({1 + 1.75f, 2, 0}));
  // Moving only the parent brings the button's centre to (0, 2), so the hit area must come from
  // the world position.
  root->SetLocalPosition({-1, 0, 0});
  EXPECT_TRUE(b->Contains({0, 2, 0}));
}

TEST_F(BtnTest, CaptionKeepsItsSizeWhateverTheSpriteScale) {
  // The 2-unit square drawn at size 4 has scale 2. The label's world scale must still come out as
  // 1, or the font size would double with the sprite.
  Btn* b = Btn::Make("square", root, {}, 4, {}, 120, "PLAY", 7, "play");
  EXPECT_EQ(b->node->name, "btn_play");
  EXPECT_EQ(b->id, "play");
  ASSERT_NE(b->label, nullptr);
  EXPECT_EQ(b->label->text, "PLAY");
  EXPECT_EQ(b->label->fontSize, 7);
  EXPECT_EQ(b->label->sortingOrder, 121);
  EXPECT_EQ(b->sr->sortingOrder, 120);
  EXPECT_FLOAT_EQ(b->label->node->LossyScale().x, 1);
  EXPECT_NEAR(b->label->node->Position().y, 0.05f, 1e-6);
  EXPECT_EQ(Btn::Make("square", root, {}, 4, {})->label, nullptr);
}

TEST_F(BtnTest, ClickOnReleaseWithPressFeedbackAndSpringBack) {
  int clicks = 0;
  Btn* b = Make("square", {0, 3, 0}, 2, clicks);

  TouchDown({0.2f, 3, 0});
  EXPECT_TRUE(shell->last);
  EXPECT_TRUE(Btn::Busy());
  Frames(10);
  EXPECT_TRUE(shell->last) << "held";
  EXPECT_NEAR(b->node->LocalScale().x, 0.88f, 1e-4);
  EXPECT_EQ(clicks, 0) << "nothing clicks on the press";

  // Released at a different point from the press, but only 0.32 from the centre, so still on the
  // button.
  TouchUp({0.3f, 3.1f, 0});
  EXPECT_TRUE(shell->last);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(Btn::Busy());
  Frames(20);
  EXPECT_FALSE(shell->last);
  EXPECT_NEAR(b->node->LocalScale().x, 1, 1e-4);
  EXPECT_EQ(clicks, 1);
}

TEST_F(BtnTest, SlideOffAndReleaseGivesNoClick) {
  int clicks = 0;
  Btn* b = Make("square", {}, 2, clicks);
  TouchDown({});
  Frames(5);
  // Three units out is well past the radius of 1. The hold belongs to the button that was pressed,
  // not to whatever lies under the finger now.
  TouchMove({3, 0, 0});
  EXPECT_TRUE(Btn::Busy()) << "still held while the finger is off it";
  TouchUp({3, 0, 0});
  EXPECT_TRUE(shell->last) << "the release is taken";
  EXPECT_FALSE(Btn::Busy());
  Frames(20);
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(b->node->LocalScale().x, 1, 1e-4);

  // Sliding back on before the release clicks after all.
  TouchDown({});
  TouchMove({3, 0, 0});
  TouchMove({0.1f, 0, 0});
  TouchUp({0.1f, 0, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(BtnTest, PressOnNothingIsNotTaken) {
  int clicks = 0;
  Make("square", {}, 2, clicks);
  TouchDown({3, 3, 0});
  EXPECT_FALSE(shell->last);
  EXPECT_FALSE(Btn::Busy());
  // The finger slides onto the button after pressing on empty space. Only the press can pick a
  // button, so neither the move nor the release may wake it.
  TouchMove({0, 0, 0});
  TouchUp({0, 0, 0});
  EXPECT_FALSE(shell->last);
  EXPECT_EQ(clicks, 0) << "a press that started elsewhere and ends on the button";
}

TEST_F(BtnTest, OverlappingButtonsResolveByLayerThenByEnableOrder) {
  int first = 0, second = 0, high = 0;
  Btn* a = Make("square", {}, 2, first);
  Make("square", {0.5f, 0, 0}, 2, second);
  // The point is 0.2 from the first centre and 0.3 from the second, so both contain it. The nearer
  // centre plays no part in the choice.
  Tap({0.2f, 0, 0});
  EXPECT_EQ(first, 1) << "same layer: the one enabled first";
  EXPECT_EQ(second, 0);

  Btn* top = Make("square", {0.3f, 0, 0}, 2, high);
  top->layer = 10;
  EXPECT_EQ(Btn::Hit({0.2f, 0, 0}), top);
  Tap({0.2f, 0, 0});
  EXPECT_EQ(high, 1);
  EXPECT_EQ(first, 1);

  // Back on one layer, and the first button re-enabled: it is now the last in the order.
  top->layer = 0;
  // Disabling and enabling moves this button to the end of the list, leaving the second one ahead
  // of both others at this point.
  a->SetEnabled(false);
  a->SetEnabled(true);
  Tap({0.2f, 0, 0});
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 1);
}

TEST_F(BtnTest, PopupLayerShutsOutTheScreenBelowEvenWhereUncovered) {
  int screenClicks = 0, popupClicks = 0;
  Make("square", {0, -6, 0}, 2, screenClicks);
  Btn* ok = Make("square", {0, 4, 0}, 2, popupClicks, "ok");
  ok->layer = 10;
  // Buttons on a layer below TopLayer are skipped by the hit test, wherever they are. The two here
  // don't overlap, so covering can't explain the missing click.
  Btn::TopLayer = 10;

  Tap({0, -6, 0});
  EXPECT_EQ(screenClicks, 0);
  EXPECT_FALSE(Btn::Busy());
  EXPECT_EQ(Btn::Hit({0, -6, 0}), nullptr);
  Tap({0, 4, 0});
  EXPECT_EQ(popupClicks, 1);

  Btn::TopLayer = 0;  // the popup closed
  Tap({0, -6, 0});
  EXPECT_EQ(screenClicks, 1);
}

TEST_F(BtnTest, ButtonsThatMustNotAnswer) {
  struct Case {
    const char* what;
    std::function<void(Btn*)> make;
  } cases[] = {
      {"not interactable", [](Btn* b) { b->interactable = false; }},
      {"component disabled", [](Btn* b) { b->SetEnabled(false); }},
      {"node hidden", [](Btn* b) { b->node->SetActive(false); }},
      {"parent hidden", [](Btn* b) { b->node->Parent()->SetActive(false); }},
      {"destroyed this frame", [](Btn* b) { b->node->Destroy(); }},
  };
  for (auto& c : cases) {
    // Each case gets its own parent, because one of them hides the parent and would otherwise hide
    // the buttons of later cases too.
    Node* holder = Node::Create("holder", root);
    int clicks = 0;
    Btn* b = Btn::Make("square", holder, {}, 2, [&clicks] { clicks++; });
    c.make(b);
    // In the same frame as the change, before the shell's pass of the next frame sees it.
    EXPECT_EQ(Btn::Hit({}), nullptr) << c.what;
    Tap({});
    EXPECT_EQ(clicks, 0) << c.what;
    EXPECT_FALSE(Btn::Busy()) << c.what;
    holder->Destroy();
    Frame();
  }
  // Holds only if every way of switching a button off, followed by destroying its holder, leaves
  // no entry behind in the static list.
  EXPECT_TRUE(Btn::All.empty());
}

TEST_F(BtnTest, ChangesWhileHeld) {
  // Made non-interactable while held: springs back without a click.
  int clicks = 0;
  Btn* b = Make("square", {}, 2, clicks);
  TouchDown({});
  Frames(5);
  // Switched off between press and release, so whether it may click has to be judged at the
  // release as well.
  b->interactable = false;
  TouchUp({});
  EXPECT_EQ(clicks, 0);
  Frames(20);
  EXPECT_NEAR(b->node->LocalScale().x, 1, 1e-4);

  // Destroyed while held: no longer busy, and the release clicks nothing.
  b->interactable = true;
  TouchDown({});
  EXPECT_TRUE(Btn::Busy());
  // Busy must turn false at once, before a frame has run, and the later release must not reach the
  // destroyed button.
  b->node->Destroy();
  EXPECT_FALSE(Btn::Busy());
  Frame();
  EXPECT_FALSE(Btn::Busy());
  TouchUp({});
  EXPECT_FALSE(Btn::Busy());
  EXPECT_EQ(clicks, 0);
}

TEST_F(BtnTest, QuickSecondPressStaysShrunkWhileHeld) {
  int clicks = 0;
  Btn* b = Make("square", {}, 2, clicks);
  Tap({});
  TouchDown({});  // while the first release still springs back
  // Long enough for the first release's spring to have run out. If the new press left it running,
  // it would pull the scale back to 1 under the finger.
  Frames(15);
  EXPECT_NEAR(b->node->LocalScale().x, 0.88f, 1e-4);
  TouchUp({});
  Frames(20);
  EXPECT_NEAR(b->node->LocalScale().x, 1, 1e-4);
  EXPECT_EQ(clicks, 2);
}

TEST_F(BtnTest, FindByIdAmongLiveButtons) {
  int clicks = 0;
  Btn* hidden = Make("square", {}, 2, clicks, "next");
  hidden->node->SetActive(false);
  EXPECT_EQ(Btn::Find("next"), nullptr);
  Btn* shown = Make("pill", {}, 3, clicks, "next");
  EXPECT_EQ(Btn::Find("next"), shown);
  // Made first but enabled again last, so it now stands behind the other button with the same id.
  hidden->node->SetActive(true);
  EXPECT_EQ(Btn::Find("next"), shown) << "the first registered, which is the first enabled";
  // An explicit id replaces the sprite's name, so the pill can't be found under "pill".
  EXPECT_EQ(Btn::Find("pill"), nullptr);
}

TEST_F(BtnTest, BotTapsThroughThePointer) {
  int clicks = 0;
  Make("square", {2, -2, 0}, 2, clicks);
  Pointer::BotControl = true;
  // The bot's state is kept for two frames before it changes, so the button pass sees a press and
  // then a release.
  Pointer::BotSet({2, -2, 0}, true);
  Frames(2);
  Pointer::BotSet({2, -2, 0}, false);
  Frames(2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(BtnTest, ClickSound) {
  struct Case {
    const char* what;
    const char* sfx;     // null: keep the default
    const char* played;  // null: silence
  } cases[] = {
      {"default sound", nullptr, "ui_tap"},
      {"own sound", "pop", "pop"},
      {"no sound", "", nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    int clicks = 0;
    Btn* b = Make("square", {}, 2, clicks);
    // Null leaves the button's own default in place, while an empty string overrides it with
    // silence.
    if (c.sfx) b->sfx = c.sfx;
    // Forgets earlier plays, so the single entry expected below can come only from this case's
    // click.
    Sfx::I()->lastPlay.clear();

    TouchDown({});
    EXPECT_TRUE(Sfx::I()->lastPlay.empty()) << "nothing sounds on the press";
    TouchUp({});
    EXPECT_EQ(clicks, 1) << "a silent button still clicks";

    auto& played = Sfx::I()->lastPlay;
    if (c.played) {
      EXPECT_EQ(played.size(), 1u);
      EXPECT_TRUE(played.contains(c.played));
      auto& src = Sfx::I()->pool[0];
      ASSERT_NE(src.Clip(), nullptr);
      EXPECT_EQ(src.Clip()->Name(), c.played);
      EXPECT_FLOAT_EQ(src.Volume(), 0.8f);
      // The pitch may vary by up to 0.06 either way; the extra 1e-5 absorbs float rounding.
      EXPECT_NEAR(src.Pitch(), 1, 0.06f + 1e-5);
    } else {
      EXPECT_TRUE(played.empty());
    }
    b->node->Destroy();
    Frame();
  }
}

#if defined(LUNCHBOX_TEST_JVM)

// A light tick on every click, silent buttons included, and none on a press or a slide-off.
TEST_F(BtnTest, ClickVibratesLightly) {
  if (!testjvm::Vm()) GTEST_SKIP() << "the Java VM did not start";
  Haptic::Reset();
  testjvm::Reset(30);
  testjvm::AttachActivity();
  const std::string tick = "createOneShot(12,60);vibrate(OneShot 12ms 60)";

  int clicks = 0;
  Btn* b = Make("square", {}, 2, clicks);
  // With the sound off, the tick has to come from the click itself, not from playing a sound.
  b->sfx = "";
  TouchDown({});
  EXPECT_EQ(testjvm::Calls(), "");
  TouchUp({});
  EXPECT_EQ(testjvm::Calls(), "getSystemService(vibrator);" + tick);

  TouchDown({});
  TouchMove({3, 0, 0});
  TouchUp({3, 0, 0});
  // The call log adds up and isn't cleared in between, so an unchanged string means the slide-off
  // made no call at all.
  EXPECT_EQ(testjvm::Calls(), "getSystemService(vibrator);" + tick);
  EXPECT_EQ(clicks, 1);

  Haptic::Reset();
  eng::Java::Detach();
}

#endif
