/*
 * Builds a showcase of shared drawing and interface pieces, all under one group sized from the
 * current fit. Building lays out that group and starts a sequence that opens a popup and a toast,
 * then repeats particle bursts. A change of fit replaces only the group, while the sequence is
 * started once.
 */
#include "Screens/DevScreen.h"

#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Fx.h"
#include "Core/Toast.h"
#include "Level/Food.h"
#include "UI/Btn.h"
#include "UI/HintHand.h"
#include "UI/Popup.h"

void DevScreen::Build() {
  Layout();
  // Started here and not in Layout, so a relayout does not open a second popup or add another
  // particle loop.
  StartSeq(Show());
}

Seq DevScreen::Show() {
  co_await Wait(0.6f);
  Popup* p = Popup::Open("SETTINGS", 7.6f, 8.4f);
  p->SettingsRows(1.9f);
  p->IconToggles(-2.6f);
  Toast::Show("Video not ready. Try again!");
  for (;;) {
    // Fit::Bottom is read on each pass, so after a relayout the next bursts follow the new bottom
    // edge.
    Fx::Sparkle({-3.2f, Fit::Bottom + 4.2f, 0}, 10, 1.2f, 60);
    Fx::Hearts({3.2f, Fit::Bottom + 4.2f, 0}, 3, 60);
    co_await Wait(1.2f);
  }
}

void DevScreen::Relayout() {
  // Null until the first Layout. Everything Layout draws must hang under this group, or a relayout
  // would leave the old copy behind.
  if (content) content->Destroy();
  Layout();
}

void DevScreen::Layout() {
  content = Art::Group("content", root, {});
  float top = Fit::Top, bottom = Fit::Bottom;

  // Background with a soft vertical band and the banner reserve marked at the top.
  Art::Quad(content, {0, 0}, {40, 60}, {0.99f, 0.93f, 0.83f, 1}, 0, "bg");
  Art::Quad(content, {0, (Fit::BannerTop + top) / 2}, {40, Fit::BannerH()}, {0.85f, 0.8f, 0.9f, 1}, 1,
            "banner");

  Art::Text("LUNCH BOX", content, {0, top - 1.3f}, 11, Art::Gold, 20);
  Art::Text("Pack a yummy lunch!", content, {0, top - 2.6f}, 5.5f, Art::Ink, 20, false, 0);

  // A sliced panel with a title, a body text that wraps, and buttons shaped as pills.
  Node* panel = Art::Group("panel", content, {0, (top + bottom) / 2 + 1.2f});
  // Same size as the panel but 0.12 lower and one order beneath it, so just a strip shows below.
  Art::Round(panel, {0, -0.12f}, {8.6f, 7.2f}, {0.25f, 0.1f, 0.4f, 0.25f}, 9, "shadow");
  Art::Round(panel, {}, {8.6f, 7.2f}, Art::Cream, 10, "panel");
  // Spans 3.0 ± 0.65, so its top at 3.65 stands 0.05 over the panel's edge at 3.6.
  Art::Round(panel, {0, 3.0f}, {6.4f, 1.3f}, Art::Purple, 11, "ribbon");
  Art::Text("SETTINGS", panel, {0, 3.05f}, 7, Color::White(), 12);
  Art::Text("Soft words in the body font wrap inside the panel, centred line by line.", panel, {0, 1.2f},
            4.2f, Art::Ink, 12, false, 0, {}, 7.4f);
  Art::Round(panel, {-2.1f, -1.4f}, {3.4f, 1.3f}, Art::Lime, 11, "pill_a");
  Art::Text("PLAY", panel, {-2.1f, -1.35f}, 6, Color::White(), 12);
  Art::Round(panel, {2.1f, -1.4f}, {3.4f, 1.3f}, Art::Gold, 11, "pill_b");
  Art::Text("NEXT", panel, {2.1f, -1.35f}, 6, Color::White(), 12, true, 0.3f, Color{0.6f, 0.35f, 0.0f, 1});
  Art::Round(panel, {0, -2.9f}, {1.0f, 0.44f}, Art::Ink, 11, "pill");

  // The generated sprites and a dot seen through a round mask.
  float row = bottom + 2.2f;
  Art::Quad(content, {-3.2f, row}, {1.6f, 1.6f}, Art::Purple, 20, "square");
  auto* dot = Art::Spr("", content, {-1.1f, row}, 0, 20, false, "dot");
  dot->sprite = Art::Dot();
  dot->node->SetLocalScale(2.0f);
  dot->color = Art::Gold;
  Node* masked = Art::Group("masked", content, {1.4f, row});
  auto* mask = masked->Add<eng::SpriteMask>();
  mask->sprite = Art::Dot();
  masked->SetLocalScale(2.0f);
  auto* stripes = Art::Quad(content, {1.4f, row}, {2.4f, 0.6f}, Art::Lime, 21, "inside");
  // Clips this bar to the round mask; the upright bar below sets no interaction and is drawn
  // whole, one order beneath.
  stripes->maskInteraction = eng::MaskInteraction::VisibleInsideMask;
  Art::Quad(content, {1.4f, row}, {0.6f, 2.4f}, Art::Purple, 20, "under");
  Art::Text("Fredoka 4", content, {3.6f, row + 0.4f}, 4, Art::Ink, 20, false, 0);
  Art::Text("Lilita", content, {3.6f, row - 0.5f}, 5, Art::Lime, 20, true);

  // Buttons of each shape, and the hint hand showing a drag between two of them.
  float brow = bottom + 4.6f;
  Btn::Make("b_pill_lime", content, {0, brow, 0}, 3.4f, nullptr, 30, "PLAY", 7, "dev_play");
  Btn::Make("b_home", content, {-3.6f, brow, 0}, 1.5f, nullptr, 30, "", 6, "dev_home");
  Btn::Make("b_replay", content, {3.6f, brow, 0}, 1.5f, nullptr, 30, "", 6, "dev_replay");
  // These repeat the positions of dev_home and dev_replay, so move them together. The lambda
  // copies both, as it can outlive this call.
  Vec3 from{-3.6f, brow, 0}, to{3.6f, brow, 0};
  HintHand::Show(content, [from, to] { return BotAct::Drag(from, to, 0.8f); });
}
