#pragma once
// Sequences: flows written as C++20 coroutines that wait on frames, game time, real time,
// a predicate, the end of the frame or another sequence. A sequence is started on a
// component (Component::StartSeq) and runs at once until its first wait; the scene resumes
// it after all Updates of a later frame. It stops when its component or node is destroyed or
// the node is deactivated, or when its handle stops it.
//
//   Seq Flow() {
//     co_await Wait(0.5f);
//     for (auto& s : steps) co_await RunStep(s);   // nested sequence
//   }

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace eng {

enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, EndOfFrame, Child };

namespace detail {
inline bool inEndOfFramePhase = false;  // set by the scene while it resumes end-of-frame waits
}

class Seq {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    WaitKind kind = WaitKind::None;
    int frame = 0;     // frame in which the wait began (EndOfFrame: frame to resume in)
    double until = 0;  // target time of GameTime / RealTime waits
    std::function<bool()> pred;
    promise_type* child = nullptr;  // nested sequence being awaited
    promise_type* parent = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Seq get_return_object() { return Seq(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Seq() = default;
  explicit Seq(Handle h) : h_(h) {}
  Seq(Seq&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Seq& operator=(Seq&& o) noexcept;
  ~Seq();

  bool Valid() const { return bool(h_); }
  bool Done() const { return !h_ || h_.done(); }
  Handle GetHandle() const { return h_; }

  // Awaiting a sequence runs it nested: it starts at once, the caller resumes when it ends,
  // and an exception it threw is rethrown in the caller.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent);
    void await_resume();
  };
  ChildAwaiter operator co_await() && { return {h_}; }

 private:
  Handle h_;
};

// Awaitables, usable inside a Seq.
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> pred;
  explicit WaitAwaiter(WaitKind k, double s = 0, std::function<bool()> p = {})
      : kind(k), seconds(s), pred(std::move(p)) {}
  bool await_ready() { return false; }
  void await_suspend(Seq::Handle h);
  void await_resume() {}
};

// Resumes in the next frame.
inline WaitAwaiter NextFrame() { return WaitAwaiter(WaitKind::NextFrame); }
// Resumes once `seconds` of game time have passed (stands still at time scale 0).
inline WaitAwaiter Wait(float seconds) { return WaitAwaiter(WaitKind::GameTime, seconds); }
// Resumes once `seconds` of real time have passed, whatever the time scale.
inline WaitAwaiter WaitReal(float seconds) { return WaitAwaiter(WaitKind::RealTime, seconds); }
// Resumes in the first later frame in which `pred` is true.
inline WaitAwaiter Until(std::function<bool()> pred) {
  return WaitAwaiter(WaitKind::Until, 0, std::move(pred));
}
// Resumes after this frame has been rendered (before it is presented): for screenshots.
inline WaitAwaiter EndOfFrame() { return WaitAwaiter(WaitKind::EndOfFrame); }

// A running top-level sequence; see Component::StartSeq.
class SeqHandle {
 public:
  SeqHandle() = default;
  bool Running() const;
  void Stop();

  struct Runner;  // opaque: owned by the scene

 private:
  friend class Scene;
  explicit SeqHandle(std::weak_ptr<Runner> r) : runner_(std::move(r)) {}
  std::weak_ptr<Runner> runner_;
};

}  // namespace eng
