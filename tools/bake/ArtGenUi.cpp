// Generators of the interface art: panels, pills, ribbons, toggles, bars, pips, stars, glow,
// sparkle, heart, shape badges, round icon buttons, map nodes, lock, chef's hat, ad badge,
// polaroid, shelf and the logo.

#include <cmath>
#include <stdexcept>

#include "Art.h"
#include "ArtSvg.h"

namespace bake::art {

namespace {

using namespace shape;

// Path data in a unit box mapped onto pixels: (ux, uy) -> (cx + ux * s, cy + uy * s).
struct Unit {
  // The origin of the unit box in pixels and the number of pixels per unit. Y grows downwards, so
  // a negative uy lies above the origin: with cx = cy = 50 and s = 20, the point (-0.5, -1) lands
  // on (40, 30).
  double cx, cy, s;
  double X(double u) const { return cx + u * s; }
  double Y(double u) const { return cy + u * s; }
  std::string M(double x, double y) const { return Fmt("M%.2f %.2f", X(x), Y(y)); }
  std::string L(double x, double y) const { return Fmt("L%.2f %.2f", X(x), Y(y)); }
  std::string Q(double x1, double y1, double x, double y) const {
    return Fmt("Q%.2f %.2f %.2f %.2f", X(x1), Y(y1), X(x), Y(y));
  }
  std::string C(double x1, double y1, double x2, double y2, double x, double y) const {
    return Fmt("C%.2f %.2f %.2f %.2f %.2f %.2f", X(x1), Y(y1), X(x2), Y(y2), X(x), Y(y));
  }
  // Position and size map differently: the corner gets the origin added, while width, height and
  // corner radius are only scaled. Lengths used outside these helpers, such as line widths and arc
  // radii, must be multiplied by s by the caller.
  std::string Rect(double x, double y, double w, double h, double r) const {
    return RoundRect(X(x), Y(y), w * s, h * s, r * s);
  }
  std::string Circ(double x, double y, double r) const { return Circle(X(x), Y(y), r * s); }
  std::string Ell(double x, double y, double rx, double ry) const {
    return Ellipse(X(x), Y(y), rx * s, ry * s);
  }
};

// A glyph made of filled parts and stroked lines, white (or `fill`) with an ink outline: every
// outline is drawn before any fill, so overlapping parts merge into one shape.
struct Glyph {
  // Closed paths in pixels. Their order does not affect the outline, since all ink goes down
  // before the first fill.
  std::vector<std::string> parts;
  // The width is in pixels, not in units, which is why IconOf multiplies it by u.s.
  std::vector<std::pair<std::string, double>> lines;  // path, width
  std::vector<std::string> holes;                     // drawn last in the hole colour
};

// A stroke is centred on its path, so the ink is drawn twice as wide as wanted and the fill hides
// the inner half. A line of width 10 with ow = 3 gets 16 pixels of ink under 10 of fill, leaving 3
// on each side. Holes come last and therefore cover parts and lines alike.
void DrawGlyph(Svg& svg, const Glyph& g, double ow, Col fill, Col hole) {
  for (auto& p : g.parts) svg.Path(p, "none", Svg::Css(pal::Ink), ow * 2);
  for (auto& [d, w] : g.lines) svg.Line(d, pal::Ink, w + ow * 2);
  for (auto& p : g.parts) svg.Path(p, fill);
  for (auto& [d, w] : g.lines) svg.Line(d, fill, w);
  for (auto& h : g.holes) {
    svg.Path(h, hole);
    svg.Stroke(h, ow * 0.8);
  }
}

// Builds the named icon in a box reaching about 1 unit from the centre each way, already scaled to
// pixels. Where a line meets a part, the line must end inside that part, or the outline shows a
// gap between them.
Glyph IconOf(const std::string& icon, const Unit& u) {
  Glyph g;
  if (icon == "music") {
    // Each stem ends at the centre height of its note head: -0.62 + 1.1 = 0.48 on the left and
    // -0.76 + 1.1 = 0.34 on the right. Moving a head means moving its stem too. The slanted beam
    // covers both stem tops.
    g.parts = {u.Ell(-0.42, 0.48, 0.27, 0.21), u.Ell(0.46, 0.34, 0.27, 0.21),
               u.Rect(-0.23, -0.62, 0.17, 1.1, 0.05), u.Rect(0.65, -0.76, 0.17, 1.1, 0.05),
               u.M(-0.23, -0.62) + u.L(0.82, -0.86) + u.L(0.82, -0.56) + u.L(-0.23, -0.32) + "z"};
  } else if (icon == "sound") {
    g.parts = {u.M(-0.85, -0.28) + u.L(-0.45, -0.28) + u.L(0.0, -0.72) + u.L(0.0, 0.72) + u.L(-0.45, 0.28) +
               u.L(-0.85, 0.28) + "z"};
    // A quadratic curve goes only halfway towards its control point, so the waves peak at x = 0.38
    // and 0.67 rather than 0.48 and 0.86.
    g.lines = {{u.M(0.28, -0.3) + u.Q(0.48, 0, 0.28, 0.3), 0.16 * u.s},
               {u.M(0.48, -0.58) + u.Q(0.86, 0, 0.48, 0.58), 0.16 * u.s}};
  } else if (icon == "vibe") {
    g.parts = {u.Rect(-0.34, -0.74, 0.68, 1.48, 0.16)};
    g.holes = {u.Rect(-0.2, -0.56, 0.4, 0.98, 0.06)};
    g.lines = {{u.M(-0.58, -0.42) + u.L(-0.74, -0.2) + u.L(-0.56, 0.02) + u.L(-0.74, 0.24) + u.L(-0.58, 0.44),
                0.12 * u.s},
               {u.M(0.58, -0.42) + u.L(0.74, -0.2) + u.L(0.56, 0.02) + u.L(0.74, 0.24) + u.L(0.58, 0.44),
                0.12 * u.s}};
  } else if (icon == "pause") {
    g.parts = {u.Rect(-0.52, -0.62, 0.36, 1.24, 0.12), u.Rect(0.16, -0.62, 0.36, 1.24, 0.12)};
  } else if (icon == "replay") {
    // Three quarters of a circle, clockwise, with the arrow head at its open end.
    g.lines = {
        {u.M(0.52, 0.22) + Fmt("A%.2f %.2f 0 1 1 %.2f %.2f", 0.56 * u.s, 0.56 * u.s, u.X(0.26), u.Y(-0.5)),
         0.22 * u.s}};
    // The arc ends at (0.26, -0.5), which lies inside this triangle, so ring and arrow head merge
    // under one outline.
    g.parts = {u.M(0.02, -0.86) + u.L(0.56, -0.62) + u.L(0.12, -0.2) + "z"};
  } else if (icon == "home") {
    g.parts = {u.M(0, -0.78) + u.L(0.8, -0.06) + u.L(0.58, -0.06) + u.L(0.58, 0.68) + u.L(-0.58, 0.68) +
               u.L(-0.58, -0.06) + u.L(-0.8, -0.06) + "z"};
    // The door's lower edge, 0.18 + 0.5 = 0.68, lies on the floor line of the house.
    g.holes = {u.Rect(-0.16, 0.18, 0.32, 0.5, 0.12)};
  } else if (icon == "tick") {
    g.lines = {{u.M(-0.56, 0.02) + u.L(-0.14, 0.44) + u.L(0.6, -0.44), 0.3 * u.s}};
  } else if (icon == "settings") {
    g.parts = {Star(u.X(0), u.Y(0), 0.78 * u.s, 0.58 * u.s, 8, 0.1 * u.s, 22.5)};
    g.holes = {u.Circ(0, 0, 0.26)};
  } else if (icon == "album") {
    g.parts = {u.Rect(-0.66, -0.64, 1.32, 1.28, 0.14)};
    g.holes = {Heart(u.X(0.08), u.Y(0.02), 0.62 * u.s)};
    g.lines = {{u.M(-0.42, -0.52) + u.L(-0.42, 0.52), 0.06 * u.s}};
  } else if (icon == "rate") {
    g.parts = {Star(u.X(0), u.Y(0.05), 0.82 * u.s, 0.36 * u.s, 5, 0.1 * u.s)};
  } else if (icon == "exit") {
    g.parts = {u.Rect(-0.62, -0.7, 0.8, 1.4, 0.12)};
    g.holes = {u.Circ(0.0, 0.02, 0.08)};
    g.lines = {{u.M(0.06, 0) + u.L(0.76, 0), 0.18 * u.s}};
    // The shaft ends at 0.76, inside the head that runs from 0.5 to 0.9, and starts over the door,
    // so all three share one outline.
    g.parts.push_back(u.M(0.5, -0.3) + u.L(0.9, 0) + u.L(0.5, 0.3) + "z");
  } else if (icon == "back") {
    g.lines = {{u.M(0.55, 0) + u.L(-0.35, 0), 0.3 * u.s}};
    g.parts = {u.M(-0.72, 0) + u.L(-0.12, -0.56) + u.L(-0.12, 0.56) + "z"};
  } else {
    // A misspelt icon name stops the drawing with an error instead of giving a blank button.
    throw std::runtime_error("unknown icon " + icon);
  }
  return g;
}

GenOut Panel(const GenCtx& c) {
  Svg s(c.w, c.h);
  // The margin is half the stroke plus one pixel, which keeps the outline inside the canvas: with
  // ow = 9, m is 5.5 and the stroke's outer edge sits 1 pixel from the border. Most generators
  // here use the same rule.
  double ow = c.Num("ow", 9), r = c.Num("radius", 52), m = ow / 2 + 1;
  Col base = ColArg(c, "color", pal::Cream), rim = ColArg(c, "rim", pal::Lilac);
  std::string outer = RoundRect(m, m, c.w - 2 * m, c.h - 2 * m, r);
  s.Path(outer, s.LinearV({{0, base.Light(0.6)}, {0.12, base}, {1, base.Mix(rim, 0.18)}}));
  // The rim line sits further in than the outer path, and its corner radius shrinks by the same
  // distance, so both corners share a centre. With the defaults i = 18 and the radius is 52 - 18 +
  // 5.5 = 39.5.
  double i = ow + 9;
  s.Line(RoundRect(i, i, c.w - 2 * i, c.h - 2 * i, r - i + m), rim.Alpha(0.9), 4);
  s.Stroke(outer, ow);
  return {s.Done()};
}

GenOut PillG(const GenCtx& c) {
  Svg s(c.w, c.h);
  Col base = ColArg(c, "color", pal::Purple);
  // Lip and face are equally tall, and both give up `depth` so that together they fill the canvas
  // between the margins. At a height of 100 the lip shows 7 pixels below the face.
  double ow = Svg::Ow(c.h), m = ow / 2 + 1, depth = c.h * 0.07;
  // A darker lip under the pill gives it a pressable look.
  std::string lip = shape::Pill(m, m + depth, c.w - 2 * m, c.h - 2 * m - depth);
  std::string face = shape::Pill(m, m, c.w - 2 * m, c.h - 2 * m - depth);
  s.Path(lip, base.Dark(0.35));
  s.Stroke(lip, ow);
  // The outline width is 0 here because the face is stroked at the end, after the gloss, which
  // would otherwise lie over the ink.
  s.Soft(face, base, 0);
  // The gloss is inset by a quarter of the height at each end, so the picture must be wider than
  // half its height plus the margins for hw to stay positive.
  double hw = c.w - 2 * m - c.h * 0.5, hh = (c.h - 2 * m) * 0.16;
  s.Path(shape::Pill(m + c.h * 0.25, m + (c.h - 2 * m) * 0.14, hw, hh), Col{1, 1, 1, 0.35});
  s.Stroke(face, ow);
  return {s.Done()};
}

GenOut Ribbon(const GenCtx& c) {
  Svg s(c.w, c.h);
  Col base = ColArg(c, "color", pal::Rose);
  double W = c.w, H = c.h, ow = Svg::Ow(H), m = ow / 2 + 1;
  double tail = W * 0.13, bandTop = m + H * 0.02, bandH = H * 0.72, drop = H * 0.22;
  // Tails behind the band, each with a notch, in a darker shade; the folds darker still.
  for (int side : {-1, 1}) {
    // x0 is the outer end of the tail and x1 the inner one. The tail runs in to 1.6 tail widths
    // while the band starts at 1.05, so the last 0.55 is hidden behind the band, which is drawn
    // after the loop.
    double x0 = side < 0 ? m : W - m, x1 = side < 0 ? m + tail * 1.6 : W - m - tail * 1.6;
    double y0 = bandTop + drop, y1 = bandTop + drop + bandH * 0.78;
    // The middle point makes the notch. The factor side * -tail moves it inwards on both sides:
    // right of x0 on the left tail, left of x0 on the right one.
    std::string t = Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fz", x1, y0, x0, y0,
                        x0 + side * -tail * 0.45, (y0 + y1) / 2, x0, y1, x1, y1);
    s.Path(t, base.Dark(0.25));
    s.Stroke(t, ow);
    double xf = side < 0 ? m + tail * 1.6 : W - m - tail * 1.6,
           xb = side < 0 ? m + tail * 1.05 : W - m - tail * 1.05;
    // A triangle from the band's lower corner down to the tail's lower edge. With H = 100 the
    // band's corner is 72 below bandTop and the tail ends at 22 + 56.16 = 78.16, so the fold hangs
    // about 6 pixels under the band.
    std::string fold =
        Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", xb, bandTop + bandH, xf, bandTop + bandH, xf, y1);
    s.Path(fold, base.Dark(0.5));
    s.Stroke(fold, ow * 0.7);
  }
  // This must equal the left fold's xb, or the fold comes away from the band's corner.
  double bx = m + tail * 1.05, bw = W - 2 * bx;
  // Both long edges arch upwards by the same amount, so the band keeps its thickness. The top runs
  // from 0.06 H at the ends to 0.005 H in the middle, and the bottom rises by 0.055 H as well.
  std::string band = Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fz", bx,
                         bandTop + H * 0.06, W / 2, bandTop - H * 0.05, bx + bw, bandTop + H * 0.06, bx + bw,
                         bandTop + bandH, W / 2, bandTop + bandH - H * 0.11, bx, bandTop + bandH);
  s.Soft(band, base, ow);
  s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", bx + ow * 2.2, bandTop + H * 0.17, W / 2, bandTop + H * 0.07,
             bx + bw - ow * 2.2, bandTop + H * 0.17),
         Col{1, 1, 1, 0.55}, H * 0.035);
  return {s.Done()};
}

