// The sixteen lunch boxes, each level its own look, and their lids.
//
// A body is seen from above at a slight tilt: a rim in the box's colour and pattern around a
// pale floor, and the front wall as a darker band along the bottom; some boxes have a handle on
// top or latches at the sides. The floor is the rectangle the compartments are laid out in: the
// generator reports it, in fractions of the sprite measured from its lower left, for the box
// table "QM/Data/boxes".
//
// A lid is drawn on a canvas as wide as the body and 0.9 of its height, so that set on the box
// (centred 0.08 of the body's height above the body's centre) it overhangs the back rim a
// little and leaves the front wall in view. Its raised middle panel is where stickers go.

#include <cmath>
#include <stdexcept>

#include "Art.h"
#include "ArtSvg.h"

namespace bake::art {

namespace {

using namespace shape;

// What DrawPattern can draw. Its switch has no default, so a value added here without a case there
// leaves the surface plain.
enum class Pattern {
  Dots,
  Stripes,
  Hearts,
  Stars,
  Plaid,
  Clouds,
  Diagonal,
  Weave,
  Gingham,
  Ladybug,
  Rays,
  Confetti,
  Sprinkles,
  Rainbow
};
// What DrawBadge can draw; as with Pattern, a value without a case there draws nothing.
enum class Badge {
  Heart,
  Star,
  Flower,
  Bow,
  Apple,
  Rocket,
  Rainbow,
  Pencil,
  Leaf,
  Sun,
  Balloon,
  Cupcake,
  Crown,
  Smile
};

// Shared by BoxBody and BoxLid, which keeps a box and its lid alike. The Styles table fills the
// fields by position, so reordering them means reordering its rows too. `handle` and `latches`
// also change the geometry, as they take room from the body.
struct Style {
  Col body, accent;
  Pattern pattern;
  Badge badge;
  bool handle;
  bool latches;
  double radius;  // corner radius, fraction of the width
};

// One look per level (its size is the key list's), zone by zone: warm home colours, school blues and greens,
// picnic wicker, gingham and leaves, and party purples, pinks and gold.
const Style Styles[16] = {
    {pal::Pink, pal::White, Pattern::Dots, Badge::Heart, true, false, 0.09},
    {pal::Orange, pal::Yellow.Light(0.3), Pattern::Stripes, Badge::Star, false, true, 0.07},
    {pal::Yellow, pal::White, Pattern::Dots, Badge::Flower, false, false, 0.12},
    {pal::Red.Light(0.1), pal::Pink.Light(0.4), Pattern::Hearts, Badge::Bow, true, false, 0.08},
    {pal::Blue, pal::Sky.Light(0.3), Pattern::Plaid, Badge::Apple, true, false, 0.07},
    {pal::Teal, pal::Yellow, Pattern::Stars, Badge::Rocket, false, true, 0.09},
    {pal::Lilac.Dark(0.12), pal::White, Pattern::Clouds, Badge::Rainbow, true, false, 0.1},
    {pal::Green, pal::Yellow.Light(0.2), Pattern::Diagonal, Badge::Pencil, false, true, 0.07},
    {pal::Wood, pal::Tan, Pattern::Weave, Badge::Leaf, true, false, 0.08},
    {pal::Red, pal::White, Pattern::Gingham, Badge::Sun, true, false, 0.07},
    {pal::Leaf.Light(0.15), pal::Red, Pattern::Ladybug, Badge::Smile, false, true, 0.1},
    {pal::Yellow.Mix(pal::Orange, 0.3), pal::Orange.Light(0.35), Pattern::Rays, Badge::Sun, true, false, 0.1},
    {pal::Purple, pal::Gold, Pattern::Confetti, Badge::Balloon, true, false, 0.09},
    {pal::Rose, pal::White, Pattern::Sprinkles, Badge::Cupcake, false, true, 0.1},
    {pal::Gold, pal::White, Pattern::Stars, Badge::Bow, true, false, 0.08},
    {pal::Purple.Light(0.1), pal::White, Pattern::Rainbow, Badge::Crown, true, true, 0.09},
};

// Pattern marks over the rectangle (x, y, w, h); the caller clips them.
void DrawPattern(Svg& s, Pattern p, Col body, Col accent, double x, double y, double w, double h, double u) {
  // Calls `mark` at staggered points: odd rows are shifted by half a step. It starts one step
  // outside the rectangle and ends beyond it, so marks that straddle an edge are cut by the clip
  // instead of missing. With x = 100 and step 18, even rows start at 82 and odd rows at 91.
  auto grid = [&](double step, auto&& mark) {
    int row = 0;
    for (double py = y - step; py < y + h + step; py += step, row++)
      for (double px = x - step + (row % 2) * step / 2; px < x + w + step; px += step) mark(px, py, row);
  };
  switch (p) {
    case Pattern::Dots:
      grid(u * 0.9, [&](double px, double py, int) { s.Path(Circle(px, py, u * 0.16), accent.Alpha(0.8)); });
      break;
    case Pattern::Stripes:
      for (double px = x; px < x + w; px += u * 0.9)
        s.Path(Fmt("M%.2f %.2fh%.2fv%.2fh%.2fz", px, y, u * 0.4, h, -u * 0.4), accent.Alpha(0.7));
      break;
    case Pattern::Hearts:
      grid(u * 1.1, [&](double px, double py, int) { s.Path(Heart(px, py, u * 0.42), accent.Alpha(0.85)); });
      break;
    case Pattern::Stars:
      // The row number makes rows alternate between larger stars (outer radius 0.28 u) and smaller
      // ones (0.2 u).
      grid(u * 1.1, [&](double px, double py, int r) {
        s.Path(Star(px, py, u * (r % 2 ? 0.2 : 0.28), u * (r % 2 ? 0.09 : 0.12), 5, u * 0.03),
               accent.Alpha(0.85));
      });
      break;
    case Pattern::Plaid:
      for (double px = x; px < x + w; px += u * 1.2)
        s.Path(Fmt("M%.2f %.2fh%.2fv%.2fh%.2fz", px, y, u * 0.3, h, -u * 0.3), accent.Alpha(0.35));
      for (double py = y; py < y + h; py += u * 1.2)
        s.Path(Fmt("M%.2f %.2fh%.2fv%.2fh%.2fz", x, py, w, u * 0.3, -w), accent.Alpha(0.35));
      // Thin dark lines, offset by half of the bands' 1.2 u period so that they fall between the
      // vertical bands.
      for (double px = x + u * 0.6; px < x + w; px += u * 1.2)
        s.Line(Fmt("M%.2f %.2fv%.2f", px, y, h), body.Dark(0.3).Alpha(0.4), u * 0.06);
      break;
    case Pattern::Clouds:
      // The three circles form one path, so the translucent colour is not laid on twice where they
      // overlap.
      grid(u * 1.5, [&](double px, double py, int) {
        s.Path(Circle(px - u * 0.2, py, u * 0.2) + Circle(px + u * 0.15, py - u * 0.05, u * 0.26) +
                   Circle(px + u * 0.45, py + u * 0.02, u * 0.17),
               accent.Alpha(0.85));
      });
      break;
    case Pattern::Diagonal:
      // Each stripe climbs to the right by h over the height h, at 45 degrees. Starting at x would
      // leave the upper left corner bare, so the first one starts h further left and reaches x at
      // the top.
      for (double px = x - h; px < x + w; px += u * 0.9)
        s.Path(Fmt("M%.2f %.2fl%.2f %.2fh%.2fl%.2f %.2fz", px, y + h, h, -h, u * 0.35, -h, h),
               accent.Alpha(0.6));
      break;
    case Pattern::Weave: {
      // Bricks of cw by ch, inset by 2 pixels on each side, which leaves 4 pixels between
      // neighbours. With u = 28 a cell is 19.6 by 12.6 and its brick 15.6 by 8.6. Odd rows shift
      // by half a brick, hence the start one brick to the left.
      double cw = u * 0.7, ch = u * 0.45;
      int row = 0;
      for (double py = y; py < y + h; py += ch, row++)
        for (double px = x - cw + (row % 2) * cw / 2; px < x + w; px += cw)
          s.Path(RoundRect(px + 2, py + 2, cw - 4, ch - 4, ch * 0.4),
                 (row % 2 ? body.Light(0.18) : body.Dark(0.06)), Svg::Css(body.Dark(0.4)), u * 0.04);
      break;
    }
    case Pattern::Gingham: {
      // Stripes of width c at a period of 2c, in both directions. Where they cross, the 0.45 alpha
      // is applied twice and covers 1 - 0.55 * 0.55, about 0.70, which gives the darker squares of
      // the cloth.
      double c = u * 0.5;
      for (double px = x; px < x + w; px += 2 * c)
        s.Path(Fmt("M%.2f %.2fh%.2fv%.2fh%.2fz", px, y, c, h, -c), accent.Alpha(0.45));
      for (double py = y; py < y + h; py += 2 * c)
        s.Path(Fmt("M%.2f %.2fh%.2fv%.2fh%.2fz", x, py, w, c, -w), accent.Alpha(0.45));
      break;
    }
    case Pattern::Ladybug:
      grid(u * 1.3, [&](double px, double py, int) {
        s.Path(Circle(px, py, u * 0.24), accent, Svg::Css(pal::Ink), u * 0.05);
        s.Line(Fmt("M%.2f %.2fv%.2f", px, py - u * 0.24, u * 0.48), pal::Ink, u * 0.04);
        s.Path(Circle(px - u * 0.1, py - u * 0.02, u * 0.05) + Circle(px + u * 0.1, py + u * 0.08, u * 0.05),
               pal::Ink);
      });
      break;
    case Pattern::Rays:
      // 36 wedges, each 5 degrees wide and 10 degrees from the next, so rays and gaps are equal.
      // The radius w + h is longer than the distance from the centre to a corner, so the rays run
      // past the edges and the clip trims them.
      for (int i = 0; i < 36; i++) {
        double a0 = i * M_PI / 18, a1 = a0 + M_PI / 36, cx = x + w / 2, cy = y + h / 2, r = w + h;
        s.Path(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", cx, cy, cx + std::cos(a0) * r, cy + std::sin(a0) * r,
                   cx + std::cos(a1) * r, cy + std::sin(a1) * r),
               accent.Alpha(0.45));
      }
      break;
    case Pattern::Confetti: {
      const Col cs[] = {pal::Gold, pal::Lime, pal::Sky, pal::Pink, pal::White};
      int i = 0;
      grid(u * 0.8, [&](double px, double py, int) {
        // The counter stands in for random numbers, so that repeated bakes agree: the angles run
        // 53, 106, 159, 32 (212 - 180) and so on, while the colour cycles through the five.
        i++;
        s.Begin(Fmt("transform=\"rotate(%d %.2f %.2f)\"", (i * 53) % 180, px, py));
        s.Path(RoundRect(px - u * 0.14, py - u * 0.06, u * 0.28, u * 0.12, u * 0.04), cs[i % 5]);
        s.End();
      });
      break;
    }
    case Pattern::Sprinkles: {
      const Col cs[] = {pal::White, pal::Yellow, pal::Sky, pal::Lime, pal::Purple.Light(0.3)};
      int i = 0;
      grid(u * 0.6, [&](double px, double py, int) {
        // Same scheme as the confetti with another multiplier: 71, 142, then 213 - 180 = 33
        // degrees.
        i++;
        s.Begin(Fmt("transform=\"rotate(%d %.2f %.2f)\"", (i * 71) % 180, px, py));
        s.Path(shape::Pill(px - u * 0.12, py - u * 0.04, u * 0.24, u * 0.08), cs[i % 5]);
        s.End();
      });
      break;
    }
    case Pattern::Rainbow: {
      const Col cs[] = {pal::Red, pal::Orange, pal::Yellow, pal::Lime, pal::Sky, pal::Purple.Light(0.2)};
      // Opaque bands that repeat after six colours; body and accent are not used here. The last
      // band may run past the rectangle and is left to the clip.
      double band = u * 0.45;
      int i = 0;
      for (double py = y; py < y + h; py += band, i++)
        s.Path(Fmt("M%.2f %.2fh%.2fv%.2fh%.2fz", x, py, w, band, -w), cs[i % 6]);
      break;
    }
  }
}

// A little emblem on the front wall or the lid, centred on (cx, cy), about `r` in radius.
void DrawBadge(Svg& s, Badge b, double cx, double cy, double r, double ow) {
  // Shapes are painted back to front, so the order of calls within a case decides what covers
  // what. Sizes are multiples of r, and `ow` is the outline width, thinned for small details.
  switch (b) {
    case Badge::Heart: s.Soft(Heart(cx, cy, r * 2), pal::Rose, ow); break;
    case Badge::Star: s.Soft(Star(cx, cy + r * 0.08, r * 1.05, r * 0.5, 5, r * 0.12), pal::Gold, ow); break;
    case Badge::Flower:
      // With y down, the angle -90 degrees puts the first petal straight up; the others follow 72
      // degrees apart. The centre is drawn afterwards to cover their inner ends.
      for (int i = 0; i < 5; i++) {
        double a = i * 2 * M_PI / 5 - M_PI / 2;
        s.Soft(Circle(cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55, r * 0.42),
               pal::Pink.Light(0.2), ow);
      }
      s.Soft(Circle(cx, cy, r * 0.38), pal::Gold, ow);
      break;
    case Badge::Bow: {
      // Each loop is a single cubic that starts and ends at the knot. Its control points lie 1.3 r
      // out, but the curve itself reaches 0.75 * 1.3 = 0.975 r, so the bow stays within the radius
      // sideways.
      std::string l = Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", cx, cy, cx - r * 1.3, cy - r * 1.1,
                          cx - r * 1.3, cy + r * 1.1, cx, cy);
      std::string rr = Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", cx, cy, cx + r * 1.3, cy - r * 1.1,
                           cx + r * 1.3, cy + r * 1.1, cx, cy);
      s.Soft(l, pal::Rose, ow);
      s.Soft(rr, pal::Rose, ow);
      s.Soft(Circle(cx, cy, r * 0.3), pal::Rose.Dark(0.1), ow);
      break;
    }
    case Badge::Apple:
      // Starts at the dip on top, goes down the right side to the bottom and back up the left with
      // mirrored control points.
      s.Soft(Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", cx, cy - r * 0.6,
                 cx + r * 1.5, cy - r * 1.3, cx + r * 1.1, cy + r * 1.2, cx, cy + r * 0.9, cx - r * 1.1,
                 cy + r * 1.2, cx - r * 1.5, cy - r * 1.3, cx, cy - r * 0.6),
             pal::Red, ow);
      s.Soft(Fmt("M%.2f %.2fq%.2f %.2f %.2f %.2fq%.2f %.2f %.2f %.2fz", cx + r * 0.05, cy - r * 0.65, r * 0.2,
                 -r * 0.6, r * 0.7, -r * 0.55, -r * 0.1, r * 0.5, -r * 0.7, r * 0.55),
             pal::Green, ow * 0.8);
      break;
    case Badge::Rocket:
      s.Soft(Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fH%.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", cx,
                 cy - r * 1.1, cx + r * 0.6, cy - r * 0.6, cx + r * 0.5, cy + r * 0.4, cx + r * 0.35,
                 cy + r * 0.7, cx - r * 0.35, cx - r * 0.5, cy + r * 0.4, cx - r * 0.6, cy - r * 0.6, cx,
                 cy - r * 1.1),
             pal::White, ow);
      s.Soft(Circle(cx, cy - r * 0.25, r * 0.22), pal::Sky, ow * 0.7);
      s.Soft(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", cx - r * 0.2, cy + r * 0.75, cx, cy + r * 1.2,
                 cx + r * 0.2, cy + r * 0.75),
             pal::Orange, ow * 0.7);
      break;
    case Badge::Rainbow: {
      const Col cs[] = {pal::Red, pal::Orange, pal::Yellow, pal::Lime, pal::Sky};
      // Radii shrink by 0.16 r from 1.1 r to 0.46 r. The lines are 0.17 r wide, slightly more than
      // the spacing, so no gaps show between the colours.
      for (int i = 0; i < 5; i++)
        s.Line(Fmt("M%.2f %.2fA%.2f %.2f 0 0 1 %.2f %.2f", cx - r * (1.1 - i * 0.16), cy + r * 0.4,
                   r * (1.1 - i * 0.16), r * (1.1 - i * 0.16), cx + r * (1.1 - i * 0.16), cy + r * 0.4),
               cs[i], r * 0.17);
      // Drawn after the arcs, so that these puffs hide their cut ends.
      s.Soft(Circle(cx - r * 1.05, cy + r * 0.45, r * 0.3) + Circle(cx + r * 1.05, cy + r * 0.45, r * 0.3),
             pal::White, ow * 0.7);
      break;
    }
    case Badge::Pencil:
      // The pencil is laid out level with its tip to the right, and the group turns it by -35
      // degrees, which lifts the tip. The End below closes the group; without it, later drawing
      // would be turned too.
      s.Begin(Fmt("transform=\"rotate(-35 %.2f %.2f)\"", cx, cy));
      s.Soft(RoundRect(cx - r * 1.1, cy - r * 0.28, r * 1.6, r * 0.56, r * 0.12), pal::Yellow, ow);
      s.Soft(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", cx + r * 0.5, cy - r * 0.28, cx + r * 1.15, cy,
                 cx + r * 0.5, cy + r * 0.28),
             pal::Tan, ow);
      s.Soft(RoundRect(cx - r * 1.3, cy - r * 0.28, r * 0.3, r * 0.56, r * 0.1), pal::Pink, ow);
      s.End();
      break;
    case Badge::Leaf:
      s.Soft(Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", cx - r,
                 cy + r * 0.6, cx - r, cy - r * 0.6, cx + r * 0.3, cy - r * 1.1, cx + r, cy - r * 0.9,
                 cx + r * 0.9, cy - r * 0.1, cx + r * 0.2, cy + r * 1.0, cx - r, cy + r * 0.6),
             pal::Green, ow);
      // The vein goes on top of the leaf, along its long axis from lower left to upper right.
      s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", cx - r * 0.9, cy + r * 0.55, cx, cy - r * 0.1,
                 cx + r * 0.75, cy - r * 0.7),
             pal::Green.Dark(0.3), ow * 0.6);
      break;
    case Badge::Sun:
      // Ten rays, 36 degrees apart. They start at 0.7 r, just outside the disc's radius of 0.62 r.
      for (int i = 0; i < 10; i++) {
        double a = i * M_PI / 5;
        s.Line(Fmt("M%.2f %.2fL%.2f %.2f", cx + std::cos(a) * r * 0.7, cy + std::sin(a) * r * 0.7,
                   cx + std::cos(a) * r * 1.15, cy + std::sin(a) * r * 1.15),
               pal::Orange, r * 0.18);
      }
      s.Soft(Circle(cx, cy, r * 0.62), pal::Gold, ow);
      break;
    case Badge::Balloon:
      s.Soft(Ellipse(cx - r * 0.45, cy - r * 0.2, r * 0.5, r * 0.62), pal::Sky, ow);
      s.Soft(Ellipse(cx + r * 0.45, cy - r * 0.3, r * 0.5, r * 0.62), pal::Rose, ow);
      // The strings start at the lowest point of each balloon, -0.2 r + 0.62 r = 0.42 r on the
      // left and -0.3 r + 0.62 r = 0.32 r on the right, and meet below the centre. Moving a
      // balloon means moving its end too.
      s.Line(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2f", cx - r * 0.45, cy + r * 0.42, cx, cy + r * 1.1,
                 cx + r * 0.45, cy + r * 0.32),
             pal::Ink, ow * 0.5);
      break;
    case Badge::Cupcake:
      s.Soft(Fmt("M%.2f %.2fH%.2fL%.2f %.2fH%.2fz", cx - r * 0.8, cy, cx + r * 0.8, cx + r * 0.55,
                 cy + r * 0.95, cx - r * 0.55),
             pal::Sky, ow);
      // The icing comes after the wrapper and dips 0.05 r below its top edge, which hides the
      // seam.
      s.Soft(Fmt("M%.2f %.2fC%.2f %.2f %.2f %.2f %.2f %.2fz", cx - r * 0.95, cy + r * 0.05, cx - r,
                 cy - r * 1.3, cx + r, cy - r * 1.3, cx + r * 0.95, cy + r * 0.05),
             pal::Pink.Light(0.3), ow);
      s.Soft(Circle(cx, cy - r * 0.95, r * 0.22), pal::Red, ow * 0.7);
      break;
    case Badge::Crown:
      s.Soft(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fz", cx - r,
                 cy + r * 0.7, cx - r * 1.05, cy - r * 0.6, cx - r * 0.45, cy - r * 0.05, cx, cy - r * 0.95,
                 cx + r * 0.45, cy - r * 0.05, cx + r * 1.05, cy - r * 0.6, cx + r, cy + r * 0.7),
             pal::Gold, ow);
      s.Soft(Circle(cx, cy + r * 0.25, r * 0.18), pal::Rose, ow * 0.6);
      break;
    case Badge::Smile:
      s.Soft(Circle(cx, cy, r), pal::Yellow, ow);
      s.Path(Circle(cx - r * 0.35, cy - r * 0.2, r * 0.12) + Circle(cx + r * 0.35, cy - r * 0.2, r * 0.12),
             pal::Ink);
      s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", cx - r * 0.45, cy + r * 0.2, cx, cy + r * 0.65,
                 cx + r * 0.45, cy + r * 0.2),
             pal::Ink, ow * 0.8);
      break;
  }
}

