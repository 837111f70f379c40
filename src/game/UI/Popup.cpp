/*
 * Builds, stacks, closes and hit-tests modal popups, and wires the settings toggles to the save
 * record. `stack` holds the popups that still take input, while `all` also holds those fading out,
 * so Close leaves the first at once and the second only when the object is destroyed.
 * Btn::TopLayer has to follow the top of `stack`: Open raises it, and whatever shortens the stack
 * sets it again. Tick remembers a backdrop press between frames and turns a matching release into
 * Back.
 */
#include "UI/Popup.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Core/Haptic.h"
#include "Core/Pointer.h"
#include "Core/Save.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"
#include "UI/Btn.h"

namespace {

constexpr Color White{1, 1, 1, 1};
constexpr Color DimColor{0.2f, 0.08f, 0.3f, 0};
constexpr float DimAlpha = 0.55f;
constexpr Color SlashColor{0.95f, 0.3f, 0.35f, 1};
constexpr Color OffTint{0.62f, 0.6f, 0.66f, 1};

// Indexed by the same k as Get and Set, so the order must stay music, sound, vibration.
const char* const Icons[] = {"b_music", "b_sound", "b_vibe"};

std::string ToggleId(int k) { return "toggle_" + std::to_string(k); }

}  // namespace

// Opening and closing

Popup* Popup::Open(const std::string& title, float w, float h, std::function<void()> onBack, float y) {
  // Dead entries go first so that n counts live popups only. With two open, the third gets layer
  // 30 and order 2400.
  std::erase_if(stack, [](const Ref<Popup>& p) { return !p; });
  int n = int(stack.size());

  Popup* p = Node::Create("popup_" + title)->Add<Popup>();
  all.push_back(p);
  p->layer = 10 * n + 10;
  p->order = 200 * n + 2000;
  p->onBack = std::move(onBack);
  p->size = {w, h};
  stack.push_back(p);
  Btn::TopLayer = p->layer;

  // The backdrop hangs on the popup's node, not on the panel, so the panel's scaling never shrinks
  // it. It starts at alpha 0 and fades in.
  p->dim = Art::Quad(p->node, {}, {40, 60}, DimColor, p->order, "dim");
  Tw::Fade(p->dim, DimAlpha, 0.2f, Ease::OutQuad).Unscaled();

  p->panel = Art::Group("panel", p->node, {0, y, 0});
  SpriteRenderer* bg = Art::Spr("ui_panel", p->panel, {}, 0, p->order + 1);
  bg->drawMode = eng::DrawMode::Sliced;
  bg->size = {w, h};

  if (!title.empty()) {
    SpriteRenderer* ribbon =
        Art::Spr("ui_ribbon", p->panel, {0, h / 2 + 0.05f, 0}, std::min(0.9f * w, 7.0f), p->order + 2);
    // The title keeps its font size whatever the ribbon's scale.
    float s = std::max(ribbon->node->LocalScale().x, 0.0001f);
    // Offset and scale are divided by the ribbon's scale to cancel it: at s = 0.5 the text sits
    // 0.24 up in ribbon space, which is 0.12 in the panel, and is scaled by 2.
    TextRenderer* text = Art::Text(title, ribbon->node, {0, 0.12f / s, 0}, 7.5f, White, p->order + 3);
    text->node->SetLocalScale(1 / s);
  }

  p->panel->SetLocalScale(0.6f);
  Tw::Scale(p->panel, 1, 0.35f, Ease::OutBack).Unscaled();
  Sfx::Play("ui_popin", 0.7f, 1, 0.06f, 0.04f);
  return p;
}

// A handler replaces Close rather than preceding it, so one that should dismiss the popup must
// call Close itself.
void Popup::Back() {
  if (onBack)
    onBack();
  else
    Close();
}

void Popup::Close() {
  auto it = std::find(stack.begin(), stack.end(), Ref<Popup>(this));
  if (it == stack.end()) return;
  // The entry must be gone before RestoreTopLayer, which reads the layer of whatever is then on
  // top.
  stack.erase(it);
  RestoreTopLayer();

  // Nothing in a closing popup may be clicked, even where it still shows.
  std::vector<Btn*> buttons;
  node->GetAllInChildren(buttons);
  for (Btn* b : buttons) b->interactable = false;

  Sfx::Play("ui_popout", 0.5f, 1, 0.06f, 0.04f);

  // An opening animation still running would otherwise outlast the close and win.
  Tw::KillTarget(panel);
  Tw::KillTarget(dim->node);
  Tw::Scale(panel, 0.7f, 0.15f, Ease::InBack).Unscaled();
  // CloseAll may destroy the node during the fade, so the callback holds a Ref and tests it. The
  // fade outlasts the 0.15 s shrink, so the node goes after both.
  Ref<Node> self = node;
  Tw::Fade(dim, 0, 0.18f, Ease::OutQuad).Unscaled().OnDone([self] {
    if (self) self->Destroy();
  });
}

void Popup::CloseAll() {
  // With the stack emptied first, OnDestroy finds no entry and leaves the layer alone. The loop
  // below needs Destroy to defer deletion, because ~Popup erases from `all`.
  stack.clear();
  for (Popup* p : all) p->node->Destroy();
  Btn::TopLayer = 0;
}

