// The backgrounds: the four zones (a kitchen, a classroom, a picnic meadow, a party room), the
// menu, the loading screen, the intro's wide landscape and the map.
//
// The level and mini-game screens put the box, trays and HUD over the middle of a zone
// background, so its busy parts keep to the top and the edges and its lower half is a calm
// table or blanket. A background is shown centred and scaled to cover the screen: on a 16:9
// screen the top and bottom eighth of a 1080 x 2400 picture are cut off, on a 3:4 tablet the
// top and bottom fifth, and its banner covers a little more. Clouds keep below that, whole on
// every screen rather than cut at its edge.

#include <cmath>
#include <stdexcept>

#include "Art.h"
#include "ArtSvg.h"

namespace bake::art {

namespace {

using namespace shape;

// An open smooth curve through the points (Catmull-Rom as cubic Béziers).
std::string OpenSmooth(const std::vector<double>& xy) {
  // The list is flat, x then y for each point, so n counts points and not numbers. At least one
  // point is needed, because clamp must have a range that is not empty.
  size_t n = xy.size() / 2;
  // An index off either end is pulled back to the first or last point, so the end segments need no
  // case of their own. It is signed because the loop below asks for point -1.
  auto P = [&](long i, int c) { return xy[2 * std::clamp<long>(i, 0, long(n) - 1) + c]; };
  std::string d = Fmt("M%.2f %.2f", P(0, 0), P(0, 1));
  // The handles lie a sixth of the way along the chord between a point's two neighbours, which
  // makes the curve pass through the points without a kink. With x values 0, 6 and 12, the first
  // segment runs from 0 to 6 with handles at 0 + (6 - 0) / 6 = 1 and 6 - (12 - 0) / 6 = 4.
  for (long i = 0; i + 1 < long(n); i++)
    d += Fmt("C%.2f %.2f %.2f %.2f %.2f %.2f", P(i, 0) + (P(i + 1, 0) - P(i - 1, 0)) / 6,
             P(i, 1) + (P(i + 1, 1) - P(i - 1, 1)) / 6, P(i + 1, 0) - (P(i + 2, 0) - P(i, 0)) / 6,
             P(i + 1, 1) - (P(i + 2, 1) - P(i, 1)) / 6, P(i + 1, 0), P(i + 1, 1));
  return d;
}

// k sets the size: the puffs reach from 0.93 k left of x to 1.0 k right of it, and from 0.67 k
// above y to 0.48 k below.
void Cloud(Svg& s, double x, double y, double k, double ow) {
  std::string d = Circle(x - k * 0.55, y + k * 0.1, k * 0.38) + Circle(x, y - k * 0.12, k * 0.55) +
                  Circle(x + k * 0.6, y + k * 0.08, k * 0.4) +
                  RoundRect(x - k * 0.9, y + k * 0.05, k * 1.85, k * 0.42, k * 0.2);
  // The outline goes down first at twice the width and the white fill then covers its inner half.
  // This leaves about ow showing round the whole cloud and hides the strokes where the circles
  // cross inside it. Filling first would leave those lines visible.
  s.Path(d, "none", Svg::Css(pal::Ink.Alpha(0.25)), ow * 2);
  s.Path(d, pal::White);
  s.Path(Ellipse(x, y + k * 0.36, k * 0.8, k * 0.1), pal::Lavender.Alpha(0.7));
}

// ground is the y of the trunk's foot and the tree grows upwards from there to 1.9 k, so a k of
// 200 gives a tree 380 high.
void Tree(Svg& s, double x, double ground, double k, double ow, Col leaf = pal::Green) {
  // The trunk comes before the crown, which laps over its top and hides the join.
  s.Soft(RoundRect(x - k * 0.12, ground - k * 0.9, k * 0.24, k * 0.9, k * 0.08), pal::Brown, ow);
  std::string crown = Circle(x, ground - k * 1.35, k * 0.55) +
                      Circle(x - k * 0.42, ground - k * 1.0, k * 0.4) +
                      Circle(x + k * 0.42, ground - k * 1.02, k * 0.42);
  // Same order as in Cloud: a double-width stroke, then the fill, so that the three circles read
  // as one crown.
  s.Path(crown, "none", Svg::Css(pal::Ink), ow * 2);
  s.Path(crown, s.LinearV({{0, leaf.Light(0.25)}, {1, leaf.Dark(0.1)}}));
  // Three fruits a quarter of k apart, the middle one 0.15 k lower than its neighbours.
  for (int i = 0; i < 3; i++)
    s.Path(Circle(x + k * (-0.25 + 0.25 * i), ground - k * (1.2 - 0.15 * (i % 2)), k * 0.06), pal::Red);
}

void Sun(Svg& s, double x, double y, double r, double ow) {
  // Both stops have the same colour and differ only in alpha, so the glow fades out without a
  // visible rim.
  s.Path(Circle(x, y, r * 2.2), s.Radial({{0, Col{1, 0.95, 0.6, 0.6}}, {1, Col{1, 0.95, 0.6, 0}}}));
  // Twelve rays, 30 degrees apart, from 1.2 r to 1.55 r, which keeps them clear of the disc. As y
  // grows downwards, ray 3 points straight down.
  for (int i = 0; i < 12; i++) {
    double a = i * M_PI / 6;
    s.Line(Fmt("M%.2f %.2fL%.2f %.2f", x + std::cos(a) * r * 1.2, y + std::sin(a) * r * 1.2,
               x + std::cos(a) * r * 1.55, y + std::sin(a) * r * 1.55),
           pal::Orange, r * 0.18);
  }
  s.Soft(Circle(x, y, r), pal::Gold, ow);
  s.Path(Circle(x - r * 0.35, y - r * 0.05, r * 0.09) + Circle(x + r * 0.35, y - r * 0.05, r * 0.09),
         pal::Ink);
  // A quadratic curve gets only halfway to its control point, so the mouth dips to y + 0.4 r and
  // not to y + 0.55 r.
  s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", x - r * 0.35, y + r * 0.25, x, y + r * 0.55, x + r * 0.35,
             y + r * 0.25),
         pal::Ink, ow * 0.8);
}

