/*
 * Plays the game from outside as coroutines awaiting one another, so a run spread over many frames
 * reads as straight code. Run waits for the menu, makes the optional tour and hands each level to
 * PlayLevel, whose loop takes an action from the screen's BotNext and lets Do play it on the
 * pointer. Judge and PlayMiniGame score the results into passes and fails, and Finish turns these
 * into the report and the exit code. A screen may vanish at a co_await, so one held across it is a
 * Ref, tested again afterwards. Timeouts run on real time, gestures on Dt.
 */
#include "Bot/Bot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Core/Art.h"
#include "Core/Fit.h"
#include "Core/Pointer.h"
#include "Core/Save.h"
#include "Core/Stats.h"
#include "Level/Box.h"
#include "Level/Data.h"
#include "Level/LevelScreen.h"
#include "Level/Steps.h"
#include "Screens/AlbumScreen.h"
#include "Screens/LoadingScreen.h"
#include "Screens/MapScreen.h"
#include "Screens/MenuScreen.h"
#include "Screens/MiniGames/MiniGameScreen.h"
#include "UI/Btn.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Platform.h"
#include "engine/Resources.h"

namespace {

// Formats in two passes: the first measures, the second writes. The first uses up args, so the
// second needs its own copy. The n + 1 leaves room for the terminator, which lands on the string's
// own. A formatting error (negative n) gives an empty string.
__attribute__((format(printf, 1, 2))) std::string Fmt(const char* f, ...) {
  va_list args;
  va_start(args, f);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, f, args);
  va_end(args);
  std::string out(size_t(std::max(n, 0)), '\0');
  if (n > 0) std::vsnprintf(out.data(), size_t(n) + 1, f, again);
  va_end(again);
  return out;
}

const char* YesNo(bool b) { return b ? "true" : "false"; }

// "missing resources: N", naming the first `named`.
std::string MissingLine(size_t named) {
  // With three missing and named = 2 the line reads "missing resources: 3 (a, b, ...)"; with none
  // it ends after the 0.
  const std::vector<std::string>& m = eng::Resources::Missing();
  std::string line = "missing resources: " + std::to_string(m.size());
  for (size_t i = 0; i < m.size() && i < named; i++) line += (i ? ", " : " (") + m[i];
  if (m.size() > named) line += ", ...";
  if (!m.empty()) line += ")";
  return line;
}

// Two parabolas that meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875. The clamp makes a late
// frame that overshoots land exactly on 1.
float EaseInOutQuad(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
}

std::string StepName(const LevelScreen* L) {
  if (!L || !L->step) return "-";
  return Game::Demangle(typeid(*L->step).name());
}

std::string CurrentName() {
  Game* g = Game::I();
  if (!g || !g->current) return "none";
  return Game::Demangle(typeid(*g->current).name());
}

eng::Camera* MainCamera() { return Fit::Cam ? Fit::Cam.Get() : eng::Camera::Main(); }

}  // namespace

// Reporting

void Bot::Log(const std::string& s) {
  eng::Log::Info("AUTOPLAY: " + s);
  report += s;
  report += '\n';
}

void Bot::Fail(const std::string& s) {
  fails++;
  Log("FAIL " + s);
}

// Whatever can still call Fail comes before the DONE line, so that its counts and the report
// include it. Setting ended stops Update from putting the fast time scale back.
void Bot::Finish() {
  Pointer::BotControl = false;
  Time::timeScale = 1;
  ended = true;
  // A menu without text still plays through; only the fonts tell.
  for (auto [font, key] : {std::pair{Art::Title(), "LilitaOne SDF"}, {Art::Body(), "Fredoka-Bold SDF"}})
    if (!font) Fail(std::string("font missing: QM/Fonts/") + key);
  // Levels can pass without a sprite, a sound or the boxes table, and on a disk that keeps
  // nothing: such a run has not shown that the build works.
  if (!eng::Resources::Missing().empty()) Fail(MissingLine(20));
  if (int n = Save::FailedWrites())
    Fail(Fmt("saves not written: %d (last: %s)", n, Save::LastWriteError().c_str()));
  Log(Fmt("DONE pass=%d fail=%d", passes, fails));
  Log(MissingLine(5));
  // The log has every line too, but a run whose report is lost must not look like a pass.
  std::string path = (std::filesystem::path(OutDir) / "report.txt").string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << report;
  // Closed before the stream is tested: buffered text may reach the disk only here, and a failed
  // flush shows in the stream's state.
  out.close();
  reportWritten = bool(out);
  if (!reportWritten) eng::Log::Error("[Bot] could not write " + path);
  if (OnFinished) OnFinished(fails > 0 || !reportWritten ? 1 : 0);
}