// Measures in pixels of the body's canvas, y down. The four methods give the box's outline
// rectangle, inside the margin and the room kept for handle and latches. BoxLid uses the same
// numbers, so a change here moves both drawings.
struct Geometry {
  double W, H, m, ow, handleH, latchW, F, rim, rimFront, radius;
  double left() const { return m + latchW; }
  double right() const { return W - m - latchW; }
  double top() const { return m + handleH; }
  double bottom() const { return H - m; }
};

// The outline is 12 pixels at any sprite size, and half of it falls outside the edge it follows;
// the margin of 6 + 2 = 8 pixels keeps it on the canvas. For a 600 x 500 body with a handle and no
// latches, handleH and F are 65, rim is 39 and rimFront 22.5, and the outline rectangle runs from
// (8, 73) to (592, 492).
Geometry GeometryOf(const Style& st, int w, int h) {
  Geometry g{};
  g.W = w, g.H = h, g.ow = 12, g.m = g.ow / 2 + 2;
  g.handleH = st.handle ? h * 0.13 : 0;
  g.latchW = st.latches ? w * 0.03 : 0;
  g.F = h * 0.13;
  g.rim = w * 0.065;
  g.rimFront = h * 0.045;
  g.radius = w * st.radius;
  return g;
}

void Handle(Svg& s, const Geometry& g, Col body, double yOff) {
  // The feet end one outline width below the body's top edge, so the body has to be drawn after
  // the handle to cover them. yOff moves the whole handle down, for the lid's canvas.
  double hw = g.W * 0.16, top = g.m + yOff, base = g.top() + g.ow + yOff;
  std::string d = Fmt("M%.2f %.2fV%.2fQ%.2f %.2f %.2f %.2fH%.2fQ%.2f %.2f %.2f %.2fV%.2f", g.W / 2 - hw, base,
                      top + g.H * 0.06, g.W / 2 - hw, top, g.W / 2 - hw + g.H * 0.06, top,
                      g.W / 2 + hw - g.H * 0.06, g.W / 2 + hw, top, g.W / 2 + hw, top + g.H * 0.06, base);
  // The outline comes from stroking the same path twice: the ink line is wider by 2 * ow, so ow of
  // it shows on each side of the coloured one. With H = 500 the widths are 49 and 25, leaving 12
  // pixels per side.
  s.Line(d, pal::Ink, g.H * 0.05 + g.ow * 2);
  s.Line(d, body.Dark(0.2), g.H * 0.05);
  s.Line(Fmt("M%.2f %.2fH%.2f", g.W / 2 - hw + g.H * 0.05, top + g.H * 0.005, g.W / 2 + hw - g.H * 0.05),
         Col{1, 1, 1, 0.45}, g.H * 0.012);
}

