// The characters: the mascot (a round purple lunch buddy with a sprout on its head) in its
// poses and flip-book frames, and the four zone kids with their waving frames.
//
// Frame canvases leave headroom above the figure so that the flip-books, which the game shows
// taller than the still they replace (the mascot's idle frames 1.15 times in the menu, the
// kids' frames 1.3 times on the result), keep the figure the size of the still: the body is
// drawn at one size in every canvas, standing on the canvas's bottom edge.

#include <cmath>
#include <stdexcept>

#include "Art.h"
#include "ArtSvg.h"

namespace bake::art {

namespace {

using namespace shape;

enum class Eyes { Open, Happy, Wink, Closed };
enum class Mouth { Smile, Open, Small, Grin };

struct MascotPose {
  double lift = 0;                // how far the whole figure rises (pixels), e.g. jumping or bobbing
  double sx = 1, sy = 1;          // squash and stretch of the body
  double tilt = 0;                // degrees, clockwise
  double armL = 200, armR = -20;  // arm directions, degrees (0 = right, 90 = down, y down)
  double footL = 0, footR = 0;    // feet: horizontal offsets (walking)
  double footLy = 0, footRy = 0;  // feet: lifted by (pixels)
  Eyes eyes = Eyes::Open;
  Mouth mouth = Mouth::Smile;
  double look = 0;  // pupils' horizontal offset, -1..1
  bool zzz = false;
};

const Col Body = pal::Purple, Belly = pal::Lavender, Sprout = pal::Lime, Cheek{1, 0.5, 0.7, 0.55};

// Draws the mascot with its feet on `ground`, centred on x = cx, the body `bw` wide.
void Mascot(Svg& s, double cx, double ground, double bw, const MascotPose& p) {
  const double ow = bw * 0.03, bh = bw * 0.92, footH = bw * 0.14;
  const double bodyBottom = ground - footH * 0.55 - p.lift, bodyCy = bodyBottom - bh * p.sy / 2;
  const double rx = bw / 2 * p.sx, ry = bh / 2 * p.sy;
  s.Begin(Fmt("transform=\"rotate(%.2f %.2f %.2f)\"", p.tilt, cx, bodyBottom));
  // Feet behind the body.
  for (int i = 0; i < 2; i++) {
    double fx = cx + (i ? 1 : -1) * bw * 0.22 + (i ? p.footR : p.footL),
           fy = ground - footH / 2 - p.lift - (i ? p.footRy : p.footLy);
    s.Soft(Ellipse(fx, fy, bw * 0.15, footH / 2), Body.Dark(0.25), ow);
  }
  // Arms behind the body: a rounded stick from the shoulder with a round hand, short enough that
  // a hand stays inside the canvas (the result perches the mascot near the screen's edge).
  for (int i = 0; i < 2; i++) {
    double a = (i ? p.armR : p.armL) * M_PI / 180;
    double sxp = cx + (i ? 1 : -1) * rx * 0.82, syp = bodyCy + ry * 0.05, len = bw * 0.28;
    double ex = sxp + std::cos(a) * len, ey = syp + std::sin(a) * len;
    s.Line(Fmt("M%.2f %.2fL%.2f %.2f", sxp, syp, ex, ey), pal::Ink, bw * 0.12 + ow * 2);
    s.Line(Fmt("M%.2f %.2fL%.2f %.2f", sxp, syp, ex, ey), Body.Dark(0.08), bw * 0.12);
    s.Soft(Circle(ex, ey, bw * 0.085), Body.Light(0.1), ow);
  }
  // The sprout.
  double topY = bodyCy - ry;
  s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", cx, topY + ow, cx - bw * 0.02, topY - bw * 0.08,
             cx + bw * 0.01, topY - bw * 0.14),
         pal::Ink, bw * 0.035 + ow * 2);
  s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", cx, topY + ow, cx - bw * 0.02, topY - bw * 0.08,
             cx + bw * 0.01, topY - bw * 0.14),
         Sprout.Dark(0.2), bw * 0.035);
  for (int i = 0; i < 2; i++) {
    double d = i ? 1 : -1, lx = cx + bw * 0.01, ly = topY - bw * 0.14;
    std::string leaf =
        Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", lx, ly,
            lx + d * bw * 0.06, ly - bw * 0.1, lx + d * bw * 0.2, ly - bw * 0.08, lx + d * bw * 0.22,
            ly - bw * 0.02, lx + d * bw * 0.16, ly + bw * 0.04, lx + d * bw * 0.05, ly + bw * 0.03, lx, ly);
    s.Soft(leaf, Sprout, ow * 0.8);
  }
  // Body and belly.
  std::string body =
      Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f "
          "%.2fC%.2f "
          "%.2f %.2f %.2f %.2f %.2fz",
          cx, topY,                                                                              //
          cx + rx * 0.62, topY, cx + rx, bodyCy - ry * 0.45, cx + rx, bodyCy + ry * 0.12,        //
          cx + rx, bodyCy + ry * 0.7, cx + rx * 0.58, bodyCy + ry, cx, bodyCy + ry,              //
          cx - rx * 0.58, bodyCy + ry, cx - rx, bodyCy + ry * 0.7, cx - rx, bodyCy + ry * 0.12,  //
          cx - rx, bodyCy - ry * 0.45, cx - rx * 0.62, topY, cx, topY);
  s.Soft(body, Body, 0);
  s.Path(Ellipse(cx, bodyCy + ry * 0.42, rx * 0.58, ry * 0.46), Belly.Alpha(0.9));
  s.Stroke(body, ow);
  // Face.
  const double ey = bodyCy - ry * 0.2, ex = rx * 0.36, er = bw * 0.11;
  for (int i = 0; i < 2; i++) {
    double x = cx + (i ? ex : -ex);
    bool closed = p.eyes == Eyes::Closed || p.eyes == Eyes::Happy || (p.eyes == Eyes::Wink && i == 1);
    if (!closed) {
      s.Path(Ellipse(x, ey, er * 0.86, er), pal::White, Svg::Css(pal::Ink), ow);
      double px = x + p.look * er * 0.3;
      s.Path(Ellipse(px, ey + er * 0.12, er * 0.52, er * 0.62), pal::Ink);
      s.Path(Circle(px - er * 0.2, ey - er * 0.16, er * 0.2), pal::White);
      s.Path(Circle(px + er * 0.18, ey + er * 0.32, er * 0.09), pal::White);
    } else if (p.eyes == Eyes::Closed) {
      s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", x - er * 0.7, ey + er * 0.1, x, ey + er * 0.6,
                 x + er * 0.7, ey + er * 0.1),
             pal::Ink, ow * 1.2);
    } else {
      s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", x - er * 0.7, ey + er * 0.3, x, ey - er * 0.5,
                 x + er * 0.7, ey + er * 0.3),
             pal::Ink, ow * 1.3);
    }
  }
  s.Path(Ellipse(cx - ex * 1.55, ey + er * 1.25, er * 0.55, er * 0.32), Cheek);
  s.Path(Ellipse(cx + ex * 1.55, ey + er * 1.25, er * 0.55, er * 0.32), Cheek);
  const double my = ey + er * 1.35;
  switch (p.mouth) {
    case Mouth::Smile:
      s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", cx - bw * 0.1, my, cx, my + bw * 0.09, cx + bw * 0.1, my),
             pal::Ink, ow * 1.2);
      break;
    case Mouth::Small: s.Path(Ellipse(cx, my + bw * 0.02, bw * 0.035, bw * 0.04), pal::Ink); break;
    case Mouth::Open:
    case Mouth::Grin: {
      double mw = p.mouth == Mouth::Grin ? bw * 0.15 : bw * 0.11;
      std::string m =
          Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fz", cx - mw, my - bw * 0.01, cx,
              my - bw * 0.03, cx + mw, my - bw * 0.01, cx, my + bw * 0.17, cx - mw, my - bw * 0.01);
      s.Path(m, pal::Ink.Dark(0.2));
      s.BeginClip(m);
      s.Path(Ellipse(cx, my + bw * 0.13, mw * 0.7, bw * 0.06), pal::Rose);
      s.End();
      s.Stroke(m, ow);
      break;
    }
  }
  s.End();
  if (p.zzz) {
    for (int i = 0; i < 3; i++) {
      double zx = cx + bw * (0.42 + 0.12 * i), zy = topY - bw * (0.0 + 0.13 * i), z = bw * (0.07 + 0.025 * i);
      std::string d = Fmt("M%.2f %.2fH%.2fL%.2f %.2fH%.2f", zx - z, zy - z, zx + z, zx - z, zy + z, zx + z);
      s.Line(d, pal::Ink, z * 0.35 + ow * 2);
      s.Line(d, pal::White, z * 0.35);
    }
  }
}