// At time scale 0 the scaled dt is 0, and a loop that adds it up would never end.
float Bot::Dt() { return Time::timeScale > 0 ? Time::dt : Time::unscaledDt; }

Btn* Bot::Find(const std::string& id) { return Btn::Find(id); }

// The component

void Bot::Start() {
  if (Active) StartSeq(Run());
}

void Bot::OnAppPause(bool paused) { appHidden = paused; }

void Bot::Update() {
  // A paused game stays paused.
  if (ended || Time::timeScale <= 0) return;
  // Set again each frame, so a resume that puts the scale back to 1 slows a fast run for a moment
  // at most.
  Time::timeScale = Fast ? 2.5f : 1;
}

// Sequences

Seq Bot::UntilView(std::function<bool()> there, std::string name, float timeout) {
  // Returns the same way whether the view came or the time ran out. The progress line goes to the
  // engine's log alone, not to the report.
  double start = Time::realtime;
  double lastLine = start;
  while (!there() && Time::realtime - start < timeout) {
    co_await NextFrame();
    if (Time::realtime - lastLine > 5) {
      lastLine = Time::realtime;
      eng::Log::Info(Fmt("AUTOPLAY: waiting %s, now %s busy=%s t=%.0f", name.c_str(), CurrentName().c_str(),
                         YesNo(Game::Busy()), Time::realtime - start));
    }
  }
  co_await WaitReal(Fast ? 0.2f : 0.5f);
}

Seq Bot::Press(std::string id, float timeout) {
  double start = Time::realtime;
  Btn* b = Find(id);
  while (!b && Time::realtime - start < timeout) {
    co_await NextFrame();
    // Looked up afresh after each frame, so the button tapped below was found in this same frame
    // and no pointer to it is kept across a wait.
    b = Find(id);
  }
  if (!b) {
    Fail("button not found: " + id);
    co_return;
  }
  co_await Do(BotAct::Tap(b->node->Position()));
  co_await WaitReal(Fast ? 0.15f : 0.45f);
}

// Ends on a NextFrame, so shots taken in a row show different frames. If there is no camera or the
// graphics are not ready, nothing is written and no failure is counted.
Seq Bot::Shot(std::string name) {
  if (!Shots) co_return;
  eng::Camera* cam = MainCamera();
  std::string base = (std::filesystem::path(OutDir) / name).string();
  bool written = true;
  if (cam && cam->target && eng::Graphics::Ready()) {
    // A forced resolution: the camera draws into its texture, which is read back at once.
    eng::Graphics::Render(*cam);
    if (PngShots)
      written = eng::Graphics::Screenshot(*cam, base + ".png");
    else
      written = eng::Graphics::Screenshot(*cam, base + ".jpg", 85);
  } else {
    co_await EndOfFrame();
    // Asked for again, since the camera found before the wait may be gone by the end of the frame.
    cam = MainCamera();
    if (cam && eng::Graphics::Ready()) written = eng::Graphics::Screenshot(*cam, base + ".png");
  }
  Stats::Skip();  // encoding the picture is the bot's cost, not the game's
  // One failed check for the run, not one per shot: the log names every file already.
  if (!written && !shotFailed) {
    shotFailed = true;
    Fail("screenshot not written: " + name);
  }
  co_await NextFrame();
}

