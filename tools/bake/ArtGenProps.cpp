// Generators of the props around the box: napkin, bowl, ice pack, note, bottle, candles,
// shaker, cloth, conveyor tile, awning, recipe cards, sink, tap, water, plate, knife, serving
// tray.
//
// Glass parts (the bottle here, the glass and blender of the mini-games) keep a faint
// see-through body (pal::Glass) so the juice or milk drawn behind them shows through and stays
// inside.

#include <cmath>

#include "Art.h"
#include "ArtSvg.h"

namespace bake::art {

namespace {

using namespace shape;

// The order matters: white ground, stripes and corner inside the clip, then the flap, then the
// outline. The outline comes last because stripes and flap both run up to the edge.
GenOut Napkin(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), m = ow + c.w * 0.06;
  Col base = ColArg(c, "color", pal::Sky);
  std::string sq = RoundRect(m, m, c.w - 2 * m, c.h - 2 * m, c.w * 0.08);
  s.Soft(sq, pal::White, 0, false);
  s.BeginClip(sq);
  for (int i = 0; i < 6; i++) {
    // A stripe takes the middle half of its sixth: it starts a quarter in and is half a sixth
    // wide. With c.w - 2 * m = 120, a sixth is 20 and the first stripe runs from 5 to 15 past the
    // margin. Rows reuse p from the width, so the pattern fits a square canvas.
    double p = m + (c.w - 2 * m) * (i + 0.25) / 6;
    // The stripes are partly clear, so they turn stronger where a column and a row cross, which
    // makes the woven check. Both run the full canvas and leave the rounded ends to the clip.
    s.Path(Fmt("M%.2f 0h%.2fv%dh%.2fz", p, (c.w - 2 * m) / 12, c.h, -(c.w - 2 * m) / 12), base.Alpha(0.45));
    s.Path(Fmt("M0 %.2fh%dv%.2fh%dz", p, c.w, (c.h - 2 * m) / 12, -c.w), base.Alpha(0.45));
  }
  // The folded corner.
  s.Path(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", c.w - m, c.h * 0.55, c.w * 0.55, c.h - m, c.w - m, c.h - m),
         base.Light(0.5));
  s.End();
  // The flap shares its two end points with the corner triangle above, and its third point, 0.62
  // of each side, lies on the inner side of the fold. If the end points of one change, the other
  // has to follow. It is drawn after the clip so its outline stays whole.
  s.Path(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", c.w - m, c.h * 0.55, c.w * 0.55, c.h - m, c.w * 0.62,
             c.h * 0.62),
         pal::White, Svg::Css(pal::Ink), ow * 0.8);
  s.Stroke(sq, ow);
  return {s.Done()};
}

// An upside-down bowl (a cover) seen from the side.
GenOut Bowl(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), W = c.w, H = c.h;
  Col base = ColArg(c, "color", pal::Pink);
  // The sides rise steeply because the control points stand straight above the ends. The top lies
  // at (0.8 + 3 * 0.05 + 3 * 0.05 + 0.8) / 8, about 0.24H, not at 0.05H.
  std::string dome = Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", W * 0.06, H * 0.8, W * 0.06, H * 0.05,
                         W * 0.94, H * 0.05, W * 0.94, H * 0.8);
  s.Soft(dome, base, ow);
  // The rim band, 0.76H to 0.88H, hides the dome's flat closing edge at 0.8H.
  s.Soft(RoundRect(W * 0.03, H * 0.76, W * 0.94, H * 0.12, H * 0.06), base.Dark(0.15), ow);
  // The knob ends at 0.24H, just where the dome's top is, so it must move if the dome's curve
  // changes.
  s.Soft(RoundRect(W * 0.42, H * 0.14, W * 0.16, H * 0.1, H * 0.04), base.Dark(0.2), ow * 0.8);
  for (int i = 0; i < 3; i++) s.Path(Circle(W * (0.3 + 0.2 * i), H * 0.52, W * 0.05), pal::White.Alpha(0.8));
  return {s.Done()};
}