GenOut Toggle(const GenCtx& c) {
  Svg s(c.w, c.h);
  bool on = c.Num("on", 0) != 0;
  double ow = Svg::Ow(c.h), m = ow / 2 + 1;
  Col track = on ? pal::Lime : pal::Grey;
  std::string t = shape::Pill(m, m, c.w - 2 * m, c.h - 2 * m);
  s.Path(t, s.LinearV({{0, track.Dark(0.25)}, {0.35, track}, {1, track.Light(0.2)}}));
  s.Stroke(t, ow);
  double r = (c.h - 2 * m) / 2 - ow * 0.9;
  // The knob keeps the same gap of 0.9 outline widths to the track's end in either state, matching
  // the gap that r leaves above and below it.
  double kx = on ? c.w - m - ow * 0.9 - r : m + ow * 0.9 + r, ky = c.h / 2;
  s.Soft(Circle(kx, ky, r), pal::White, ow * 0.8);
  // The mark goes on the free part of the track, opposite the knob: a tick at a third of the width
  // when on, a cross at two thirds when off. The state can thus be read without colour.
  Unit u{on ? c.w * 0.33 : c.w * 0.67, ky, r * 0.9};
  if (on)
    s.Line(u.M(-0.5, 0.05) + u.L(-0.15, 0.4) + u.L(0.5, -0.35), pal::White, r * 0.32);
  else
    s.Line(u.M(-0.35, -0.35) + u.L(0.35, 0.35) + u.M(0.35, -0.35) + u.L(-0.35, 0.35), pal::White.Alpha(0.9),
           r * 0.26);
  return {s.Done()};
}