// Moves the pointer to the start unpressed for one frame, then presses, so that the press begins
// at that spot. Most gestures call MidShot from their halfway point on; the first call takes the
// pending picture.
Seq Bot::Do(BotAct a) {
  Pointer::BotControl = true;
  float speed = Fast ? 0.6f : 1;
  if (a.IsNone()) {
    co_await NextFrame();
    co_return;
  }
  Pointer::BotSet(a.a, false);
  co_await NextFrame();

  switch (a.kind) {
    case Food::K::Tap:
    case Food::K::Hold: {
      // A tap is a short press whatever its record says.
      float hold = a.kind == Food::K::Tap ? 0.08f : a.time;
      Pointer::BotSet(a.a, true);
      // At 60 frames a second a tap of 0.08 s is held for 5 frames, at time scale 2.5 for 2.
      // However long a frame is, a positive hold keeps the pointer down for at least one.
      for (float s = 0; s < hold; s += Dt()) {
        co_await NextFrame();
        if (s >= hold / 2) co_await MidShot();
      }
      Pointer::BotSet(a.a, false);
      co_await NextFrame();
      break;
    }
    case Food::K::Drag:
    case Food::K::DragHold: {
      Pointer::BotSet(a.a, true);
      co_await NextFrame();
      co_await NextFrame();
      // For a DragHold the action's time is the hold at the end, so its travel has a fixed 0.45 s,
      // or 0.27 s when fast.
      float dur = (a.kind == Food::K::Drag ? a.time : 0.45f) * speed;
      for (float s = 0;;) {
        co_await NextFrame();
        s += Dt();
        // A drag with no duration reaches its end in one frame instead of dividing by zero. The
        // loop tests t after moving the pointer, so it leaves with the pointer exactly on the end
        // point.
        float t = dur > 0 ? s / dur : 1;
        Pointer::BotSet(eng::Lerp(a.a, a.b, EaseInOutQuad(t)), true);
        if (t >= 1) break;
        if (a.kind == Food::K::Drag && t >= 0.5f) co_await MidShot();
      }
      if (a.kind == Food::K::Drag) {
        for (int i = 0; i < 6; i++) co_await NextFrame();
      } else {
        for (float s = 0; s < a.time;) {
          co_await NextFrame();
          s += Dt();
          // Circles unevenly around the end point, at most 0.45 sideways and 0.2 up or down, so
          // the held pointer keeps moving. The release below is back at the end point itself.
          Pointer::BotSet({a.b.x + 0.45f * std::sin(12 * s), a.b.y + 0.2f * std::cos(9 * s), a.b.z}, true);
          if (s >= a.time / 2) co_await MidShot();
        }
      }
      Pointer::BotSet(a.b, false);
      co_await NextFrame();
      co_await NextFrame();
      break;
    }
    case Food::K::Swipe: {
      Pointer::BotSet(a.a, true);
      for (float s = 0; s < a.time;) {
        co_await NextFrame();
        s += Dt();
        // Sweeps between the two ends, 0 being the start and 1 the end, with a full round trip in
        // about 0.9 s (2 pi / 7). At s = 0 this is 0.5, so the first stroke sets out from near the
        // middle.
        float d = std::clamp((std::sin(7 * s) + 1) / 2, 0.0f, 1.0f);
        Vec3 p = eng::Lerp(a.a, a.b, d);
        p.y += 0.3f * std::sin(13 * s);
        Pointer::BotSet(p, true);
        if (s >= a.time / 2) co_await MidShot();
      }
      Pointer::BotSet(a.b, false);
      co_await NextFrame();
      break;
    }
    case Food::K::None: break;
  }
  // An action too short to reach its halfway test drops its picture here; otherwise the picture
  // would be taken during a later action under the wrong name.
  pendingShot.clear();
}