// Neighbouring petals overlap, and the centre is drawn last to cover the place where they meet.
// The whole flower reaches 1.05 r from its middle.
void Flower(Svg& s, double x, double y, double r, Col petal, double ow) {
  for (int i = 0; i < 5; i++) {
    double a = i * 2 * M_PI / 5;
    s.Soft(Circle(x + std::cos(a) * r * 0.6, y + std::sin(a) * r * 0.6, r * 0.45), petal, ow, false);
  }
  s.Soft(Circle(x, y, r * 0.38), pal::Gold, ow, false);
}

void Bunting(Svg& s, double x0, double x1, double y, double sag, double size, double ow) {
  // sag is the real drop at the middle of the rope. The control point is put twice as low because
  // the curve covers only half that distance.
  std::string rope = Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", x0, y, (x0 + x1) / 2, y + sag * 2, x1, y);
  s.Line(rope, pal::Ink, ow);
  const Col cs[] = {pal::Rose, pal::Gold, pal::Sky, pal::Lime, pal::Purple.Light(0.2), pal::Orange};
  // The count is rounded down: a span of 1080 with flags of 70 gives 1080 / 80.5 = 13.4, so 13
  // flags. A span shorter than 1.15 times the size gets a rope without flags.
  int n = int((x1 - x0) / (size * 1.15));
  for (int i = 0; i < n; i++) {
    // This is the rope's own curve worked out at t, so the flags hang exactly from it: at t = 0.5
    // the factor 4 t (1 - t) is 1 and yy is y + sag. The added half keeps the flags centred
    // between the two ends. Change it together with the rope path above.
    double t = (i + 0.5) / n, x = x0 + (x1 - x0) * t, yy = y + sag * 4 * t * (1 - t);
    s.Soft(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", x - size / 2, yy, x + size / 2, yy, x, yy + size * 1.1),
           cs[i % 6], ow * 0.7, false);
  }
}

void Balloon(Svg& s, double x, double y, double r, Col col, double ow) {
  // The string starts just under the body and ends 3.75 r below the balloon's centre, which
  // matters when something stands beneath it.
  s.Line(Fmt("M%.2f %.2fq%.2f %.2f %.2f %.2f", x, y + r * 1.15, -r * 0.3, r * 1.2, 0.0, r * 2.6), pal::Ink,
         ow * 0.6);
  s.Soft(Ellipse(x, y, r * 0.85, r), col, ow);
  s.Path(Ellipse(x - r * 0.3, y - r * 0.4, r * 0.18, r * 0.12), Col{1, 1, 1, 0.7});
}

// A balloon printed on the wall paper: pale, flat and outlined in the wall's own lilac, with no
// shine and no string, so that it never looks like a balloon to pop.
void WallBalloon(Svg& s, double x, double y, double r, Col col, double ow) {
  Col pale = col.Mix(pal::Lilac, 0.6);
  s.Path(Ellipse(x, y, r * 0.85, r), pale.Alpha(0.8), Svg::Css(pal::Lilac.Dark(0.25)), ow * 0.5);
  s.Path(Fmt("M%.2f %.2fl%.2f %.2fl%.2f 0z", x - r * 0.12, y + r * 1.12, r * 0.12, -r * 0.14, r * 0.12),
         pale.Alpha(0.8));
}

