// A level turned mid-play: laid out again for the new shape, keeping what has been played.

#include <algorithm>

#include "Core/Fit.h"
#include "Level/LevelScreen.h"

void LevelScreen::Relayout() {
  // The result's photograph and a step with a layout of its own keep the old band in view;
  // the next step lays the level out afresh (RunStep).
  if (!box || finished || (step && !step->Refits())) {
    View::Relayout();
    return;
  }
  Refit();
}

void LevelScreen::Refit() {
  // A drag or a selection made on the old layout ends: the piece goes home to its new place.
  CancelDrag();
  Unselect();
  HideHint();
  idle = 0;

  Frame fr = Measure();
  if (Node* bg = world ? world->Find("bg") : nullptr) FitBg(bg->Get<SpriteRenderer>());
  if (hud) hud->SetLocalPosition({0, fr.hudY, 0});
  if (box) box->Refit(fr.boxPos, fr.boxW);
  WorkCenter = fr.workCenter;
  WorkH = fr.workH;
  std::erase_if(spawned, [](const SpawnedTray& t) { return !t.parent; });
  for (SpawnedTray& t : spawned) LayTray(t);
  if (step) step->Refit();
}