Seq Bot::ShelfArrived(Ref<LevelScreen> L) {
  // Counted in Dt like the action pauses, and bounded: a shelf that never settles must not
  // hold up the run, only leave its picture early.
  for (float s = 0; s < 3; s += Dt()) {
    // Looked up each time round, because the level or its step may have changed during the frame;
    // then there is no shelf left to wait for.
    auto* step = L ? dynamic_cast<StickerStep*>(L->step) : nullptr;
    if (!step) co_return;
    // An empty shelf does not count as resting, since its food may still be to come. Food that is
    // no longer live is passed over, so it cannot hold up the wait.
    bool resting =
        !step->shelf.empty() && std::all_of(step->shelf.begin(), step->shelf.end(), [](const Ref<Food>& r) {
          const Food* f = Food::Live(r);
          return !f || Step::AtHome(f);
        });
    if (resting) co_return;
    co_await NextFrame();
  }
}

Seq Bot::MidShot() {
  if (pendingShot.empty()) co_return;
  std::string name = std::move(pendingShot);
  // A moved-from string need not be empty, so it is cleared, and before the wait in Shot. The
  // later frames of the same gesture then find nothing to take.
  pendingShot.clear();
  co_await Shot(name);
}

// Each frame advances the real clock by 1/20 s however long the encoding takes, so 70 pictures
// cover about 3.5 s.
Seq Bot::RecFrames(std::string prefix, int count) {
  Time::captureFramerate = 20;
  for (int i = 0; i < count; i++) co_await Shot(prefix + Fmt("%03d", i));
  Time::captureFramerate = 0;
}

Seq Bot::RecIntroFrames() {
  Time::captureFramerate = 20;
  for (int i = 0; i < 150; i++) {
    Game* g = Game::I();
    // Reads current directly, as WaitView gives null while a switch runs, and the recording should
    // end as soon as the loading screen is in place. The limit of 150 frames is 7.5 s.
    if (g && dynamic_cast<LoadingScreen*>(g->current)) break;
    co_await Shot(Fmt("I_%03d", i));
  }
  Time::captureFramerate = 0;
}

// The early exits also go through Finish, so a run that never reaches a level still writes its
// report and calls OnFinished.
Seq Bot::Run() {
  Rect safe = Fit::Safe();
  Log(Fmt("start levels %d-%d mode=%s screen=%dx%d safe=(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", From, To,
          Fast ? "fast" : "human", Fit::W(), Fit::H(), safe.x, safe.y, safe.w, safe.h));
  Pointer::BotControl = true;
  // Without the atlas manifest no sprite loads and every level would wait out its timeout.
  if (!eng::Resources::HasAtlas()) {
    Fail("no sprites: the atlas manifest gave none");
    Finish();
    co_return;
  }
  if (RecIntro) co_await RecIntroFrames();

  co_await Until<MenuScreen>(30);
  if (!WaitView<MenuScreen>()) {
    Fail("menu never shown");
    Finish();
    co_return;
  }
  Log("menu shown");
  // After the logo's entrance (0.6 s), so the shot shows the menu as it stays.
  co_await WaitReal(0.8f);
  co_await Shot("00_menu");
  if (Rec) co_await RecFrames("N_", 70);

  if (Tour) {
    co_await Press("settings");
    co_await Shot("01_settings");
    co_await Press("toggle_2");
    co_await Press("toggle_2");
    co_await Press("done");
    co_await Press("album");
    co_await Until<AlbumScreen>(10);
    co_await Shot("02_album");
    co_await Press("page1");
    co_await Press("back");
    co_await Until<MenuScreen>(10);
    Log("tour menu/settings/album OK");
  }
  co_await Press("play");
  co_await Until<MapScreen>(10);
  co_await Shot("03_map");

  for (int f = From; f <= To; f++) co_await PlayLevel(f);
  Finish();
}

