// Generators of the foods no emoji shows (biscuits, toast, egg, nuggets, sausage, buns, cheese
// cubes, crisps, club and toast sandwiches), the prepared looks the trays switch between (plain
// and spread bread and biscuits, peeled orange and its peel, dust), and the sandwich layers.
// Foods are seen from above or at a friendly three-quarter angle, filling their canvas.

#include <cmath>

#include "Art.h"
#include "ArtSvg.h"

namespace bake::art {

namespace {

using namespace shape;

// Channels run from 0 to 1. Several foods share an entry, so a change here reaches further than
// its name suggests: Crumb and Crust colour the toast, the club and the toast sandwich, Crumb also
// the cut face of the lower bun half, and Biscuit is the base tone of the bun cookie.
const Col Crust{0.82, 0.52, 0.26}, Crumb{1, 0.9, 0.66}, Jam{0.9, 0.2, 0.32}, Butter{1, 0.93, 0.55},
    Biscuit{0.93, 0.7, 0.4}, Cheese{1, 0.83, 0.3}, Lettuce{0.5, 0.82, 0.25}, Tomato{0.94, 0.27, 0.24},
    Peel{1, 0.58, 0.12}, Flesh{1, 0.72, 0.3}, Nugget{0.93, 0.66, 0.3}, Sausage{0.86, 0.38, 0.3},
    Bun{0.93, 0.62, 0.3}, Sesame{1, 0.96, 0.82};

// A slice of toast seen from above: rounded top lobes, crust around the crumb.
std::string ToastShape(double x, double y, double w, double h) {
  // The lobes scale with the height alone. With h = 100 a lobe is 22, so the straight sides start
  // at y + 26.4, the lobes meet the middle of the top edge at y + 2.2, and the highest control
  // points lie at y - 5.5. The contour can therefore rise slightly above y, and callers must leave
  // room for that.
  double lobe = h * 0.22;
  // The numbers follow the path commands strictly in order, two for M and L, four for Q, six for
  // C, 32 in all. Adding or dropping one shifts each value after it. The closing z draws the left
  // side back up to the first point.
  return Fmt(
      "M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2f"
      "L%.2f %.2fQ%.2f %.2f %.2f %.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fz",
      x + w * 0.1, y + lobe * 1.2,                                                                //
      x - w * 0.06, y + lobe * 0.2, x + w * 0.14, y - lobe * 0.25, x + w * 0.35, y + lobe * 0.1,  //
      x + w * 0.45, y - lobe * 0.2, x + w * 0.55, y - lobe * 0.2, x + w * 0.65, y + lobe * 0.1,   //
      x + w * 0.86, y - lobe * 0.25, x + w * 1.06, y + lobe * 0.2, x + w * 0.9, y + lobe * 1.2,   //
      x + w * 0.92, y + h - w * 0.08, x + w * 0.92, y + h, x + w * 0.82, y + h,                   //
      x + w * 0.18, y + h, x + w * 0.08, y + h, x + w * 0.08, y + h - w * 0.08);
}

// Paints from the back forwards: crust, crumb, pores, then the optional spread. A null `spread`
// means plain toast; otherwise the colour is only read during this call, so a pointer to a
// caller's local is enough.
void Toast(Svg& s, double x, double y, double w, double h, double ow, const Col* spread) {
  std::string outer = ToastShape(x, y, w, h);
  s.Soft(outer, Crust, ow, false);
  double k = 0.11;
  // The crumb reuses the crust's contour, inset by 11 percent on each side, so both keep the same
  // lobes. The extra 0.98 shortens it a little: for h = 100 it spans 11 to about 87.4, leaving the
  // crust slightly thicker at the bottom than at the top.
  std::string inner = ToastShape(x + w * k, y + h * k, w * (1 - 2 * k), h * (1 - 2 * k) * 0.98);
  s.Path(inner, s.LinearV({{0, Crumb.Light(0.3)}, {1, Crumb}}));
  // The pores' places depend only on the loop index and the slice's box. The second argument of
  // Hash differs for x and y, so the two coordinates don't come from the same call.
  for (int i = 0; i < 9; i++) {
    double px = x + w * (0.28 + 0.44 * Hash(i, 2)), py = y + h * (0.3 + 0.5 * Hash(i, 3));
    s.Path(Ellipse(px, py, w * 0.018, h * 0.012), Crust.Alpha(0.35));
  }
  if (spread) {
    std::string sp = Blob(x + w / 2, y + h * 0.54, w * 0.3, w * 0.03, 7, 0.5);
    s.Soft(sp, *spread, ow * 0.5);
    s.Path(Ellipse(x + w * 0.42, y + h * 0.44, w * 0.08, h * 0.04), Col{1, 1, 1, 0.6});
  }
}

// A round biscuit with a scalloped rim and docking holes.
void BiscuitDisc(Svg& s, double cx, double cy, double r, double ow) {
  s.Soft(Blob(cx, cy, r, r * 0.05, 12), Biscuit, ow);
  // The inner ring passes the same count of 12 as the rim, at 78 percent of its radius, so its
  // waves follow the scallops outside it.
  s.Line(Blob(cx, cy, r * 0.78, r * 0.03, 12), Biscuit.Dark(0.2).Alpha(0.6), ow * 0.5);
}

// An empty `spread` gives plain bread, "butter" gives butter, and any other text falls back to
// jam.
GenOut BreadG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), m = ow + 2;
  std::string spread = c.Str("spread", "");
  Col jam = spread == "butter" ? Butter : Jam;
  // The extra 6 percent of canvas height goes above the slice and is taken off its height, so the
  // bottom margin stays m. It covers the lobes, whose control points rise 5.5 percent of the
  // slice's height above its box; without it they could cross the top margin.
  Toast(s, m, m + c.h * 0.06, c.w - 2 * m, c.h - 2 * m - c.h * 0.06, ow, spread.empty() ? nullptr : &jam);
  return {s.Done()};
}