GenOut IcePack(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), W = c.w, H = c.h;
  std::string pack = RoundRect(W * 0.1, H * 0.16, W * 0.8, H * 0.68, W * 0.18);
  s.Soft(pack, pal::Sky.Light(0.1), ow);
  s.Line(RoundRect(W * 0.17, H * 0.23, W * 0.66, H * 0.54, W * 0.13), pal::White.Alpha(0.8), ow * 0.5);
  double cx = W / 2, cy = H / 2, r = W * 0.2;
  // Three lines through the centre, 60 degrees apart, give the six arms of the flake. All dark
  // lines are drawn before the first white one. In a single loop, the dark border of the second
  // and third line would cut through the white of the earlier ones at the centre.
  for (int i = 0; i < 3; i++) {
    double a = i * M_PI / 3;
    s.Line(Fmt("M%.2f %.2fL%.2f %.2f", cx - std::cos(a) * r, cy - std::sin(a) * r, cx + std::cos(a) * r,
               cy + std::sin(a) * r),
           pal::Ink, ow * 0.5 + ow * 0.9);
  }
  // The white lines repeat the same points at 0.9 of ow over 1.4, which leaves a dark border of a
  // quarter of ow on each side.
  for (int i = 0; i < 3; i++) {
    double a = i * M_PI / 3;
    s.Line(Fmt("M%.2f %.2fL%.2f %.2f", cx - std::cos(a) * r, cy - std::sin(a) * r, cx + std::cos(a) * r,
               cy + std::sin(a) * r),
           pal::White, ow * 0.9);
  }
  return {s.Done()};
}

GenOut Note(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), W = c.w, H = c.h;
  // Everything up to the matching End turns as one, 6 degrees anticlockwise around the centre. The
  // paper's margin of 0.12 leaves room for its corners: on a square canvas they swing out to about
  // 0.42 of the side from the centre, within the 0.5 there is.
  s.Begin(Fmt("transform=\"rotate(-6 %.2f %.2f)\"", W / 2, H / 2));
  std::string paper = RoundRect(W * 0.12, H * 0.12, W * 0.76, H * 0.76, W * 0.05);
  s.Soft(paper, pal::Yellow.Light(0.45), ow);
  for (int i = 0; i < 3; i++)
    s.Line(Fmt("M%.2f %.2fH%.2f", W * 0.24, H * (0.58 + 0.1 * i), W * 0.76), pal::Lilac.Dark(0.1), ow * 0.45);
  s.Soft(Heart(W * 0.5, H * 0.36, W * 0.3), pal::Rose, ow * 0.7);
  // The pale strip goes on after the paper and crosses its top edge at 0.12H, as it spans 0.06H to
  // 0.16H. It sits inside the group so it tilts with the note.
  s.Path(RoundRect(W * 0.4, H * 0.06, W * 0.2, H * 0.1, 3), Col{0.7, 0.9, 1, 0.8});
  s.End();
  return {s.Done()};
}

// A juice bottle, open at the top: see-through glass with a shine. The game lays a tint under
// the glass, pours the juice into it and marks the good range itself.
GenOut Bottle(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), W = c.w, H = c.h;
  // The path runs down the left side, along the bottom and up the right. The neck is 0.28W wide,
  // the belly 0.8W, and the sides are straight only between 0.4H and 0.9H. Anything drawn behind
  // the glass to fill it has to follow this shape, so a change here affects the juice too.
  std::string body = Fmt(
      "M%.2f %.2fL%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fL%.2f %.2fQ%.2f %.2f %.2f %.2fL%.2f %.2fQ%.2f %.2f "
      "%.2f %.2fL%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fL%.2f %.2fz",
      W * 0.36, H * 0.1, W * 0.36, H * 0.2, W * 0.36, H * 0.28, W * 0.1, H * 0.3, W * 0.1, H * 0.4, W * 0.1,
      H * 0.9, W * 0.1, H * 0.96, W * 0.2, H * 0.96, W * 0.8, H * 0.96, W * 0.9, H * 0.96, W * 0.9, H * 0.9,
      W * 0.9, H * 0.4, W * 0.9, H * 0.3, W * 0.64, H * 0.28, W * 0.64, H * 0.2, W * 0.64, H * 0.1);
  s.Path(body, pal::Glass);
  s.Path(RoundRect(W * 0.18, H * 0.36, W * 0.08, H * 0.5, W * 0.04), Col{1, 1, 1, 0.65});
  s.Stroke(body, ow * 1.4);
  // Open at the top, with a lip, so the pour runs into it.
  s.Soft(RoundRect(W * 0.32, H * 0.07, W * 0.36, H * 0.045, W * 0.02), pal::Rose, ow);
  return {s.Done()};
}

