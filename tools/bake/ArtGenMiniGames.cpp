// Generators of the mini-games' items: balloons, blender, bubble, cone, big cookie, foam
// plate, glass, hole, jug, kernel, popcorn, toppings, pan, pancake, pizza, scoops and the ant.
// The glass and the blender keep the see-through body of every glass part (pal::Glass).

#include <cmath>

#include "Art.h"
#include "ArtSvg.h"

namespace bake::art {

namespace {

using namespace shape;

// The string goes down first, so the knot, which spans 0.69H to 0.75H, covers its start at 0.72H.
// The knot's tip lies just inside the body, whose lowest point is 0.70H, so no gap opens between
// them.
GenOut Balloon(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(W);
  Col col = ColArg(c, "color", pal::Red);
  s.Line(Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2f", W / 2, H * 0.72, W * 0.36, H * 0.82, W * 0.64,
             H * 0.9, W * 0.48, H * 0.99),
         pal::Ink, ow * 0.6);
  // The control points at 0.02W and 0.98W only pull the curve and are not reached. Halfway along
  // the left side x is (0.5 + 3 * 0.02 + 3 * 0.02 + 0.5) / 8 = 0.14W, so the body runs from about
  // 0.14W to 0.86W.
  std::string b = Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", W / 2,
                      H * 0.7, W * 0.02, H * 0.58, W * 0.02, H * 0.03, W / 2, H * 0.03, W * 0.98, H * 0.03,
                      W * 0.98, H * 0.58, W / 2, H * 0.7);
  s.Soft(b, col, ow);
  s.Soft(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", W / 2, H * 0.69, W * 0.43, H * 0.75, W * 0.57, H * 0.75),
         col.Dark(0.1), ow * 0.7, false);
  s.Path(Ellipse(W * 0.34, H * 0.2, W * 0.08, H * 0.06), Col{1, 1, 1, 0.75});
  return {s.Done()};
}

// Builds from back to front: drink, glass, shine, outline, lid, base. The drink has to come before
// the glass, because the see-through body then tints it and the shine lies over it. An empty
// blender just skips the first step.
GenOut Blender(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(W);
  bool full = c.Num("full", 0) != 0;
  // The H commands take a single number, so the argument list has fewer y values than x values.
  // Keep that in mind when editing: one argument too many or too few shifts the coordinates after
  // it. The jar narrows from 0.68W at the top to 0.48W at 0.66H.
  std::string jar = Fmt("M%.2f %.2fH%.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fH%.2fQ%.2f %.2f %.2f %.2fz", W * 0.16,
                        H * 0.12, W * 0.84, W * 0.74, H * 0.66, W * 0.72, H * 0.7, W * 0.66, H * 0.7,
                        W * 0.34, W * 0.28, H * 0.7, W * 0.26, H * 0.66);
  if (full) {
    s.BeginClip(jar);
    // The surface is a wave around 0.26H. A quadratic curve goes half-way to its control point, so
    // the crest is at 0.24H and the dip at 0.28H. The shape then fills the whole canvas below and
    // relies on the clip to get the jar's slanted sides. The %d slots take c.w and c.h, since W
    // and H are doubles.
    s.Path(Fmt("M0 %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %d %.2fV%dH0z", H * 0.26, W * 0.25, H * 0.22, W * 0.5,
               H * 0.26, W * 0.75, H * 0.3, c.w, H * 0.26, c.h),
           s.LinearV({{0, pal::Pink.Light(0.2)}, {1, pal::Rose}}));
    // Six bubbles step right from 0.3W to 0.7W, while i % 3 repeats the heights 0.40H, 0.44H and
    // 0.48H, so they don't form a straight row.
    for (int i = 0; i < 6; i++)
      s.Path(Circle(W * (0.3 + 0.08 * i), H * (0.4 + 0.04 * (i % 3)), W * 0.03), pal::White.Alpha(0.6));
    s.End();
  }
  s.Path(jar, pal::Glass);
  s.Path(RoundRect(W * 0.24, H * 0.18, W * 0.06, H * 0.4, W * 0.03), Col{1, 1, 1, 0.6});
  s.Stroke(jar, ow);
  // The lid reaches from 0.03H to 0.13H and so hides the jar's top edge at 0.12H.
  s.Soft(RoundRect(W * 0.12, H * 0.03, W * 0.76, H * 0.1, H * 0.04), pal::Purple, ow);
  // The base starts at 0.7H, exactly where the jar's bottom lies. Change both together, or a gap
  // or an overlap appears.
  std::string base = Fmt("M%.2f %.2fH%.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fH%.2fQ%.2f %.2f %.2f %.2fz", W * 0.24,
                         H * 0.7, W * 0.76, W * 0.84, H * 0.92, W * 0.86, H * 0.97, W * 0.8, H * 0.97,
                         W * 0.2, W * 0.14, H * 0.97, W * 0.16, H * 0.92);
  s.Soft(base, pal::Purple, ow);
  s.Soft(Circle(W / 2, H * 0.84, W * 0.07), pal::Lime, ow * 0.7);
  return {s.Done()};
}

