/*
 * Turns changes of the enabled flag and of the node's activity into Awake, OnEnable and OnDisable
 * calls, and hands sequences and destruction to Scene.
 */
#include "engine/Component.h"

#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

Component::~Component() { Scene::Unregister(this); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  RefreshState();
}

void Component::RefreshState() {
  if (destroying_) return;
  bool active = node && node->ActiveInHierarchy();
  if (active && !awoken_) {
    awoken_ = true;
    Awake();
  }
  // A node going inactive stops the sequences of its components.
  if (!active) Scene::StopSeqsOf(this);
  // Worked out after Awake has run, so a component that disables itself in Awake gets no OnEnable.
  bool live = active && enabled_;
  if (live == live_) return;
  live_ = live;
  if (live)
    OnEnable();
  else
    OnDisable();
}

void Component::Destroy() {
  if (destroying_) return;
  destroying_ = true;
  Scene::QueueDestroy(this);
}

SeqHandle Component::StartSeq(Seq seq) { return Scene::Start(this, std::move(seq)); }

void Component::StopAllSeqs() { Scene::StopSeqsOf(this); }

}  // namespace eng