GenOut MascotG(const GenCtx& c) {
  Svg s(c.w, c.h);
  const std::string pose = c.Str("pose", "wave");
  const int frame = int(c.Num("frame", 1));
  // The body is 0.62 of the canvas width in every pose, so poses and frames match.
  const double bw = c.w * 0.62, cx = c.w / 2.0, ground = c.h - 6;
  MascotPose p;
  if (pose == "wave") {
    p.armR = -70, p.armL = 130, p.mouth = Mouth::Open, p.tilt = -3;
  } else if (pose == "wink") {
    p.eyes = Eyes::Wink, p.mouth = Mouth::Grin, p.armR = -40, p.armL = 140, p.tilt = 2;
  } else if (pose == "jump") {
    p.lift = c.h * 0.05, p.armL = 232, p.armR = -52, p.eyes = Eyes::Happy, p.mouth = Mouth::Grin,
    p.footLy = bw * 0.06, p.footRy = bw * 0.06, p.footL = -bw * 0.05, p.footR = bw * 0.05, p.sy = 1.04,
    p.sx = 0.97;
  } else if (pose == "sleep") {
    p.eyes = Eyes::Closed, p.mouth = Mouth::Small, p.armL = 120, p.armR = 60, p.sy = 0.95, p.sx = 1.04,
    p.tilt = 6, p.zzz = true;
  } else if (pose == "idle") {
    // Breathing over eight frames, with a blink on the sixth.
    double t = (frame - 1) / 8.0 * 2 * M_PI;
    p.sy = 1 + 0.03 * std::sin(t), p.sx = 1 - 0.02 * std::sin(t);
    // The left hand rests low by the body: on the menu the mascot stands beside a cupcake.
    p.armL = 118 + 8 * std::sin(t), p.armR = 30 - 8 * std::sin(t);
    p.look = 0.4 * std::sin(t / 2);
    if (frame == 6) p.eyes = Eyes::Closed;
  } else if (pose == "walk") {
    // Eight frames of a step cycle: feet swing, arms swing the other way, the body bobs.
    double t = (frame - 1) / 8.0 * 2 * M_PI;
    p.footL = -std::sin(t) * bw * 0.1, p.footR = std::sin(t) * bw * 0.1;
    p.footLy = std::max(0.0, std::cos(t)) * bw * 0.07, p.footRy = std::max(0.0, -std::cos(t)) * bw * 0.07;
    p.lift = std::abs(std::cos(t)) * bw * 0.03;
    p.armL = 130 - 25 * std::sin(t), p.armR = 50 - 25 * std::sin(t);
    p.tilt = 4, p.look = 0.6;
  } else {
    throw std::runtime_error("unknown mascot pose " + pose);
  }
  Mascot(s, cx, ground, bw, p);
  return {s.Done()};
}