GenOut BarTrack(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.h) * 0.9, m = ow / 2 + 1;
  std::string t = shape::Pill(m, m, c.w - 2 * m, c.h - 2 * m);
  Col deep = pal::Ink.Light(0.15);
  // The gradient is darkest at the top, which makes the track look sunken, as if its upper edge
  // cast a shadow.
  s.Path(t, s.LinearV({{0, deep.Dark(0.3)}, {0.45, deep}, {1, deep.Light(0.12)}}));
  s.Stroke(t, ow);
  return {s.Done()};
}

GenOut BarFill(const GenCtx& c) {
  Svg s(c.w, c.h);
  Col base = ColArg(c, "color", pal::Lime);
  double ow = Svg::Ow(c.h) * 0.8, m = ow / 2 + 1;
  std::string t = shape::Pill(m, m, c.w - 2 * m, c.h - 2 * m);
  s.Soft(t, base, 0, false);
  // The gloss is inset by 0.35 of the height at each end, so the picture has to be wider than 0.7
  // of its height. It is drawn before the stroke to leave the ink clear.
  s.Path(shape::Pill(c.h * 0.35, m + c.h * 0.13, c.w - c.h * 0.7, c.h * 0.16), Col{1, 1, 1, 0.55});
  s.Stroke(t, ow);
  return {s.Done()};
}

