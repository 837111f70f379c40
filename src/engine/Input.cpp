#include "engine/Input.h"

#include <algorithm>
#include <array>

namespace eng {

namespace {

struct TrackedTouch {
  Touch touch;
  // Went down while another finger was on the screen: single-touch mode never reports it,
  // not even after the first finger lifts (that would read as a press where nobody pressed).
  bool secondary = false;
};

// A pointer event held back to a later frame (see Deferring).
struct Event {
  enum class Kind { TouchDown, TouchMove, TouchUp, MouseMove, MouseButton } kind = Kind::MouseMove;
  long long id = 0;  // finger, or mouse button
  Vec2 pos;
  bool flag = false;  // the button's new state, or a cancelled touch
};

struct State {
  std::vector<TrackedTouch> touches;  // in the order they went down, oldest first
  Vec2 mouse;
  std::array<bool, 3> buttons{};
  std::array<bool, 3> buttonChanged{};  // went down or up this frame
  bool backDown = false;
  std::vector<Event> deferred;  // in arrival order, replayed from the next frame on
};

State& S() {
  static State state;
  return state;
}

bool IsOver(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

// The touch `id` that is still on the screen, or null.
TrackedTouch* FindLive(long long id) {
  for (auto& t : S().touches) {
    if (t.touch.id == id && !IsOver(t.touch.phase)) return &t;
  }
  return nullptr;
}

// The touches the game sees this frame, oldest first.
std::vector<const Touch*> Reported() {
  std::vector<const Touch*> out;
  for (auto& t : S().touches) {
    if (Input::multiTouch) {
      out.push_back(&t.touch);
    } else if (!t.secondary) {
      out.push_back(&t.touch);
      break;
    }
  }
  return out;
}

// Whether `e` must wait for a later frame. A release that arrives in the frame its press did
// (a quick tap, or a touch screen delivering both in one poll) would undo the press before
// anyone read it, so it waits a frame: readers see the press in one frame and the release in
// the next. Everything after a held-back event waits behind it, so the order stays.
bool Deferring(const Event& e) {
  if (!S().deferred.empty()) return true;
  switch (e.kind) {
    case Event::Kind::TouchUp: {
      // A cancelled touch was never a tap: it may vanish unseen.
      const TrackedTouch* t = FindLive(e.id);
      return t && !e.flag && t->touch.phase == TouchPhase::Began;
    }
    case Event::Kind::MouseButton: {
      auto b = size_t(e.id);
      return S().buttonChanged[b] && S().buttons[b] != e.flag;
    }
    default: return false;
  }
}

// Feeds `e` now, or holds it back.
void Feed(const Event& e) {
  if (Deferring(e)) {
    S().deferred.push_back(e);
    return;
  }
  auto& s = S();
  switch (e.kind) {
    case Event::Kind::TouchDown: {
      // A second down for a finger already on the screen is only a position update.
      if (TrackedTouch* t = FindLive(e.id)) {
        t->touch.position = e.pos;
        if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
        return;
      }
      bool secondary = std::any_of(s.touches.begin(), s.touches.end(),
                                   [](const TrackedTouch& t) { return !IsOver(t.touch.phase); });
      s.touches.push_back({{e.id, e.pos, TouchPhase::Began}, secondary});
      return;
    }
    case Event::Kind::TouchMove: {
      TrackedTouch* t = FindLive(e.id);
      if (!t) return;
      t->touch.position = e.pos;
      if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
      return;
    }
    case Event::Kind::TouchUp: {
      TrackedTouch* t = FindLive(e.id);
      if (!t) return;
      t->touch.position = e.pos;
      t->touch.phase = e.flag ? TouchPhase::Canceled : TouchPhase::Ended;
      return;
    }
    case Event::Kind::MouseMove: s.mouse = e.pos; return;
    case Event::Kind::MouseButton: {
      auto b = size_t(e.id);
      if (s.buttons[b] == e.flag) return;
      s.buttons[b] = e.flag;
      s.buttonChanged[b] = true;
      return;
    }
  }
}

}  // namespace

int Input::TouchCount() { return int(Reported().size()); }

Touch Input::GetTouch(int index) {
  auto touches = Reported();
  if (index < 0 || index >= int(touches.size())) return {};
  return *touches[size_t(index)];
}

Vec2 Input::MousePosition() { return S().mouse; }

bool Input::MouseButton(int button) {
  if (button < 0 || button >= int(S().buttons.size())) return false;
  return S().buttons[size_t(button)];
}

bool Input::BackDown() { return S().backDown; }

void Input::BeginFrame() {
  auto& s = S();
  std::erase_if(s.touches, [](const TrackedTouch& t) { return IsOver(t.touch.phase); });
  for (auto& t : s.touches) t.touch.phase = TouchPhase::Stationary;
  s.buttonChanged = {};
  s.backDown = false;

  // What was held back comes first, in order; it may hold part of itself back again.
  std::vector<Event> held;
  held.swap(s.deferred);
  for (const Event& e : held) Feed(e);
}

void Input::TouchDown(long long id, Vec2 pos) { Feed({Event::Kind::TouchDown, id, pos}); }

void Input::TouchMove(long long id, Vec2 pos) { Feed({Event::Kind::TouchMove, id, pos}); }

void Input::TouchUp(long long id, Vec2 pos, bool canceled) {
  Feed({Event::Kind::TouchUp, id, pos, canceled});
}

void Input::MouseMove(Vec2 pos) { Feed({Event::Kind::MouseMove, 0, pos}); }

void Input::MouseButtonEvent(int button, bool down) {
  if (button < 0 || button >= int(S().buttons.size())) return;
  Feed({Event::Kind::MouseButton, button, {}, down});
}

void Input::BackKey() { S().backDown = true; }

void Input::Reset() {
  S() = State{};
  multiTouch = true;
}

}  // namespace eng
