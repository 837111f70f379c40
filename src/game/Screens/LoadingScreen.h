#pragma once
// LoadingScreen: the first screen after the intro (or of the launch, without one). It shows
// the logo, the winking mascot and a progress bar with a rolling doughnut while it warms the
// sprite cache for the menu and its popups, one sprite per frame. It
// stays up for the minimum time advertising asks for, leaves room below the bar for the
// medium rectangle when one is configured, holds at 90 % while an expected app-open ad has
// not loaded (7 s at most), shows that ad when it is ready, and then opens the menu.
//
// NOTE: advertising recognises this screen by its type name (Ads::LoadingScreenName): while
// it is current a return to the foreground shows no app-open ad of its own.

#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Game.h"

class LoadingScreen : public View {
 public:
  static constexpr float BarW = 7.4f;        // the track's width, world units
  static constexpr float FillH = 0.72f;      // the fill's height, and its least width
  static constexpr float FillInset = 0.12f;  // fill's left edge inside the track's left end
  static constexpr float AppOpenWait = 7;    // game seconds the bar may hold at 90 %

  // The bar's parts and the progress it shows (0..1).
  SpriteRenderer* fill = nullptr;
  float p = 0;
  Node* tip = nullptr;
  float barW = BarW;

  // View
  void Build() override;
  void Relayout() override;

  // The sprites the loading warms, in order: the popups' panels and pills, then the menu's.
  static std::vector<std::string> WarmList();
  // When `r` has a sprite: sliced drawing at w x h world units, scale back to 1.
  static void Slice(SpriteRenderer* r, float w, float h);

  // Sequences
  Seq Bob(Node* t);  // floats t up and down forever
  Seq Load();        // warms, fills the bar, then the app-open ad and the menu

 protected:
  void OnDestroy() override;

 private:
  // Everything it shows, for the screen's present shape.
  void Layout();
  // Fill and doughnut for the progress p.
  void ShowProgress();
  // The minimum time on screen, game seconds.
  static float MinDuration();
};