// `top` picks the look: "cream" is a side view that returns early, "jam" puts a blob on the disc,
// and anything else, the empty default included, gives the plain biscuit with holes. The disc's
// radius comes from the width alone, so the canvas should be at least as tall as it is wide.
GenOut BiscuitG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), r = c.w / 2 - ow - 2, cx = c.w / 2.0, cy = c.h / 2.0;
  std::string top = c.Str("top", "");
  if (top == "cream") {
    // A sandwich biscuit from the side: two biscuits with a thick cream filling between.
    const double x = c.w * 0.06, w = c.w * 0.88, bh = c.h * 0.3, creamH = c.h * 0.22;
    // Each layer overlaps the next by 15 percent of the cream's height, so no gap opens between
    // the rounded edges. For a canvas 100 high the top biscuit spans 10 to 40, the cream 36.7 to
    // 58.7 and the bottom biscuit 55.4 to 85.4.
    const double yTop = c.h * 0.1, yCream = yTop + bh - creamH * 0.15,
                 yBottom = yCream + creamH - creamH * 0.15;
    // Drawn from the bottom up, so the cream covers the lower biscuit's upper edge and the top
    // biscuit covers the cream's.
    s.Soft(RoundRect(x, yBottom, w, bh, bh * 0.42), Biscuit.Dark(0.06), ow);
    std::string cream = RoundRect(x + w * 0.03, yCream, w * 0.94, creamH, creamH * 0.5);
    s.Soft(cream, pal::Cream.Light(0.4), ow);
    s.Soft(RoundRect(x, yTop, w, bh, bh * 0.42), Biscuit, ow);
    // The holes run from 0.14 to 0.14 + 5 * 0.144 = 0.86 of the width, which keeps the row
    // centred.
    for (int i = 0; i < 6; i++)
      s.Path(Circle(x + w * (0.14 + i * 0.144), yTop + bh * 0.5, c.w * 0.016), Biscuit.Dark(0.35));
    return {s.Done()};
  }
  BiscuitDisc(s, cx, cy, r, ow);
  if (top == "jam") {
    s.Soft(Blob(cx, cy, r * 0.42, r * 0.04, 6), Jam, ow * 0.6);
    s.Path(Ellipse(cx - r * 0.12, cy - r * 0.14, r * 0.12, r * 0.07), Col{1, 1, 1, 0.65});
  } else {
    // Six holes 60 degrees apart, turned by 0.3 radians so that the ring does not line up with the
    // axes; the seventh sits in the centre.
    for (int i = 0; i < 6; i++) {
      double a = i * M_PI / 3 + 0.3;
      s.Path(Circle(cx + std::cos(a) * r * 0.42, cy + std::sin(a) * r * 0.42, r * 0.05), Biscuit.Dark(0.35));
    }
    s.Path(Circle(cx, cy, r * 0.05), Biscuit.Dark(0.35));
  }
  return {s.Done()};
}

// Half a boiled egg: white, a big yolk.
GenOut EggG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), cx = c.w / 2.0, cy = c.h / 2.0;
  // Two mirrored curves that meet at the top and bottom centre. Their control points lie close to
  // the canvas edges, but a cubic curve does not reach its control points: the white is widest at
  // about 0.15 and 0.85 of the width.
  std::string white = Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", cx,
                          c.h * 0.06, c.w * 0.98, c.h * 0.06, c.w * 0.96, c.h * 0.94, cx, c.h * 0.94,
                          c.w * 0.04, c.h * 0.94, c.w * 0.02, c.h * 0.06, cx, c.h * 0.06);
  s.Soft(white, pal::White.Dark(0.02), ow);
  s.Soft(Circle(cx, cy + c.h * 0.06, c.w * 0.24), pal::Yellow.Mix(pal::Orange, 0.25), ow * 0.7);
  s.Path(Ellipse(cx - c.w * 0.08, cy - c.h * 0.02, c.w * 0.07, c.h * 0.04), Col{1, 1, 1, 0.7});
  return {s.Done()};
}