// A table top (or desk, or blanket) filling the lower part from `y`, in `col`.
void Table(Svg& s, double W, double H, double y, Col col, double ow, bool cloth, Col clothCol) {
  // The fill runs to the bottom of the picture and covers what was drawn there before. Scenes
  // therefore draw the wall and the things standing on the edge first, and put decorations that
  // lie on the table after this call.
  s.Path(Fmt("M0 %.2fH%.2fV%.2fH0z", y, W, H), s.LinearV({{0, col.Light(0.15)}, {1, col.Dark(0.15)}}));
  s.Line(Fmt("M0 %.2fH%.2f", y, W), pal::Ink, ow);
  s.Line(Fmt("M0 %.2fH%.2f", y + ow * 2, W), Col{1, 1, 1, 0.4}, ow * 0.8);
  // Without a cloth the surface gets seven faint grain lines at eighths of its depth, each bowed
  // up by 6 at the middle, and clothCol is not used.
  if (!cloth) {
    for (int i = 1; i < 8; i++)
      s.Line(Fmt("M0 %.2fQ%.2f %.2f %.2f %.2f", y + (H - y) * i / 8, W / 2, y + (H - y) * i / 8 - 12, W,
                 y + (H - y) * i / 8),
             col.Dark(0.12).Alpha(0.5), ow * 0.4);
    return;
  }
  // A cloth over the middle, hanging down.
  std::string c = RoundRect(W * 0.05, y + 40, W * 0.9, H - y + 100, 60);
  // The rectangle ends 140 below the picture, more than its corner radius of 60, so only the top
  // corners look rounded and the cloth seems to hang out of view.
  s.Path(c, clothCol);
  // The clip keeps the check off the bare wood at the sides. It has to be closed by End before the
  // outline is drawn, or the outer half of that stroke would be cut away.
  s.BeginClip(c);
  // Bands 45 wide repeat every 90 in both directions. Where two cross, the 25% white is laid on
  // twice and comes to about 44%, which gives the woven check its third tone.
  for (double x = W * 0.05; x < W; x += 90) s.Path(Fmt("M%.2f 0h45v%.2fh-45z", x, H), Col{1, 1, 1, 0.25});
  for (double yy = y + 40; yy < H; yy += 90)
    s.Path(Fmt("M0 %.2fh%.2fv45h%.2fz", yy, W, -W), Col{1, 1, 1, 0.25});
  s.End();
  s.Stroke(c, ow);
}

GenOut Home(const GenCtx& c) {
  Svg s(c.w, c.h);
  // tableY is where wall meets table. Shapes are painted from back to front, so the order of the
  // calls below decides what covers what.
  const double W = c.w, H = c.h, ow = 10, tableY = H * 0.46;
  s.Path(Fmt("M0 0H%.2fV%.2fH0z", W, tableY),
         s.LinearV({{0, pal::Pink.Light(0.65)}, {1, pal::Pink.Light(0.45)}}));
  for (double x = 60; x < W; x += 120) s.Path(Fmt("M%.2f 0h50v%.2fh-50z", x, tableY), Col{1, 1, 1, 0.28});
  // Window with curtains, top left; a shelf with jars, top right; a clock.
  double wx = W * 0.08, wy = H * 0.14, ww = W * 0.36, wh = H * 0.15;
  std::string win = RoundRect(wx, wy, ww, wh, 30);
  s.Path(win, s.LinearV({{0, pal::Sky.Light(0.2)}, {1, pal::Sky.Light(0.6)}}));
  // The cloud and the hill are larger than or close to the pane's edges and must not spill onto
  // the wall. The hill's centre lies below the sill, so only its top shows, from three quarters of
  // the way down.
  s.BeginClip(win);
  Cloud(s, wx + ww * 0.35, wy + wh * 0.4, 70, ow * 0.5);
  s.Path(Ellipse(wx + ww / 2, wy + wh * 1.1, ww * 0.8, wh * 0.35), pal::Green.Light(0.2));
  s.End();
  s.Line(Fmt("M%.2f %.2fV%.2fM%.2f %.2fH%.2f", wx + ww / 2, wy, wy + wh, wx, wy + wh / 2, wx + ww),
         pal::White, 16);
  // The white frame is 16 wide and centred on the pane's edge, so it sticks out by 8. The ink line
  // that follows is grown by the same 8 to run along the frame's outer edge.
  s.Stroke(win, ow * 1.6, pal::White);
  s.Stroke(RoundRect(wx - 8, wy - 8, ww + 16, wh + 16, 36), ow);
  // The two offsets differ because x is a curtain's left side: with a top 70 wide, both curtains
  // overhang the window by 40.
  for (int side : {0, 1}) {
    double x = side ? wx + ww - 30 : wx - 40;
    std::string cur = Fmt("M%.2f %.2fh70Q%.2f %.2f %.2f %.2fh-70z", x, wy - 30, x + 20, wy + wh * 0.6,
                          x + (side ? 60 : 10), wy + wh + 40);
    s.Soft(cur, pal::Rose, ow * 0.8);
  }
  // The rail comes after the curtains so that it hides their cut tops, which end 30 above the
  // window, inside the rail's height.
  s.Soft(RoundRect(wx - 60, wy - 50, ww + 120, 36, 18), pal::Wood, ow);
  double sx = W * 0.56, sy = H * 0.24;
  s.Soft(RoundRect(sx, sy, W * 0.4, 34, 12), pal::Wood, ow);
  const Col jars[] = {pal::Orange, pal::Lime, pal::Sky};
  for (int i = 0; i < 3; i++) {
    // Jars are measured up from the shelf, sy, so the taller middle one still stands on it. A step
    // of 130 leaves 22 between lids that are 108 wide.
    double jx = sx + 40 + i * 130, jh = 110 + 20 * (i % 2);
    s.Soft(RoundRect(jx, sy - jh, 96, jh, 24), jars[i].Light(0.3), ow);
    s.Soft(RoundRect(jx - 6, sy - jh - 26, 108, 34, 12), jars[i].Dark(0.1), ow);
  }
  s.Soft(Circle(W * 0.76, H * 0.14, 80), pal::White, ow);
  // One stroke draws both hands, down to the centre and then right: the long one points to twelve
  // and the short one to three.
  s.Line(Fmt("M%.2f %.2fV%.2fH%.2f", W * 0.76, H * 0.14 - 50, H * 0.14, W * 0.76 + 36), pal::Ink, 12);
  Table(s, W, H, tableY, pal::Wood, ow, true, pal::Red.Light(0.2));
  return {s.Done()};
}