GenOut Candle(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), W = c.w, H = c.h;
  bool lit = c.Num("lit", 0) != 0;
  std::string stick = RoundRect(W * 0.3, H * 0.32, W * 0.4, H * 0.66, W * 0.1);
  s.Soft(stick, pal::Sky, ow, false);
  s.BeginClip(stick);
  // Each stripe starts at the canvas's left edge and climbs 0.12H across the full W; the clip
  // keeps the part on the stick. The count must reach i = 7: that stripe starts at 1.0H but meets
  // the stick's left side at 0.964H, just above its foot at 0.98H.
  for (int i = -2; i < 8; i++)
    s.Path(Fmt("M%.2f %.2fl%.2f %.2fv%.2fl%.2f %.2fz", 0.0, H * (0.3 + i * 0.1), W, -H * 0.12, H * 0.045, -W,
               H * 0.12),
           pal::White);
  s.End();
  // The stripes have painted over the inner half of the outline, so it is drawn again.
  s.Stroke(stick, ow);
  s.Line(Fmt("M%.2f %.2fV%.2f", W / 2, H * 0.32, H * 0.25), pal::Ink, ow * 0.8);
  if (lit) {
    // The flame itself is "p_flame", drawn by the game over the glowing wick.
    s.Path(Circle(W / 2, H * 0.2, W * 0.4), s.Radial({{0, Col{1, 0.9, 0.4, 0.5}}, {1, Col{1, 0.9, 0.4, 0}}}));
    // The ember sits on the upper end of the wick, which runs from 0.32H up to 0.25H.
    s.Path(Circle(W / 2, H * 0.25, W * 0.06), pal::Orange);
  }
  return {s.Done()};
}

// A candle flame on its own, its base at the bottom centre of the picture.
GenOut Flame(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), W = c.w, H = c.h;
  // Two mirrored curves join at the tip, 0.04H, and at the base, 0.96H. The belly is widest low
  // down: halfway along, the right side is at about 0.76W and 0.64H. The remaining 0.04H at both
  // ends leaves room for the outline.
  std::string flame =
      Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", W / 2, H * 0.04, W * 0.9,
          H * 0.4, W * 0.8, H * 0.96, W / 2, H * 0.96, W * 0.2, H * 0.96, W * 0.1, H * 0.4, W / 2, H * 0.04);
  s.Soft(flame, pal::Orange, ow * 0.9, false);
  s.Path(Ellipse(W / 2, H * 0.7, W * 0.16, H * 0.2), pal::Yellow.Light(0.4));
  return {s.Done()};
}

GenOut Shaker(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.w), W = c.w, H = c.h;
  std::string jar = RoundRect(W * 0.2, H * 0.3, W * 0.6, H * 0.64, W * 0.16);
  // Unlike the bottle, the shaker holds its own filling, so the glass goes down first and the
  // sprinkles lie on top of it.
  s.Path(jar, pal::Glass.Alpha(0.5));
  s.BeginClip(jar);
  for (int i = 0; i < 24; i++) {
    double x = W * (0.25 + 0.5 * Hash(i, 12)), y = H * (0.5 + 0.42 * Hash(i, 13));
    const Col cs[] = {pal::Rose, pal::Lime, pal::Sky, pal::Yellow, pal::Purple};
    // Each sprinkle turns around its own centre, so the rotation doesn't move it. The angles go 0,
    // 47, 94, 141, then 188 % 180 = 8; half a turn is enough, as the strip looks the same upside
    // down.
    s.Begin(Fmt("transform=\"rotate(%d %.2f %.2f)\"", (i * 47) % 180, x, y));
    s.Path(RoundRect(x - W * 0.04, y - W * 0.015, W * 0.08, W * 0.03, W * 0.015), cs[i % 5]);
    // This closes the sprinkle's own group, and the End after the loop closes the clip. The calls
    // must stay in pairs, or the outline and lid end up inside the wrong group.
    s.End();
  }
  s.End();
  s.Stroke(jar, ow);
  std::string lid = Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", W * 0.18, H * 0.33, W * 0.2, H * 0.02,
                        W * 0.8, H * 0.02, W * 0.82, H * 0.33);
  // The lid reaches down to 0.33H and so hides the jar's top edge at 0.3H. It has to come after
  // the jar's outline.
  s.Soft(lid, pal::Pink, ow);
  for (int i = 0; i < 3; i++) s.Path(Circle(W * (0.38 + 0.12 * i), H * 0.2, W * 0.025), pal::Ink);
  return {s.Done()};
}