// Three overlapping nuggets, the two lower ones first and the upper one last, so it lies over
// them. The table holds centres and radii as canvas fractions, the radius measured on the width,
// and `ph` in radians, which turns both the outline and the crumbs so the three don't look alike.
GenOut NuggetG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w);
  struct P {
    double x, y, r, ph;
  } ps[] = {{0.34, 0.62, 0.26, 0.3}, {0.66, 0.6, 0.25, 1.2}, {0.5, 0.34, 0.26, 2.1}};
  for (const P& p : ps) {
    std::string d = Blob(c.w * p.x, c.h * p.y, c.w * p.r, c.w * 0.03, 5, p.ph);
    s.Soft(d, Nugget, ow);
    // Crumbs are drawn in the same pass as their nugget, so a later nugget also hides the crumbs
    // of those beneath it. The angles step by 1.1 radians up to 5.5, short of a full turn, so no
    // two coincide.
    for (int i = 0; i < 6; i++) {
      double a = i * 1.1 + p.ph;
      s.Path(Circle(c.w * p.x + std::cos(a) * c.w * p.r * 0.55, c.h * p.y + std::sin(a) * c.w * p.r * 0.5,
                    c.w * 0.015),
             Nugget.Dark(0.3));
    }
  }
  return {s.Done()};
}

GenOut SausageG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w);
  // The first sausage lies at 0.38 of the height tilted by 8 degrees, the second at 0.64 tilted by
  // -10. Each turns about its own centre line, and its End must come before the next Begin, or the
  // second tilt would be added to the first.
  for (int i = 0; i < 2; i++) {
    double y = c.h * (0.38 + 0.26 * i), x0 = c.w * (0.1 + 0.04 * i);
    s.Begin(Fmt("transform=\"rotate(%d %.2f %.2f)\"", i ? -10 : 8, c.w / 2.0, y));
    std::string d = shape::Pill(x0, y - c.h * 0.14, c.w * 0.76, c.h * 0.28);
    s.Soft(d, Sausage, ow);
    // The cuts use the relative command q, so only the start point moves with k. They are inside
    // the rotated group and tilt with the sausage.
    for (int k = 0; k < 3; k++)
      s.Line(Fmt("M%.2f %.2fq%.2f %.2f %.2f %.2f", x0 + c.w * (0.22 + k * 0.16), y - c.h * 0.06, c.w * 0.03,
                 c.h * 0.06, 0.0, c.h * 0.12),
             Sausage.Dark(0.35), ow * 0.6);
    s.End();
  }
  return {s.Done()};
}

// A whole sesame bun; `half` "top" or "bottom" draws only that half, wide and flat.
void BunHalf(Svg& s, double x, double y, double w, double h, double ow, bool top) {
  if (top) {
    // The dome stays below y although its control points lie above it: its peak is at about 0.14
    // of h, so for h = 100 it spans roughly y + 14 to y + 100.
    std::string d =
        Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fz", x,
            y + h * 0.85, x, y - h * 0.1, x + w, y - h * 0.1, x + w, y + h * 0.85, x + w, y + h, x + w * 0.9,
            y + h, x + w / 2, y + h, x, y + h, x, y + h * 0.85);
    s.Soft(d, Bun, ow);
    for (int i = 0; i < 7; i++) {
      double px = x + w * (0.2 + 0.6 * Hash(i, 4)), py = y + h * (0.22 + 0.42 * Hash(i, 5));
      s.Path(Ellipse(px, py, w * 0.03, h * 0.05), Sesame, Svg::Css(Bun.Dark(0.3)), ow * 0.25);
    }
  } else {
    // The upper corners use h * 0.25 both across and down, so they stay evenly round however wide
    // the bun is. H takes a single x, which is why some points have no y among the arguments.
    std::string d =
        Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2fH%.2fQ%.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fH%.2fC%.2f "
            "%.2f %.2f %.2f %.2f "
            "%.2fz",
            x, y + h * 0.25, x, y, x + h * 0.25, y, x + w - h * 0.25, x + w, y, x + w, y + h * 0.25, x + w,
            y + h * 0.9, x + w * 0.85, y + h, x + w * 0.75, y + h, x + w * 0.25, x + w * 0.15, y + h, x,
            y + h * 0.9, x, y + h * 0.25);
    s.Soft(d, Bun, ow);
    // The cut face is inset by 0.6 of the outline width on each side, because it is painted after
    // the outline and would otherwise cover it.
    s.Path(RoundRect(x + ow * 0.6, y + ow * 0.6, w - ow * 1.2, h * 0.3, h * 0.15), Crumb);
  }
}

