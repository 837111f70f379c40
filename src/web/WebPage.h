#pragma once
// The game's side of the page around it: the canvas follows the window, and the page's word on
// its storage reaches the settings.

namespace web {

// From now on every resize or turn of the window gives the canvas the size the page's layout
// gives it, and the game relayouts as at a fresh start.
void FollowWindowSize();
// Whether the browser refused to keep the save (the page's status).
bool SaveForVisitOnly();

}  // namespace web