// Everything is measured from W, also downwards, so the picture needs a canvas at least as high as
// it is wide.
GenOut Bubble(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, r = W / 2 - 3;
  s.Path(Circle(W / 2, W / 2, r),
         s.Radial({{0, Col{0.9, 0.95, 1, 0.15}}, {0.75, Col{0.8, 0.85, 1, 0.35}}, {1, Col{0.7, 0.6, 1, 0.7}}},
                  0.5, 0.5, 0.5));
  // The line is 4 wide and centred on r - 2, so its outer edge falls on the fill's edge. With W =
  // 200, r is 97 and the line covers 93 to 97, which leaves 3 units free up to the canvas edge.
  s.Line(Circle(W / 2, W / 2, r - 2), Col{0.55, 0.45, 0.9, 0.7}, 4);
  // The sweep flag 1 runs the arc clockwise from the left side up to the top, so it bulges to the
  // upper left like the bubble's own edge.
  s.Line(
      Fmt("M%.2f %.2fA%.2f %.2f 0 0 1 %.2f %.2f", W * 0.22, W * 0.42, r * 0.7, r * 0.7, W * 0.42, W * 0.22),
      Col{1, 1, 1, 0.9}, W * 0.05);
  s.Path(Circle(W * 0.7, W * 0.72, W * 0.04), Col{1, 1, 1, 0.8});
  return {s.Done()};
}

// A waffle cone (the scoops land on its top).
GenOut Cone(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(W);
  std::string cone = Fmt("M%.2f %.2fH%.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fz", W * 0.1, H * 0.08, W * 0.9,
                         W * 0.54, H * 0.95, W * 0.5, H * 1.0, W * 0.46, H * 0.95);
  // The fill gets outline width 0 here, because the lattice still has to go over it. The real
  // outline follows after the clip is closed.
  s.Soft(cone, pal::Tan.Dark(0.08), 0, false);
  s.BeginClip(cone);
  // Each pass draws one line leaning right and its mirror image leaning left. A line shifts by
  // 0.9W on its way down, so the starts must lie well outside the canvas to fill the cone: i = -3
  // starts at -0.54W and ends at 0.36W. The clip removes the surplus.
  for (int i = -4; i < 8; i++) {
    s.Line(Fmt("M%.2f 0L%.2f %.2f", W * i * 0.18, W * (i * 0.18 + 0.9), H * 1.0), pal::Brown.Alpha(0.6),
           ow * 0.5);
    s.Line(Fmt("M%.2f 0L%.2f %.2f", W * (1 - i * 0.18), W * (1 - i * 0.18 - 0.9), H * 1.0),
           pal::Brown.Alpha(0.6), ow * 0.5);
  }
  s.End();
  // Drawn outside the clip, which would cut off the outer half of the outline, and after the
  // lattice, which would otherwise run over the inner half.
  s.Stroke(cone, ow);
  // The rim band spans 0.02H to 0.14H and covers the cone's straight top edge at 0.08H.
  s.Soft(RoundRect(W * 0.05, H * 0.02, W * 0.9, H * 0.12, H * 0.05), pal::Tan, ow);
  return {s.Done()};
}

// A big round sugar cookie with a pale icing to decorate.
GenOut BigCookie(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, ow = Svg::Ow(W) * 0.7;
  // Cookie and icing share the centre W / 2, W / 2, so the radii 0.46W and 0.37W leave a bare rim
  // of about 0.09W all round. H is not used, so the canvas should be square.
  s.Soft(Blob(W / 2, W / 2, W * 0.46, W * 0.012, 14), pal::Tan, ow);
  s.Soft(Blob(W / 2, W / 2, W * 0.37, W * 0.02, 9, 0.7), pal::Pink.Light(0.55), ow * 0.6, false);
  s.Path(Ellipse(W * 0.38, W * 0.33, W * 0.1, W * 0.05), Col{1, 1, 1, 0.55});
  return {s.Done()};
}