// "top" and "bottom" fill the same box, 0.18 to 0.82 of the height, so either half takes up the
// same space. Any other `part` draws the whole bun.
GenOut BunG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), m = ow + 2;
  std::string part = c.Str("part", "whole");
  if (part == "top")
    BunHalf(s, m, c.h * 0.18, c.w - 2 * m, c.h * 0.64, ow, true);
  else if (part == "bottom")
    BunHalf(s, m, c.h * 0.18, c.w - 2 * m, c.h * 0.64, ow, false);
  else {
    // The bottom half starts at 0.56 of the height and the top half reaches down to 0.70. The top
    // must be drawn second, so that it covers the light cut face and the bun looks closed.
    BunHalf(s, m, c.h * 0.56, c.w - 2 * m, c.h * 0.3, ow, false);
    BunHalf(s, m, c.h * 0.12, c.w - 2 * m, c.h * 0.58, ow, true);
  }
  return {s.Done()};
}

// Three cheese cubes with corner-on faces.
GenOut CubesG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w) * 0.8, a = c.w * 0.2;
  auto cube = [&](double cx, double cy) {
    // 0.87 and 0.5 are close to the cosine and sine of 30 degrees, so slanted and upright edges
    // are about equally long. (cx, cy) is the corner where the three faces meet, and the cube
    // reaches from cy - a to cy + a. With c.w = 100, a is 20, dx 17.4 and dy 10.
    double dx = a * 0.87, dy = a * 0.5;
    std::string top = Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fz", cx, cy - a, cx + dx, cy - a + dy, cx,
                          cy, cx - dx, cy - a + dy);
    std::string left = Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fz", cx - dx, cy - a + dy, cx, cy, cx,
                           cy + a, cx - dx, cy + dy);
    std::string right = Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fz", cx + dx, cy - a + dy, cx, cy, cx,
                            cy + a, cx + dx, cy + dy);
    s.Path(top, Cheese.Light(0.3));
    s.Path(left, Cheese);
    s.Path(right, Cheese.Dark(0.15));
    s.Path(Circle(cx - dx * 0.45, cy + a * 0.2, a * 0.12), Cheese.Dark(0.22));
    s.Path(Circle(cx + dx * 0.5, cy + a * 0.35, a * 0.09), Cheese.Dark(0.35));
    // Each face ends in z, so the three strings join into one valid path. Stroking it last keeps
    // the edges above the fills and holes.
    s.Stroke(top + left + right, ow);
  };
  cube(c.w * 0.3, c.h * 0.68);
  cube(c.w * 0.7, c.h * 0.68);
  cube(c.w * 0.5, c.h * 0.36);
  return {s.Done()};
}

// A packet of crisps, a few crisps peeking out.
GenOut ChipsG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), W = c.w, H = c.h;
  // The crisps come before the bag, whose upper edge at 0.22 of the height hides their lower
  // parts. The middle one sits 0.03 lower, and the index also goes to Blob as its last argument to
  // vary the outline.
  for (int i = 0; i < 3; i++) {
    std::string chip = Blob(W * (0.36 + 0.14 * i), H * (0.2 + 0.03 * (i % 2)), W * 0.12, W * 0.02, 5, i);
    s.Soft(chip, pal::Yellow, ow * 0.7);
  }
  std::string bag = Fmt("M%.2f %.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fL%.2f %.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fz",
                        W * 0.2, H * 0.22, W * 0.8, H * 0.22, W * 0.9, H * 0.55, W * 0.82, H * 0.9, W * 0.82,
                        H * 0.94, W * 0.18, H * 0.94, W * 0.1, H * 0.55, W * 0.2, H * 0.22);
  s.Soft(bag, pal::Red, ow);
  // The seal strip spans 0.20 to 0.27 of the height and so covers the bag's upper edge.
  s.Path(RoundRect(W * 0.16, H * 0.2, W * 0.68, H * 0.07, H * 0.03), pal::Red.Dark(0.2), Svg::Css(pal::Ink),
         ow * 0.8);
  s.Soft(Circle(W * 0.5, H * 0.58, W * 0.19), pal::Yellow, ow * 0.7);
  s.Path(Blob(W * 0.5, H * 0.58, W * 0.1, W * 0.015, 5), pal::Orange.Light(0.2));
  return {s.Done()};
}