GenOut Cloth(const GenCtx& c) {
  Svg s(c.w, c.h);
  double ow = Svg::Ow(c.h) * 0.8, W = c.w, H = c.h;
  // Each side is one quadratic curve that bows slightly outwards, which keeps the cloth from
  // looking like a plain box. The last point repeats the first.
  std::string d =
      Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fz",
          W * 0.04, H * 0.1, W * 0.5, H * 0.02, W * 0.96, H * 0.1, W * 0.99, H * 0.5, W * 0.95, H * 0.92,
          W * 0.5, H * 0.99, W * 0.05, H * 0.92, W * 0.01, H * 0.5, W * 0.04, H * 0.1);
  s.Soft(d, pal::White, 0, false);
  s.BeginClip(d);
  // The squares are sized from the height alone, so they stay square at any width and the number
  // of columns follows from W. With W = 2H there are 12 columns, and the six odd ones are painted.
  // H must be above zero, since cell is the step that ends both loops.
  double cell = H / 6;
  for (int i = 0; i * cell < W; i++)
    if (i % 2) s.Path(Fmt("M%.2f 0h%.2fv%.2fh%.2fz", i * cell, cell, H, -cell), pal::Red.Alpha(0.5));
  // The rows use the same half-clear red as the columns, so crossings come out darker and the
  // check gets its three tones: white, light red and strong red.
  for (int j = 0; j * cell < H; j++)
    if (j % 2) s.Path(Fmt("M0 %.2fh%.2fv%.2fh%.2fz", j * cell, W, cell, -W), pal::Red.Alpha(0.5));
  s.End();
  // The shading goes over the finished check: a white sheen that fades out at 0.4 of the height,
  // then a faint dark tint towards the lower edge. The outline follows so that it isn't tinted.
  s.Path(d, s.LinearV({{0, Col{1, 1, 1, 0.35}}, {0.4, Col{1, 1, 1, 0}}, {1, Col{0.3, 0.1, 0.3, 0.12}}}));
  s.Stroke(d, ow);
  return {s.Done()};
}

// One tile of conveyor belt: a dark belt band with slats over a row of rollers; tiles placed
// side by side join seamlessly (no outline at the left and right edges).
GenOut Conveyor(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(H) * 0.8;
  s.Path(Fmt("M0 %.2fH%.2fV%.2fH0z", H * 0.5, W, H * 0.92), pal::Grey.Dark(0.2));
  for (int i = 0; i < 2; i++) {
    // Rollers sit at 0.25W and 0.75W. The next tile's first roller is then another 0.5W further
    // on, so the spacing stays even across the seam.
    double cx = W * (0.25 + 0.5 * i);
    s.Soft(Circle(cx, H * 0.72, H * 0.15), pal::Grey.Light(0.2), ow * 0.7);
    s.Path(Circle(cx, H * 0.72, H * 0.05), pal::Ink);
  }
  // The gradient runs only from top to bottom, so the left and right edges of a tile match in
  // colour. A change of shade along the belt would show at each seam.
  s.Path(Fmt("M0 %.2fH%.2fV%.2fH0z", H * 0.1, W, H * 0.5),
         s.LinearV({{0, pal::Ink.Light(0.45)}, {1, pal::Ink.Light(0.2)}}));
  // The surface's slats are laid by the game, which runs them along the belt.
  s.Line(Fmt("M0 %.2fH%.2f", H * 0.1, W), pal::Ink, ow);
  s.Line(Fmt("M0 %.2fH%.2f", H * 0.5, W), pal::Ink, ow * 0.8);
  s.Line(Fmt("M0 %.2fH%.2f", H * 0.93, W), pal::Ink, ow);
  return {s.Done()};
}