GenOut Pip(const GenCtx& c) {
  Svg s(c.w, c.h);
  bool on = c.Num("on", 0) != 0;
  // The outline never gets thinner than 2.5 pixels, a floor that takes effect below a width of
  // about 31. At a width of 40 the outline is 3.2 and the radius 20 - 1.6 - 1 = 17.4.
  double ow = std::max(2.5, c.w * 0.08), r = c.w / 2 - ow / 2 - 1;
  s.Soft(Circle(c.w / 2.0, c.h / 2.0, r), on ? pal::Lime : pal::Lavender, ow);
  if (on) s.Path(Star(c.w / 2.0, c.h / 2.0, r * 0.6, r * 0.26, 4), pal::White);
  return {s.Done()};
}

GenOut StarG(const GenCtx& c) {
  Svg s(c.w, c.h);
  bool empty = c.Num("empty", 0) != 0;
  double ow = Svg::Ow(c.w) * 1.1, r = c.w / 2 - ow / 2 - 1;
  // A five-pointed star standing on two points reaches r above its centre but only r * cos 36 =
  // 0.81 r below it, so the centre is moved down a little to look balanced.
  std::string d = Star(c.w / 2.0, c.h / 2.0 + r * 0.06, r, r * 0.5, 5, r * 0.12);
  if (empty) {
    s.Path(d, pal::Lavender.Dark(0.12));
    // A smaller, darker star inside the first makes the empty one look hollowed out.
    s.Path(Star(c.w / 2.0, c.h / 2.0 + r * 0.1, r * 0.62, r * 0.31, 5, r * 0.08),
           pal::Lavender.Dark(0.25).Alpha(0.6));
    s.Stroke(d, ow);
  } else {
    s.Soft(d, pal::Gold, ow);
    s.Path(Ellipse(c.w * 0.4, c.h * 0.36, r * 0.13, r * 0.08), Col{1, 1, 1, 0.8});
  }
  return {s.Done()};
}

