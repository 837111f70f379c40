// The lid step and the sticker step on a real level screen: where the lid is taken and where
// it is sent back, what the shut lid hides, the light sweep, the sticker shelf, the lid's
// three-sticker limit, moving and peeling, and what confirming records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Fit.h"
#include "Core/Game.h"
#include "Core/Pointer.h"
#include "Core/Tw.h"
#include "Level/Box.h"
#include "Level/LevelScreen.h"
#include "Level/Steps.h"
#include "UI/Btn.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "game/PngFiles.h"
#include "game/ResourceRoot.h"
#include "game/SaveFixture.h"
#include "game/ShellBoot.h"

namespace fs = std::filesystem;

namespace {

// Drives the lid step and the sticker step on a level screen whose own flow has been stopped, so
// each test starts the step it needs and advances time frame by frame. Drops mostly go straight
// into the step's OnDrop; the bot tests and the tick press go through the pointer instead.
// Stickers lie on the box's lid, so the sticker tests run the lid step to its end first and
// measure from the lid's bounds. White images of fixed pixel sizes stand behind the art keys,
// which makes the expected positions plain arithmetic. Results are read from the pieces, the
// screen's pickables, the box and the save.
constexpr float Tol = 0.001f;

// Looks for this very piece, not for an equal one: a fresh copy of the same sticker does not count
// as a match.
bool Has(const std::vector<Ref<Food>>& v, const Food* f) {
  for (auto& r : v)
    if (r == f) return true;
  return false;
}

// Holds the temporary resource folder and the level screen under test. L is a plain pointer into
// the scene, so nothing may use it after TearDown has cleared the scene.
struct StepsTest : SaveFixture {
  fs::path dir;
  LevelScreen* L = nullptr;