// A tall club sandwich quarter standing on its long side, three slices of bread with the
// fillings between, and a pick with an olive on top (so a quarter turn shows at once).
GenOut ClubG(const GenCtx& c) {
  Svg s(c.w, c.h);
  // y0 leaves about a quarter of the canvas above the bread for the pick and the olive.
  double ow = Svg::Ow(c.w), W = c.w, H = c.h, x0 = W * 0.1, x1 = W * 0.9, y0 = H * 0.26, y1 = H * 0.93;
  std::string tri =
      Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fz",
          x0 + W * 0.06, y1, x0 - W * 0.02, y1, x0 + W * 0.02, y1 - H * 0.05, W / 2 - W * 0.04, y0 + H * 0.04,
          W / 2, y0 - H * 0.01, W / 2 + W * 0.04, y0 + H * 0.04, x1 - W * 0.02, y1 - H * 0.05, x1 + W * 0.02,
          y1, x1 - W * 0.06, y1);
  s.Path(tri, Crumb.Light(0.2));
  // The bands are plain stripes across the whole canvas; this clip cuts them to the triangle. It
  // has to end before the crust and outline are drawn, or the outer half of those lines would be
  // cut away.
  s.BeginClip(tri);
  // Bottom to top: bread, cheese, ham, bread, tomato, lettuce, bread.
  struct Band {
    // Heights are fractions of y1 - y0 and add up to 1, so the stack exactly reaches the tip.
    // Changing one means adjusting another, and also the sum for the lettuce frills below, which
    // repeats these numbers.
    double h;
    Col c;
  } bands[] = {{0.14, Crumb},  {0.09, Cheese}, {0.1, Col{1, 0.58, 0.64}}, {0.13, Crumb}, {0.1, Tomato},
               {0.1, Lettuce}, {0.34, Crumb}};
  // y climbs from the base by one band at a time. With H = 100 the filling area is 67 high, so the
  // first slice takes 9.38 and ends at 83.62.
  double y = y1;
  for (const Band& b : bands) {
    double bh = b.h * (y1 - y0);
    s.Path(Fmt("M0 %.2fh%.2fv%.2fh%.2fz", y - bh, W, bh, -W), b.c);
    s.Line(Fmt("M0 %.2fH%.2f", y - bh, W), b.c.Dark(0.25).Alpha(0.6), ow * 0.35);
    y -= bh;
  }
  s.End();
  s.Line(tri, Crust, ow * 2.2);
  s.Stroke(tri, ow);
  // Lettuce frills peeking out at both sides.
  double ly = y1 - (0.14 + 0.09 + 0.1 + 0.13 + 0.1 + 0.05) * (y1 - y0);
  for (int side : {-1, 1}) {
    // t is the height as a fraction, and 1 - t narrows the half width as the sides close in. At t
    // = 0.61 the frills sit 0.4 * 0.39 + 0.02 = 0.176 of W either side of the middle.
    double t = (y1 - ly) / (y1 - y0), ex = W / 2 + side * (W * 0.4) * (1 - t) + side * W * 0.02;
    s.Soft(Ellipse(ex, ly, W * 0.06, H * 0.03), Lettuce, ow * 0.6, false);
  }
  // The pick starts inside the bread at 0.38 of the height and is drawn over it, so it looks stuck
  // in. The olive follows and covers its upper end.
  s.Line(Fmt("M%.2f %.2fV%.2f", W / 2, y0 + H * 0.12, H * 0.06), pal::Wood.Dark(0.25), ow * 0.9);
  s.Soft(Circle(W / 2, H * 0.085, W * 0.075), pal::Green, ow * 0.7);
  s.Path(Circle(W / 2, H * 0.085, W * 0.028), pal::Red);
  return {s.Done()};
}