GenOut Awning(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(W);
  // The post starts at 0.3H, behind the canopy that ends at 0.38H, so it must be drawn first.
  s.Soft(RoundRect(W * 0.44, H * 0.3, W * 0.12, H * 0.66, W * 0.05), pal::Wood, ow);
  std::string top = Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fz", W * 0.1, H * 0.06, W * 0.9, H * 0.06,
                        W * 0.98, H * 0.38, W * 0.02, H * 0.38);
  std::string scallop;
  // The centres are 0.24W apart and the radius is 0.12W, so the four circles just touch and
  // together span 0.02W to 0.98W, the canopy's lower edge. Their depth follows W, not H.
  for (int i = 0; i < 4; i++) scallop += Circle(W * (0.14 + 0.24 * i), H * 0.38, W * 0.12);
  s.Path(top + scallop, pal::White);
  s.BeginClip(top + scallop);
  for (int i = 0; i < 4; i++)
    if (i % 2 == 0)
      s.Path(Fmt("M%.2f 0h%.2fv%.2fh%.2fz", W * (0.02 + 0.24 * i), W * 0.24, H, -W * 0.24), pal::Red);
  s.End();
  s.Path(top + scallop, s.LinearV({{0, Col{1, 1, 1, 0.35}}, {1, Col{0.3, 0.1, 0.3, 0.12}}}));
  s.Stroke(top, ow);
  for (int i = 0; i < 4; i++)
    s.Stroke(Fmt("M%.2f %.2fA%.2f %.2f 0 0 0 %.2f %.2f", W * (0.02 + 0.24 * i), H * 0.38, W * 0.12, W * 0.12,
                 W * (0.26 + 0.24 * i), H * 0.38),
             ow);
  return {s.Done()};
}

GenOut Card(const GenCtx& c) {
  Svg s(c.w, c.h);
  // The margin keeps the outline on the canvas: half of it lies outside the card's edge, and 2
  // more units stay free. With ow = 6, m is 5 and the outline covers 2 to 8.
  double ow = Svg::Ow(c.w) * 0.9, m = ow / 2 + 2, W = c.w, H = c.h;
  // A side other than "back" counts as the front. The choice also sets the default colour, which
  // the "color" argument can replace on both sides.
  bool back = c.Str("side", "front") == "back";
  Col face = ColArg(c, "color", back ? pal::Purple : pal::Cream);
  std::string card = RoundRect(m, m, W - 2 * m, H - 2 * m, W * 0.12);
  s.Soft(card, face, 0, false);
  if (back) {
    s.BeginClip(card);
    for (int j = 0; j < 8; j++)
      for (int i = 0; i < 6; i++)
        s.Path(Circle(W * (i + (j % 2) * 0.5) / 5, H * j / 7.0, W * 0.05), face.Light(0.25));
    s.End();
    // The inset is 0.1W on all four sides, also at the top and bottom, so the border keeps an even
    // width on a tall card. With W = 100 and H = 150 the frame runs from 10 to 140 downwards.
    s.Line(RoundRect(W * 0.1, W * 0.1, W * 0.8, H - W * 0.2, W * 0.08), pal::White.Alpha(0.85), ow * 0.6);
    s.Soft(Star(W / 2, H / 2, W * 0.22, W * 0.1, 5, W * 0.03), pal::Gold, ow * 0.7);
  } else {
    // The front gets only this thin frame and leaves the middle free.
    s.Line(RoundRect(W * 0.08, W * 0.08, W * 0.84, H - W * 0.16, W * 0.08), pal::Lilac, ow * 0.5);
  }
  s.Stroke(card, ow);
  return {s.Done()};
}

GenOut Sink(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(H);
  std::string counter = RoundRect(W * 0.02, H * 0.2, W * 0.96, H * 0.74, H * 0.14);
  s.Soft(counter, pal::Sky.Light(0.55), ow);
  std::string basin = RoundRect(W * 0.14, H * 0.3, W * 0.72, H * 0.52, H * 0.18);
  // Dark at the top and light at the bottom is what makes the basin look sunken; turned round, it
  // would look raised.
  s.Path(basin, s.LinearV({{0, pal::Grey.Dark(0.1)}, {1, pal::Grey.Light(0.4)}}));
  s.Path(Ellipse(W * 0.5, H * 0.66, W * 0.06, H * 0.04), pal::Ink.Alpha(0.6));
  for (int i = 0; i < 5; i++)
    s.Path(Circle(W * (0.3 + 0.1 * i), H * (0.5 + 0.05 * (i % 2)), H * 0.05), Col{1, 1, 1, 0.85});
  // The basin's outline waits until the drain and the suds are in place, so it stays unbroken on
  // top.
  s.Stroke(basin, ow * 0.8);
  return {s.Done()};
}