GenOut FoamPlate(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(H) * 0.8;
  // The darker ellipse is the plate's thickness. It is the same size as the face but sits 0.06H
  // lower, so a strip of it shows below: it ends at 0.98H, the face at 0.92H.
  s.Path(Ellipse(W / 2, H * 0.58, W * 0.48, H * 0.4), pal::Sky.Dark(0.1));
  std::string top = Ellipse(W / 2, H * 0.52, W * 0.48, H * 0.4);
  s.Soft(top, pal::Sky.Light(0.3), ow, false);
  // This outline closes the shape at the bottom: 0.57H + 0.41H = 0.98H, the same depth as the dark
  // edge.
  s.Stroke(Ellipse(W / 2, H * 0.57, W * 0.48, H * 0.41), ow);
  for (int i = 0; i < 18; i++) {
    // The places depend on the loop index and fixed numbers, not on an argument in c. The second
    // number differs for x, y and radius, so the three values don't move together. Changing one of
    // them rearranges the foam.
    double x = W * (0.15 + 0.7 * Hash(i, 14)), y = H * (0.3 + 0.4 * Hash(i, 15));
    double r = H * (0.05 + 0.05 * Hash(i, 16));
    s.Path(Circle(x, y, r), Col{1, 1, 1, 0.85}, Svg::Css(pal::Lilac), 2);
  }
  return {s.Done()};
}

// The glass is drawn without any content. Its body is the see-through pal::Glass, so whatever is
// placed behind the picture shows through between the shine and the outline.
GenOut GlassG(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(W);
  std::string g = Fmt("M%.2f %.2fH%.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fH%.2fQ%.2f %.2f %.2f %.2fz", W * 0.08,
                      H * 0.04, W * 0.92, W * 0.82, H * 0.92, W * 0.8, H * 0.97, W * 0.74, H * 0.97, W * 0.26,
                      W * 0.2, H * 0.97, W * 0.18, H * 0.92);
  s.Path(g, pal::Glass);
  // The walls lean inwards, so the shine must keep its distance lower down. At its foot, 0.78H,
  // the left wall has moved from 0.08W to about 0.16W, still left of the shine at 0.2W.
  s.Path(RoundRect(W * 0.2, H * 0.12, W * 0.08, H * 0.66, W * 0.04), Col{1, 1, 1, 0.6});
  s.Stroke(g, ow);
  s.Line(Fmt("M%.2f %.2fH%.2f", W * 0.1, H * 0.1, W * 0.9), Col{1, 1, 1, 0.8}, ow * 0.5);
  return {s.Done()};
}

GenOut Hole(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(H) * 0.8;
  s.Soft(Ellipse(W / 2, H / 2, W * 0.48, H * 0.44), pal::Brown.Light(0.15), ow);
  // The opening sits 0.04H below the middle of the earth ring. That leaves 0.18H of ring above it
  // and 0.10H below, which gives the slanted view, and the gradient is darkest at the top.
  s.Path(Ellipse(W / 2, H * 0.54, W * 0.38, H * 0.3), s.LinearV({{0, pal::Ink.Dark(0.4)}, {1, pal::Ink}}));
  // The crumbs step 0.2W from 0.1W to 0.9W, and i % 2 switches them between 0.2H and 0.8H.
  for (int i = 0; i < 5; i++)
    s.Path(Circle(W * (0.1 + 0.2 * i), H * (0.2 + 0.6 * (i % 2)), H * 0.05), pal::Brown.Dark(0.2));
  return {s.Done()};
}