// Letter and number cards on a string along the wall above the desk, between `x0` and `x1`: the
// part of the wall a tall phone shows below the box, where the board is hidden.
void AlphabetCards(Svg& s, double x0, double x1, double y, const GenCtx& c, double ow) {
  const char* signs[] = {"A", "B", "C", "1", "2", "3"};
  const Col cs[] = {pal::Rose, pal::Gold, pal::Lime, pal::Sky, pal::Orange, pal::Purple.Light(0.3)};
  const int n = 6;
  const double gap = 10, w = (x1 - x0 - gap * (n - 1)) / n, h = w * 1.1;
  s.Line(Fmt("M%.2f %.2fQ%.2f %.2f %.2f %.2f", x0 - 10, y + 8, (x0 + x1) / 2, y + 24, x1 + 10, y + 8),
         pal::Ink, ow * 0.5);
  FontPaths font(c.env.titleFont());
  for (int i = 0; i < n; i++) {
    double x = x0 + i * (w + gap), yy = y + 14 + 6 * std::sin(M_PI * (i + 0.5) / n);
    s.Soft(RoundRect(x, yy, w, h, 14), pal::White, ow * 0.6);
    s.Path(RoundRect(x + 8, yy + 8, w - 16, 10, 5), cs[i].Alpha(0.8));
    if (font.Ok()) {
      double em = h * 0.6;
      s.Path(font.Text(signs[i], x + (w - font.Width(signs[i], em)) / 2, yy + h * 0.84, em),
             cs[i].Dark(0.15));
    }
  }
}

GenOut School(const GenCtx& c) {
  Svg s(c.w, c.h);
  const double W = c.w, H = c.h, ow = 10, deskY = H * 0.47;
  s.Path(Fmt("M0 0H%.2fV%.2fH0z", W, deskY),
         s.LinearV({{0, pal::Sky.Light(0.55)}, {1, pal::Sky.Light(0.35)}}));
  s.Path(Fmt("M0 %.2fH%.2fV%.2fH0z", deskY - 140, W, deskY), pal::Sky.Light(0.1));
  s.Line(Fmt("M0 %.2fH%.2f", deskY - 140, W), pal::Ink.Alpha(0.5), ow * 0.6);
  // Chalkboard with a few doodles and letters.
  double bx = W * 0.08, by = H * 0.12, bw = W * 0.84, bh = H * 0.17;
  s.Soft(RoundRect(bx - 24, by - 24, bw + 48, bh + 48, 30), pal::Wood, ow);
  s.Path(RoundRect(bx, by, bw, bh, 16), s.LinearV({{0, pal::Leaf.Dark(0.3)}, {1, pal::Leaf.Dark(0.15)}}));
  s.Stroke(RoundRect(bx, by, bw, bh, 16), ow * 0.7);
  FontPaths font(c.env.titleFont());
  // The letters sit in the band a phone shows between the HUD and the box (and between a
  // mini-game's title and its bar), the numbers clear of the box's handle.
  if (font.Ok()) {
    s.Path(font.Text("ABC", bx + bw * 0.06, by + bh * 0.74, bh * 0.2), Col{1, 1, 1, 0.9});
    s.Path(font.Text("1 2 3", bx + bw * 0.72, by + bh * 0.74, bh * 0.18), Col{1, 0.95, 0.7, 0.9});
  }
  // A chalk apple, not a star: the result's stars stand in front of this board.
  double ax = bx + bw * 0.86, ay = by + bh * 0.45;
  s.Line(Circle(ax, ay, 44), Col{1, 0.75, 0.7, 0.9}, 8);
  s.Line(Fmt("M%.2f %.2fq4 -26 14 -40", ax, ay - 40), Col{1, 1, 0.8, 0.9}, 8);
  s.Line(Fmt("M%.2f %.2fq22 -22 44 -8q-22 22 -44 8z", ax + 6, ay - 58), Col{0.75, 1, 0.7, 0.9}, 6);
  s.Line(Fmt("M%.2f %.2fq40 -40 80 0t80 0", bx + bw * 0.08, by + bh * 0.95), Col{1, 0.8, 0.9, 0.9}, 8);
  s.Soft(RoundRect(bx + bw * 0.4, by + bh + 24, 200, 26, 10), pal::Wood.Dark(0.1), ow * 0.7);
  Bunting(s, 0, W, H * 0.05, 40, 70, ow);
  // Pencils pot, right; a globe, left, on the desk edge.
  s.Soft(RoundRect(W * 0.8, deskY - 150, 110, 150, 20), pal::Orange, ow);
  const Col pens[] = {pal::Red, pal::Yellow, pal::Green};
  for (int i = 0; i < 3; i++)
    s.Soft(RoundRect(W * 0.8 + 14 + i * 30, deskY - 240 + i * 16, 24, 110, 8), pens[i], ow * 0.6);
  s.Soft(RoundRect(W * 0.12, deskY - 40, 40, 40, 8), pal::Wood.Dark(0.2), ow);
  s.Soft(Circle(W * 0.12 + 20, deskY - 140, 95), pal::Blue, ow);
  s.Path(Blob(W * 0.12, deskY - 150, 45, 12, 4) + Blob(W * 0.12 + 60, deskY - 110, 28, 8, 3), pal::Green);
  AlphabetCards(s, W * 0.25, W * 0.79, deskY - 140, c, ow);
  Table(s, W, H, deskY, pal::Tan.Dark(0.05), ow, false, pal::White);
  return {s.Done()};
}

