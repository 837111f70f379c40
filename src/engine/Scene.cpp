/*
 * Runs the scene: one shared State holds the node tree, the flat list of components, the running
 * sequences and the queues of things to destroy. Step drives a frame through them in a fixed
 * order: time, component updates, sequences, destruction, then end-of-frame sequences. Callbacks
 * may add, stop or destroy things at nearly any point, so removal is mostly deferred: slots are
 * nulled, runners are flagged and doomed objects queued, and later passes clean up.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/Log.h"
#include "engine/Time.h"

namespace eng {

// Shared by the scene's list and by a local copy during a resume; a SeqHandle has to lock its
// reference first.
struct SeqHandle::Runner {
  Ref<Component> owner;
  Seq seq;
  bool stopped = false;
  bool running = false;  // inside its own resume: must not be destroyed now
};

struct Scene::State {
  std::unique_ptr<Node> root;
  std::vector<Component*> components;  // creation order; null slots compacted between phases
  bool needsCompact = false;
  uint64_t nextOrder = 1;
  // Refs, not pointers: a queued object may be gone before the flush reaches it.
  std::vector<Ref<Node>> doomedNodes;
  std::vector<Ref<Component>> doomedComponents;
  std::vector<std::shared_ptr<SeqHandle::Runner>> runners;
  int updating = 0;
};

Scene::State& Scene::S() {
  static State s;
  if (!s.root) {
    s.root.reset(new Node("[root]"));
  }
  return s;
}

Node* Scene::Root() { return S().root.get(); }

// Looks at the root's direct children only. Nodes being destroyed are skipped, so a replacement of
// the same name is found in the same frame.
Node* Scene::FindTop(std::string_view name) {
  for (auto& c : Root()->Children())
    if (c->name == name && !c->IsDestroying()) return c.get();
  return nullptr;
}

void Scene::Register(Component* c) {
  auto& s = S();
  c->order_ = s.nextOrder++;
  c->slot_ = int(s.components.size());
  s.components.push_back(c);
}

// Nulls the slot instead of erasing it, so indices held by a loop in progress still point at the
// same components.
void Scene::Unregister(Component* c) {
  auto& s = S();
  if (c->slot_ >= 0 && c->slot_ < int(s.components.size()) && s.components[c->slot_] == c) {
    s.components[c->slot_] = nullptr;
    s.needsCompact = true;
  }
  c->slot_ = -1;
}

void Scene::UpdateComponents() {
  auto& s = S();
  s.updating++;
  // Components added during this loop get their first Update next frame.
  size_t n = s.components.size();
  // By index, since a Register inside a callback may reallocate the vector.
  for (size_t i = 0; i < n; i++) {
    Component* c = s.components[i];
    if (!c || !c->live_ || c->destroying_) continue;
    if (!c->started_) {
      c->started_ = true;
      c->Start();
      // Start may have removed its own component; the slot is compared first so that a freed c is
      // never read.
      if (s.components[i] != c || !c->live_) continue;
    }
    c->Update();
  }
  s.updating--;
  if (s.needsCompact && s.updating == 0) Compact(s);
}

// Closes the gaps in place, keeping order: [A, null, B] becomes [A, B] and B's slot goes from 2 to
// 1. Moving slots would upset a running update loop, hence the callers' checks of `updating`.
void Scene::Compact(State& s) {
  size_t w = 0;
  for (size_t r = 0; r < s.components.size(); r++) {
    if (Component* c = s.components[r]) {
      c->slot_ = int(w);
      s.components[w++] = c;
    }
  }
  s.components.resize(w);
  s.needsCompact = false;
}

// True when the innermost awaited wait of `p` is over in this phase.
static bool Ready(const Seq::promise_type& p, bool endOfFrame) {
  // If sixty steps sum to 0.9999995, a wait until 1.0 still ends on that frame rather than one
  // later.
  constexpr double eps = 1e-6;  // fixed steps of 1/60 must add up to whole seconds
  int f = Time::frameCount;
  switch (p.kind) {
    case WaitKind::EndOfFrame: return endOfFrame && f >= p.frame;
    case WaitKind::None: return !endOfFrame;
    case WaitKind::Child: return false;
    default: break;
  }
  // A timed, next-frame or predicate wait never ends in the frame it began, even with zero
  // duration.
  if (endOfFrame || f <= p.frame) return false;
  switch (p.kind) {
    case WaitKind::NextFrame: return true;
    case WaitKind::GameTime: return Time::time + eps >= p.until;
    case WaitKind::RealTime: return Time::realtime + eps >= p.until;
    case WaitKind::Until: return !p.pred || p.pred();
    default: return false;
  }
}

static void LogSeqError(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    Log::Error(std::string("[Seq] sequence failed: ") + ex.what());
  } catch (...) {
    Log::Error("[Seq] sequence failed");
  }
}

// Resumes the innermost awaited sequence of `r` when its wait is over (or at once when
// `force`). Returns false when the runner is finished.
static bool Advance(SeqHandle::Runner& r, bool endOfFrame, bool force) {
  if (r.stopped) return false;
  Component* owner = r.owner.Get();
  // An inactive owner ends the sequence for good, as callers then mark the runner stopped;
  // reactivating the node does not bring it back.
  if (!owner || owner->IsDestroying() || !owner->node->ActiveInHierarchy()) return false;
  // Only the deepest child can be waiting on something; those above it wait for their child.
  Seq::promise_type* leaf = &r.seq.GetHandle().promise();
  while (leaf->child) leaf = leaf->child;
  if (force || Ready(*leaf, endOfFrame)) {
    r.running = true;
    Seq::Handle::from_promise(*leaf).resume();
    r.running = false;
  }
  if (r.seq.Done()) {
    if (auto& e = r.seq.GetHandle().promise().error) LogSeqError(e);
    return false;
  }
  // The sequence may have stopped itself while it ran.
  return !r.stopped;
}

// Runs the sequence at once, up to its first wait, before returning. The runner is listed before
// that, so a StopSeqsOf made from within the first run finds it. An invalid or finished sequence
// gives an empty handle.
SeqHandle Scene::Start(Component* owner, Seq seq) {
  if (!seq.Valid() || seq.Done()) return {};
  if (!owner->node->ActiveInHierarchy() || owner->IsDestroying()) {
    Log::Warning("[Seq] cannot start a sequence on an inactive or destroyed component");
    return {};
  }
  auto r = std::make_shared<SeqHandle::Runner>();
  r->owner = owner;
  r->seq = std::move(seq);
  S().runners.push_back(r);
  SeqHandle h(r);
  if (!Advance(*r, false, true)) r->stopped = true;
  return h;
}

void Scene::ResumePhase(bool endOfFrame) {
  auto& s = S();
  detail::inEndOfFramePhase = endOfFrame;
  // Sequences started while resuming wait for a later frame.
  size_t n = s.runners.size();
  for (size_t i = 0; i < n && i < s.runners.size(); i++) {
    // This copy keeps the runner alive if the resumed code empties the list, which is also why the
    // loop checks the size again.
    auto r = s.runners[i];
    if (r->stopped || r->running) continue;
    if (!Advance(*r, endOfFrame, false)) r->stopped = true;
  }
  detail::inEndOfFramePhase = false;
  std::erase_if(s.runners, [](auto& r) { return r->stopped && !r->running; });
}

void Scene::ResumeSequences() { ResumePhase(false); }
void Scene::ResumeEndOfFrame() { ResumePhase(true); }

// Only flags the runners; their coroutine frames are freed later, so a sequence may stop its own
// owner's sequences while running.
void Scene::StopSeqsOf(Component* owner) {
  for (auto& r : S().runners)
    if (r->owner.Get() == owner) r->stopped = true;
}

void Scene::QueueDestroy(Node* n) { S().doomedNodes.push_back(n); }
void Scene::QueueDestroy(Component* c) { S().doomedComponents.push_back(c); }

void Scene::FlushDestroyed() {
  auto& s = S();
  // OnDestroy may destroy more; keep going until nothing is left.
  while (!s.doomedNodes.empty() || !s.doomedComponents.empty()) {
    // Taking the lists out lets destruction queue more into the emptied ones, which the next round
    // handles.
    auto nodes = std::move(s.doomedNodes);
    auto comps = std::move(s.doomedComponents);
    s.doomedNodes.clear();
    s.doomedComponents.clear();
    for (auto& rc : comps) {
      Component* c = rc.Get();
      if (!c) continue;
      c->node->RemoveComponent(c);
    }
    for (auto& rn : nodes) {
      Node* n = rn.Get();
      if (!n) continue;  // gone with an ancestor
      // Torn down while still attached to its parent; `owned` then frees the node at the end of
      // this pass.
      n->Teardown();
      std::unique_ptr<Node> owned = n->Detach();
    }
  }
  // Finished or orphaned runners free their coroutine frames here, outside any resume.
  std::erase_if(s.runners, [](auto& r) { return !r->running && (r->stopped || !r->owner); });
  if (s.needsCompact && s.updating == 0) Compact(s);
}

void Scene::NotifyAppPause(bool paused) {
  auto& s = S();
  // The size is read anew each time, so components added by a callback are notified too.
  for (size_t i = 0; i < s.components.size(); i++)
    if (Component* c = s.components[i]; c && c->live_ && !c->destroying_) c->OnAppPause(paused);
}

void Scene::NotifyAppQuit() {
  auto& s = S();
  for (size_t i = 0; i < s.components.size(); i++)
    if (Component* c = s.components[i]; c && c->live_ && !c->destroying_) c->OnAppQuit();
}

void Scene::Clear() {
  auto& s = S();
  for (auto& r : s.runners) r->stopped = true;
  // Sequences go before the nodes, and again below in case teardown started new ones. The root
  // itself stays.
  s.runners.clear();
  auto& kids = s.root->children_;
  while (!kids.empty()) {
    Node* n = kids.back().get();
    n->Teardown();
    n->Detach();
  }
  s.doomedNodes.clear();
  s.doomedComponents.clear();
  s.runners.clear();
  Compact(s);
}

void Scene::Step(float dt) {
  Time::Advance(dt);
  UpdateComponents();
  ResumeSequences();
  // Flushing first means end-of-frame sequences no longer meet objects destroyed this frame; what
  // they destroy themselves waits for the next flush.
  FlushDestroyed();
  ResumeEndOfFrame();
}

// SeqHandle

bool SeqHandle::Running() const {
  auto r = runner_.lock();
  return r && !r->stopped && !r->seq.Done() && r->owner;
}

// Code already inside a resume carries on to its next wait; it is just not resumed again.
void SeqHandle::Stop() {
  if (auto r = runner_.lock()) r->stopped = true;
}

}  // namespace eng
