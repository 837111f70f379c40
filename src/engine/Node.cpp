/*
 * Keeps the scene tree and its transforms. A parent owns its children and a node owns its
 * components, so the raw pointers handed out only borrow. Local values are stored; world position
 * and scale are worked out from the parents. A change of active state runs down the tree through
 * RefreshActive, which lets the components catch up. Removal has separate steps: Destroy queues
 * the node with Scene, Teardown runs the closing hooks, and the destructor frees the memory.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/Scene.h"

namespace eng {

Node* Node::Create(std::string name, Node* parent) {
  if (!parent) parent = Scene::Root();
  auto n = std::unique_ptr<Node>(new Node(std::move(name)));
  Node* raw = n.get();
  raw->parent_ = parent;
  raw->activeInHierarchy_ = parent->activeInHierarchy_;
  parent->children_.push_back(std::move(n));
  return raw;
}

Node::~Node() {
  // Children first, so that each sees its parent while it goes.
  while (!children_.empty()) children_.pop_back();
  while (!components_.empty()) components_.pop_back();
}

void Node::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->node = this;
  components_.push_back(std::move(c));
  Scene::Register(raw);
  // Last on purpose: by now the component knows its node, is in the list and is registered,
  // whatever this call sets off.
  raw->RefreshState();
}

void Node::RemoveComponent(Component* c) {
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
  c->OnDestroy();
  Scene::StopSeqsOf(c);
  // Searched only after the hooks, which may change the list and would invalidate an earlier
  // iterator. The erase frees `c`.
  auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
  if (it != components_.end()) components_.erase(it);
}

void Node::SetParent(Node* parent, bool keepWorld) {
  if (!parent) parent = Scene::Root();
  assert(parent != this && !parent->IsChildOf(this) && "a node cannot be its own ancestor");
  if (parent == parent_) {
    // Same parent: the node just moves to the end, where a new child would land too.
    SetSiblingIndex(int(parent_->children_.size()) - 1);
    return;
  }
  // World values are read while the old parent still applies; after Detach they could not be
  // recovered.
  Vec3 wp = Position();
  float wr = Rotation();
  Vec3 ws = LossyScale();
  std::unique_ptr<Node> self = Detach();
  parent_ = parent;
  parent->children_.push_back(std::move(self));
  if (keepWorld) {
    Vec3 ps = parent->LossyScale();
    rot_ = wr - parent->Rotation();
    // World scale 3 under a parent scale of 2 becomes 1.5. A zero parent scale gives 0 instead of
    // a division by zero.
    scale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, 1};
    SetPosition(wp);
  }
  MarkDirty();
  RefreshActive();
}

// Hands ownership to the caller: dropping the result destroys this node. Needs a parent, and
// leaves parent_ unchanged.
std::unique_ptr<Node> Node::Detach() {
  auto& sib = parent_->children_;
  auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
  assert(it != sib.end());
  std::unique_ptr<Node> self = std::move(*it);
  sib.erase(it);
  return self;
}

int Node::SiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); i++)
    if (sib[i].get() == this) return int(i);
  return -1;
}

void Node::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  int cur = SiblingIndex();
  index = std::clamp(index, 0, int(sib.size()) - 1);
  if (cur == index) return;
  auto self = std::move(sib[cur]);
  sib.erase(sib.begin() + cur);
  // The index means the place after removal: moving A in [A, B, C] to 2 leaves [B, C], then gives
  // [B, C, A].
  sib.insert(sib.begin() + index, std::move(self));
}

// Takes one name per step: "a/b" finds child a, then its child b. The first child of that name
// wins, a missing one gives null, and an empty path gives this node.
Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name == part) {
        next = c.get();
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(cur);
}

bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

void Node::SetActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  RefreshActive();
}

void Node::RefreshActive() {
  bool now = active_ && (!parent_ || parent_->activeInHierarchy_);
  // Children depend on this node only through this flag, so an unchanged flag means the whole
  // subtree can be skipped.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Copy: hooks may add components.
  std::vector<Component*> comps;
  for (auto& c : components_) comps.push_back(c.get());
  for (Component* c : comps) c->RefreshState();
  // Goes by index because a hook may add children, which would invalidate iterators.
  for (size_t i = 0; i < children_.size(); i++) children_[i]->RefreshActive();
}

void Node::SetLocalScale(Vec3 s) {
  if (scale_ == s) return;
  scale_ = s;
  MarkDirty();
}

const Affine& Node::RefreshParent() const { return Refresh(); }

void Node::MarkChildrenDirty() {
  for (auto& c : children_) c->MarkDirty();
}

Vec3 Node::Position() const {
  const Affine& w = World();
  return {w.tx, w.ty, w.tz};
}

void Node::SetPosition(Vec3 world) {
  if (!parent_) return SetLocalPosition(world);
  const Affine& pw = parent_->World();
  // Under a parent at x 10 with scale 2, world x 14 becomes local 2. z is only added along the
  // tree, so it is subtracted.
  Vec2 l = pw.Inverse().Apply(world.XY());
  SetLocalPosition({l.x, l.y, world.z - pw.tz});
}

// A plain sum that is not wrapped: 350 under 20 gives 370.
float Node::Rotation() const {
  float r = rot_;
  for (const Node* p = parent_; p; p = p->parent_) r += p->rot_;
  return r;
}

void Node::SetRotation(float worldDegrees) {
  SetLocalRotation(worldDegrees - (parent_ ? parent_->Rotation() : 0));
}

Vec3 Node::LossyScale() const {
  Vec3 s = scale_;
  for (const Node* p = parent_; p; p = p->parent_) s = {s.x * p->scale_.x, s.y * p->scale_.y, 1};
  return s;
}

Vec3 Node::TransformPoint(Vec3 local) const {
  const Affine& w = World();
  Vec2 p = w.Apply(local.XY());
  return {p.x, p.y, local.z + w.tz};
}

Vec3 Node::InverseTransformPoint(Vec3 world) const {
  const Affine& w = World();
  Vec2 p = w.Inverse().Apply(world.XY());
  return {p.x, p.y, world.z - w.tz};
}

void Node::Destroy() {
  if (destroying_) return;
  // Set before queueing, so a repeated call does not queue the node twice.
  destroying_ = true;
  Scene::QueueDestroy(this);
}

void Node::Teardown() {
  destroying_ = true;
  // Children go first, last to first, so their hooks run before this node's own components are
  // closed.
  for (size_t i = children_.size(); i-- > 0;) children_[i]->Teardown();
  for (auto& c : components_) {
    c->destroying_ = true;
    if (c->live_) {
      c->live_ = false;
      c->OnDisable();
    }
    c->OnDestroy();
    Scene::StopSeqsOf(c.get());
  }
}

}  // namespace eng
