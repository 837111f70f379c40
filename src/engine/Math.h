#pragma once
// Small value types and helpers shared by the engine and the game: vectors, colours,
// rectangles and the 2D affine transform that nodes compose.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace eng {

constexpr float Pi = 3.14159265358979f;
constexpr float Deg2Rad = Pi / 180.0f;
constexpr float Rad2Deg = 180.0f / Pi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float Dot(Vec2 o) const { return x * o.x + y * o.y; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 XY() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
};

struct Vec2Int {
  int x = 0, y = 0;
  constexpr bool operator==(const Vec2Int&) const = default;
};

// RGBA, each component 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Axis-aligned rectangle: origin (x, y) at its lower left, size (w, h).
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const Rect&) const = default;
  constexpr float XMax() const { return x + w; }
  constexpr float YMax() const { return y + h; }
  constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Axis-aligned box given by centre and half extents (world units).
struct Bounds {
  Vec3 center;
  Vec3 extents;
  constexpr Vec3 Size() const { return extents * 2; }
  constexpr Vec3 Min() const { return center - extents; }
  constexpr Vec3 Max() const { return center + extents; }
  constexpr bool Contains(Vec3 p) const {
    return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
           p.y <= center.y + extents.y;
  }
};

// Sine and cosine of an angle in degrees: exact at multiples of 90 (a quarter turn leaves no
// 1e-8 of skew), and elsewhere within 3e-8 of the true value (the nearest float for all but
// about one angle in ten thousand). The angle is reduced in degrees, where that is exact; both polynomials
// (fitted over the quarter, under 6e-11 off) run side by side in double, and the quarter picks and signs them
// without a branch: nodes turn every frame, in any order.
inline void SinCosDegrees(float degrees, float& sn, float& cs) {
  if (!(std::fabs(degrees) <= 1e6f)) {
    if (!std::isfinite(degrees)) {
      sn = cs = std::numeric_limits<float>::quiet_NaN();
      return;
    }
    degrees = std::fmod(degrees, 360.0f);  // exact; keeps the quarter turns below small
  }
  // Adding 1.5 * 2^52 rounds to a whole number of quarter turns, left in the low bits.
  constexpr double kShift = 6755399441055744.0;
  double d = double(degrees), qs = d * (1.0 / 90.0) + kShift, q = qs - kShift;
  uint64_t bits;
  std::memcpy(&bits, &qs, sizeof bits);
  double x = (d - q * 90.0) * (3.14159265358979323846 / 180.0);  // |x| <= pi/4; d - 90 q is exact
  // sin(x) / x and cos(x), each 1 + z (c1 + c2 z + z^2 (c3 + c4 z)) in z = x^2.
  using D2 = double __attribute__((vector_size(16)));
  double z = x * x, z2 = z * z;
  D2 vz = {z, z};
  D2 lo = D2{-0.16666666641619146, -0.49999999725021976} + vz * D2{0.008333329385279484, 0.04166662331701914};
  D2 hi = D2{-0.00019839334684599493, -0.0013886763607416216} +
          vz * D2{2.718310326075946e-06, 2.439043588417376e-05};
  D2 p = ((lo + D2{z2, z2} * hi) * vz + D2{1, 1}) * D2{x, 1};  // {sin, cos}
  D2 swapped = __builtin_shufflevector(p, p, 1, 0);
  static constexpr D2 kKeep[4] = {{1, 1}, {0, 0}, {-1, -1}, {0, 0}};
  static constexpr D2 kSwap[4] = {{0, 0}, {1, -1}, {0, 0}, {-1, 1}};
  unsigned k = unsigned(bits) & 3;
  D2 r = p * kKeep[k] + swapped * kSwap[k];
  sn = float(r[0]);
  cs = float(r[1]);
}

// A colour component 0..1 as a byte, rounding halves up (NaN reads as 0).
inline uint8_t UnitToByte(float v) {
  float x = (v > 0 ? (v < 1 ? v : 1.0f) : 0.0f) * 255.0f;
  int i = int(x);
  return uint8_t(i + (x - float(i) >= 0.5f));
}

// The four components of `c` as UnitToByte gives them, side by side.
inline void ColorBytes(const Color& c, uint8_t out[4]) {
  using F4 = float __attribute__((vector_size(16)));
  using I4 = int32_t __attribute__((vector_size(16)));
  F4 v;
  static_assert(sizeof(Color) == sizeof(F4));
  std::memcpy(&v, &c, sizeof v);
  v = F4(I4(v) & (v > 0));  // NaN and below 0 to 0
  v = v < 1 ? v : F4{1, 1, 1, 1};
  F4 x = v * 255.0f;
  I4 i = __builtin_convertvector(x, I4);
  i -= x - __builtin_convertvector(i, F4) >= 0.5f;  // true is -1
  using U4 = uint8_t __attribute__((vector_size(4)));
  U4 bytes = __builtin_convertvector(i, U4);
  std::memcpy(out, &bytes, 4);
}

// 2D affine transform (column-major 2x2 plus translation) with a z that is carried along.
// Maps local (x, y) to world: (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;

  static Affine TRS(Vec3 t, float degrees, Vec3 s) {
    // Most nodes never turn.
    float cs = 1, sn = 0;
    if (degrees != 0) SinCosDegrees(degrees, sn, cs);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y, t.z};
  }
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b,        b * o.a + d * o.b,        a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty, tz + o.tz};
  }
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0 && tz == 0; }
  // The identity bit for bit (a -0 is not), in two vector compares: a, b, c, d and d, tx, ty, tz.
  bool IsIdentityBits() const {
    using I4 = int32_t __attribute__((vector_size(16)));
    static_assert(sizeof(Affine) == 28);
    constexpr int32_t kOne = 0x3f800000;
    I4 lo, hi;
    const auto* bytes = reinterpret_cast<const unsigned char*>(this);
    std::memcpy(&lo, bytes + offsetof(Affine, a), sizeof lo);
    std::memcpy(&hi, bytes + offsetof(Affine, d), sizeof hi);
    I4 same = (lo == I4{kOne, 0, 0, kOne}) & (hi == I4{kOne, 0, 0, 0});
    return same[0] & same[1] & same[2] & same[3];
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine Inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {};
    float id = 1.0f / det;
    Affine r{d * id, -b * id, -c * id, a * id, 0, 0, -tz};
    Vec2 t = r.ApplyVector({tx, ty});
    r.tx = -t.x;
    r.ty = -t.y;
    return r;
  }
};

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
inline float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
inline Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDelta) {
  Vec3 d = target - cur;
  float len = d.Length();
  if (len <= maxDelta || len == 0) return target;
  return cur + d / len * maxDelta;
}
// Shortest signed difference from angle a to angle b in degrees, in (-180, 180].
inline float DeltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}
inline float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
inline float SmoothStep01(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}

}  // namespace eng