// A square toast sandwich from the front: bread, cheese, lettuce, tomato, bread.
GenOut ToastSandwichG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), W = c.w, H = c.h;
  double x = W * 0.08, w = W * 0.84;
  auto slice = [&](double y, double h) {
    std::string d = RoundRect(x, y, w, h, h * 0.5);
    s.Soft(d, Crust, ow);
    s.Path(RoundRect(x + ow * 1.4, y + ow, w - ow * 2.8, h * 0.5, h * 0.25), Crumb.Alpha(0.9));
  };
  // Layers are painted from the bottom up, each reaching a little over the one before: this slice
  // starts at 0.70 of the height and the tomato ends at 0.72. Reordering them would expose the
  // hidden edges.
  slice(H * 0.7, H * 0.18);
  std::string tom = RoundRect(x + W * 0.04, H * 0.6, w - W * 0.08, H * 0.12, H * 0.06);
  s.Soft(tom, Tomato, ow);
  std::string let = Blob(W / 2, H * 0.56, w * 0.52, H * 0.02, 9);
  // Flattens a round blob into a frilly strip without moving it. Scaling alone would pull it
  // towards the top, so the inner shift compensates: for H = 100 the centre goes from 56 to 254.5,
  // and times 0.22 back to 56.
  s.Begin(Fmt("transform=\"translate(0 0) scale(1 0.22) translate(0 %.2f)\"", H * 0.56 / 0.22 - H * 0.56));
  // The width is divided by 0.22 because the group squashes the line too: along the flat edges it
  // ends up 0.35 of ow thick, at the ends thicker.
  s.Soft(let, Lettuce, ow / 0.22 * 0.35);
  s.End();
  // The lower edge dips to 0.62 of the height in the middle, so the cheese hangs over the lettuce
  // like a folded corner.
  std::string ch = Fmt("M%.2f %.2fH%.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fz", x - W * 0.02, H * 0.44,
                       x + w + W * 0.02, x + w - W * 0.1, H * 0.56, W * 0.5, H * 0.62, x + W * 0.1, H * 0.56);
  s.Soft(ch, Cheese, ow);
  // Top slice: a flat slice of toast with its crust lobes, clearly not a bun.
  std::string top =
      Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fV%.2fQ%.2f %.2f %.2f "
          "%.2fH%.2fQ%.2f %.2f %.2f %.2fz",
          x, H * 0.3,                                                 //
          x - W * 0.01, H * 0.18, x + w * 0.25, H * 0.19,             // left lobe
          x + w * 0.5, H * 0.13, x + w * 0.75, H * 0.19,              // middle
          x + w + W * 0.01, H * 0.18, x + w, H * 0.3,                 // right lobe
          H * 0.42,                                                   //
          x + w, H * 0.47, x + w - W * 0.05, H * 0.47, x + W * 0.05,  // bottom edge
          x, H * 0.47, x, H * 0.42);
  // The slice reaches down to 0.47 of the height and covers the cheese's straight upper edge at
  // 0.44.
  s.Soft(top, Crust, ow);
  s.Path(RoundRect(x + ow * 1.4, H * 0.27, w - ow * 2.8, H * 0.12, H * 0.05), Crumb.Alpha(0.9));
  return {s.Done()};
}

// A peeled orange from above: its segments meet in the middle.
GenOut OrangePeeledG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), cx = c.w / 2.0, cy = c.h / 2.0, r = c.w * 0.43;
  std::string ball = Blob(cx, cy, r, r * 0.025, 10, 0.3);
  s.Soft(ball, Flesh, ow);
  for (int i = 0; i < 10; i++) {
    // Ten segments of 36 degrees; a2 equals the next segment's a, so they join without gaps. The
    // count is even, so light and dark also alternate where the circle closes.
    double a = i * M_PI / 5 + 0.3, a2 = a + M_PI / 5;
    std::string seg = Fmt("M%.2f %.2fL%.2f %.2fA%.2f %.2f 0 0 1 %.2f %.2fz", cx, cy,
                          cx + std::cos(a) * r * 0.86, cy + std::sin(a) * r * 0.86, r * 0.86, r * 0.86,
                          cx + std::cos(a2) * r * 0.86, cy + std::sin(a2) * r * 0.86);
    s.Path(seg, (i % 2 ? Flesh.Light(0.12) : Flesh.Dark(0.04)).Alpha(0.9));
    s.Line(Fmt("M%.2f %.2fL%.2f %.2f", cx, cy, cx + std::cos(a) * r * 0.95, cy + std::sin(a) * r * 0.95),
           Col{1, 0.95, 0.85, 0.9}, ow * 0.5);
  }
  // Covers the point where all ten dividing lines meet.
  s.Path(Circle(cx, cy, r * 0.12), Col{1, 0.96, 0.88});
  s.Path(Ellipse(cx - r * 0.4, cy - r * 0.45, r * 0.2, r * 0.1), Col{1, 1, 1, 0.5});
  return {s.Done()};
}

GenOut OrangePeelG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w) * 1.3, W = c.w, H = c.h;
  // One closed band: the outer edge sweeps over the top to the right, a short curve rounds that
  // end, the inner edge runs back, and the last curve rounds the lower left end and returns to the
  // first point.
  std::string d =
      Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f "
          "%.2fC%.2f "
          "%.2f %.2f %.2f %.2f %.2fz",
          W * 0.12, H * 0.62, W * 0.2, H * 0.2, W * 0.6, H * 0.08, W * 0.88, H * 0.3, W * 0.94, H * 0.42,
          W * 0.82, H * 0.48, W * 0.74, H * 0.42, W * 0.56, H * 0.3, W * 0.34, H * 0.46, W * 0.3, H * 0.74,
          W * 0.28, H * 0.88, W * 0.1, H * 0.84, W * 0.12, H * 0.62);
  s.Soft(d, Peel, ow);
  return {s.Done()};
}

