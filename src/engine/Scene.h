#pragma once
// Scene: the one node tree of the app and the machinery of a frame. The app loop (and tests
// that step frames by hand) call, in order: Time::Advance, UpdateComponents,
// ResumeSequences, FlushDestroyed, then render, then ResumeEndOfFrame.

#include <memory>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Scene {
 public:
  // The invisible root that parents every top-level node.
  static Node* Root();
  // A top-level node by name, or null.
  static Node* FindTop(std::string_view name);

  // Frame phases
  static void UpdateComponents();
  static void ResumeSequences();
  static void FlushDestroyed();
  static void ResumeEndOfFrame();

  // Delivers the app's pause/resume and quit to every active and enabled component.
  static void NotifyAppPause(bool paused);
  static void NotifyAppQuit();

  // Destroys every node at once and forgets all sequences (tests, shutdown).
  static void Clear();

  // Runs one whole frame without rendering: advance by `dt` real seconds, update, resume
  // sequences, destroy, resume end-of-frame waits. For tests and headless runs.
  static void Step(float dt);

  struct State;  // opaque: the scene's bookkeeping

 private:
  friend class Component;
  friend class Node;
  friend class SeqHandle;
  static State& S();
  static void Compact(State& s);
  static void Register(Component* c);
  static void Unregister(Component* c);
  static void QueueDestroy(Node* n);
  static void QueueDestroy(Component* c);
  static SeqHandle Start(Component* owner, Seq seq);
  static void StopSeqsOf(Component* owner);
  static void ResumePhase(bool endOfFrame);
};

}  // namespace eng