// A round white token carrying one coloured shape: the marks that let the sorting game be
// played by shape as well as by colour.
GenOut BadgeG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w) * 1.3, r = c.w / 2.0 - ow / 2 - 1, cx = c.w / 2.0, cy = c.h / 2.0;
  s.Soft(Circle(cx, cy, r), pal::White, ow, false);
  std::string mark = c.Str("shape", "heart"), d;
  if (mark == "heart") {
    d = Heart(cx, cy + r * 0.06, r * 1.3);
  } else if (mark == "star") {
    d = Star(cx, cy + r * 0.05, r * 0.74, r * 0.34, 5, r * 0.06);
  } else if (mark == "moon") {
    // A crescent opening to the right: the outer arc round the left, the inner arc back.
    // Shifted right, as its bulk lies left of the circle it is cut from.
    double tx = cx + r * 0.42, ty = r * 0.68;
    // The outer arc bulges to 0.54 r left of the token's centre and the inner one stops 0.08 r
    // right of it, so the crescent is about 0.62 r thick in the middle. Both arc radii must stay
    // above ty, half the distance between the tips, because SVG enlarges an arc that is too small
    // to span its ends.
    d = Fmt("M%.2f %.2fA%.2f %.2f 0 1 0 %.2f %.2fA%.2f %.2f 0 0 1 %.2f %.2fz", tx, cy - ty, r * 0.72,
            r * 0.72, tx, cy + ty, r * 0.85, r * 0.85, tx, cy - ty);
  } else {
    throw std::runtime_error("unknown badge shape " + mark);
  }
  s.Soft(d, ColArg(c, "color", pal::Purple), ow * 0.7);
  return {s.Done()};
}

GenOut Glow(const GenCtx& c) {
  Svg s(c.w, c.h);
  // The disc touches the sides of the canvas, but its alpha has fallen to 0 there, so no edge
  // shows.
  s.Path(Circle(c.w / 2.0, c.h / 2.0, c.w / 2.0), s.Radial({{0, Col{1, 1, 1, 1}},
                                                            {0.35, Col{1, 1, 1, 0.75}},
                                                            {0.7, Col{1, 1, 1, 0.25}},
                                                            {1, Col{1, 1, 1, 0}}}));
  return {s.Done()};
}

GenOut Sparkle(const GenCtx& c) {
  Svg s(c.w, c.h);
  double cx = c.w / 2.0, cy = c.h / 2.0, r = c.w / 2.0;
  s.Path(Circle(cx, cy, r * 0.55), s.Radial({{0, Col{1, 0.98, 0.8, 0.8}}, {1, Col{1, 1, 1, 0}}}));
  // Four tips joined by curves whose control points lie close to the centre, which pulls the sides
  // inwards. The first side passes (0.31, -0.31) where a straight one would pass (0.5, -0.5). A
  // larger 0.12 makes the star fatter.
  std::string d = Unit{cx, cy, r * 0.96}.M(0, -1) + Unit{cx, cy, r * 0.96}.Q(0.12, -0.12, 1, 0) +
                  Unit{cx, cy, r * 0.96}.Q(0.12, 0.12, 0, 1) + Unit{cx, cy, r * 0.96}.Q(-0.12, 0.12, -1, 0) +
                  Unit{cx, cy, r * 0.96}.Q(-0.12, -0.12, 0, -1) + "z";
  s.Path(d, s.Radial({{0, pal::White}, {0.6, Col{1, 0.97, 0.75}}, {1, Col{1, 0.9, 0.45}}}));
  s.Path(Circle(cx, cy, r * 0.16), pal::White);
  return {s.Done()};
}

GenOut HeartG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w);
  s.Soft(Heart(c.w / 2.0, c.h / 2.0 - c.h * 0.02, c.w - ow * 2.4), ColArg(c, "color", pal::Rose), ow);
  s.Path(Ellipse(c.w * 0.32, c.h * 0.32, c.w * 0.08, c.w * 0.05), Col{1, 1, 1, 0.85});
  return {s.Done()};
}

