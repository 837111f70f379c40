#pragma once
// Object is the base of everything a Ref can point at (nodes and components). Each object
// carries a small shared "life" token; a Ref holds the token and reads null once the object
// is gone, so holding one never keeps anything alive and never dangles.

#include <memory>
#include <type_traits>

namespace eng {

namespace detail {
struct Life {
  bool alive = true;
};
}  // namespace detail

class Object {
 public:
  Object() : life_(std::make_shared<detail::Life>()) {}
  virtual ~Object() { life_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<detail::Life>& LifeToken() const { return life_; }

 private:
  std::shared_ptr<detail::Life> life_;
};

// Weak handle to a node or component. Null when never set or when its target was destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) life_ = static_cast<const Object*>(target)->LifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() {
    life_.reset();
    ptr_ = nullptr;
  }

 private:
  std::shared_ptr<detail::Life> life_;
  T* ptr_ = nullptr;
};

}  // namespace eng