  // The order matters: the images must be on disk before the root points at them and the screen
  // opens, and the flow is stopped only after the box exists.
  void SetUp() override {
    SaveFixture::SetUp();
    // The process id gives test processes that run at the same time separate folders, so one
    // cannot remove the other's images.
    dir = fs::temp_directory_path() / ("steps_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "QM/Art");
    // Level 1's box: 10.2 x 5.1 units at 100 pixels per unit, and a lid of the same shape.
    Png("box_01", 1020, 510);
    Png("lid_01", 1020, 510);
    Png("box_02", 800, 600);
    Png("tray_serving", 990, 400);
    Png("ui_shelf", 1040, 400);
    Png("b_tick", 100, 100);
    for (int i = 0; i < Stickers::Total; i++) Png(Stickers::Id(i), 100, 100);
    // The recursive copy makes the Fonts folder itself but not its parents; QM exists already
    // because QM/Art was created above. Without a fonts folder in the test resources the copy is
    // skipped.
    if (fs::exists(fs::path(LUNCHBOX_TEST_RES) / "QM/Fonts"))
      fs::copy(fs::path(LUNCHBOX_TEST_RES) / "QM/Fonts", dir / "QM/Fonts", fs::copy_options::recursive);
    UseRoot(dir);

    BootShell();
    Frame();
    // Set before the screen opens. It has to agree with the box_01 and lid_01 images and with
    // Save::L(1), which the confirming test reads.
    Game::PlayingLevel = 1;
    L = Game::Go<LevelScreen>(false);
    ASSERT_NE(L, nullptr);
    // The limit of 100 frames turns a transition that never ends into a failed assertion instead
    // of a hanging test.
    for (int i = 0; i < 100 && Game::Busy(); i++) Frame();
    ASSERT_FALSE(Game::Busy());
    ASSERT_NE(L->box, nullptr);
    // The tests run the steps themselves.
    L->flow.Stop();
    Frames(40);  // the box's pop-in is over
  }
  // Undoes SetUp backwards: the scene goes while its files and the save fixture are still in
  // place, then the folder, then the base.
  void TearDown() override {
    Scene::Clear();
    fs::remove_all(dir);
    SaveFixture::TearDown();
  }

  void Png(const std::string& key, int w, int h) { png::WriteWhite(dir / "QM/Art", key, w, h); }
  // One frame is 1/60 s, so the usual wait of 40 frames is about 0.67 s and one of 30 frames is
  // 0.5 s.
  static void Frame() {
    eng::Input::BeginFrame();
    Scene::Step(1.0f / 60);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }

  // Starts `S` as the level's current step, as the flow would.
  template <class S>
  S* Start() {
    auto s = std::make_unique<S>();
    // Taken before the move, which leaves the unique_ptr empty. The tests finish reading through
    // this pointer before they call StepEnds.
    S* raw = s.get();
    L->StartSeq(L->RunStep(std::move(s)));
    Frame();
    // Proves that one frame was enough for the new step to become the current one; otherwise later
    // checks would act on a step that is not running.
    EXPECT_EQ(L->step, raw);
    return raw;
  }
  // Returns as soon as no step is current, which is at once if none was running. The default limit
  // of 200 frames is about 3.3 s; running into it gives false.
  bool StepEnds(int maxFrames = 200) {
    for (int i = 0; i < maxFrames && L->step; i++) Frame();
    return L->step == nullptr;
  }

  // Plays `a` with the pointer the way the autoplay bot does.
  static void Perform(const BotAct& a) {
    // The pointer is held for one full frame at the start point before it moves. A tap skips the
    // movement and is released at that same point.
    Pointer::BotControl = true;
    Pointer::BotSet(a.a, true);
    Frame();
    if (a.kind == Food::K::Drag) {
      // A drag of 0.5 s moves over 30 frames. A time below 1/60 s truncates to 0, and without the
      // minimum of 1 the loop would be skipped and the pointer would never be held at the target.
      int n = std::max(1, int(a.time * 60));
      for (int i = 1; i <= n; i++) {
        Pointer::BotSet(a.a + (a.b - a.a) * (float(i) / n), true);
        Frame();
      }
      Frames(20);  // the piece catches up with the finger
    }
    // The release repeats the last held position, b for a drag and a for a tap, so letting go adds
    // no movement of its own.
    Pointer::BotSet(a.kind == Food::K::Drag ? a.b : a.a, false);
    Frame();
  }

  // Puts `n` pieces into the first slots of the box, as a tray would have.
  void Pack(int n) {
    for (int i = 0; i < n; i++) {
      // There is no bounds check: n must not exceed the number of slots. The food is taken from
      // the slot itself, so piece and place match at any level.
      Slot* s = L->box->slots[i].get();
      Food* f = Food::Make(s->food, "", L->work, s->pos, 1, Mech::Drag, 35);
      L->PlaceIn(f, s);
    }
    Frames(40);
  }

  // Runs the lid step to its end with the lid dropped on the box centre.
  void CloseLid() {
    // A failed ASSERT returns from this helper only; the calling test carries on. The helper has
    // to return void for the same reason.
    LidStep* lid = Start<LidStep>();
    ASSERT_TRUE(lid->lid);
    Frames(40);  // the tray is in
    ASSERT_TRUE(lid->OnDrop(lid->lid.Get(), L->box->Center()));
    ASSERT_TRUE(StepEnds());
    ASSERT_TRUE(L->box->lidR);
    // Extents are half sizes, hence the division by 2. The sticker tests derive their drop points
    // and expected fractions from these bounds.
    ASSERT_NEAR(Lid().extents.x, L->box->World().w / 2, Tol);
    Frames(40);  // the light sweep is over
  }

  // World bounds of the lid, where stickers go.
  Bounds Lid() const { return L->box->lidR->WorldBounds(); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lid step

TEST_F(StepsTest, LidIsTakenNearTheBoxAndSentBackBeyond) {
  // The box is 5.1 high: 3.4 and 3.6 below its centre both lie outside it.
  struct Case {
    const char* what;
    // Offset from the box centre. Half the height is 2.55, so the drop at 3.4 is 0.85 below the
    // edge and is taken, while the one at 3.6 is 1.05 below it and is refused.
    Vec3 off;
    bool closes;
  } cases[] = {
      {"on the centre", {0, 0, 0}, true},
      {"inside, near the right edge", {4.5f, 1.5f, 0}, true},
      {"outside, 3.4 below the centre", {0, -3.4f, 0}, true},
      {"outside, 3.6 below the centre", {0, -3.6f, 0}, false},
      {"far to the right", {6, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LidStep* step = Start<LidStep>();
    Food* lid = step->lid.Get();
    ASSERT_NE(lid, nullptr);
    Frames(40);  // the tray is in
    Vec3 home = lid->home;
    Vec3 p = L->box->Center() + c.off;
    // OnDrop is called without a real drag, so the node is moved by hand; a refused lid then
    // really has a way to travel back home.
    lid->node->SetPosition(p);

    // The return value says that the step has dealt with the drop, not that the lid was accepted.
    // Acceptance shows in placed and closed.
    EXPECT_TRUE(step->OnDrop(lid, p)) << "every drop of the lid is the step's";
    EXPECT_EQ(lid->placed, c.closes);
    // An accepted lid can no longer be picked up, while a refused one must stay pickable for
    // another try.
    EXPECT_EQ(Has(L->pickables, lid), !c.closes);
    Frames(40);
    if (c.closes) {
      EXPECT_TRUE(step->closed);
      EXPECT_EQ(L->box->lid, lid->node);
      EXPECT_TRUE(StepEnds());
      // The lid rests a little above the box centre: 8 percent of a height of 5.1 is about 0.41.
      Vec3 rest = L->box->Center() + Vec3{0, LidStep::LidOffset(*L->box), 0};
      EXPECT_NEAR(lid->node->Position().x, rest.x, Tol);
      EXPECT_NEAR(lid->node->Position().y, rest.y, Tol);
      EXPECT_NEAR(lid->sr->WorldBounds().extents.x, L->box->World().w / 2, Tol) << "as wide as the box";
      EXPECT_EQ(lid->node->Parent(), L->box->root) << "the lid outlives the step's tray";
    } else {
      EXPECT_FALSE(step->closed);
      EXPECT_FALSE(L->box->lid);
      EXPECT_NEAR(lid->node->Position().x, home.x, Tol) << "back on the tray";
      EXPECT_NEAR(lid->node->Position().y, home.y, Tol);
      // Let this step go: drop the lid on the box.
      EXPECT_TRUE(step->OnDrop(lid, L->box->Center()));
      EXPECT_TRUE(StepEnds());
    }
    // Next case on a fresh box.
    L->box->lid.Reset();
    // All cases share one box, so its references to the lid are cleared by hand. The lid hangs
    // under the box root and does not go with the step, so it is destroyed here too.
    L->box->lidR.Reset();
    lid->node->Destroy();
    Frame();
  }
}

// The foreign piece is dropped on the box centre, where the lid would be taken, so the refusal can
// only come from what the piece is and not from where it fell.
TEST_F(StepsTest, LidStepLeavesOtherPiecesAndTapsAlone) {
  LidStep* step = Start<LidStep>();
  Frames(40);
  Slot* s = L->box->slots[0].get();
  Food* other = Food::Make(s->food, "", L->work, {0, -6, 0}, 1, Mech::Drag, 35);
  L->pickables.push_back(other);
  EXPECT_FALSE(step->OnDrop(other, L->box->Center()));
  EXPECT_FALSE(L->box->lid);

  // No compartment takes the food "lid": a tap neither selects nor places it.
  L->Select(step->lid.Get());
  EXPECT_FALSE(L->selected);
  EXPECT_FALSE(step->lid->placed);
}

TEST_F(StepsTest, ShutLidHidesTheFoodAndTheGhosts) {
  Pack(3);
  CloseLid();
  Box& box = *L->box;
  EXPECT_EQ(box.lidR->sortingOrder, 60) << "over every placed piece (20 to 55)";
  EXPECT_FALSE(box.lid->Get<Food>()->shadow->Enabled());
  int packed = 0;
  for (auto& s : box.slots) {
    if (s->item) {
      packed++;
      // Asks about the whole chain of parents, so it holds whether the piece itself or a node
      // above it was switched off.
      EXPECT_FALSE(s->item->node->ActiveInHierarchy());
    }
    if (s->ghost) {
      EXPECT_FALSE(s->ghost->Enabled());
    }
  }
  // Without this count the loop would also pass on a box with no pieces in it.
  EXPECT_EQ(packed, 3);
}

TEST_F(StepsTest, BotDragsTheLidOntoTheBox) {
  LidStep* step = Start<LidStep>();
  Frames(40);
  BotAct a = step->Bot();
  ASSERT_EQ(a.kind, Food::K::Drag);
  EXPECT_NEAR(a.b.x, L->box->Center().x, Tol);
  EXPECT_NEAR(a.b.y, L->box->Center().y, Tol);
  Perform(a);
  EXPECT_TRUE(step->lid->placed) << "the real drag reached OnDrop";
  // The bot has nothing left to do as soon as the lid is placed, even while the step is still
  // finishing.
  EXPECT_TRUE(step->Bot().IsNone());
  EXPECT_TRUE(StepEnds());
  EXPECT_TRUE(L->box->lid);
}

TEST_F(StepsTest, LidOffsetIsEightPercentOfTheBodyHeight) {
  // box_02 is 800 x 600 pixels: drawn 8 wide it is 6 high.
  Box tall(L->world, 2, {0, 0, 0}, 8, LevelData::Get(2));
  EXPECT_NEAR(tall.World().h, 6, Tol);
  // 0.08 x 6 = 0.48. The offset follows the drawn height, not the pixel height.
  EXPECT_NEAR(LidStep::LidOffset(tall), 0.48f, Tol);
}

TEST_F(StepsTest, ShineSweepsInsideAMaskAndLeavesNothing) {
  SpriteRenderer* target = Art::Spr("lid_01", L->root, {0, 0, 0}, 4, 60);
  // No frame passes before the band and the mask are looked up: starting the sequence already runs
  // it as far as its first wait.
  SeqHandle h = L->StartSeq(LidStep::Shine(target, 0.6f));
  Node* bandNode = target->node->Find("shine");
  ASSERT_NE(bandNode, nullptr);
  auto* band = bandNode->Get<SpriteRenderer>();
  EXPECT_EQ(band->maskInteraction, eng::MaskInteraction::VisibleInsideMask);
  EXPECT_EQ(band->sortingOrder, 61);
  EXPECT_NEAR(bandNode->LocalRotation(), -25, Tol);
  auto* mask = target->node->Get<eng::SpriteMask>();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->sprite, target->sprite);
  // Local units ignore the drawn width of 4: the sprite is 10.2 wide at scale 1, so the band
  // starts at -7.14, left of the lid's edge at -5.1.
  float x0 = bandNode->LocalPosition().x;
  EXPECT_NEAR(x0, -0.7f * 10.2f, Tol) << "starts at the left";
  Frames(18);
  EXPECT_GT(bandNode->LocalPosition().x, x0) << "moves right";

  // 18 + 30 frames are 0.8 s, past the sweep's 0.6 s. The band and the mask were both added to the
  // target for the sweep and must both be gone.
  Frames(30);
  EXPECT_FALSE(h.Running());
  EXPECT_EQ(target->node->Find("shine"), nullptr);
  EXPECT_EQ(target->node->Get<eng::SpriteMask>(), nullptr);
}

// The sweep spans many frames and its nodes can vanish between any two of them, so it has to end
// by itself when either one goes, and must also cope with a null target or one without a sprite.
TEST_F(StepsTest, ShineEndsSilentlyWhenItsTargetOrBandGoes) {
  // The target destroyed mid-sweep.
  SpriteRenderer* gone = Art::Spr("lid_01", L->root, {0, 0, 0}, 4, 60);
  SeqHandle h1 = L->StartSeq(LidStep::Shine(gone, 0.6f));
  Frames(10);
  gone->node->Destroy();
  Frames(2);
  EXPECT_FALSE(h1.Running());

  // Only the band destroyed: the mask goes with the sweep.
  SpriteRenderer* kept = Art::Spr("lid_01", L->root, {0, 0, 0}, 4, 60);
  SeqHandle h2 = L->StartSeq(LidStep::Shine(kept, 0.6f));
  Frames(10);
  kept->node->Find("shine")->Destroy();
  Frames(2);
  EXPECT_FALSE(h2.Running());
  EXPECT_EQ(kept->node->Get<eng::SpriteMask>(), nullptr);

  // Nothing to sweep: no band, no mask.
  SeqHandle h3 = L->StartSeq(LidStep::Shine(nullptr, 0.6f));
  SpriteRenderer* bare = Art::Spr("no_such_sprite", L->root, {0, 0, 0}, 4, 60);
  SeqHandle h4 = L->StartSeq(LidStep::Shine(bare, 0.6f));
  Frame();
  EXPECT_FALSE(h3.Running());
  EXPECT_FALSE(h4.Running());
  EXPECT_EQ(bare->node->ChildCount(), 0u);
  EXPECT_EQ(bare->node->Get<eng::SpriteMask>(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Sticker step

TEST_F(StepsTest, ShelfOfSevenFillsTheFirstRowAndStartsTheSecondAtTheLeft) {
  Own(7);
  CloseLid();
  StickerStep* step = Start<StickerStep>();
  ASSERT_EQ(step->ids.size(), 7u);
  ASSERT_EQ(step->shelf.size(), 7u);
  // The row distance is capped at 2.05. At the cap the two rows lie 1.025 above and below the
  // shelf's middle, which is 0.2 under the work centre.
  float rowStep = std::min(0.42f * L->WorkH, 2.05f);
  float y0 = L->WorkCenter.y - 0.2f + 0.5f * rowStep;
  float y1 = L->WorkCenter.y - 0.2f - 0.5f * rowStep;
  struct Cell {
    int i;
    float x, y;
  } cells[] = {{0, -3.9f, y0}, {2, 0, y0}, {4, 3.9f, y0}, {5, -3.9f, y1}, {6, -1.95f, y1}};
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.i);
    // Five columns 1.95 apart run from -3.9 to 3.9. Index 6 is row 6 / 5 = 1, column 6 % 5 = 1, so
    // its x is -1.95; a short last row is not centred.
    Vec3 p = step->ShelfPos(c.i, 5, 2);
    EXPECT_NEAR(p.x, c.x, Tol);
    EXPECT_NEAR(p.y, c.y, Tol);
    Food* f = step->shelf[c.i].Get();
    EXPECT_EQ(StickerStep::IdOf(*f), step->ids[c.i]);
    EXPECT_EQ(f->food, "sticker");
    // Checked before the shelf has slid in: home must already be the final cell, or a sticker sent
    // back early would fly to a point on the way.
    EXPECT_NEAR(f->home.x, c.x, Tol) << "home is the resting cell in the world";
    EXPECT_NEAR(f->home.y, c.y, Tol);
    EXPECT_FALSE(f->shadow->Enabled());
    EXPECT_TRUE(Has(L->pickables, f));
  }
  Frames(40);
  EXPECT_NEAR(step->shelf[6]->node->Position().x, -1.95f, Tol) << "the shelf has slid in";
  EXPECT_NEAR(step->shelf[6]->node->Position().y, y1, Tol);
  EXPECT_FALSE(step->tick->node->ActiveSelf()) << "no tick before the first sticker";
}

TEST_F(StepsTest, StickersOnTheLidRefillTheShelfAndAFourthPushesOutTheOldest) {
  // Emptying the owned list shows that using a sticker is what adds it to the save.
  Save::D().stickers.clear();  // the starter pack, not yet owned
  CloseLid();
  StickerStep* step = Start<StickerStep>();
  Frames(40);
  Bounds B = Lid();
  std::vector<Ref<Food>> stuck;
  for (int k = 0; k < 4; k++) {
    Food* f = step->shelf[k].Get();
    Vec3 cell = f->home;
    // The four drops land at -1.5, -0.5, 0.5 and 1.5 from the lid's centre, one unit apart.
    Vec3 p = B.center + Vec3{-1.5f + k, 0.3f, 0};
    ASSERT_TRUE(step->OnDrop(f, p));
    stuck.push_back(f);

    EXPECT_EQ(f->node->Parent(), L->box->lid);
    EXPECT_NEAR(f->node->Position().x, p.x, Tol);
    // Gives 62, 64, 66 and 66. The fourth sticker gets the third one's order because the oldest
    // has left and the rest moved down, which keeps the stack above the lid's 60.
    EXPECT_EQ(f->sr->sortingOrder, 2 * std::min(k, 2) + 62);
    // Its cell has a fresh copy of the same sticker.
    ASSERT_EQ(step->shelf.size(), step->ids.size());
    Food* copy = step->shelf[k].Get();
    EXPECT_NE(copy, f);
    EXPECT_EQ(StickerStep::IdOf(*copy), StickerStep::IdOf(*f));
    EXPECT_TRUE(Has(L->pickables, copy));
    EXPECT_NEAR(copy->home.x, cell.x, Tol);
    EXPECT_NEAR(copy->node->Position().x, cell.x, Tol);
    EXPECT_NEAR(copy->node->Position().y, cell.y, Tol);
    EXPECT_EQ(copy->node->LocalScale().x, 0) << "pops in after a delay";
    // Used, so owned.
    EXPECT_NE(std::find(Save::D().stickers.begin(), Save::D().stickers.end(), StickerStep::IdOf(*f)),
              Save::D().stickers.end());
    EXPECT_TRUE(step->tick->node->ActiveSelf()) << "the tick shows after the first sticker";
    Frames(30);
    EXPECT_NEAR(copy->node->LocalScale().x, copy->trayScale, Tol);
  }
  ASSERT_EQ(step->onLid.size(), 3u);
  // After four drops the list holds the second, third and fourth, oldest first; the front is the
  // one that the next drop would push out.
  EXPECT_EQ(step->onLid[0], stuck[1]);
  EXPECT_EQ(step->onLid[2], stuck[3]);
  EXPECT_FALSE(stuck[0]) << "the oldest shrank away and was destroyed";
  // Four stay owned although only three are on the lid: being pushed off does not take a sticker
  // out of the save.
  EXPECT_EQ(Save::D().stickers.size(), 4u);
}

TEST_F(StepsTest, DropsJustOutsideTheZonePeelLidStickersAndSendShelfStickersHome) {
  CloseLid();
  StickerStep* step = Start<StickerStep>();
  Frames(40);
  Bounds B = Lid();
  // The zone reaches 0.8 of the half width to each side and 0.7 of the half height upwards. Its
  // left edge belongs to it, while its right and top edges do not, so these points sit exactly on
  // the limits.
  Vec3 right{B.center.x + 0.8f * B.extents.x, B.center.y, 0};  // the right edge is outside
  Vec3 left{B.center.x - 0.8f * B.extents.x, B.center.y, 0};   // the left edge is inside
  Vec3 top{B.center.x, B.center.y + 0.7f * B.extents.y, 0};

  Food* a = step->shelf[0].Get();
  // The reference empties when the piece is destroyed, whereas the plain pointer a must not be
  // followed after that.
  Ref<Food> aRef = a;
  ASSERT_TRUE(step->OnDrop(a, left));
  ASSERT_EQ(step->onLid.size(), 1u) << "the left edge of the zone counts";
  Food* b = step->shelf[1].Get();
  ASSERT_TRUE(step->OnDrop(b, B.center));
  ASSERT_EQ(step->onLid.size(), 2u);

  // A lid sticker dropped on the zone's right or top edge is peeled off.
  EXPECT_TRUE(step->OnDrop(a, right));
  EXPECT_TRUE(step->OnDrop(b, top));
  EXPECT_TRUE(step->onLid.empty());
  EXPECT_FALSE(Has(L->pickables, a));
  Frame();
  EXPECT_FALSE(aRef) << "peeled stickers are gone";
  EXPECT_EQ(step->shelf.size(), step->ids.size()) << "their copies stay on the shelf";

  // A shelf sticker dropped there flies home.
  Food* c = step->shelf[2].Get();
  c->node->SetPosition(right);
  EXPECT_TRUE(step->OnDrop(c, right));
  Frames(40);
  // The same piece is still in its cell: a refused drop makes no copy.
  EXPECT_EQ(step->shelf[2], c);
  EXPECT_TRUE(step->onLid.empty());
  EXPECT_NEAR(c->node->Position().x, c->home.x, Tol);
  EXPECT_NEAR(c->node->Position().y, c->home.y, Tol);
  EXPECT_TRUE(step->tick->node->ActiveSelf()) << "the tick stays once shown";

  // Pieces that are not stickers are not the step's.
  Food* other = Food::Make("Donut", "", L->work, {0, -6, 0}, 1, Mech::Drag, 35);
  EXPECT_FALSE(step->OnDrop(other, B.center));
}

TEST_F(StepsTest, MovingALidStickerRestacksItWithoutARefill) {
  CloseLid();
  StickerStep* step = Start<StickerStep>();
  Frames(40);
  Bounds B = Lid();
  Food* f = step->shelf[0].Get();
  ASSERT_TRUE(step->OnDrop(f, B.center));
  Frames(30);
  std::vector<Food*> shelfBefore;
  for (auto& s : step->shelf) shelfBefore.push_back(s.Get());
  size_t pickablesBefore = L->pickables.size();

  Vec3 p = B.center + Vec3{1, -0.5f, 0};
  // Shrunk on purpose, so that the scale checked below can only come from the pop starting afresh
  // and not from the size left by the first drop.
  f->node->SetLocalScale(0.1f);
  ASSERT_TRUE(step->OnDrop(f, p));
  ASSERT_EQ(step->onLid.size(), 1u);
  EXPECT_EQ(step->shelf.size(), shelfBefore.size());
  for (size_t i = 0; i < shelfBefore.size(); i++) EXPECT_EQ(step->shelf[i], shelfBefore[i]);
  EXPECT_EQ(L->pickables.size(), pickablesBefore) << "no new copy";
  EXPECT_NEAR(f->home.x, p.x, Tol);
  EXPECT_NEAR(f->home.y, p.y, Tol);
  // Read before any frame runs: the pop begins at 1.25 times the settled size, which is 0.95 of
  // the tray scale.
  EXPECT_NEAR(f->node->LocalScale().x, 1.25f * 0.95f * f->trayScale, Tol) << "the pop starts again";
}

TEST_F(StepsTest, PlacesAreLidFractionsWithTheRotationInZeroTo360) {
  CloseLid();
  StickerStep* step = Start<StickerStep>();
  Frames(40);
  Bounds B = Lid();
  Food* f = step->shelf[0].Get();
  ASSERT_TRUE(step->OnDrop(f, B.center + Vec3{1, 0.5f, 0}));
  // The pop must be over before the scale is measured, or the enlarged size would be compared with
  // the settled one.
  Frames(30);

  struct Case {
    float rot, recorded;
  } cases[] = {{-10, 350}, {10, 10}, {0, 0}, {-370, 350}, {360, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rot);
    f->node->SetRotation(c.rot);
    // The angle is wrapped into the range from 0 up to but not including 360: -370 + 720 = 350,
    // and 360 becomes 0.
    StickerPlace sp = StickerStep::PlaceOf(*f, *L->box->lid, *L->box->lidR);
    EXPECT_NEAR(sp.rot, c.recorded, 0.01f);
    EXPECT_GE(sp.rot, 0);
    EXPECT_LT(sp.rot, 360);
  }
  f->node->SetRotation(0);
  StickerPlace sp = StickerStep::PlaceOf(*f, *L->box->lid, *L->box->lidR);
  EXPECT_EQ(sp.id, StickerStep::IdOf(*f));
  // The offset is divided by the lid's full width, so the centre is 0 and the edges are -0.5 and
  // 0.5. One unit on a lid 10.2 wide is about 0.098.
  EXPECT_NEAR(sp.x, 1 / (2 * B.extents.x), Tol);
  EXPECT_NEAR(sp.y, 0.5f / (2 * B.extents.y), Tol);
  EXPECT_NEAR(sp.scale, f->node->LossyScale().x / L->box->lid->LossyScale().x, Tol);
  EXPECT_NEAR(sp.scale, 0.95f * f->trayScale, Tol) << "the settled sticker's own scale on the lid";
}

TEST_F(StepsTest, ConfirmingRecordsExactlyWhatIsOnTheLid) {
  // Three old entries against one new sticker: a step that appended or overwrote entry by entry
  // would leave more than one behind.
  Save::L(1).stickers = {{"st_30", 0.1f, 0.1f, 5, 1}, {"st_31", 0, 0, 0, 1}, {"st_32", 0, 0, 0, 1}};
  Save::L(2).stickers = {{"st_33", 0, 0, 0, 1}};
  CloseLid();
  StickerStep* step = Start<StickerStep>();
  Frames(40);
  Bounds B = Lid();
  Food* kept = step->shelf[0].Get();
  Food* peeled = step->shelf[1].Get();
  ASSERT_TRUE(step->OnDrop(kept, B.center + Vec3{-1, 0.4f, 0}));
  ASSERT_TRUE(step->OnDrop(peeled, B.center + Vec3{1, -0.4f, 0}));
  ASSERT_TRUE(step->OnDrop(peeled, B.center + Vec3{0, 10, 0}));
  Frames(30);

  // Press the tick with the pointer.
  BotAct tap = step->Bot();
  ASSERT_EQ(tap.kind, Food::K::Drag) << "one sticker: the bot adds a second first";
  Btn* tick = step->tick.Get();
  ASSERT_NE(tick, nullptr);
  // With one sticker on the lid the bot would go on decorating, so the tap on the tick is built by
  // hand.
  Perform(BotAct::Tap(tick->node->Position()));
  ASSERT_TRUE(step->finished);
  StickerPlace expect = StickerStep::PlaceOf(*kept, *L->box->lid, *L->box->lidR);

  const auto& rec = Save::L(1).stickers;
  ASSERT_EQ(rec.size(), 1u) << "the old record is replaced as a whole";
  EXPECT_EQ(rec[0].id, StickerStep::IdOf(*kept));
  EXPECT_NEAR(rec[0].x, expect.x, Tol);
  EXPECT_NEAR(rec[0].y, expect.y, Tol);
  // Worked out from the drop point itself, so a mistake shared by PlaceOf and the record would
  // still show.
  EXPECT_NEAR(rec[0].x, -1 / (2 * B.extents.x), Tol);
  EXPECT_NEAR(rec[0].rot, expect.rot, 0.01f);
  EXPECT_NEAR(rec[0].scale, expect.scale, Tol);
  EXPECT_EQ(Save::L(2).stickers.size(), 1u) << "other levels untouched";

  ASSERT_TRUE(StepEnds());
  EXPECT_FALSE(Btn::Find("tick"));
  EXPECT_EQ(kept->node->Parent(), L->box->lid) << "lid stickers stay for the result";
  EXPECT_TRUE(kept->placed);
  EXPECT_FALSE(kept->draggable);
  // Copies on the shelf and stickers on the lid alike must leave the pickables, or they could
  // still be dragged after confirming.
  for (auto& r : L->pickables) EXPECT_NE(r->food, "sticker");
}

TEST_F(StepsTest, BotPlacesTwoStickersThenConfirms) {
  CloseLid();
  StickerStep* step = Start<StickerStep>();
  Frames(40);
  Bounds B = Lid();

  BotAct first = step->Bot();
  ASSERT_EQ(first.kind, Food::K::Drag);
  EXPECT_NEAR(first.a.x, step->shelf[0]->node->Position().x, Tol);
  EXPECT_NEAR(first.b.x, B.center.x - 1.4f, Tol);
  EXPECT_NEAR(first.b.y, B.center.y + 0.4f, Tol);
  Perform(first);
  ASSERT_EQ(step->onLid.size(), 1u);

  BotAct second = step->Bot();
  ASSERT_EQ(second.kind, Food::K::Drag);
  // The bot takes its second sticker from cell 3, wrapped round for a short shelf: with two cells
  // it would be 3 % 2 = 1.
  EXPECT_NEAR(second.a.x, step->shelf[3 % step->shelf.size()]->node->Position().x, Tol);
  EXPECT_NEAR(second.b.x, B.center.x + 1.5f, Tol);
  EXPECT_NEAR(second.b.y, B.center.y - 0.3f, Tol);
  Perform(second);
  ASSERT_EQ(step->onLid.size(), 2u);

  Frames(30);
  BotAct confirm = step->Bot();
  ASSERT_EQ(confirm.kind, Food::K::Tap);
  Perform(confirm);
  EXPECT_TRUE(StepEnds());
  EXPECT_EQ(Save::L(1).stickers.size(), 2u);
}

TEST_F(StepsTest, ALidStickerKeepsItsSlantWhileTheStepRuns) {
  CloseLid();
  StickerStep* step = Start<StickerStep>();
  Frames(40);
  Food* f = step->shelf[0].Get();
  ASSERT_TRUE(step->OnDrop(f, Lid().center));
  float tilt = f->tilt;
  EXPECT_LE(std::fabs(tilt), 14.0f);
  // 300 frames are 5 s. With a slant of 10 degrees, any rotation from about 4 to 16 passes at
  // whatever moment of the wiggle the wait ends.
  Frames(300);  // long enough for the idle wiggle to have fired
  // The wiggle shakes by at most 6 degrees around the slant; it never resets it.
  EXPECT_NEAR(f->node->LocalRotation(), tilt, 6.01f);
}