Seq Bot::PlayLevel(int f) {
  Stats::Reset();  // the level's figures include the switch that builds it
  if (WaitView<MapScreen>()) co_await Press("node_" + std::to_string(f));
  co_await Until<LevelScreen>(15);
  LevelScreen* shown = WaitView<LevelScreen>();
  // After a level that timed out, its screen is still up and ends the wait above at once. If level
  // 3 is showing when 4 is asked for, the number differs, a failure is counted and 4 is opened
  // directly, without the map.
  if (!shown || shown->level != f) {
    Fail(Fmt("L%d did not open", f));
    Game::PlayingLevel = f;
    Game::Go<LevelScreen>(true);
    co_await Until<LevelScreen>(15);
    // No second Fail: this level was already counted as not opened.
    if (!WaitView<LevelScreen>()) co_return;
  }

  Ref<LevelScreen> L = WaitView<LevelScreen>();
  double start = Time::realtime;
  int actions = 0;
  co_await WaitReal(Fast ? 0.3f : 1.0f);
  co_await Shot(Fmt("L%02d_a_start", f));

  double limit = Fast ? 240 : 420;
  bool paused = false, midShot = false;
  int stepNo = 0, stepActions = 0;
  // Time spent paused or in the background counts toward the limit as well, so the loop ends even
  // if the game never resumes.
  while (L && !L->finished && Time::realtime - start < limit) {
    // The tour also pauses once, early on the first level.
    if (Tour && f == From && !paused && actions == 3) {
      // The action count stays at 3 until the next action, so without this flag the loop would
      // pause again straight after resuming.
      paused = true;
      co_await Press("pause");
      co_await Shot(Fmt("L%02d_pause", f));
      co_await Press("resume");
      if (!L) break;
    }

    // Paused by the app going to the background: once it is back, resumed as a player would.
    if (L->paused) {
      if (!appHidden && Find("resume")) {
        Log(Fmt("L%d paused by the app; resuming", f));
        co_await Press("resume");
      } else {
        co_await NextFrame();
      }
      continue;
    }

    BotAct a = L->BotNext();
    if (a.IsNone()) {
      co_await NextFrame();
    } else {
      if (StepShots && L->step) {
        // A new stepsRun value restarts the count, so each step is pictured at its first and third
        // action, with names ending in _1 and _3.
        if (L->stepsRun != stepNo) {
          stepNo = L->stepsRun;
          stepActions = 0;
        }
        if (stepActions == 0 || stepActions == 2)
          pendingShot = Fmt("L%02d_s%02d_%s_%d", f, stepNo, StepName(L.Get()).c_str(), stepActions + 1);
        stepActions++;
      }
      co_await Do(a);
      actions++;
      // NOTE: counted in Dt rather than a game-time wait, which would never end if the game
      // were paused right now (the app sent to the background) and so hang the whole run.
      if (Fast)
        co_await NextFrame();
      else
        for (float s = 0; s < 0.25f; s += Dt()) co_await NextFrame();
    }
    if (!L) break;

    if (!midShot && L->step && L->box) {
      size_t filled =
          std::count_if(L->box->slots.begin(), L->box->slots.end(), [](const auto& s) { return !s->Free(); });
      // Whole-number half: with 9 slots the picture is taken at 4 filled.
      if (filled >= L->box->slots.size() / 2) {
        midShot = true;
        co_await Shot(Fmt("L%02d_b_mid", f));
      }
    }
    // L is tested again because the mid-level shot above may have waited, and the screen can go
    // meanwhile.
    if (!shotLid && L && dynamic_cast<StickerStep*>(L->step)) {
      shotLid = true;
      co_await ShelfArrived(L);
      if (L) co_await Shot(Fmt("L%02d_c_stickers", f));
    }
  }
  shotLid = false;

  // A screen that vanished is reported like a timeout, with "-" for its step. Returning here skips
  // AfterLevel, whose buttons belong to a finished level.
  if (!L || !L->finished) {
    Fail(Fmt("L%d timeout after %d actions, step=%s", f, actions, StepName(L.Get()).c_str()));
    co_await Shot(Fmt("L%02d_FAIL", f));
    co_return;
  }
  Judge(*L, f, Time::realtime - start, actions);
  co_await AfterLevel(f);
}

