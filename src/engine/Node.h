#pragma once
// Node: a scene node with a name, a parent, owned children and components, an active flag
// and a 2D transform (local position with z, rotation about z in degrees, scale). The world
// transform is derived on demand. Destroy is deferred to the end of the frame: later code in
// the same frame still sees the node; Refs read null from then on.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace eng {

// Aligned to a cache line, so that what the draw pass reads of a node (its transform, its
// parent and dirty flag, kept at the front) spans two lines.
class alignas(64) Node : public Object {
 public:
  // Creates a node under `parent`, or at the top of the scene when parent is null.
  static Node* Create(std::string name, Node* parent = nullptr);
  ~Node() override;

  // Hierarchy
  Node* Parent() const { return parent_; }
  // Moves this node under `parent` (null: the top of the scene), last among its siblings.
  // With keepWorld the world position, rotation and scale are kept; else the local values.
  void SetParent(Node* parent, bool keepWorld = false);
  const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
  size_t ChildCount() const { return children_.size(); }
  Node* Child(size_t i) const { return children_[i].get(); }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  // A descendant by "a/b/c" path of child names, or null.
  Node* Find(std::string_view path) const;
  bool IsChildOf(const Node* ancestor) const;

  // Activity
  bool ActiveSelf() const { return active_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  // Local transform
  // Set every frame for whatever moves: kept inline, and a node already dirty stops there.
  Vec3 LocalPosition() const { return pos_; }
  void SetLocalPosition(Vec3 p) {
    if (pos_ == p) return;
    pos_ = p;
    if (!dirty_) MarkDirty();
  }
  float LocalRotation() const { return rot_; }  // degrees, counter-clockwise
  void SetLocalRotation(float degrees) {
    if (rot_ == degrees) return;
    rot_ = degrees;
    if (!dirty_) MarkDirty();
  }
  Vec3 LocalScale() const { return scale_; }
  void SetLocalScale(Vec3 s);
  void SetLocalScale(float s) { SetLocalScale({s, s, 1}); }

  // World transform
  // Inline everywhere: the draw pass asks for every drawn node's, and most have moved.
  [[gnu::always_inline]] const Affine& World() const { return dirty_ ? Refresh() : world_; }
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  float Rotation() const;  // world rotation in degrees
  void SetRotation(float worldDegrees);
  Vec3 LossyScale() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // Components
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* Get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
    return nullptr;
  }
  // First T on this node or a descendant (depth first).
  template <class T>
  T* GetInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = Get<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->GetInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
    for (auto& ch : children_) ch->GetAllInChildren<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Lifetime
  void Destroy();
  bool IsDestroying() const { return destroying_; }

 private:
  friend class Scene;
  friend class Component;
  explicit Node(std::string n) : name(std::move(n)) {}
  void Attach(std::unique_ptr<Component> c);
  // A dirty node always has dirty descendants, so a dirty subtree can be skipped.
  void MarkDirty() {
    if (dirty_) return;
    dirty_ = true;
    if (!children_.empty()) MarkChildrenDirty();
  }
  void MarkChildrenDirty();
  [[gnu::always_inline]] const Affine& Refresh() const;
  // A parent's refresh is out of line, so that the node's own, in the draw pass, is inline.
  [[gnu::noinline]] const Affine& RefreshParent() const;
  void RefreshActive();
  void Teardown();  // OnDisable/OnDestroy of the whole subtree, before deletion
  std::unique_ptr<Node> Detach();
  void RemoveComponent(Component* c);

  // Read for every drawn node every frame: first.
  Node* parent_ = nullptr;
  Vec3 pos_;
  float rot_ = 0;
  Vec3 scale_{1, 1, 1};
  mutable bool dirty_ = true;
  bool active_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  mutable Affine world_;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;

 public:
  std::string name;
};

// Inline: the draw pass refreshes every moved node, once a frame.
inline const Affine& Node::Refresh() const {
  Affine local = Affine::TRS(pos_, rot_, scale_);
  world_ = local;
  // Under the scene's root, or any parent left where it was made, the product is the local.
  if (parent_) {
    const Affine& p = parent_->dirty_ ? parent_->RefreshParent() : parent_->world_;
    // Bit for bit first: two compares for the scene's root, under which most nodes sit.
    if (!p.IsIdentityBits() && !p.IsIdentity()) world_ = p * local;
  }
  dirty_ = false;
  return world_;
}

}  // namespace eng