// `y` is the latches' centre. Each is 2.2 latchW wide and starts at the canvas margin, while the
// box's side lies latchW further in; so 1.0 latchW sticks out and 1.2 overlaps the box.
void Latches(Svg& s, const Geometry& g, Col body, double y) {
  for (int side : {-1, 1}) {
    double x = side < 0 ? g.m : g.W - g.m - g.latchW * 2.2;
    std::string l = RoundRect(x, y - g.H * 0.09, g.latchW * 2.2, g.H * 0.18, g.latchW * 0.6);
    s.Soft(l, body.Dark(0.25), g.ow * 0.8);
    s.Path(Circle(x + g.latchW * 1.1, y, g.latchW * 0.35), pal::Ink.Alpha(0.6));
  }
}

const Style& StyleOf(const GenCtx& c) {
  // A missing or non-numeric level counts as 1, and a fraction is cut off, so 2.9 picks level 2.
  // Levels count from 1 and the table from 0; the range check has to come before the lookup.
  int level = int(c.Num("level", 1));
  if (level < 1 || level > 16) throw std::runtime_error("box level out of 1..16");
  return Styles[level - 1];
}

// Paints from back to front: handle, front wall, patterned top face, floor, outlines, then latches
// and badge. Moving a step changes what it covers.
GenOut BoxBody(const GenCtx& c) {
  const Style& st = StyleOf(c);
  Svg s(c.w, c.h);
  Geometry g = GeometryOf(st, c.w, c.h);
  const double x0 = g.left(), x1 = g.right(), y0 = g.top(), y1 = g.bottom(), bw = x1 - x0, bh = y1 - y0;

  // Has to come first, so that the body hides the feet.
  if (st.handle) Handle(s, g, st.body, 0);
  // Front wall: the whole outline in the darker shade, the top face drawn over it.
  std::string outline = RoundRect(x0, y0, bw, bh, g.radius);
  s.Path(outline, st.body.Dark(0.3));
  // Shorter than the outline by F; the strip left uncovered at the bottom is the front wall.
  std::string topFace = RoundRect(x0, y0, bw, bh - g.F, g.radius);
  // The clip lasts until the matching End. DrawPattern relies on it: its marks overrun the
  // rectangle, and it is given the full height bh although the face is F shorter.
  s.BeginClip(topFace);
  s.Path(topFace, s.LinearV({{0, st.body.Light(0.2)}, {1, st.body}}));
  DrawPattern(s, st.pattern, st.body, st.accent, x0, y0, bw, bh, g.W * 0.07);
  s.End();
  // The floor, with the shadow of the back wall along its top.
  const double fx = x0 + g.rim, fy = y0 + g.rim, fw = bw - 2 * g.rim, fh = bh - g.F - g.rim - g.rimFront;
  // Taking the rim off the corner radius keeps the floor's corners parallel to the outer ones,
  // with 8 pixels as the least. At a width of 600 the rim is 39: a radius of 0.12 gives 72 - 39 =
  // 33, while 0.07 gives 42 - 39 = 3 and is raised to 8.
  std::string floor = RoundRect(fx, fy, fw, fh, std::max(8.0, g.radius - g.rim));
  s.Path(
      floor,
      s.LinearV({{0, st.body.Mix(pal::Ink, 0.35)}, {0.09, st.body.Light(0.55)}, {1, st.body.Light(0.75)}}));
  // The edges of floor and top face are stroked after the fills, which would otherwise cover half
  // of each line.
  s.Stroke(floor, g.ow * 0.7);
  s.Stroke(topFace, g.ow * 0.7);
  // Front wall details: shine line and the badge.
  s.Line(Fmt("M%.2f %.2fH%.2f", x0 + g.radius * 0.8, y1 - g.F * 0.3, x1 - g.radius * 0.8), Col{1, 1, 1, 0.25},
         g.F * 0.12);
  s.Stroke(outline, g.ow);
  if (st.latches) Latches(s, g, st.body, y0 + bh * 0.45);  // the lid repeats them at the same place
  // A round label on the front wall carries the badge.
  s.Soft(Circle(g.W / 2, y1 - g.F * 0.55, g.F * 0.78), st.body.Light(0.75), g.ow * 0.8);
  DrawBadge(s, st.badge, g.W / 2, y1 - g.F * 0.55, g.F * 0.5, g.ow * 0.5);

  // Converts to fractions with y measured from the lower edge, as Rect01 wants it. For the 600 x
  // 500 example the floor starts at (47, 112) and is 506 x 292.5 pixels, so its lower edge is at
  // 404.5 and y = (500 - 404.5) / 500 = 0.191; x is 0.078, w 0.843 and h 0.585. Compartments are
  // laid out by these numbers, so they must follow the floor as drawn.
  Rect01 inner{fx / c.w, (c.h - (fy + fh)) / c.h, fw / c.w, fh / c.h};
  return {s.Done(), inner};
}