// Reaching the end is not enough to pass: the box must exist with its lid on and no free slot, and
// the save must hold a sticker for the level. Misses, stars and frame figures are reported but do
// not decide. It never waits, so the reference stays good throughout.
void Bot::Judge(const LevelScreen& L, int f, double seconds, int actions) {
  int empty = 0;
  bool lid = false;
  if (L.box) {
    empty =
        int(std::count_if(L.box->slots.begin(), L.box->slots.end(), [](const auto& s) { return s->Free(); }));
    lid = bool(L.box->lid);
  }
  int stickers = int(Save::L(f).stickers.size());
  bool pass = L.box && empty == 0 && stickers >= 1 && lid;
  (pass ? passes : fails)++;
  Log(Fmt("L%d %s %.1fs actions=%d misses=%d stars=%d empty=%d lid=%s stickers=%d", f, pass ? "PASS" : "FAIL",
          seconds, actions, L.misses, Save::L(f).stars, empty, YesNo(lid), stickers));
  Log(Fmt("L%d frames worst=%.1fms draws=%d", f, Stats::worstMs, Stats::mostDraws));
}

Seq Bot::AfterLevel(int f) {
  if (Rec) {
    co_await RecFrames(Fmt("R%02d_", f), 200);
  } else {
    co_await WaitReal(Fast ? 1.6f : 3.2f);
  }
  co_await Shot(Fmt("L%02d_d_result", f));
  co_await Press("next", 12);
  co_await PlayMiniGame(f);

  if (f == LevelData::Count) {
    co_await Until<MapScreen>(10);
    co_await WaitReal(1.2f);
    co_await Shot("99_game_complete");
    co_await Press("complete_ok");
  }
  if (f < To) {
    // Every level is entered from its map node.
    co_await Until<LevelScreen>(10);
    // On any other screen this is skipped, and PlayLevel copes with what it finds: it presses the
    // node on the map, or opens the level itself.
    if (WaitView<LevelScreen>()) {
      Game::Go<MapScreen>(true);
      co_await Until<MapScreen>(10);
    }
  }
}

// A game that does not open is a failure and ends this part; the caller goes on with the run.
Seq Bot::PlayMiniGame(int lv) {
  co_await Until<MiniGameScreen>(10);
  Ref<MiniGameScreen> M = WaitView<MiniGameScreen>();
  if (!M) {
    Fail(Fmt("MG%d did not open", lv));
    co_return;
  }
  co_await WaitReal(0.4f);
  co_await Shot(Fmt("M%02d_0_popup", lv));
  co_await Press("mg_play", 10);

  double start = Time::realtime;
  int actions = 0;
  while (M && !M->finished && Time::realtime - start < 120) {
    BotAct a = M->BotNext();
    if (a.IsNone()) {
      co_await NextFrame();
      continue;
    }
    // Tested before the count goes up, so these are the second and sixth actions, with names
    // ending in _2 and _6.
    if (StepShots && (actions == 1 || actions == 5)) pendingShot = Fmt("M%02d_s_%d", lv, actions + 1);
    co_await Do(a);
    if (++actions == 3) co_await Shot(Fmt("M%02d_a_play", lv));
  }

  // A screen that vanished before it was seen finished counts as failed.
  bool pass = M && M->finished;
  (pass ? passes : fails)++;
  // Levels count from 1 and the table from 0, so level 1 reads entry 0; a level outside the table
  // is shown as "?".
  const char* name =
      lv >= 1 && lv <= int(std::size(MiniGameScreen::Names)) ? MiniGameScreen::Names[lv - 1] : "?";
  Log(Fmt("MG%d %s %s %.1fs actions=%d", lv, name, pass ? "PASS" : "FAIL", Time::realtime - start, actions));

  co_await WaitReal(Fast ? 1.4f : 2.5f);
  co_await Shot(Fmt("M%02d_b_reward", lv));
  co_await Press("mg_next", 10);
}