// A tap whose spout ends at the lower left (12 %, 50 % of the canvas), where the water falls.
GenOut Tap(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(W);
  std::string pipe =
      Fmt("M%.2f %.2fV%.2fQ%.2f %.2f %.2f %.2fH%.2fQ%.2f %.2f %.2f %.2f", W * 0.8, H * 0.98, W * 0.36,
          W * 0.8, H * 0.18, W * 0.6, H * 0.18, W * 0.3, W * 0.12, H * 0.18, W * 0.12, H * 0.36);
  // The pipe is an open line drawn twice, dark and then light. The dark one is wider by ow * 2,
  // which leaves an outline of ow on each side.
  s.Line(pipe, pal::Ink, W * 0.15 + ow * 2);
  s.Line(pipe, pal::Grey.Light(0.35), W * 0.15);
  s.Line(Fmt("M%.2f %.2fV%.2f", W * 0.82, H * 0.9, H * 0.38), Col{1, 1, 1, 0.7}, W * 0.035);
  // The nozzle sets the point where the water falls: its middle is 0.02W + 0.1W = 0.12W and its
  // lower edge 0.38H + 0.12H = 0.5H. Moving it means moving the water as well.
  s.Soft(RoundRect(W * 0.02, H * 0.38, W * 0.2, H * 0.12, W * 0.04), pal::Grey.Light(0.15), ow);
  s.Soft(RoundRect(W * 0.68, H * 0.02, W * 0.24, H * 0.1, W * 0.05), pal::Red, ow);
  // The stem is centred on the pipe at 0.8W and drawn after the red handle, which it overlaps
  // between 0.08H and 0.12H.
  s.Soft(RoundRect(W * 0.76, H * 0.08, W * 0.08, H * 0.1, W * 0.02), pal::Grey.Light(0.2), ow * 0.7);
  return {s.Done()};
}

GenOut Water(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h;
  // The stream starts flush with the top edge, 0.4W wide, so it can follow directly on the nozzle,
  // and spreads to 0.72W at 0.92H. The last control point lies below the canvas at 1.02H, but the
  // curve itself gets no lower than 0.97H.
  std::string d =
      Fmt("M%.2f 0H%.2fC%.2f %.2f %.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f 0z",
          W * 0.3, W * 0.7, W * 0.72, H * 0.5, W * 0.92, H * 0.8, W * 0.86, H * 0.92, W * 0.5, H * 1.02,
          W * 0.14, H * 0.92, W * 0.08, H * 0.8, W * 0.28, H * 0.5, W * 0.3);
  s.Path(d, s.LinearH({{0, Col{0.55, 0.82, 1, 0.85}},
                       {0.5, Col{0.85, 0.96, 1, 0.95}},
                       {1, Col{0.55, 0.82, 1, 0.85}}}));
  s.Line(Fmt("M%.2f %.2fV%.2f", W * 0.45, H * 0.05, H * 0.7), Col{1, 1, 1, 0.8}, W * 0.08);
  // The width has a floor, so a narrow picture keeps a visible outline: at W = 30 the 5 % would
  // give 1.5, and 2 is used. From W = 40 on it grows with the width.
  s.Stroke(d, std::max(2.0, W * 0.05), pal::Blue.Dark(0.2));
  return {s.Done()};
}

// A plate seen at a slant: rim, well and a shine.
GenOut Plate(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(H) * 0.8;
  Col rim = ColArg(c, "color", pal::White);
  // The plate's thickness is a darker copy of the face, 0.06H lower, so it shows only along the
  // bottom. The shades here and in the well are derived from rim, so a coloured plate keeps
  // matching edges.
  s.Path(Ellipse(W / 2, H * 0.56, W * 0.48, H * 0.42), rim.Dark(0.18));
  std::string top = Ellipse(W / 2, H * 0.5, W * 0.48, H * 0.42);
  s.Soft(top, rim, ow, false);
  s.Stroke(Ellipse(W / 2, H * 0.55, W * 0.48, H * 0.43), ow);
  std::string well = Ellipse(W / 2, H * 0.52, W * 0.34, H * 0.28);
  // The well is darker at the top, as if the rim cast a shadow into it, and lighter towards the
  // viewer.
  s.Path(well, s.LinearV({{0, rim.Dark(0.12)}, {1, rim.Light(0.5)}}));
  s.Line(well, pal::Lilac.Dark(0.05), ow * 0.5);
  s.Line(
      Fmt("M%.2f %.2fA%.2f %.2f 0 0 1 %.2f %.2f", W * 0.14, H * 0.42, W * 0.38, H * 0.32, W * 0.36, H * 0.16),
      Col{1, 1, 1, 0.9}, ow * 0.9);
  return {s.Done()};
}

