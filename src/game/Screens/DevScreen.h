#pragma once
// DevScreen: the development view shown until the real first screens exist. It shows the
// building blocks every screen uses: both fonts with and without outlines, a sliced panel,
// pills, the generated sprites, a masked sprite, buttons, particles and the hint hand; after
// a moment it opens a settings popup and shows a toast.

#include "Core/Game.h"

class DevScreen : public View {
 public:
  void Build() override;
  void Relayout() override;

 private:
  void Layout();
  Seq Show();
  Node* content = nullptr;
};
