#include "engine/Seq.h"

#include "engine/Time.h"

namespace eng {

std::coroutine_handle<> Seq::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.parent) p.parent->child = nullptr;
  if (p.continuation) return p.continuation;
  return std::noop_coroutine();
}

Seq& Seq::operator=(Seq&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Seq::~Seq() {
  if (!h_) return;
  // A nested sequence destroyed before it ended (its caller was stopped) must not leave the
  // caller pointing at it.
  if (auto* parent = h_.promise().parent; parent && parent->child == &h_.promise()) parent->child = nullptr;
  h_.destroy();
}

std::coroutine_handle<> Seq::ChildAwaiter::await_suspend(Handle parent) {
  auto& c = child.promise();
  c.continuation = parent;
  c.parent = &parent.promise();
  parent.promise().child = &c;
  parent.promise().kind = WaitKind::Child;
  return child;
}

void Seq::ChildAwaiter::await_resume() {
  if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

void WaitAwaiter::await_suspend(Seq::Handle h) {
  auto& p = h.promise();
  p.kind = kind;
  p.frame = Time::frameCount;
  p.pred = std::move(pred);
  if (kind == WaitKind::GameTime) p.until = Time::time + seconds;
  if (kind == WaitKind::RealTime) p.until = Time::realtime + seconds;
  // Waiting for the end of frame while it is already being resumed means the next one.
  if (kind == WaitKind::EndOfFrame) p.frame = Time::frameCount + (detail::inEndOfFramePhase ? 1 : 0);
}

}  // namespace eng
