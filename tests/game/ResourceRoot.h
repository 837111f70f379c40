#pragma once
// Points the game's resources at a test's own folder and forgets what was read from the last
// one: loaded resources, cached sprites and the box table.

#include <filesystem>

#include "Core/Art.h"
#include "Level/Box.h"
#include "engine/Resources.h"

inline void UseRoot(const std::filesystem::path& folder) {
  eng::Resources::SetRoot(folder.string());
  eng::Resources::Unload();
  Art::ClearCache();
  Boxes::Reset();
}
