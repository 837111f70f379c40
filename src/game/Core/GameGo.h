#pragma once
// The body of Game::Go, for files that know the screen's whole type: the app, which makes it
// once for each of its screens (App/Navigation.cpp), and tests with views of their own.

#include <functional>

#include "Core/Game.h"

template <class T>
T* Game::Go(bool fade, std::function<void(T*)> setup) {
  Game* g = I();
  if (!g || g->busy) return nullptr;
  Node* n = Node::Create(TypeName<T>());
  T* view = n->Add<T>();
  view->SetEnabled(false);
  if (setup) setup(view);
  g->StartSeq(g->Switch(view, fade));
  return view;
}
