// The engine's own sine and cosine in degrees and its colour bytes, against the C library
// results they replace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/Math.h"

using namespace eng;

namespace {

long double TrueRadians(float degrees) {
  return (long double)degrees * (3.141592653589793238462643383279502884L / 180);
}

uint8_t LroundByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

TEST(MathTest, QuarterTurnsAreExact) {
  for (int q = -12; q <= 12; q++) {
    float s = 9, c = 9;
    SinCosDegrees(float(q * 90), s, c);
    const float kSin[4] = {0, 1, 0, -1}, kCos[4] = {1, 0, -1, 0};
    EXPECT_EQ(s, kSin[(q % 4 + 4) % 4]) << q * 90;
    EXPECT_EQ(c, kCos[(q % 4 + 4) % 4]) << q * 90;
  }
  // A sprite turned a quarter keeps its corners on whole coordinates.
  Affine t = Affine::TRS({0, 0, 0}, 90, {2, 3, 1});
  EXPECT_EQ(t.Apply({1, 1}).x, -3);
  EXPECT_EQ(t.Apply({1, 1}).y, 2);
}

TEST(MathTest, SinCosDegreesAgreesWithTheTrueValuesAndTheCLibrary) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(-720, 720);
  std::vector<float> angles;
  for (int i = -72000; i <= 72000; i++) angles.push_back(float(i) * 0.01f);
  for (int i = 0; i < 100000; i++) angles.push_back(any(rng));
  for (float d : {1e-30f, -1e-30f, 1e-7f, 44.999996f, 45.0f, 45.000004f, 1e6f, -3e6f, 1e7f, 3e38f})
    angles.push_back(d);
  // How far past half a float step from the true value (0 when rounded to nearest).
  auto pastHalfStep = [](float got, long double truth) {
    float near = float(truth), step = std::nextafter(std::fabs(near), INFINITY) - std::fabs(near);
    return double(std::fabs(got - truth) - step / 2.0L);
  };
  double worstTrue = -1, worstLib = 0;
  for (float d : angles) {
    float s, c, ls, lc;
    SinCosDegrees(d, s, c);
    long double r = TrueRadians(std::fabs(d) > 1e6f ? std::fmod(d, 360.0f) : d);
    worstTrue = std::max({worstTrue, pastHalfStep(s, sinl(r)), pastHalfStep(c, cosl(r))});
    if (std::fabs(d) > 720) continue;
    // What nodes turned by before: sincosf of the angle in radians, itself rounded.
    ::sincosf(d * Deg2Rad, &ls, &lc);
    Affine ours = Affine::TRS({1, 2, 0}, d, {1.5f, 0.5f, 1});
    Affine lib{lc * 1.5f, ls * 1.5f, -ls * 0.5f, lc * 0.5f, 1, 2, 0};
    for (auto [a, b] : {std::pair{ours.a, lib.a}, {ours.b, lib.b}, {ours.c, lib.c}, {ours.d, lib.d}})
      worstLib = std::max(worstLib, double(std::fabs(a - b)));
  }
  EXPECT_LT(worstTrue, 1e-10) << "within half a float step of the true value, but for the fit";
  EXPECT_LT(worstLib, 1e-6) << "transforms as before, within 1e-6 up to two turns";
  float s, c;
  SinCosDegrees(NAN, s, c);
  EXPECT_TRUE(std::isnan(s) && std::isnan(c));
  SinCosDegrees(-INFINITY, s, c);
  EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

// Rounding halves up, as lround did: checked on every float close to each step between two
// bytes, on every byte's own value, and on what lies outside 0..1.
TEST(MathTest, ColourBytesRoundAsLroundDid) {
  std::vector<float> values = {0.0f, -0.0f, 1.0f,   -1e-30f,  1e-30f,    1.0000001f, 2,
                               -2,   1e30f, -1e30f, INFINITY, -INFINITY, NAN,        -NAN};
  for (int k = 0; k <= 256; k++) {
    values.push_back(float(k) / 255);
    float step = (float(k) - 0.5f) / 255;
    uint32_t bits;
    std::memcpy(&bits, &step, 4);
    for (int d = -64; d <= 64; d++) {
      uint32_t b = bits + uint32_t(d);
      float v;
      std::memcpy(&v, &b, 4);
      values.push_back(v);
    }
  }
  for (float v : values) {
    EXPECT_EQ(UnitToByte(v), LroundByte(v)) << v;
    uint8_t four[4];
    ColorBytes({v, 1 - v, 0.5f, v}, four);
    EXPECT_EQ(four[0], LroundByte(v)) << v;
    EXPECT_EQ(four[1], LroundByte(1 - v)) << v;
    EXPECT_EQ(four[2], 128);
    EXPECT_EQ(four[3], LroundByte(v)) << v;
  }
}

// The draw pass skips a parent's product when its transform is the identity bit for bit:
// every field counts, and a -0 is left to the exact check.
TEST(MathTest, IdentityBitsSeeEveryField) {
  EXPECT_TRUE(Affine{}.IsIdentityBits());
  for (int field = 0; field < 7; field++) {
    bool diagonal = field == 0 || field == 3;
    float base = diagonal ? 1 : 0;
    for (float v : {base + 0.5f, std::nextafter(base, 2.0f), diagonal ? -1.0f : -0.0f}) {
      Affine t;
      float* f[7] = {&t.a, &t.b, &t.c, &t.d, &t.tx, &t.ty, &t.tz};
      *f[field] = v;
      EXPECT_FALSE(t.IsIdentityBits()) << field << " " << v;
      EXPECT_EQ(t.IsIdentity(), v == base) << field << " " << v;
    }
  }
}