GenOut Jug(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(W);
  // The handle is one curve drawn twice: a dark line, then a white one that is narrower by ow * 2,
  // which leaves a dark border of ow on each side. Both calls must keep the same points.
  s.Line(Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2f", W * 0.7, H * 0.3, W * 0.98, H * 0.3, W * 0.98,
             H * 0.7, W * 0.72, H * 0.72),
         pal::Ink, W * 0.08 + ow * 2);
  s.Line(Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2f", W * 0.7, H * 0.3, W * 0.98, H * 0.3, W * 0.98,
             H * 0.7, W * 0.72, H * 0.72),
         pal::White, W * 0.08);
  std::string body = Fmt("M%.2f %.2fL%.2f %.2fH%.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fH%.2fQ%.2f %.2f %.2f %.2fz",
                         W * 0.06, H * 0.12, W * 0.2, H * 0.2, W * 0.68, W * 0.76, H * 0.86, W * 0.76,
                         H * 0.94, W * 0.66, H * 0.94, W * 0.22, W * 0.12, H * 0.94, W * 0.14, H * 0.86);
  // The body comes after the handle, so its fill hides the part inside the wall. At 0.72H the wall
  // is at about 0.74W, while the handle runs on to 0.72W.
  s.Soft(body, pal::White, ow);
  s.BeginClip(body);
  // The band is as wide as the canvas and gets the jug's slanted sides from the clip. The minus in
  // "h-%d" is part of the text, so the number after it must be positive.
  s.Path(Fmt("M0 %.2fh%dv%.2fh-%dz", H * 0.55, c.w, H * 0.12, c.w), pal::Sky);
  s.End();
  s.Soft(Heart(W * 0.44, H * 0.76, W * 0.16), pal::Rose, ow * 0.5, false);
  // The clip follows the middle of the outline, so the band has painted over its inner half.
  // Stroking the body again restores it.
  s.Stroke(body, ow);
  return {s.Done()};
}

GenOut Kernel(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, ow = Svg::Ow(W) * 1.2;
  // The two halves mirror each other around W / 2 and meet in a point at 0.92W. The sides bulge to
  // about 0.22W and 0.78W, less far than the control points suggest. Heights come from W too, so
  // the canvas should be square.
  std::string k = Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", W / 2,
                      W * 0.92, W * 0.08, W * 0.6, W * 0.18, W * 0.1, W / 2, W * 0.1, W * 0.82, W * 0.1,
                      W * 0.92, W * 0.6, W / 2, W * 0.92);
  s.Soft(k, pal::Yellow.Mix(pal::Orange, 0.3), ow);
  // The pale patch reaches down only to 0.84W, half-way from 0.78W to the control point at 0.9W,
  // so it stays above the kernel's point at 0.92W.
  s.Path(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fz", W * 0.36, W * 0.78, W / 2, W * 0.55,
             W * 0.64, W * 0.78, W / 2, W * 0.9, W * 0.36, W * 0.78),
         pal::Cream);
  return {s.Done()};
}

GenOut Popcorn(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, ow = Svg::Ow(W);
  const double puffs[][3] = {
      {0.5, 0.32, 0.22}, {0.3, 0.48, 0.2}, {0.7, 0.5, 0.2}, {0.46, 0.66, 0.2}, {0.64, 0.72, 0.14}};
  std::string all;
  for (auto& p : puffs) all += Circle(W * p[0], W * p[1], W * p[2]);
  // All five circles form one path that is only stroked, at twice the wanted width. The fills that
  // follow cover the inner half and the lines where puffs overlap, so a single border of ow
  // remains around the whole shape.
  s.Path(all, "none", Svg::Css(pal::Ink), ow * 2);
  for (auto& p : puffs) s.Path(Circle(W * p[0], W * p[1], W * p[2]), pal::Cream.Light(0.4));
  // The shines need their own loop after all the fills, or a later puff would cover the shine of
  // an earlier one. Each reaches at most 0.42 + 0.35 = 0.77 of the radius from the puff's centre,
  // so it stays inside.
  for (auto& p : puffs)
    s.Path(Circle(W * p[0] - W * p[2] * 0.3, W * p[1] - W * p[2] * 0.3, W * p[2] * 0.35), pal::White);
  s.Path(Circle(W * 0.58, W * 0.6, W * 0.07), pal::Yellow.Mix(pal::Orange, 0.3));
  return {s.Done()};
}

GenOut Pepperoni(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, ow = Svg::Ow(W);
  s.Soft(Circle(W / 2, W / 2, W * 0.42), pal::Red.Dark(0.1), ow);
  for (int i = 0; i < 6; i++) {
    // A step of 1.05 is close to a sixth of a turn, so six dots go once round. Their distance
    // alternates between 0.12W and 0.28W, and 0.28W plus the dot's 0.045W stays within the slice's
    // 0.42W.
    double a = i * 1.05 + 0.4, r = W * (0.12 + 0.16 * (i % 2));
    s.Path(Circle(W / 2 + std::cos(a) * r, W / 2 + std::sin(a) * r, W * 0.045), pal::Red.Light(0.35));
  }
  return {s.Done()};
}