// A raised round face of colour `base` on a darker rim `depth` pixels deep, outline and all
// inside the picture. Returns the face's centre and radius, and the outline width.
struct Disc {
  double cx, cy, r, ow;
};
Disc RaisedDisc(Svg& s, const GenCtx& c, Col base, double depth, double rimDark) {
  // Half the depth comes off the radius and the face moves up by the other half. At 100 x 100 with
  // ow = 4 and depth = 6, r is 44 and the face's centre is at y = 47: the top outline ends at 1
  // and the rim's at 99. The radius depends on the width alone, so the picture must be at least as
  // tall as it is wide.
  double ow = Svg::Ow(c.w), r = c.w / 2 - ow / 2 - 1 - depth / 2;
  double cx = c.w / 2.0, cy = c.h / 2.0 - depth / 2;
  // The rim is a full circle of the face's size, shifted down. The face then covers all of it but
  // the lower crescent, so the rim has to be drawn first.
  s.Path(Circle(cx, cy + depth, r), base.Dark(rimDark));
  s.Stroke(Circle(cx, cy + depth, r), ow);
  s.Soft(Circle(cx, cy, r), base, ow);
  return {cx, cy, r, ow};
}

GenOut Button(const GenCtx& c) {
  Svg s(c.w, c.h);
  Col base = ColArg(c, "color", pal::Purple);
  auto [cx, cy, r, ow] = RaisedDisc(s, c, base, c.w * 0.05, 0.35);
  s.Path(Ellipse(cx - r * 0.35, cy - r * 0.52, r * 0.28, r * 0.13), Col{1, 1, 1, 0.45});
  std::string icon = c.Str("icon", "tick");
  Col fill = icon == "rate" ? pal::Gold : pal::White;
  // The glyph's unit is 0.56 of the face radius, so a point at 0.9 lands about half way out. Holes
  // take a slightly darker face colour, which makes them look cut through to the button.
  DrawGlyph(s, IconOf(icon, Unit{cx, cy, r * 0.56}), ow * 0.55, fill, base.Dark(0.1));
  return {s.Done()};
}

GenOut Node(const GenCtx& c) {
  Svg s(c.w, c.h);
  auto [cx, cy, r, ow] = RaisedDisc(s, c, ColArg(c, "color", pal::Purple), c.w * 0.07, 0.4);
  s.Line(Circle(cx, cy, r * 0.74), Col{1, 1, 1, 0.5}, ow * 0.6);
  return {s.Done()};
}

GenOut Lock(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), W = c.w, H = c.h;
  // The shackle is drawn twice, wide in ink and then narrower in grey. The arc's radius of 0.2 W
  // is half the distance between the legs, which makes it an exact half circle. The legs end at
  // 0.5 H, below the body's top at 0.44 H, so the body drawn next hides their ends.
  s.Line(Fmt("M%.2f %.2fV%.2fA%.2f %.2f 0 0 1 %.2f %.2fV%.2f", W * 0.3, H * 0.5, H * 0.34, W * 0.2, W * 0.2,
             W * 0.7, H * 0.34, H * 0.5),
         pal::Ink, W * 0.13 + ow * 2);
  s.Line(Fmt("M%.2f %.2fV%.2fA%.2f %.2f 0 0 1 %.2f %.2fV%.2f", W * 0.3, H * 0.5, H * 0.34, W * 0.2, W * 0.2,
             W * 0.7, H * 0.34, H * 0.5),
         pal::Grey.Light(0.3), W * 0.13);
  std::string body = RoundRect(W * 0.14, H * 0.44, W * 0.72, H * 0.5, W * 0.12);
  s.Soft(body, pal::Gold, ow);
  s.Path(Circle(W * 0.5, H * 0.63, W * 0.07) + RoundRect(W * 0.465, H * 0.64, W * 0.07, H * 0.15, W * 0.03),
         pal::Ink);
  return {s.Done()};
}

