// The level's course: its steps one after another, from the first tray to the result.

#include <cassert>
#include <memory>
#include <typeinfo>

#include "Core/Art.h"
#include "Level/Extras.h"
#include "Level/LevelScreen.h"
#include "Level/Result.h"
#include "Level/Steps.h"
#include "engine/App.h"

std::unique_ptr<Step> LevelScreen::MakeTray(const TrayDef& t) {
  assert(TrayFactory && "the app hands the level screen its tray factory");
  if (TrayFactory) return TrayFactory(t);
  Log::Error("[Level] no tray factory: tray " + t.food + " skipped");
  return nullptr;
}

namespace {
constexpr double LaterWait = 1;  // seconds of real time the sticker step waits for its pages at most
}  // namespace

// The flow

Seq LevelScreen::Flow() {
  co_await Wait(0.5f);
  for (const TrayDef& t : def.trays) {
    co_await RunStep(MakeTray(t));
    PipDone();
  }
  // The trays' pages go before the sticker step's and the result's come in: once the last
  // tray's nodes are gone, the cache lets go of what nothing shows any more.
  trayArt.clear();
  co_await NextFrame();
  Art::Trim();
  eng::App::ReleaseFreedMemory();
  LoadLater();
  if (def.extra != Extra::None && Extras::PreLid(def.extra)) co_await RunStep(Extras::Make(def.extra));
  co_await RunStep(std::make_unique<LidStep>());
  PipDone();
  if (!Extras::PreLid(def.extra)) co_await RunStep(Extras::Make(def.extra));
  if (def.extra2 != Extra::None) co_await RunStep(Extras::Make(def.extra2));
  servingTray.reset();
  co_await NextFrame();  // the lid's tray is gone
  Art::Trim();
  // A slow decode holds the shelf back a moment rather than sliding it in blank.
  for (double t0 = Time::realtime; !LaterIn() && Time::realtime - t0 < LaterWait;) co_await NextFrame();
  co_await RunStep(std::make_unique<StickerStep>());
  PipDone();
  co_await Result::Show(this);
}

Seq LevelScreen::RunStep(std::unique_ptr<Step> s) {
  if (!s) co_return;
  step = s.get();
  stepsRun++;
  s->L = this;
  idle = 0;
  stepHinted = false;
  HideHint();
  // One line per step, so a run's log shows which mechanics each level really played.
  const Step& current = *s;
  Log::Info("[Level] step " + Game::Demangle(typeid(current).name()));

  co_await s->Run();

  HideHint();
  step = nullptr;
  s->Cleanup();
  std::erase_if(pickables, [](const Ref<Food>& r) { return !Food::Live(r); });
}