struct Kid {
  Col skin, hair, shirt, legs;
  enum Hair { Pigtails, Short, Puffs, Curly } style;
  bool partyHat;
};

const Kid Kids[4] = {
    {{1, 0.86, 0.74}, {0.55, 0.32, 0.2}, pal::Pink, pal::Sky.Dark(0.1), Kid::Pigtails, false},  // girl1
    {{0.93, 0.74, 0.58}, {0.2, 0.16, 0.22}, pal::Blue, pal::Navy, Kid::Short, false},           // boy1
    {{0.66, 0.45, 0.32}, {0.18, 0.12, 0.14}, pal::Yellow, pal::Green, Kid::Puffs, false},       // girl2
    {{1, 0.84, 0.72},
     {0.9, 0.45, 0.2},
     pal::Purple.Light(0.15),
     pal::Teal.Dark(0.1),
     Kid::Curly,
     true},  // boy2
};

// A kid standing on `ground`, `wave` the raised right arm's angle (degrees, 0 = right), `bob`
// a small dip (pixels).
void DrawKid(Svg& s, const Kid& k, double cx, double ground, double w, double wave, double bob, bool raise) {
  const double ow = w * 0.028;
  const double legH = w * 0.2, bodyH = w * 0.36, headR = w * 0.25;
  const double hip = ground - legH + bob, shoulder = hip - bodyH, headCy = shoulder - headR * 0.82;
  // Legs and shoes.
  for (int i = 0; i < 2; i++) {
    double lx = cx + (i ? 1 : -1) * w * 0.09;
    s.Line(Fmt("M%.2f %.2fV%.2f", lx, hip - 4, ground - w * 0.05), pal::Ink, w * 0.1 + ow * 2);
    s.Line(Fmt("M%.2f %.2fV%.2f", lx, hip - 4, ground - w * 0.05), k.legs, w * 0.1);
    s.Soft(Ellipse(lx + (i ? 1 : -1) * w * 0.03, ground - w * 0.045, w * 0.09, w * 0.045),
           pal::Ink.Light(0.35), ow);
  }
  // Arms: the left one down, the right one waving when `raise`.
  auto arm = [&](double sx, double sy, double deg) {
    double a = deg * M_PI / 180, len = w * 0.28;
    double ex = sx + std::cos(a) * len, ey = sy + std::sin(a) * len;
    s.Line(Fmt("M%.2f %.2fL%.2f %.2f", sx, sy, ex, ey), pal::Ink, w * 0.09 + ow * 2);
    s.Line(Fmt("M%.2f %.2fL%.2f %.2f", sx, sy, ex, ey), k.shirt.Dark(0.05), w * 0.09);
    s.Soft(Circle(ex, ey, w * 0.06), k.skin, ow);
  };
  arm(cx - w * 0.15, shoulder + w * 0.06, 115);
  arm(cx + w * 0.15, shoulder + w * 0.06, raise ? wave : 65);
  // Shirt.
  std::string shirt =
      Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2fH%.2fQ%.2f %.2f %.2f %.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fH%.2fQ%.2f "
          "%.2f %.2f "
          "%.2fz",
          cx - w * 0.17, shoulder + w * 0.05, cx - w * 0.17, shoulder, cx - w * 0.1, shoulder, cx + w * 0.1,
          cx + w * 0.17, shoulder, cx + w * 0.17, shoulder + w * 0.05, cx + w * 0.22, hip, cx + w * 0.22,
          hip + w * 0.03, cx + w * 0.18, hip + w * 0.03, cx - w * 0.18, cx - w * 0.22, hip + w * 0.03,
          cx - w * 0.22, hip);
  s.Soft(shirt, k.shirt, ow);
  s.Soft(Star(cx, shoulder + bodyH * 0.5, w * 0.07, w * 0.032, 5, w * 0.008), pal::White, ow * 0.5, false);
  // Hair behind the head.
  if (k.style == Kid::Pigtails)
    for (int i = 0; i < 2; i++)
      s.Soft(Ellipse(cx + (i ? 1 : -1) * headR * 1.05, headCy + headR * 0.2, headR * 0.3, headR * 0.45),
             k.hair, ow);
  if (k.style == Kid::Puffs)
    for (int i = 0; i < 2; i++)
      s.Soft(Circle(cx + (i ? 1 : -1) * headR * 0.8, headCy - headR * 0.78, headR * 0.42), k.hair, ow);
  // Head.
  s.Soft(Circle(cx, headCy, headR), k.skin, ow);
  // Hair over the head.
  switch (k.style) {
    case Kid::Pigtails:
    case Kid::Puffs:
      s.Soft(Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fz",
                 cx - headR * 0.98, headCy - headR * 0.05, cx - headR * 1.05, headCy - headR * 1.3,
                 cx + headR * 1.05, headCy - headR * 1.3, cx + headR * 0.98, headCy - headR * 0.05,
                 cx + headR * 0.4, headCy - headR * 0.55, cx, headCy - headR * 0.45, cx - headR * 0.5,
                 headCy - headR * 0.55, cx - headR * 0.98, headCy - headR * 0.05),
             k.hair, ow);
      break;
    case Kid::Short:
      s.Soft(Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fz",
                 cx - headR * 0.98, headCy - headR * 0.1, cx - headR * 1.0, headCy - headR * 1.25,
                 cx + headR * 1.0, headCy - headR * 1.25, cx + headR * 0.98, headCy - headR * 0.1,
                 cx + headR * 0.5, headCy - headR * 0.5, cx + headR * 0.1, headCy - headR * 0.4,
                 cx - headR * 0.3, headCy - headR * 0.55, cx - headR * 0.7, headCy - headR * 0.35),
             k.hair, ow);
      break;
    case Kid::Curly: {
      std::string curls;
      for (int i = 0; i < 7; i++) {
        double a = M_PI + i * M_PI / 6;
        curls += Circle(cx + std::cos(a) * headR * 0.86, headCy + std::sin(a) * headR * 0.8, headR * 0.3);
      }
      s.Path(curls, "none", Svg::Css(pal::Ink), ow * 2);
      s.Path(curls, k.hair);
      break;
    }
  }
  if (k.partyHat) {
    std::string hat = Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", cx - headR * 0.45, headCy - headR * 0.85,
                          cx + headR * 0.1, headCy - headR * 2.0, cx + headR * 0.55, headCy - headR * 0.8);
    s.Soft(hat, pal::Gold, ow);
    s.Soft(Circle(cx + headR * 0.1, headCy - headR * 2.0, headR * 0.16), pal::Rose, ow * 0.8);
  }
  // Face.
  for (int i = 0; i < 2; i++) {
    double ex = cx + (i ? 1 : -1) * headR * 0.38, ey = headCy + headR * 0.05;
    s.Path(Ellipse(ex, ey, headR * 0.11, headR * 0.14), pal::Ink);
    s.Path(Circle(ex - headR * 0.03, ey - headR * 0.05, headR * 0.045), pal::White);
  }
  s.Path(Ellipse(cx - headR * 0.62, headCy + headR * 0.36, headR * 0.16, headR * 0.09), Cheek);
  s.Path(Ellipse(cx + headR * 0.62, headCy + headR * 0.36, headR * 0.16, headR * 0.09), Cheek);
  std::string mouth = Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2fz", cx - headR * 0.28, headCy + headR * 0.4, cx,
                          headCy + headR * 0.8, cx + headR * 0.28, headCy + headR * 0.4);
  s.Path(mouth, pal::Ink.Dark(0.1), Svg::Css(pal::Ink), ow * 0.6);
  s.Path(Ellipse(cx, headCy + headR * 0.6, headR * 0.13, headR * 0.06), pal::Rose);
}

GenOut KidG(const GenCtx& c) {
  int who = int(c.Num("kid", 0));
  if (who < 0 || who > 3) throw std::runtime_error("kid out of 0..3");
  Svg s(c.w, c.h);
  const int frame = int(c.Num("frame", 0));
  // Four frames of a wave; the still has the arm down and the figure fills a canvas of its own.
  const double waves[] = {-60, -35, -80, -50}, bobs[] = {0, 3, 0, 2};
  const double w = c.w * 0.94;
  if (frame == 0)
    DrawKid(s, Kids[who], c.w / 2.0, c.h - 4, w, 0, 0, false);
  else  // The result stands the waving kid on its button shelf, which hides the frame's lower third.
    DrawKid(s, Kids[who], c.w / 2.0, c.h * 0.68, w, waves[(frame - 1) % 4],
            bobs[(frame - 1) % 4] * c.w / 340.0, true);
  return {s.Done()};
}

}  // namespace

void AddCharacterGenerators(std::map<std::string, Generator>& g) {
  g["mascot"] = MascotG;
  g["kid"] = KidG;
}

}  // namespace bake::art