GenOut Picnic(const GenCtx& c) {
  Svg s(c.w, c.h);
  const double W = c.w, H = c.h, ow = 10, grassY = H * 0.42;
  s.Path(Fmt("M0 0H%.2fV%.2fH0z", W, grassY + 100),
         s.LinearV({{0, pal::Sky.Light(0.2)}, {1, pal::Sky.Light(0.7)}}));
  Sun(s, W * 0.8, H * 0.12, 90, ow);
  Cloud(s, W * 0.36, H * 0.285, 80, ow);
  Cloud(s, W * 0.68, H * 0.29, 66, ow);
  std::string hills = Fmt("M0 %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fV%.2fH0z", grassY - 60, W * 0.25,
                          grassY - 240, W * 0.5, grassY - 80, W * 0.78, grassY + 60, W, grassY - 140, H);
  s.Path(hills, s.LinearV({{0, pal::Green.Light(0.3)}, {1, pal::Green}}));
  s.Stroke(hills, ow);
  Tree(s, W * 0.12, grassY - 40, 230, ow);
  Tree(s, W * 0.9, grassY - 20, 190, ow, pal::Leaf.Light(0.1));
  std::string grass =
      Fmt("M0 %.2fQ%.2f %.2f %.2f %.2fV%.2fH0z", grassY + 60, W / 2, grassY + 20, W, grassY + 60, H);
  s.Path(grass, s.LinearV({{0, pal::Green.Light(0.15)}, {1, pal::Leaf}}));
  s.Stroke(grass, ow);
  for (int i = 0; i < 7; i++)
    Flower(s, W * (0.06 + 0.15 * i), grassY + 120 + 40 * (i % 2), 22, i % 2 ? pal::Pink : pal::White,
           ow * 0.5);
  // The blanket.
  double by = H * 0.55;
  std::string blanket = Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fL%.2f %.2fz", W * 0.08, by, W * 0.92, by, W * 1.04,
                            H + 20, W * -0.04, H + 20);
  s.Path(blanket, pal::White);
  s.BeginClip(blanket);
  for (double x = 0; x < W; x += 120) s.Path(Fmt("M%.2f %.2fh60v%.2fh-60z", x, by, H), pal::Red.Alpha(0.55));
  for (double y = by; y < H; y += 120) s.Path(Fmt("M0 %.2fh%.2fv60h%.2fz", y, W, -W), pal::Red.Alpha(0.55));
  s.End();
  s.Stroke(blanket, ow);
  return {s.Done()};
}

GenOut Party(const GenCtx& c) {
  Svg s(c.w, c.h);
  const double W = c.w, H = c.h, ow = 10, tableY = H * 0.46;
  s.Path(Fmt("M0 0H%.2fV%.2fH0z", W, tableY), s.LinearV({{0, pal::Purple.Light(0.45)}, {1, pal::Lilac}}));
  for (int i = 0; i < 60; i++) {
    double x = W * Hash(i, 19), y = tableY * Hash(i, 20);
    const Col cs[] = {pal::Gold, pal::Pink, pal::Sky, pal::White};
    s.Path(Circle(x, y, 8 + 6 * Hash(i, 21)), cs[i % 4].Alpha(0.55));
  }
  Bunting(s, -20, W + 20, H * 0.07, 60, 80, ow);
  Bunting(s, -20, W + 20, H * 0.16, 40, 64, ow);
  WallBalloon(s, W * 0.1, H * 0.3, 80, pal::Rose, ow);
  WallBalloon(s, W * 0.22, H * 0.36, 66, pal::Gold, ow);
  WallBalloon(s, W * 0.88, H * 0.3, 80, pal::Sky, ow);
  WallBalloon(s, W * 0.76, H * 0.37, 64, pal::Lime, ow);
  // A gift box on the table edge.
  s.Soft(RoundRect(W * 0.78, tableY - 150, 170, 150, 16), pal::Sky, ow);
  s.Path(Fmt("M%.2f %.2fh34v150h-34z", W * 0.78 + 68, tableY - 150), pal::Rose, Svg::Css(pal::Ink), ow * 0.6);
  Table(s, W, H, tableY, pal::Wood, ow, true, pal::Pink);
  return {s.Done()};
}

