#pragma once
// Popup: the game's modal dialog, a dimmed full-screen backdrop with a panel in front of it.
// The code that opens a popup fills the panel through the popup's own helpers (Button, Label,
// Sprite and the settings widgets), which put everything on the popup's drawing orders and
// input layer.
//
// Popups stack. With n popups already open a new one gets input layer 10 n + 10 and base
// order 200 n + 2000, and raises Btn::TopLayer to its layer, so only the top popup's buttons
// answer; closing it hands input back to the one below (or to the screen, layer 0).
//
// Drawing orders relative to `order`: backdrop +0, panel +1, title ribbon +2, title text +3,
// sprites +4 by default, buttons and labels +5 (captions +6), icon-toggle slashes +7.
//
// Every animation here runs on real time, so popups open and close while the game clock is
// stopped for a pause.

#include <functional>
#include <string>
#include <vector>

#include "Core/Art.h"
#include "Core/Engine.h"

class Btn;

class Popup : public Component {
 public:
  int layer = 0;                  // input layer of this popup's buttons
  int order = 0;                  // base sorting order
  Node* panel = nullptr;          // the panel group; content is placed in its local space
  std::function<void()> onBack;   // what the back key does; none closes the popup
  SpriteRenderer* dim = nullptr;  // the backdrop
  Vec2 size;                      // the panel's size in world units
  // A tap on the backdrop outside the panel runs Back. Set by popups whose back action closes
  // them, so that a device without a back key still has a way out.
  bool closeOnBackdrop = false;

  // Opening and closing
  // Builds and shows a popup whose panel is w x h world units, centred at (0, y). An empty
  // title makes no ribbon.
  static Popup* Open(const std::string& title, float w, float h, std::function<void()> onBack = {},
                     float y = 0);
  // The back key: onBack when set, else Close. The game shell calls it on Top.
  void Back();
  // Animated close; the node goes when the backdrop has faded. A second call does nothing.
  void Close();
  // Removes every popup at once, closing ones too, without sound or animation (screen switch).
  static void CloseAll();
  // The top popup, or null. Screens test it to hold back their own input.
  static Popup* Top();
  // The per-frame backdrop pass, after the buttons': a press and release both on the top
  // popup's backdrop, outside its panel and its buttons, runs that popup's Back.
  static void Tick();
  // Whether world point `w` lies on the panel at its current scale.
  bool OnPanel(Vec3 w) const;

  // Content, in the panel's local space
  // A button on order + 5 and this popup's input layer.
  Btn* Button(const std::string& sprite, Vec3 pos, float size, std::function<void()> click,
              const std::string& text = "", float textSize = 6, const std::string& id = "");
  // Title labels use the title font with a 0.2 outline; others the body font, no outline.
  TextRenderer* Label(const std::string& s, Vec3 pos, float size, Color c, bool title = true);
  SpriteRenderer* Sprite(const std::string& s, Vec3 pos, float size, int dOrder = 4);

  // Settings widgets for music (k = 0), sound (1) and vibration (2)
  // Three rows of icon and on/off toggle, the first at height `top`.
  void SettingsRows(float top, float gap = 1.45f);
  // A compact row of three icon buttons, struck through when off (the pause popup).
  void IconToggles(float y);
  static bool Get(int k);
  // Stores setting k and writes the save record at once.
  static void Set(int k, bool v);
  // Shows an icon toggle's state: white and no slash when on, greyed and struck through when off.
  static void Paint(Btn* b, SpriteRenderer* slash, bool on);

  ~Popup() override;

 protected:
  void OnDestroy() override;

 private:
  // Flips setting k from a settings widget: saves, lets sound follow, samples the vibration.
  static bool Flip(int k);
  // Btn::TopLayer back to the top popup's layer, or 0 with none open.
  static void RestoreTopLayer();

  static inline std::vector<Ref<Popup>> stack;  // open popups, bottom to top
  static inline std::vector<Popup*> all;        // every popup node alive, closing ones too
  static inline Ref<Popup> backdropPress;       // the popup whose backdrop the pointer went down on
};