GenOut BoxLid(const GenCtx& c) {
  const Style& st = StyleOf(c);
  // The lid's canvas is 0.9 of the body's height: lay the body's geometry out on the body's
  // canvas and shift it up by the overhang.
  const int bodyH = int(std::lround(c.h / 0.9));
  Svg s(c.w, c.h);
  // Takes the body's height, not the lid's, so that margins, handle and latches come out the same
  // size as on the body. A lid 450 high gives bodyH = 500.
  Geometry g = GeometryOf(st, c.w, bodyH);
  // The lid's centre sits 0.08 of the body's height above the body's centre and the lid is 0.9
  // high, so its canvas begins 0.45 + 0.08 - 0.5 = 0.03 above the body's canvas: 15 pixels for a
  // body of 500. Changing the lid's proportion or its placement means changing this factor.
  const double shift = bodyH * 0.03;  // lid canvas y = body canvas y + shift
  const double x0 = g.left(), x1 = g.right(), bw = x1 - x0;
  // The two 0.03 terms cancel on this canvas, which puts the lid's top edge 0.03 of the body's
  // height above the body's rim once it is placed. In the 500 high example the lid ends at 450 - 8
  // = 442, which is 427 on the body; the body ends at 492, so 65 pixels stay in view, the height F
  // of the front wall.
  const double y0 = g.top() - bodyH * 0.03 + shift, y1 = c.h - g.m;
  if (st.handle) Handle(s, g, st.body, shift);
  std::string lid = RoundRect(x0, y0, bw, y1 - y0, g.radius);
  // A lip along the bottom edge in the darker shade.
  s.Path(lid, st.body.Dark(0.3));
  // Ends 0.05 of the canvas height above the lid's lower edge; the darker fill beneath shows there
  // as the lip.
  std::string face = RoundRect(x0, y0, bw, y1 - y0 - c.h * 0.05, g.radius);
  // As on the body, the pattern overruns its rectangle and needs this clip.
  s.BeginClip(face);
  s.Path(face, s.LinearV({{0, st.body.Light(0.25)}, {1, st.body}}));
  DrawPattern(s, st.pattern, st.body, st.accent, x0, y0, bw, y1 - y0, g.W * 0.07);
  s.End();
  s.Stroke(face, g.ow * 0.7);
  // The raised middle panel where stickers go: the middle 80 % x 70 % of the lid, plain.
  double px = c.w * 0.12, py = c.h * 0.16 + (st.handle ? c.h * 0.06 : 0), pw = c.w * 0.76,
         ph = c.h * 0.62 - (st.handle ? c.h * 0.06 : 0);
  // With a handle the panel starts 0.06 lower and is 0.06 shorter, so its lower edge stays at 0.78
  // of the canvas height: 0.16 + 0.62 or 0.22 + 0.56.
  std::string panel = RoundRect(px, py, pw, ph, c.w * 0.05);
  // A darker copy, 0.02 of the height lower, shows below the panel as its thickness. It has to be
  // painted before the panel.
  s.Path(RoundRect(px, py + c.h * 0.02, pw, ph, c.w * 0.05), st.body.Dark(0.3));
  s.Path(panel, s.LinearV({{0, st.body.Light(0.85)}, {1, st.body.Light(0.65)}}));
  // A decorative line inside the panel, inset by 1.5 outline widths on each side, hence 3 off the
  // width and height.
  s.Line(RoundRect(px + g.ow * 1.5, py + g.ow * 1.5, pw - g.ow * 3, ph - g.ow * 3, c.w * 0.035),
         st.body.Light(0.3).Alpha(0.8), g.ow * 0.5);
  s.Stroke(panel, g.ow * 0.8);
  // Shine across the top.
  s.Line(Fmt("M%.2f %.2fH%.2f", x0 + g.radius, y0 + c.h * 0.035, x1 - g.radius), Col{1, 1, 1, 0.5},
         c.h * 0.018);
  // The outer outline follows the fills and the shine, so none of them covers its inner half.
  s.Stroke(lid, g.ow);
  // Latches over the body's, so that the closed box shows one pair.
  if (st.latches) Latches(s, g, st.body, g.top() + (g.bottom() - g.top()) * 0.45 + shift);
  // No floor is given, so `inner` stays empty: a lid has no compartments.
  return {s.Done()};
}

}  // namespace

// The keys are the names that "gen" uses in the key list; an entry already in the map under the
// same name would be replaced.
void AddBoxGenerators(std::map<std::string, Generator>& g) {
  g["box"] = BoxBody;
  g["lid"] = BoxLid;
}

}  // namespace bake::art