GenOut Menu(const GenCtx& c) {
  Svg s(c.w, c.h);
  const double W = c.w, H = c.h, ow = 10;
  s.Path(Fmt("M0 0H%.2fV%.2fH0z", W, H),
         s.LinearV({{0, pal::Sky.Light(0.1)}, {0.6, pal::Sky.Light(0.6)}, {1, pal::Pink.Light(0.6)}}));
  for (int i = 0; i < 16; i++) {
    double a0 = i * M_PI / 8, a1 = a0 + M_PI / 16, cx = W / 2, cy = H * 0.42, r = H;
    s.Path(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", cx, cy, cx + std::cos(a0) * r, cy + std::sin(a0) * r,
               cx + std::cos(a1) * r, cy + std::sin(a1) * r),
           Col{1, 1, 1, 0.14});
  }
  Cloud(s, W * 0.14, H * 0.29, 90, ow);
  Cloud(s, W * 0.88, H * 0.3, 90, ow);
  std::string hills = Fmt("M0 %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fV%.2fH0z", H * 0.5, W * 0.3,
                          H * 0.42, W * 0.55, H * 0.49, W * 0.8, H * 0.54, W, H * 0.45, H);
  s.Path(hills, s.LinearV({{0, pal::Green.Light(0.35)}, {1, pal::Green}}));
  s.Stroke(hills, ow);
  Tree(s, W * 0.08, H * 0.5, 160, ow);
  Tree(s, W * 0.93, H * 0.47, 140, ow, pal::Leaf.Light(0.1));
  for (int i = 0; i < 6; i++)
    Flower(s, W * (0.1 + 0.16 * i), H * (0.53 + 0.015 * (i % 2)), 20, i % 2 ? pal::Pink : pal::Yellow,
           ow * 0.5);
  Table(s, W, H, H * 0.57, pal::Wood, ow, true, pal::Purple.Light(0.3));
  // An embroidered lace band across the cloth, so that the stretch between the box and the PLAY
  // button of a tall phone is not an empty check; on shorter screens it runs behind the button.
  const double by = H * 0.655, bh = 130, bx = W * 0.05, bw = W * 0.9;
  std::string lace = Fmt("M%.2f %.2fh%.2fv%.2fh%.2fz", bx, by, bw, bh, -bw);
  for (double x = bx + 20; x < bx + bw; x += 40) lace += Circle(x, by, 16) + Circle(x, by + bh, 16);
  s.Path(lace, Col{1, 1, 1, 0.6});
  s.Line(Fmt("M%.2f %.2fh%.2fM%.2f %.2fh%.2f", bx, by + 18, bw, bx, by + bh - 18, bw),
         pal::Purple.Light(0.45).Alpha(0.8), 5);
  for (int i = 0; i < 7; i++) {
    double x = bx + bw * (i + 0.5) / 7, y = by + bh / 2;
    if (i % 2)
      Flower(s, x, y, 24, pal::Yellow, ow * 0.5);
    else
      s.Soft(Heart(x, y + 4, 62), pal::Pink, ow * 0.5, false);
  }
  return {s.Done()};
}

GenOut Loading(const GenCtx& c) {
  Svg s(c.w, c.h);
  const double W = c.w, H = c.h;
  s.Path(Fmt("M0 0H%.2fV%.2fH0z", W, H),
         s.Radial({{0, pal::Purple.Light(0.55)}, {0.6, pal::Purple.Light(0.2)}, {1, pal::Purple}}, 0.5, 0.45,
                  0.75));
  // Stars, hearts and dots take turns, 14, 13 and 13 of them. They have no outline and little
  // opacity, so they stay a quiet pattern even where they overlap.
  for (int i = 0; i < 40; i++) {
    double x = W * Hash(i, 22), y = H * Hash(i, 23);
    if (i % 3 == 0)
      s.Path(Star(x, y, 26, 11, 5, 4), Col{1, 1, 1, 0.3});
    else if (i % 3 == 1)
      s.Path(Heart(x, y, 40), Col{1, 0.8, 0.95, 0.3});
    else
      s.Path(Circle(x, y, 14), Col{1, 1, 1, 0.25});
  }
  return {s.Done()};
}

