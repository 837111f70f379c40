#pragma once
// AdBtn: buttons that offer something for watching a rewarded video: a pill with a small "ad"
// badge on its left and the caption moved right to make room for it. A click asks Ads for a
// rewarded video and runs the reward only when the video was watched to the end; otherwise
// nothing happens here (Ads shows its own "not ready" toast when there was no video).
//
// Offsets and sizes are in world units relative to the pill's width, whatever the pill
// sprite's natural size.

#include <functional>
#include <string>

#include "Core/Engine.h"

class Btn;

class AdBtn {
 public:
  // A rewarded-ad button `width` world units wide at `pos` under `parent`.
  static Btn* Make(Node* parent, Vec3 pos, float width, const std::string& text, const std::string& placement,
                   std::function<void()> onReward, int order, const std::string& id,
                   const std::string& pill = "b_pill_purple", float textSize = 5.6f);

  // "FREE +1": one more sticker. Null when no sticker is left to win. On reward the sticker
  // is granted and saved even if the button is gone by then; a button still there is
  // replaced by the won sticker and a golden "+1", and `onGot` gets the sticker's sprite key.
  static Btn* BonusSticker(Node* parent, Vec3 pos, float width, int order, const std::string& placement,
                           const std::string& id, std::function<void(const std::string&)> onGot = {});

 private:
  static void ShowWon(Node* parent, Vec3 p, int order, const std::string& key);
};
