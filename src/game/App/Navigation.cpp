// The screens the game can go to. Game::Go is made here once for each of them, so a screen or
// the result reaches a screen above its own floor by name alone (a declaration), without
// including it; a screen missing from this list fails to link where it is first asked for.

#include "Core/GameGo.h"
#include "Level/LevelScreen.h"
#include "Screens/AlbumScreen.h"
#include "Screens/DevScreen.h"
#include "Screens/Intro.h"
#include "Screens/LoadingScreen.h"
#include "Screens/MapScreen.h"
#include "Screens/MenuScreen.h"
#include "Screens/MiniGames/MiniGameScreen.h"

template AlbumScreen* Game::Go<AlbumScreen>(bool, std::function<void(AlbumScreen*)>);
template DevScreen* Game::Go<DevScreen>(bool, std::function<void(DevScreen*)>);
template IntroScreen* Game::Go<IntroScreen>(bool, std::function<void(IntroScreen*)>);
template LevelScreen* Game::Go<LevelScreen>(bool, std::function<void(LevelScreen*)>);
template LoadingScreen* Game::Go<LoadingScreen>(bool, std::function<void(LoadingScreen*)>);
template MapScreen* Game::Go<MapScreen>(bool, std::function<void(MapScreen*)>);
template MenuScreen* Game::Go<MenuScreen>(bool, std::function<void(MenuScreen*)>);
template MiniGameScreen* Game::Go<MiniGameScreen>(bool, std::function<void(MiniGameScreen*)>);