GenOut ChefHat(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), W = c.w, H = c.h;
  // One puffed crown over a plain band. The crown's parts are filled one by one over a single
  // outline, so no inner edge shows through (inner arcs read as eyes, band stripes as teeth).
  const std::string parts[] = {Circle(W * 0.29, H * 0.43, W * 0.19), Circle(W * 0.71, H * 0.43, W * 0.19),
                               Circle(W * 0.5, H * 0.31, W * 0.24),
                               RoundRect(W * 0.25, H * 0.4, W * 0.5, H * 0.28, W * 0.04)};
  std::string crown;
  for (const std::string& p : parts) crown += p;
  std::string band = RoundRect(W * 0.23, H * 0.64, W * 0.54, H * 0.22, W * 0.05);
  s.Soft(band, pal::White.Dark(0.04), ow);
  // All crown parts are stroked as one path, at twice the visible width. The fills below then
  // cover the inner half of the stroke and the arcs where parts overlap.
  s.Path(crown, "none", Svg::Css(pal::Ink), ow * 2);
  for (const std::string& p : parts) s.Path(p, pal::White.Mix(pal::Lavender, 0.12));
  // Pleats fanning up from the band into the crown.
  for (double x : {0.38, 0.5, 0.62})
    s.Line(Fmt("M%.2f %.2fL%.2f %.2f", W * x, H * 0.63, W * (x + (x - 0.5) * 0.5), H * 0.47),
           pal::Lavender.Dark(0.1), ow * 0.5);
  // A soft highlight on the top puff.
  s.Path(Ellipse(W * 0.42, H * 0.2, W * 0.07, H * 0.035), pal::White);
  return {s.Done()};
}

GenOut AdBadge(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w) * 1.2, m = ow / 2 + 1;
  std::string body = RoundRect(m, c.h * 0.14, c.w - 2 * m, c.h * 0.72, c.w * 0.2);
  s.Soft(body, pal::Gold, ow);
  // The triangle's centre of gravity lies 0.1 units left of its origin, so the origin sits at 0.52
  // of the width: 0.52 - 0.1 * 0.24 = 0.496, nearly the middle.
  Unit u{c.w * 0.52, c.h / 2.0, c.w * 0.24};
  s.Path(u.M(-0.55, -0.75) + u.L(0.8, 0) + u.L(-0.55, 0.75) + "z", pal::White, Svg::Css(pal::Ink), ow * 0.7);
  return {s.Done()};
}

GenOut Polaroid(const GenCtx& c) {
  Svg s(c.w, c.h);
  // Outline and corner radii are fixed in pixels, while the photo's margins follow the size. At
  // 400 x 480 the sides are 28, the bottom strip is 76.8 and the photo is 344 x 375.2.
  double W = c.w, H = c.h, ow = 10, m = ow / 2 + 2, side = W * 0.07, bottom = H * 0.16;
  std::string frame = RoundRect(m, m, W - 2 * m, H - 2 * m, 18);
  s.Path(frame, s.LinearV({{0, pal::White}, {1, pal::Cream.Dark(0.04)}}));
  std::string photo = RoundRect(side, side, W - 2 * side, H - side - bottom, 10);
  s.Path(photo, s.LinearV({{0, pal::Sky.Light(0.35)}, {0.65, pal::Lavender}, {1, pal::Pink.Light(0.55)}}));
  // The rays are as long as the picture is wide and would run over the frame, so they are clipped
  // to the photo until End().
  s.BeginClip(photo);
  for (int i = 0; i < 9; i++) {
    // Ray 4 points straight up and its neighbours are 0.28 radians apart. Each ray is 0.14 wide,
    // so rays and gaps are equal.
    double a = -M_PI / 2 + (i - 4) * 0.28;
    s.Path(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", W / 2, H * 0.42, W / 2 + std::cos(a - 0.07) * W,
               H * 0.42 + std::sin(a - 0.07) * W, W / 2 + std::cos(a + 0.07) * W,
               H * 0.42 + std::sin(a + 0.07) * W),
           Col{1, 1, 1, 0.22});
  }
  s.End();
  // Stroked after the clip has ended, as the clip would cut off the outer half of the line.
  s.Stroke(photo, 5, pal::Lilac.Dark(0.1));
  s.Stroke(frame, ow);
  // A strip of tape on top.
  std::string tape = Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fz", W * 0.4, m - 4, W * 0.6, m - 10,
                         W * 0.62, m + 34, W * 0.42, m + 40);
  s.Path(tape, Col{1, 0.95, 0.6, 0.75});
  return {s.Done()};
}

GenOut Shelf(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = 6, m = ow / 2 + 1;
  std::string board = RoundRect(m, m, c.w - 2 * m, c.h - 2 * m, 22);
  // The two stops at 0.28 and 0.32 lie so close that they read as an edge, dividing the light top
  // of the board from its front.
  s.Path(board, s.LinearV({{0, pal::Wood.Light(0.25)},
                           {0.28, pal::Wood.Light(0.1)},
                           {0.32, pal::Wood},
                           {1, pal::Wood.Dark(0.2)}}));
  // The inset of 26 is the margin of 4 plus the corner radius of 22, so the highlight covers just
  // the straight part of the board. Change it together with those two.
  s.Line(Fmt("M%.2f %.2fH%.2f", 26.0, c.h * 0.2, c.w - 26.0), Col{1, 1, 1, 0.45}, 5);
  s.Stroke(board, ow);
  return {s.Done()};
}

