#pragma once
// Component: behaviour attached to a node. Lifecycle as the game expects of an engine:
// Awake when first on an active node, OnEnable/OnDisable when it starts or stops being
// active and enabled, Start before its first Update, Update once per frame in creation
// order, OnDestroy when it or its node is destroyed (deferred to the end of the frame).

#include <cstdint>

#include "engine/Object.h"
#include "engine/Seq.h"

namespace eng {

class Node;

class Component : public Object {
 public:
  ~Component() override;

  // The node this component sits on; set before Awake and never changed.
  Node* node = nullptr;

  // Enabled flag and the effective state (enabled on a node active in the hierarchy).
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool IsActiveAndEnabled() const { return live_; }

  // Deferred: the component goes at the end of the frame.
  void Destroy();
  bool IsDestroying() const { return destroying_; }

  // Starts `seq` at once (it runs until its first wait). Refused (and logged) when the
  // component is being destroyed or its node is inactive.
  SeqHandle StartSeq(Seq seq);
  void StopAllSeqs();

  uint64_t CreationOrder() const { return order_; }

 protected:
  // Hooks, in the order they can first run.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // App lifecycle, delivered to every active and enabled component.
  virtual void OnAppPause(bool paused) { (void)paused; }
  virtual void OnAppQuit() {}

 private:
  friend class Node;
  friend class Scene;
  void RefreshState();  // delivers Awake / OnEnable / OnDisable after a state change

  bool enabled_ = true;
  bool live_ = false;
  bool awoken_ = false;
  bool started_ = false;
  bool destroying_ = false;
  uint64_t order_ = 0;
  int slot_ = -1;  // index in the scene's update list
};

}  // namespace eng
