#pragma once
// The game shell as screen tests start it: the bootstrap node with its camera and Game on the
// 1080 x 2400 test screen, and no first screen of its own (the test opens what it needs).

#include "Core/Game.h"
#include "engine/Camera.h"
#include "engine/Screen.h"

inline Node* BootShell() {
  eng::Screen::SetSize(1080, 2400);
  Game::OpenFirstScreen = [] {};
  Node* boot = Node::Create("Bootstrap");
  boot->Add<eng::Camera>();
  boot->Add<Game>();
  return boot;
}