GenOut Intro(const GenCtx& c) {
  Svg s(c.w, c.h);
  // ground lies 19% of the height above the bottom edge. The hills, house, trees, grass, path and
  // flowers are all placed from it, so changing the fraction moves them together, while the sun
  // and clouds stay.
  const double W = c.w, H = c.h, ow = 10, ground = H * (1 - 0.19);
  s.Path(Fmt("M0 0H%.2fV%.2fH0z", W, ground),
         s.LinearV({{0, pal::Sky.Dark(0.05)}, {0.6, pal::Sky.Light(0.45)}, {1, pal::Pink.Light(0.6)}}));
  Sun(s, W * 0.78, H * 0.2, 110, ow);
  Cloud(s, W * 0.2, H * 0.14, 120, ow);
  Cloud(s, W * 0.55, H * 0.3, 90, ow);
  Cloud(s, W * 0.92, H * 0.42, 80, ow);
  // The pale far range is drawn before the stronger green near one. Both reach 10 below ground,
  // and the grass later starts 30 above it, so the layers overlap without a seam.
  std::string far =
      Fmt("M0 %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fV%.2fH0z", ground - 380, W * 0.25, ground - 620,
          W * 0.5, ground - 400, W * 0.75, ground - 200, W, ground - 460, ground + 10);
  s.Path(far, s.LinearV({{0, pal::Mint.Light(0.2)}, {1, pal::Mint.Dark(0.1)}}));
  s.Stroke(far, ow);
  std::string near =
      Fmt("M0 %.2fQ%.2f %.2f %.2f %.2fQ%.2f %.2f %.2f %.2fV%.2fH0z", ground - 120, W * 0.3, ground - 300,
          W * 0.6, ground - 140, W * 0.85, ground - 20, W, ground - 180, ground + 10);
  s.Path(near, s.LinearV({{0, pal::Green.Light(0.3)}, {1, pal::Green}}));
  s.Stroke(near, ow);
  // A little house on the hill, trees around.
  double hx = W * 0.18, hy = ground - 230;
  s.Soft(RoundRect(hx - 110, hy - 160, 220, 170, 16), pal::Cream, ow);
  // The eaves overhang the walls by 30 on each side and come 10 below the wall's top, which hides
  // that edge.
  s.Soft(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", hx - 140, hy - 150, hx, hy - 290, hx + 140, hy - 150),
         pal::Red, ow);
  s.Soft(RoundRect(hx - 30, hy - 90, 60, 100, 24), pal::Wood, ow * 0.8);
  s.Soft(RoundRect(hx + 45, hy - 130, 46, 46, 8), pal::Sky, ow * 0.8);
  Tree(s, W * 0.42, ground - 150, 200, ow);
  Tree(s, W * 0.9, ground - 60, 240, ow, pal::Leaf.Light(0.1));
  // The ground the mascot walks on: grass, then a path band along the walk line.
  s.Path(Fmt("M0 %.2fH%.2fV%.2fH0z", ground - 30, W, H),
         s.LinearV({{0, pal::Green}, {1, pal::Leaf.Dark(0.1)}}));
  s.Line(Fmt("M0 %.2fH%.2f", ground - 30, W), pal::Ink, ow);
  std::string path = Fmt("M0 %.2fH%.2fV%.2fH0z", ground - 10, W, ground + 110);
  s.Path(path, s.LinearV({{0, pal::Tan.Light(0.2)}, {1, pal::Tan.Dark(0.1)}}));
  // Only the long edges are inked, so no line closes the path at the left and right of the
  // picture.
  s.Line(Fmt("M0 %.2fH%.2fM0 %.2fH%.2f", ground - 10, W, ground + 110, W), pal::Ink, ow * 0.8);
  for (int i = 0; i < 10; i++)
    Flower(s, W * (0.05 + 0.1 * i), ground + 200 + 50 * (i % 2), 24, i % 2 ? pal::Pink : pal::White,
           ow * 0.5);
  return {s.Done()};
}

// The map: a meadow climbing from a little town at the bottom (home) past a school, a park
// with a pond (picnic) up to a party tent, with a sandy path winding through the sixteen level
// nodes. The node positions are the map screen's, in fractions of the picture from its lower
// left.
const double MapNodes[16][2] = {{0.486, 0.080}, {0.569, 0.161}, {0.439, 0.231}, {0.276, 0.276},
                                {0.336, 0.352}, {0.500, 0.393}, {0.662, 0.437}, {0.662, 0.530},
                                {0.503, 0.574}, {0.342, 0.607}, {0.346, 0.674}, {0.519, 0.706},
                                {0.664, 0.748}, {0.501, 0.793}, {0.326, 0.820}, {0.421, 0.861}};