GenOut Olive(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, ow = Svg::Ow(W);
  // The centres are about 0.34W apart and the radii are 0.26W, so the slices overlap. Each pass
  // finishes a slice with its middle, which puts the second one wholly on top of the first.
  for (int i = 0; i < 2; i++) {
    double cx = W * (0.36 + 0.28 * i), cy = W * (0.4 + 0.2 * i);
    s.Soft(Circle(cx, cy, W * 0.26), pal::Ink.Light(0.2), ow);
    s.Path(Circle(cx, cy, W * 0.1), pal::Red.Light(0.2));
  }
  return {s.Done()};
}

// A frying pan from above, the handle to the right.
GenOut Pan(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(H) * 0.8;
  // The handle comes first, so the pan covers its left end: it starts at 0.74W, and the pan
  // reaches 0.4W + 0.39W = 0.79W.
  s.Soft(RoundRect(W * 0.74, H * 0.42, W * 0.25, H * 0.16, H * 0.08), pal::Ink.Light(0.3), ow);
  double cx = W * 0.4, cy = H / 2, rx = W * 0.39, ry = H * 0.46;
  s.Soft(Ellipse(cx, cy, rx, ry), pal::Grey.Dark(0.25), ow);
  // Moved down by 0.02H, the inside leaves a rim of about 0.09H at the top and 0.05H at the
  // bottom.
  s.Path(Ellipse(cx, cy + H * 0.02, rx * 0.86, ry * 0.84),
         s.LinearV({{0, pal::Ink.Light(0.2)}, {1, pal::Ink.Light(0.4)}}));
  s.Line(Fmt("M%.2f %.2fA%.2f %.2f 0 0 1 %.2f %.2f", cx - rx * 0.7, cy - ry * 0.2, rx * 0.8, ry * 0.8,
             cx - rx * 0.1, cy - ry * 0.72),
         Col{1, 1, 1, 0.35}, ow * 0.8);
  return {s.Done()};
}

GenOut Pancake(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(H);
  std::string p = RoundRect(W * 0.03, H * 0.22, W * 0.94, H * 0.62, H * 0.3);
  s.Soft(p, pal::Tan.Mix(pal::Orange, 0.15), ow);
  s.Path(RoundRect(W * 0.08, H * 0.28, W * 0.84, H * 0.2, H * 0.1), pal::Tan.Light(0.35));
  // The pale yellow piece stands above the pancake. Its curves go half-way to their control
  // points, so it spans 0.13H to 0.30H, while the pancake's top edge is at 0.22H.
  s.Soft(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fz", W * 0.35, H * 0.24, W * 0.5, H * 0.02,
             W * 0.65, H * 0.24, W * 0.5, H * 0.36, W * 0.35, H * 0.24),
         Col{1, 0.93, 0.55}, ow * 0.7, false);
  return {s.Done()};
}

GenOut Pizza(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, ow = Svg::Ow(W) * 0.6;
  s.Soft(Circle(W / 2, W / 2, W * 0.47), pal::Tan.Mix(pal::Orange, 0.2), ow);
  // Three layers of falling size build the rings: 0.47W, 0.39W and 0.35W leave about 0.08W of
  // crust and 0.04W of sauce. Pepperoni and olives are pictures of their own and not part of this
  // one.
  s.Path(Blob(W / 2, W / 2, W * 0.39, W * 0.01, 11), pal::Red.Mix(pal::Orange, 0.2));
  s.Path(Blob(W / 2, W / 2, W * 0.35, W * 0.025, 9, 1.1), pal::Yellow.Light(0.25));
  for (int i = 0; i < 10; i++) {
    double x = W * (0.25 + 0.5 * Hash(i, 17)), y = W * (0.25 + 0.5 * Hash(i, 18));
    s.Path(Ellipse(x, y, W * 0.03, W * 0.02), pal::Yellow.Light(0.55));
  }
  return {s.Done()};
}

GenOut Scoop(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(W);
  Col col = ColArg(c, "color", pal::Pink);
  // One cubic curve makes the dome and four quadratic ones, running back from right to left, make
  // the drips. The dome's top is at about 0.2H, although its control points lie at 0.04H. The last
  // curve ends on the starting point, so the closing z adds no extra edge.
  std::string d =
      Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f "
          "%.2fQ%.2f %.2f "
          "%.2f %.2fz",
          W * 0.06, H * 0.7, W * 0.02, H * 0.04, W * 0.98, H * 0.04, W * 0.94, H * 0.7, W * 0.86, H * 0.94,
          W * 0.74, H * 0.78, W * 0.62, H * 0.96, W * 0.5, H * 0.8, W * 0.38, H * 0.96, W * 0.26, H * 0.78,
          W * 0.14, H * 0.94, W * 0.06, H * 0.7);
  s.Soft(d, col, ow);
  s.Path(Ellipse(W * 0.34, H * 0.28, W * 0.1, H * 0.07), Col{1, 1, 1, 0.7});
  return {s.Done()};
}

