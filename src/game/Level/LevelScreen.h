#pragma once
// LevelScreen: the screen on which a level is played. It builds the background, the lunch
// box, the work area below it and the HUD for Game::PlayingLevel, then runs the level's steps
// one after another (Flow): a tray step per tray, the extras, the lid, the stickers and the
// result. Each frame it drives the current step and the pointer gestures (pick, drag, drop,
// tap to select and tap to place), shows the hint hand when the player is idle, and offers a
// pause popup.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Game.h"
#include "Level/Box.h"
#include "Level/Data.h"
#include "Level/Food.h"
#include "Level/Step.h"

class Popup;

// One piece a tray asks for: food name ("#" first marks a decoy), sprite key, mechanic.
struct ItemEntry {
  std::string food;
  std::string sprite;
  Mech mech = Mech::Drag;
};

class LevelScreen : public View {
 public:
  static inline Ref<Food> Dragging;  // the piece being dragged
  // Makes the step of one tray. The trays stand a floor above the level screen, so the app
  // hands their factory in (Mechanics::Make) when the game starts.
  static inline std::function<std::unique_ptr<Step>(const TrayDef&)> TrayFactory;

  int level = 1;
  LevelDef def;
  std::unique_ptr<Box> box;
  std::vector<Ref<Food>> pickables;
  Step* step = nullptr;
  int stepsRun = 0;  // steps started so far, the current one included
  int misses = 0;
  bool finished = false;
  Node* world = nullptr;
  Node* hud = nullptr;
  Node* work = nullptr;
  Vec3 WorkCenter;
  float WorkH = 0;
  std::vector<SpriteRenderer*> pips;
  int pipDone = 0;
  // Gesture state
  Vec3 dragOffset;
  Vec3 pressPos;
  bool dragStarted = false;
  Ref<Food> pressFood;
  Slot* hover = nullptr;
  Ref<Food> selected;
  Ref<Node> selGlow;
  float idle = 0;
  Ref<Node> hint;
  bool stepHinted = false;
  bool paused = false;
  // The loops muted while the step is not ticked, by id, with the volume and pitch each had.
  struct HushedLoop {
    float vol = 1, pitch = 1;
  };
  std::map<std::string, HushedLoop, std::less<>> hushed;
  SeqHandle flow;
  std::vector<SpritePtr> preloaded;  // held for the level's whole life
  std::vector<SpritePtr> trayArt;    // the trays' furniture, held until the last tray is done
  SpritePtr servingTray;             // under every tray and the lid, held until the lid is on
  std::vector<SpritePtr> later;      // the sticker step's and the result's, from the last tray on

  // Screen
  void Build() override;
  void Tick() override;
  void Back() override { Pause(); }
  // The current step is not ticked this frame: the level is paused or a popup is up.
  bool StepHalted() const;
  static void FitBg(SpriteRenderer* bg);
  // Loads what the trays and the lid show while the screen is built.
  void Preload();
  // What only the sticker step and the result show: none of it is held during the trays.
  std::vector<std::string> LaterArt() const;
  // Asks for LaterArt, decoded off the main thread while the lid and the extras play.
  void LoadLater();
  // Every page LoadLater asked for is drawable.
  bool LaterIn() const;
  void BuildHud();
  void PipDone();
  Seq Flow();
  Seq RunStep(std::unique_ptr<Step> s);
  // The step of tray t from TrayFactory; none (logged) when no factory was handed in.
  static std::unique_ptr<Step> MakeTray(const TrayDef& t);

  // Hints and the bot
  void ShowHint();
  void HideHint();
  BotAct BotNext() const;

  // Trays
  std::vector<Food*> SpawnTray(Node* parent, const std::vector<ItemEntry>& items, float itemSize, bool tray,
                               const std::string& traySprite);
  Seq TrayOut(Node* parent);
  Seq UntilFilled(std::vector<std::string> foods);

  // Pause
  void Pause();
  void Resume(Popup* p);
  void AutoPause();
  void SkipLevel();

  // Picking, dragging and placing
  Food* PickAt(Vec3 p) const;
  void BeginDrag(Food* f);
  void DragMove();
  void EndDrag();
  void Select(Food* f);
  void Unselect();
  void TapPlace(Vec3 p);
  void PlaceIn(Food* f, Slot* s);
  void ReturnHome(Food* f);
  bool CanPlaceHere(Food* f, Slot* s) const;
  Food* PressFood() const { return pressFood.Get(); }

 protected:
  void OnDestroy() override;

 private:
  void Gestures();
  // A step keeps its sound loops up from its Tick and its run (pouring while held, the belt's
  // hum while it runs), so while it is not ticked the screen mutes every loop that plays. They
  // keep running silently: one the step switches off meanwhile stays off, the others get their
  // volume back when ticking resumes, and the step's Tick then settles what it still wants.
  void HushLoops();
  void RestoreLoops();
  // Ends a drag that will never see its release (a pause): the piece goes home.
  void CancelDrag();
  // Home: the same way out as the result's (Result::OpenMap).
  static void GoMap();

  bool pressTaken = false;  // the current press began on this screen, not on a button
};