Popup* Popup::Top() {
  std::erase_if(stack, [](const Ref<Popup>& p) { return !p; });
  return stack.empty() ? nullptr : stack.back().Get();
}

void Popup::Tick() {
  Popup* p = Top();
  if (!p || !p->closeOnBackdrop) {
    backdropPress.Reset();
    return;
  }
  Vec3 w = Pointer::Pos();
  if (Pointer::Pressed()) {
    backdropPress.Reset();
    if (!Btn::Hit(w) && !p->OnPanel(w)) backdropPress = p;
  }
  if (!Pointer::Released()) return;
  // Down on the backdrop and up on the panel is a change of mind, not a close.
  bool close = backdropPress.Get() == p && !p->OnPanel(w);
  // Forgotten before Back runs, since Back may close this popup or open another.
  backdropPress.Reset();
  if (close) p->Back();
}

bool Popup::OnPanel(Vec3 w) const {
  // Local space divides out the panel's scale, so `size` needs no adjusting: on a panel 6 wide at
  // scale 0.6, a point 1.8 from the centre maps to 3, just on the edge.
  Vec3 q = panel->InverseTransformPoint(w);
  return std::fabs(q.x) <= size.x / 2 && std::fabs(q.y) <= size.y / 2;
}

// Content

Btn* Popup::Button(const std::string& sprite, Vec3 pos, float size, std::function<void()> click,
                   const std::string& text, float textSize, const std::string& id) {
  Btn* b = Btn::Make(sprite, panel, pos, size, std::move(click), order + 5, text, textSize, id);
  b->layer = layer;
  return b;
}

TextRenderer* Popup::Label(const std::string& s, Vec3 pos, float size, Color c, bool title) {
  return Art::Text(s, panel, pos, size, c, order + 5, title, title ? 0.2f : 0);
}

SpriteRenderer* Popup::Sprite(const std::string& s, Vec3 pos, float size, int dOrder) {
  return Art::Spr(s, panel, pos, size, order + dOrder);
}

// Settings widgets

void Popup::SettingsRows(float top, float gap) {
  for (int k = 0; k < 3; k++) {
    float y = top - k * gap;
    Sprite(Icons[k], {-1.6f, y, 0}, 1.05f);
    Btn* b = Button(Get(k) ? "ui_toggle_on" : "ui_toggle_off", {1.3f, y, 0}, 2.2f, {}, "", 6, ToggleId(k));
    b->sfx = "ui_toggle";
    b->round = false;
    // The handler is set after creation because it needs the button's own pointer.
    b->onClick = [b, k] { b->sr->sprite = Art::S(Flip(k) ? "ui_toggle_on" : "ui_toggle_off"); };
  }
}

void Popup::IconToggles(float y) {
  for (int k = 0; k < 3; k++) {
    Btn* b = Button(Icons[k], {(k - 1) * 1.75f, y, 0}, 1.35f, {}, "", 6, ToggleId(k));
    b->sfx = "ui_toggle";
    // Sized on screen, whatever the icon's scale.
    float s = std::max(b->baseScale, 0.0001f);
    // With s = 0.5 the quad is 0.28 x 2.4 in icon space, which shows as 0.14 x 1.2.
    SpriteRenderer* slash = Art::Quad(b->node, {}, {0.14f / s, 1.2f / s}, SlashColor, order + 7, "slash");
    slash->node->SetLocalRotation(45);
    Paint(b, slash, Get(k));
    b->onClick = [b, slash, k] { Paint(b, slash, Flip(k)); };
  }
}

bool Popup::Get(int k) {
  assert(k >= 0 && k < 3);
  const SaveData& d = Save::D();
  return k == 0 ? d.music : k == 1 ? d.sound : d.vibration;
}

void Popup::Set(int k, bool v) {
  assert(k >= 0 && k < 3);
  SaveData& d = Save::D();
  (k == 0 ? d.music : k == 1 ? d.sound : d.vibration) = v;
  Save::Write();
}

void Popup::Paint(Btn* b, SpriteRenderer* slash, bool on) {
  if (b && b->sr) b->sr->color = on ? White : OffTint;
  if (slash) slash->node->SetActive(!on);
}

// Returns the new state, which the widgets use to redraw themselves.
bool Popup::Flip(int k) {
  bool on = !Get(k);
  Set(k, on);
  Sfx::Refresh();
  // Switching vibration on lets the player feel what they chose.
  if (k == 2 && on) Haptic::Medium();
  return on;
}

// Lifetime

Popup::~Popup() { std::erase(all, this); }

void Popup::OnDestroy() {
  // A popup destroyed without Close (its node taken down by someone else) must not keep the
  // input layer raised over the screen.
  auto it = std::find(stack.begin(), stack.end(), Ref<Popup>(this));
  if (it == stack.end()) return;
  stack.erase(it);
  RestoreTopLayer();
}

void Popup::RestoreTopLayer() {
  Popup* top = Top();
  Btn::TopLayer = top ? top->layer : 0;
}