// Dust, meant to be laid "atop" a fruit: a grey, matt film over all of it (it dulls the colour
// and hides the shine, so a dusty piece reads as dusty from across the table), heavier in
// blotches, with a powdery bloom and dark specks.
GenOut DustG(const GenCtx& c) {
  Svg s(c.w, c.h);
  const Col film{0.6, 0.58, 0.55}, grime{0.4, 0.37, 0.33}, powder{0.86, 0.84, 0.8};
  // The film fills the canvas to its corners without an outline, since the shape is meant to come
  // from the fruit beneath. It goes first, so blotches, bloom and specks add to it.
  s.Path(RoundRect(0, 0, c.w, c.h, 0), film.Alpha(0.62));
  for (int i = 0; i < 9; i++) {
    double x = c.w * (0.12 + 0.76 * Hash(i, 40)), y = c.h * (0.12 + 0.76 * Hash(i, 41));
    double r = c.w * (0.1 + 0.1 * Hash(i, 42));
    // The gradient falls to zero alpha at its end, so the blotch fades out instead of showing the
    // ellipse's edge.
    s.Path(Ellipse(x, y, r, r * (0.6 + 0.3 * Hash(i, 43))),
           s.Radial({{0, grime.Alpha(0.6)}, {0.6, grime.Alpha(0.35)}, {1, grime.Alpha(0)}}));
  }
  for (int i = 0; i < 6; i++) {
    double x = c.w * (0.15 + 0.7 * Hash(i, 47)), y = c.h * (0.15 + 0.7 * Hash(i, 48));
    double r = c.w * (0.08 + 0.08 * Hash(i, 49));
    s.Path(Ellipse(x, y, r, r * 0.8), s.Radial({{0, powder.Alpha(0.5)}, {1, powder.Alpha(0)}}));
  }
  // Specks come last and have a flat colour, so they stay crisp above the soft layers.
  for (int i = 0; i < 30; i++) {
    double x = c.w * (0.1 + 0.8 * Hash(i, 44)), y = c.h * (0.1 + 0.8 * Hash(i, 45));
    s.Path(Circle(x, y, c.w * (0.008 + 0.012 * Hash(i, 46))), grime.Alpha(0.8));
  }
  return {s.Done()};
}

GenOut LettuceG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), cx = c.w / 2.0, cy = c.h / 2.0;
  std::vector<double> xy;
  // 36 points in steps of 10 degrees. sin(a * 9) then moves 90 degrees per point, four points to
  // each of nine frills; fewer points would lose them. The slower sine makes the leaf uneven. The
  // loop stops at 350 degrees, so the first point is not repeated.
  for (int i = 0; i < 36; i++) {
    double a = i * 2 * M_PI / 36;
    double r = c.w * (0.36 + 0.035 * std::sin(a * 9) + 0.04 * std::sin(a * 2 + 0.6));
    xy.push_back(cx + std::cos(a) * r * 1.08), xy.push_back(cy + std::sin(a) * r * 0.92);
  }
  std::string leaf = Smooth(xy);
  s.Soft(leaf, Lettuce, ow);
  s.Path(Ellipse(cx, cy, c.w * 0.24, c.h * 0.2), Lettuce.Light(0.25).Alpha(0.8));
  s.Line(
      Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", c.w * 0.18, c.h * 0.66, cx, c.h * 0.46, c.w * 0.84, c.h * 0.34),
      Lettuce.Light(0.55), ow * 0.8);
  for (int i = 0; i < 4; i++) {
    // Places the side veins at t = 0.22, 0.40, 0.58 and 0.76 on the straight line between the
    // midrib's ends, from which the rib bows by only about 0.02 of the height. The constants
    // repeat those end points, so they must change together.
    double t = 0.22 + i * 0.18, x = c.w * (0.18 + 0.66 * t), y = c.h * (0.66 - 0.32 * t);
    s.Line(Fmt("M%.2f %.2fq%.2f %.2f %.2f %.2fM%.2f %.2fq%.2f %.2f %.2f %.2f", x, y, -c.w * 0.02, -c.h * 0.08,
               -c.w * 0.07, -c.h * 0.15, x, y, c.w * 0.04, c.h * 0.05, c.w * 0.09, c.h * 0.1),
           Lettuce.Light(0.45), ow * 0.45);
  }
  return {s.Done()};
}

GenOut CheeseSliceG(const GenCtx& c) {
  Svg s(c.w, c.h);
  // The margin leaves room for the 8 degree turn. On a square canvas the half side is under 0.44
  // of the width, and a turned corner reaches at most 0.44 * (0.990 + 0.139) = 0.497, just inside
  // the edge.
  double ow = Svg::Ow(c.w), m = ow + c.w * 0.06;
  std::string d = RoundRect(m, m, c.w - 2 * m, c.h - 2 * m, c.w * 0.06);
  s.Begin(Fmt("transform=\"rotate(8 %.2f %.2f)\"", c.w / 2.0, c.h / 2.0));
  s.Soft(d, Cheese, ow);
  // Centre x, centre y and radius as canvas fractions, the radius measured on the width. The holes
  // are drawn inside the rotated group, so they turn with the slice.
  const double holes[][3] = {
      {0.32, 0.34, 0.07}, {0.66, 0.3, 0.05}, {0.58, 0.62, 0.08}, {0.3, 0.7, 0.045}, {0.78, 0.74, 0.04}};
  for (auto& h : holes)
    s.Path(Circle(c.w * h[0], c.h * h[1], c.w * h[2]), Cheese.Dark(0.18), Svg::Css(Cheese.Dark(0.3)),
           ow * 0.3);
  s.End();
  return {s.Done()};
}