// A friendly ant walking left: three round segments, big eyes, antennae, six little legs.
GenOut Ant(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(W) * 0.9;
  const Col body{0.82, 0.34, 0.26};
  for (int i = 0; i < 3; i++) {
    // Each pass draws a leg with a knee, before the body parts that hide its upper end. k turns
    // the upper half round for the last leg: its knee goes from 0.76W to 0.82W, while the first
    // leg goes from 0.36W to 0.30W. The lower half points left in each case.
    double x = W * (0.36 + 0.2 * i), k = i == 2 ? -1 : 1;
    s.Line(Fmt("M%.2f %.2fl%.2f %.2fl%.2f %.2f", x, H * 0.6, -W * 0.06 * k, H * 0.18, -W * 0.05, H * 0.1),
           pal::Ink, ow * 1.3);
  }
  // The order is rear, middle, antennae, head, so each part nearer the front overlaps the one
  // behind it. The middle spans 0.35W to 0.59W and reaches under the head and over the rear, which
  // starts at 0.54W.
  s.Soft(Ellipse(W * 0.74, H * 0.56, W * 0.2, H * 0.17), body, ow);
  s.Soft(Ellipse(W * 0.47, H * 0.58, W * 0.12, H * 0.11), body, ow);
  for (int i = 0; i < 2; i++)
    s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", W * (0.22 + 0.06 * i), H * 0.34, W * (0.16 + 0.08 * i),
               H * 0.14, W * (0.06 + 0.1 * i), H * 0.12),
           pal::Ink, ow * 1.1);
  // The knobs sit on the antennae's end points, 0.06W and 0.16W at 0.12H. Move them together with
  // the curves above.
  s.Path(Circle(W * 0.06, H * 0.12, W * 0.04) + Circle(W * 0.16, H * 0.12, W * 0.04), body,
         Svg::Css(pal::Ink), ow * 0.7);
  s.Soft(Circle(W * 0.25, H * 0.48, W * 0.17), body, ow);
  s.Path(Ellipse(W * 0.2, H * 0.43, W * 0.06, H * 0.075), pal::White, Svg::Css(pal::Ink), ow * 0.6);
  // Both pupils lie a little left of and below the centre of their eye, 0.185W against 0.2W here,
  // so the ant looks where it walks.
  s.Path(Ellipse(W * 0.185, H * 0.44, W * 0.03, H * 0.04), pal::Ink);
  s.Path(Ellipse(W * 0.32, H * 0.43, W * 0.055, H * 0.07), pal::White, Svg::Css(pal::Ink), ow * 0.6);
  s.Path(Ellipse(W * 0.31, H * 0.44, W * 0.028, H * 0.038), pal::Ink);
  s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", W * 0.18, H * 0.56, W * 0.24, H * 0.62, W * 0.3, H * 0.56),
         pal::Ink, ow * 0.8);
  s.Path(Ellipse(W * 0.7, H * 0.5, W * 0.08, H * 0.05), Col{1, 1, 1, 0.45});
  return {s.Done()};
}

}  // namespace

// The generators are local to this source, so this table is the way to reach them. Each one builds
// its own Svg from the context and returns the finished result, sharing no changing state with the
// others. An entry already in g under one of these keys is replaced, so keys must be unique across
// all the Add functions that fill the same map.
void AddMiniGameGenerators(std::map<std::string, Generator>& g) {
  g["ant"] = Ant;
  g["balloon"] = Balloon;
  g["blender"] = Blender;
  g["bubble"] = Bubble;
  g["cone"] = Cone;
  g["bigcookie"] = BigCookie;
  g["foamplate"] = FoamPlate;
  g["glass"] = GlassG;
  g["hole"] = Hole;
  g["jug"] = Jug;
  g["kernel"] = Kernel;
  g["popcorn"] = Popcorn;
  g["pepperoni"] = Pepperoni;
  g["olive"] = Olive;
  g["pan"] = Pan;
  g["pancake"] = Pancake;
  g["pizza"] = Pizza;
  g["scoop"] = Scoop;
}

}  // namespace bake::art