GenOut Knife(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(H);
  // The knife is laid out level and then turned 28 degrees anticlockwise, which lifts the handle.
  // The ends lie 0.44W from the centre and swing about 0.21W up or down, so a very wide, low
  // canvas would cut them off.
  s.Begin(Fmt("transform=\"rotate(-28 %.2f %.2f)\"", W / 2, H / 2));
  std::string blade = RoundRect(W * 0.06, H * 0.4, W * 0.5, H * 0.2, H * 0.1);
  s.Soft(blade, pal::Grey.Light(0.45), ow);
  // The handle starts at 0.52W and is drawn over the blade, which runs on to 0.56W, so no gap
  // shows at the joint.
  s.Soft(RoundRect(W * 0.52, H * 0.36, W * 0.42, H * 0.28, H * 0.14), pal::Rose, ow);
  s.Path(Ellipse(W * 0.26, H * 0.44, W * 0.12, H * 0.03), Col{1, 0.6, 0.6, 0.8});
  s.End();
  return {s.Done()};
}

// The serving tray: a rounded wooden tray with a raised rim and handles.
GenOut Tray(const GenCtx& c) {
  Svg s(c.w, c.h);
  double W = c.w, H = c.h, ow = Svg::Ow(H) * 0.9;
  Col wood = ColArg(c, "color", pal::Wood);
  std::string outer = RoundRect(W * 0.015, H * 0.06, W * 0.97, H * 0.9, H * 0.18);
  // The dark slab below is the tray's thickness. It ends at 0.98H and the tray's top at 0.96H, so
  // a strip of 0.02H remains visible.
  s.Path(RoundRect(W * 0.015, H * 0.1, W * 0.97, H * 0.88, H * 0.18), wood.Dark(0.35));
  s.Soft(outer, wood, ow);
  std::string inner = RoundRect(W * 0.06, H * 0.15, W * 0.88, H * 0.72, H * 0.12);
  // The shadow below the upper rim is kept short by the stop at 0.15; from there on the wood only
  // brightens slowly.
  s.Path(inner, s.LinearV({{0, wood.Dark(0.12)}, {0.15, wood.Light(0.2)}, {1, wood.Light(0.32)}}));
  s.BeginClip(inner);
  // The grain lines are 0.12H apart, from 0.27H to 0.75H. Each control point is 0.02H higher than
  // the ends, so a line rises by just 0.01H in the middle. They run the full width and are clipped
  // to the inner field.
  for (int i = 1; i < 6; i++)
    s.Line(Fmt("M0 %.2fQ%.2f %.2f %.2f %.2f", H * (0.15 + 0.12 * i), W / 2, H * (0.13 + 0.12 * i), W,
               H * (0.15 + 0.12 * i)),
           wood.Dark(0.05).Alpha(0.5), ow * 0.3);
  s.End();
  s.Stroke(inner, ow * 0.7);
  for (int side : {0, 1}) {
    // The grips lie within the rim, which is 0.015W to 0.06W wide on the left: centred on 0.035W
    // and 0.024W wide, a grip covers 0.023W to 0.047W. The right side mirrors this.
    double x = side ? W * 0.965 : W * 0.035;
    s.Path(RoundRect(x - W * 0.012, H * 0.38, W * 0.024, H * 0.24, W * 0.012), wood.Dark(0.5));
  }
  return {s.Done()};
}

}  // namespace

// Works like the mini-games' table: the key is the name a picture asks for, and assigning replaces
// an entry that already has it. Candle and flame are separate entries because the lit candle draws
// only glow and ember. A new generator in this namespace needs a line here to be reachable.
void AddPropGenerators(std::map<std::string, Generator>& g) {
  g["napkin"] = Napkin;
  g["bowl"] = Bowl;
  g["icepack"] = IcePack;
  g["note"] = Note;
  g["bottle"] = Bottle;
  g["candle"] = Candle;
  g["flame"] = Flame;
  g["shaker"] = Shaker;
  g["cloth"] = Cloth;
  g["conveyor"] = Conveyor;
  g["awning"] = Awning;
  g["card"] = Card;
  g["sink"] = Sink;
  g["tap"] = Tap;
  g["water"] = Water;
  g["plate"] = Plate;
  g["knife"] = Knife;
  g["tray"] = Tray;
}

}  // namespace bake::art