GenOut TomatoG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w);
  // The second slice sits further right and higher and is drawn last, so it overlaps the first.
  for (int i = 0; i < 2; i++) {
    double cx = c.w * (0.35 + 0.3 * i), cy = c.h * (0.55 - 0.1 * i), r = c.w * 0.27;
    s.Soft(Circle(cx, cy, r), Tomato, ow);
    s.Path(Circle(cx, cy, r * 0.74), Tomato.Light(0.25));
    // Three seed pockets 120 degrees apart, each with its seed at the same centre; the seed has to
    // follow its pocket to stay visible.
    for (int k = 0; k < 3; k++) {
      double a = k * 2 * M_PI / 3 + 0.5;
      s.Path(Ellipse(cx + std::cos(a) * r * 0.38, cy + std::sin(a) * r * 0.38, r * 0.2, r * 0.14),
             Tomato.Dark(0.1));
      s.Path(Circle(cx + std::cos(a) * r * 0.38, cy + std::sin(a) * r * 0.38, r * 0.05),
             pal::Yellow.Light(0.3));
    }
    s.Path(Circle(cx, cy, r * 0.12), Tomato.Light(0.45));
  }
  return {s.Done()};
}

GenOut BunCookieG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), cx = c.w / 2.0, cy = c.h / 2.0, r = c.w / 2 - ow - 2;
  s.Soft(Circle(cx, cy, r), Biscuit.Mix(pal::Orange, 0.15), ow);
  std::string swirl;
  // The icing spiral as 41 joined points: t runs from 0 to 1, the angle through 2.1 turns and the
  // radius from 0.12 to 0.67 of r. Only the first point gets M, since another M would break the
  // line.
  for (int i = 0; i <= 40; i++) {
    double t = i / 40.0, a = t * 4.2 * M_PI, rr = r * (0.12 + 0.55 * t);
    swirl += Fmt("%s%.2f %.2f", i ? "L" : "M", cx + std::cos(a) * rr, cy + std::sin(a) * rr);
  }
  // The same path twice: a wider dark line first, then the icing over it, which leaves a dark rim
  // on both sides.
  s.Line(swirl, pal::Ink, r * 0.16 + ow * 1.4);
  s.Line(swirl, pal::Pink.Light(0.45), r * 0.16);
  const Col cs[] = {pal::Sky, pal::Lime, pal::Gold, pal::Purple.Light(0.2)};
  for (int i = 0; i < 12; i++) {
    double a = Hash(i, 60) * 2 * M_PI, rr = r * (0.2 + 0.6 * Hash(i, 61)), x = cx + std::cos(a) * rr,
           y = cy + std::sin(a) * rr;
    // Each sprinkle turns about its own centre, as the pill below is placed symmetrically around
    // (x, y). The cast to int matches the %d placeholder.
    s.Begin(Fmt("transform=\"rotate(%d %.2f %.2f)\"", int(Hash(i, 62) * 180), x, y));
    s.Path(shape::Pill(x - r * 0.07, y - r * 0.025, r * 0.14, r * 0.05), cs[i % 4]);
    s.End();
  }
  return {s.Done()};
}

}  // namespace

// The generators above have internal linkage, so this map is how they become reachable from
// outside; a new one needs its line here. Assigning through [] replaces an entry already stored
// under the same name.
void AddFoodGenerators(std::map<std::string, Generator>& g) {
  g["bread"] = BreadG;
  g["buncookie"] = BunCookieG;
  g["biscuit"] = BiscuitG;
  g["egg"] = EggG;
  g["nuggets"] = NuggetG;
  g["sausage"] = SausageG;
  g["bun"] = BunG;
  g["cubes"] = CubesG;
  g["chips"] = ChipsG;
  g["clubsandwich"] = ClubG;
  g["toastsandwich"] = ToastSandwichG;
  g["orange_peeled"] = OrangePeeledG;
  g["orange_peel"] = OrangePeelG;
  g["dust"] = DustG;
  g["lettuce"] = LettuceG;
  g["cheese_slice"] = CheeseSliceG;
  g["tomato_slices"] = TomatoG;
}

}  // namespace bake::art
