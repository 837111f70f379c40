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

struct State {
  std::vector<TrackedTouch> touches;  // in the order they went down, oldest first
  Vec2 mouse;
  std::array<bool, 3> buttons{};
  bool backDown = false;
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
  auto& touches = S().touches;
  std::erase_if(touches, [](const TrackedTouch& t) { return IsOver(t.touch.phase); });
  for (auto& t : touches) t.touch.phase = TouchPhase::Stationary;
  S().backDown = false;
}

void Input::TouchDown(long long id, Vec2 pos) {
  // A second down for a finger already on the screen is only a position update.
  if (FindLive(id)) return TouchMove(id, pos);

  auto& touches = S().touches;
  bool secondary = std::any_of(touches.begin(), touches.end(),
                               [](const TrackedTouch& t) { return !IsOver(t.touch.phase); });
  touches.push_back({{id, pos, TouchPhase::Began}, secondary});
}

void Input::TouchMove(long long id, Vec2 pos) {
  TrackedTouch* t = FindLive(id);
  if (!t) return;
  t->touch.position = pos;
  if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
}

void Input::TouchUp(long long id, Vec2 pos, bool canceled) {
  TrackedTouch* t = FindLive(id);
  if (!t) return;
  t->touch.position = pos;
  t->touch.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

void Input::MouseMove(Vec2 pos) { S().mouse = pos; }

void Input::MouseButtonEvent(int button, bool down) {
  if (button < 0 || button >= int(S().buttons.size())) return;
  S().buttons[size_t(button)] = down;
}

void Input::BackKey() { S().backDown = true; }

void Input::Reset() { S() = State{}; }

}  // namespace eng