GenOut Map(const GenCtx& c) {
  Svg s(c.w, c.h);
  const double W = c.w, H = c.h, ow = 10;
  auto X = [&](int i) { return MapNodes[i][0] * W; };
  auto Y = [&](int i) { return (1 - MapNodes[i][1]) * H; };
  // The ground changes colour with the zones, from the top: party lilac, picnic green, school
  // sand, home mint; the sky above.
  s.Path(Fmt("M0 0H%.2fV%.2fH0z", W, H), s.LinearV({{0, pal::Lilac.Light(0.3)},
                                                    {0.14, pal::Lilac.Light(0.45)},
                                                    {0.3, pal::Pink.Light(0.7)},
                                                    {0.38, pal::Green.Light(0.45)},
                                                    {0.48, pal::Green.Light(0.35)},
                                                    {0.56, pal::Tan.Light(0.45)},
                                                    {0.7, pal::Tan.Light(0.55)},
                                                    {0.78, pal::Mint.Light(0.45)},
                                                    {1, pal::Mint.Light(0.3)}}));
  s.Path(Fmt("M0 %.2fQ%.2f %.2f %.2f %.2fV0H0z", H * 0.13, W / 2, H * 0.09, W, H * 0.13),
         s.LinearV({{0, pal::Purple.Light(0.5)}, {1, pal::Pink.Light(0.55)}}));
  s.Line(Fmt("M0 %.2fQ%.2f %.2f %.2f %.2f", H * 0.13, W / 2, H * 0.09, W, H * 0.13), pal::Ink.Alpha(0.4), ow);
  Cloud(s, W * 0.18, H * 0.04, 80, ow);
  Cloud(s, W * 0.82, H * 0.07, 70, ow);
  // Party: a striped tent and balloons near the top nodes; a 3:4 tablet shows this picture from
  // an eighth down, so the tent stands low enough for its flag to stay whole there.
  double tx = W * 0.86, ty = H * 0.19 + 80;
  std::string tent =
      Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", tx - 120, ty + 60, tx, ty - 160, tx + 120, ty + 60);
  s.Path(tent, pal::White);
  s.BeginClip(tent);
  for (int i = 0; i < 6; i += 2)
    s.Path(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", tx, ty - 160, tx - 120 + i * 40, ty + 60, tx - 80 + i * 40,
               ty + 60),
           pal::Rose);
  s.End();
  s.Stroke(tent, ow);
  s.Path(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", tx, ty - 160, tx, ty - 220, tx + 50, ty - 195), pal::Gold,
         Svg::Css(pal::Ink), ow * 0.6);
  Balloon(s, W * 0.12, H * 0.2, 48, pal::Gold, ow * 0.8);
  Balloon(s, W * 0.2, H * 0.16, 40, pal::Sky, ow * 0.8);
  // Picnic: trees and a pond.
  s.Soft(Ellipse(W * 0.82, H * 0.4, 130, 60), pal::Sky, ow);
  s.Path(Ellipse(W * 0.78, H * 0.39, 40, 10), Col{1, 1, 1, 0.6});
  Tree(s, W * 0.12, H * 0.37, 140, ow);
  Tree(s, W * 0.86, H * 0.3, 120, ow, pal::Leaf.Light(0.1));
  Tree(s, W * 0.18, H * 0.47, 110, ow, pal::Leaf.Light(0.2));
  // School: a building with a bell tower.
  double sx = W * 0.14, sy = H * 0.62;
  s.Soft(RoundRect(sx - 110, sy - 130, 220, 140, 12), pal::Red.Light(0.35), ow);
  s.Soft(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", sx - 130, sy - 125, sx, sy - 230, sx + 130, sy - 125),
         pal::Navy.Light(0.2), ow);
  s.Soft(RoundRect(sx - 26, sy - 70, 52, 80, 18), pal::Wood, ow * 0.8);
  for (int i = 0; i < 2; i++) s.Soft(RoundRect(sx + (i ? 44 : -88), sy - 105, 44, 40, 6), pal::Sky, ow * 0.7);
  s.Soft(Circle(sx, sy - 170, 22), pal::Gold, ow * 0.7);
  Tree(s, W * 0.88, H * 0.58, 120, ow);
  // Home: a few houses at the bottom.
  const Col roofs[] = {pal::Orange, pal::Purple.Light(0.2), pal::Teal};
  for (int i = 0; i < 3; i++) {
    double hx = W * (0.12 + 0.12 * i) + (i == 2 ? W * 0.58 : 0), hy = H * (0.93 - 0.05 * (i % 2));
    s.Soft(RoundRect(hx - 70, hy - 90, 140, 100, 10), pal::Cream, ow);
    s.Soft(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", hx - 90, hy - 85, hx, hy - 170, hx + 90, hy - 85), roofs[i],
           ow);
    s.Soft(RoundRect(hx - 20, hy - 50, 40, 60, 14), pal::Wood, ow * 0.7);
  }
  Tree(s, W * 0.84, H * 0.86, 110, ow);
  for (int i = 0; i < 18; i++) {
    double x = W * (0.05 + 0.9 * Hash(i, 24)), y = H * (0.2 + 0.75 * Hash(i, 25));
    bool nearPath = false;
    for (int k = 0; k < 16; k++) nearPath |= std::hypot(x - X(k), y - Y(k)) < 170;
    if (!nearPath) Flower(s, x, y, 20, i % 2 ? pal::Pink : pal::White, ow * 0.45);
  }
  // The path, from below the first node to above the last.
  std::vector<double> pts = {X(0) - 40, H + 40};
  for (int i = 0; i < 16; i++) pts.push_back(X(i)), pts.push_back(Y(i));
  pts.push_back(X(15) + 60), pts.push_back(Y(15) - 160);
  std::string path = OpenSmooth(pts);
  s.Line(path, pal::Ink, 104);
  s.Line(path, pal::Tan.Light(0.15), 84);
  s.Line(path, pal::Tan.Light(0.45), 30);
  // A flag at the end of the path.
  double fx = X(15) + 60, fy = Y(15) - 160;
  s.Line(Fmt("M%.2f %.2fV%.2f", fx, fy, fy - 130), pal::Ink, 10);
  s.Soft(Fmt("M%.2f %.2fL%.2f %.2fL%.2f %.2fz", fx, fy - 130, fx + 90, fy - 105, fx, fy - 80), pal::Rose,
         ow * 0.7);
  return {s.Done()};
}

}  // namespace

// The scene functions are private to this file and are reached only through these names. Nothing
// is drawn here. An entry already in the map under one of the names is replaced, and other entries
// are left alone.
void AddSceneGenerators(std::map<std::string, Generator>& g) {
  g["bg_home"] = Home;
  g["bg_school"] = School;
  g["bg_picnic"] = Picnic;
  g["bg_party"] = Party;
  g["bg_menu"] = Menu;
  g["bg_loading"] = Loading;
  g["bg_intro"] = Intro;
  g["bg_map"] = Map;
}

}  // namespace bake::art
