/*
 * Plays a drag stage, then a hold stage, chosen by inJar and blend alone. Tick calls Fill until
 * every fruit is in, then Blend until blend passes BlendTime. Drop scores one point per fruit and
 * Blend the last, together the goal of 5. A dropped fruit shrinks away while a second sprite, a
 * child of the blender, takes its place and so moves with it.
 */
#include "Screens/MiniGames/Smoothie.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Core/Fx.h"
#include "Core/Pointer.h"
#include "Core/Sfx.h"
#include "Core/Tw.h"

namespace {

constexpr float BlenderW = 4.8f;
constexpr float BlenderUp = 0.8f;  // above Mid
constexpr float FruitW = 2.1f;
constexpr float FruitGap = 2.4f;
constexpr float PickRadius = 1.1f;
constexpr float DropRadius = 2.6f;    // from the blender's centre to the fruit's
constexpr Vec3 JarMouth{0, 0.8f, 0};  // where fruit vanishes, from the blender's centre
constexpr float ShakeX = 0.06f;
constexpr float ShakeRate = 60;  // radians per second of game time
// Longer than BlendTime, so a single bot hold can finish the smoothie.
constexpr float BotHold = 1.6f;
// Fruit in the jar, behind its glass: spots from the blender's centre, turns, and width.
constexpr std::array<Vec3, 4> BitAt{
    {{-0.55f, -0.6f, 0}, {0.55f, -0.55f, 0}, {-0.15f, 0.3f, 0}, {0.7f, 0.35f, 0}}};
constexpr std::array<float, 4> BitTurn{-15, 20, 5, -25};
constexpr float BitW = 1.25f;

}  // namespace

void Smoothie::Setup() {
  goal = 5;
  blender = Spr("mg_blender", {0, Mid() + BlenderUp, 0}, BlenderW, 30);
  for (int i = 0; i < Fruits; i++)
    fruit.push_back(Spr(F[size_t(i)], {(float(i) - 1.5f) * FruitGap, PlayBot() + 1.5f, 0}, FruitW, 50));
  MiniGame::Setup();
}

// Shifts each child by the change of its own anchor; the bits hang under the blender's node and
// follow it.
void Smoothie::Refit(const Band& was) {
  float mid = Mid() - was.mid, bot = PlayBot() - was.bot;
  for (const auto& c : root->Children())
    c->SetLocalPosition(c->LocalPosition() + Vec3{0, c.get() == blender->node ? mid : bot, 0});
}

void Smoothie::Tick() {
  if (inJar < Fruits)
    Fill();
  else if (!Blended())
    Blend();
}

void Smoothie::Fill() {
  DragItems(fruit, PickRadius, [this](SpriteRenderer* f) { return Drop(f); });
}

bool Smoothie::Drop(SpriteRenderer* f) {
  Vec3 jar = At(blender);
  if ((At(f).XY() - jar.XY()).Length() > DropRadius) return false;

  // Taken off the list at once, so neither DragItems nor Bot picks the fruit while it is still
  // shrinking.
  std::erase(fruit, Ref<SpriteRenderer>(f));
  inJar++;
  Tw::KillTarget(f->node);
  Tw::Move(f->node, jar + JarMouth, 0.2f, Ease::OutQuad);
  Ref<Node> gone = f->node;
  Tw::Scale(f->node, 0, 0.25f, Ease::OutQuad).OnDone([gone] {
    if (Node* n = gone.Get()) n->Destroy();
  });
  Score(jar, "plop", 0.06f);

  // It lands inside, seen through the glass, and shakes with the blender until blended.
  float s = std::max(blender->node->LocalScale().x, 1e-4f);
  // inJar is already raised, so the first fruit gets spot 0 and the fourth spot 3. Dividing by the
  // blender's scale s keeps world sizes: at s = 2 an offset of 0.7 is stored as 0.35 and still
  // shows as 0.7.
  size_t i = size_t(std::min(inJar, Fruits) - 1);
  SpriteRenderer* bit =
      Art::Spr(f->node->name, blender->node, BitAt[i] * (1 / s), BitW / s, blender->sortingOrder - 1);
  bit->node->SetLocalRotation(BitTurn[i]);
  // Read before the scale is zeroed, or the pop-in would have nothing to grow to.
  Vec3 full = bit->node->LocalScale();
  bit->node->SetLocalScale(0);
  Tw::Scale(bit->node, full, 0.25f, Ease::OutBack).Delay(0.15f);
  bits.push_back(bit);
  return true;
}

// Letting go keeps blend as it is. The position is set from rest each frame, never added to, so
// the shake cannot drift.
void Smoothie::Blend() {
  Vec3 rest{0, Mid() + BlenderUp, 0};
  if (!Pointer::Down()) {
    Sfx::Loop("shake_loop", false, 0.6f, 1);
    blender->node->SetLocalPosition(rest);
    return;
  }

  blend += Time::dt;
  Sfx::Loop("shake_loop", true, 0.6f, 1.3f);
  blender->node->SetLocalPosition(rest + Vec3{ShakeX * std::sin(ShakeRate * float(Time::time)), 0, 0});
  // What follows runs once, because Tick stops calling Blend when Blended turns true.
  if (!Blended()) return;

  // Done: it stops where it stands, full.
  Sfx::Loop("shake_loop", false, 0.6f, 1);
  blender->node->SetLocalPosition(rest);
  blender->sprite = Art::S("mg_blender_full");
  for (const Ref<SpriteRenderer>& b : bits)
    if (SpriteRenderer* r = Live(b)) r->node->Destroy();
  bits.clear();
  Vec3 at = At(blender);
  Score(at, "tada", 0);
  Fx::Sparkle(at, 14, 1.4f, 200);
}

BotAct Smoothie::Bot() {
  if (!blender || Blended()) return BotAct::Wait();
  Vec3 jar = At(blender);
  if (inJar >= Fruits) return BotAct::Hold(jar, BotHold);
  for (const Ref<SpriteRenderer>& r : fruit)
    if (SpriteRenderer* f = Live(r)) return BotAct::Drag(At(f), jar, 0.4f);
  return BotAct::Wait();
}

std::vector<std::string> Smoothie::Sprites() const {
  std::vector<std::string> s{F.begin(), F.end()};
  s.insert(s.end(), {"mg_blender", "mg_blender_full"});
  return s;
}