// "LUNCH" over "BOX", each letter its own bright colour with a white rim and the ink outline,
// and a little lunch box with a heart beside the second line.
GenOut Logo(const GenCtx& c) {
  Svg s(c.w, c.h);
  FontPaths font(c.env.titleFont());
  if (!font.Ok()) throw std::runtime_error("no title font " + c.env.titleFont());
  const double W = c.w, H = c.h, size1 = H * 0.5, size2 = H * 0.5;
  struct Letter {
    std::string d;
    Col col;
  };
  std::vector<Letter> letters;
  const Col cols[] = {pal::Rose, pal::Orange, pal::Gold, pal::Lime,
                      pal::Sky,  pal::Purple, pal::Rose, pal::Teal};
  // The counter runs on across both lines: LUNCH takes colours 0 to 4 and BOX 5 to 7, so
  // neighbours always differ. The 8 in the modulo must match the length of cols.
  int ci = 0;
  auto line = [&](const std::string& text, double size, double baseline, double shift) {
    double width = font.Width(text, size), x = (W - width) / 2 + shift;
    for (size_t i = 0; i < text.size(); i++) {
      // Each letter is placed by the width of the text before it. The text is cut byte by byte, so
      // it must be plain ASCII.
      double before = font.Width(text.substr(0, i), size);
      letters.push_back({font.Text(text.substr(i, 1), x + before, baseline, size), cols[ci++ % 8]});
    }
  };
  line("LUNCH", size1, H * 0.47, 0);
  const double boxShift = -W * 0.13;
  line("BOX", size2, H * 0.93, boxShift);
  const double ink = H * 0.04, rim = H * 0.03;
  // Each pass covers all letters before the next begins, so no letter's outline falls on its
  // neighbour's face. With H = 400, ink is 16 and rim 12: the ink reaches 28 pixels out, and the
  // white covers the first 12 of them.
  for (auto& l : letters) s.Path(l.d, "none", Svg::Css(pal::Ink), ink * 2 + rim * 2);
  for (auto& l : letters) s.Path(l.d, "none", Svg::Css(pal::White), rim * 2);
  for (auto& l : letters) {
    s.Path(l.d, s.LinearV({{0, l.col.Light(0.35)}, {0.55, l.col}, {1, l.col.Dark(0.15)}}));
    s.Path(l.d, s.LinearV({{0, Col{1, 1, 1, 0.45}}, {0.35, Col{1, 1, 1, 0}}}));
  }
  // The box icon right of "BOX".
  double bx = (W + font.Width("BOX", size2)) / 2 + boxShift + W * 0.1, by = H * 0.56, bw = W * 0.2,
         bh = H * 0.34, ow = ink * 0.9;
  s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", bx + bw * 0.3, by + 2, bx + bw * 0.5, by - bh * 0.45,
             bx + bw * 0.7, by + 2),
         pal::Ink, bw * 0.09 + ow * 2);
  s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", bx + bw * 0.3, by + 2, bx + bw * 0.5, by - bh * 0.45,
             bx + bw * 0.7, by + 2),
         pal::Gold, bw * 0.09);
  std::string box = RoundRect(bx, by, bw, bh, bh * 0.2);
  // The white ring goes under the box but over the feet of the handle, which was drawn first.
  s.Path(box, "none", Svg::Css(pal::White), ow * 2 + rim * 2);
  s.Soft(box, pal::Lime, ow);
  s.Line(Fmt("M%.2f %.2fH%.2f", bx + ow, by + bh * 0.36, bx + bw - ow), pal::Lime.Dark(0.3), ow * 0.8);
  s.Soft(Heart(bx + bw / 2, by + bh * 0.66, bh * 0.36), pal::Rose, ow * 0.6, false);
  return {s.Done()};
}

}  // namespace

// LoadSource looks generators up by these names, so they must match the "gen" values of the sprite
// list. Assigning a name that is already taken replaces the earlier generator without an error.
void AddUiGenerators(std::map<std::string, Generator>& g) {
  g["panel"] = Panel;
  g["pill"] = PillG;
  g["ribbon"] = Ribbon;
  g["toggle"] = Toggle;
  g["bar_track"] = BarTrack;
  g["bar_fill"] = BarFill;
  g["pip"] = Pip;
  g["star"] = StarG;
  g["glow"] = Glow;
  g["sparkle"] = Sparkle;
  g["heart"] = HeartG;
  g["badge"] = BadgeG;
  g["button"] = Button;
  g["node"] = Node;
  g["lock"] = Lock;
  g["chefhat"] = ChefHat;
  g["ad"] = AdBadge;
  g["polaroid"] = Polaroid;
  g["shelf"] = Shelf;
  g["logo"] = Logo;
}

}  // namespace bake::art
