#pragma once
// Autoplay: what the screens may know of the autoplay bot, which stands floors above them:
// whether it was started and whether it plays fast. The bot owns them (Bot::Active, Bot::Fast).

struct Autoplay {
  static inline bool active = false;  // the bot was started
  static inline bool fast = false;    // shorter waits, time scale 2.5, shorter drags
};
