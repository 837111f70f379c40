// A tap quicker than a frame (press and release in one poll, as a child's quick tap or a touch
// screen delivers it) acts like a held one on a button, a popup's button, a map node and a food.
#include <functional>
#include <string>

#include "Screens/MapScreen.h"
#include "UI/Popup.h"
#include "game/LevelFixture.h"

namespace {

struct QuickTapTest : LevelFixture {
  void SetUp() override {
    LevelFixture::SetUp();
    Png("bg_map", 1350, 2400);
    for (const char* s : {"ui_node_grey", "ui_node_green", "ui_node_purple", "ui_lock"}) Png(s, 140, 140);
    Sounds({"locked"});
  }
  static void Settle() {
    for (int i = 0; i < 200 && Game::Busy(); i++) Frame();
  }
};

struct Device {
  const char* name;
  std::function<void(Vec2)> events;  // a whole tap, delivered within one frame
};
const Device Devices[] = {
    {"finger",
     [](Vec2 p) {
       eng::Input::TouchDown(1, p);
       eng::Input::TouchUp(1, p);
     }},
    {"mouse",
     [](Vec2 p) {
       eng::Input::MouseMove(p);
       eng::Input::MouseButtonEvent(0, true);
       eng::Input::MouseButtonEvent(0, false);
     }},
};

}  // namespace

TEST_F(QuickTapTest, ATapWithinOneFrameActsLikeAHeldOne) {
  for (const Device& d : Devices) {
    SCOPED_TRACE(d.name);
    auto quickTap = [&](Vec3 w) {
      Frame([&] { d.events(Px(w)); });
      Frame();
    };

    // A button opens its popup, and the popup's button closes it.
    Open(1);
    Probe();
    Frame();
    quickTap(Btn::Find("pause")->node->Position());
    ASSERT_TRUE(L->paused);
    ASSERT_NE(Popup::Top(), nullptr);
    Seconds(0.5f);
    quickTap(Btn::Find("resume")->node->Position());
    Seconds(0.5f);
    EXPECT_FALSE(L->paused);
    EXPECT_EQ(Popup::Top(), nullptr);

    // A food is selected.
    Food* f = Piece("Donut", {0, -4});
    quickTap(f->node->Position());
    EXPECT_EQ(L->selected, f);

    // A locked map node, the next one, asks to be unlocked.
    auto* map = Game::Go<MapScreen>(false);
    Settle();
    ASSERT_EQ(Game::I()->current, map);
    quickTap(map->NodePos(1));
    ASSERT_NE(Popup::Top(), nullptr);
    EXPECT_EQ(Popup::Top()->node->name, "popup_LEVEL 2");
    Popup::CloseAll();
    Seconds(0.5f);
  }
}
