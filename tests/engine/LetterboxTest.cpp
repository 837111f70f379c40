// The desktop window showing an emulated screen: where the picture lands in the window and how
// a window pixel maps back into it, so that taps land where the picture shows them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/App.h"

using namespace eng;

TEST(Letterbox, ThePicturesCornersAreTheWindowBoxsCorners) {
  struct Case {
    int ww, wh, pw, ph;
  } cases[] = {
      {506, 900, 540, 960},    // --res 540x960 in a window scaled to 900 rows
      {405, 900, 1080, 2400},  // a tall phone
      {675, 900, 1536, 2048},  // a tablet
      {1280, 1024, 540, 960},  // a wide window: bars left and right
      {540, 1200, 540, 960},   // a tall window: bars above and below
      {540, 960, 540, 960},    // no scaling
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ww << "x" << c.wh << " showing " << c.pw << "x" << c.ph);
    Rect box = App::LetterboxRect(c.ww, c.wh, c.pw, c.ph);

    // On whole pixels, inside the window, centred, as large as fits and of the picture's shape.
    for (float v : {box.x, box.y, box.w, box.h}) EXPECT_EQ(v, std::round(v));
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.XMax(), float(c.ww));
    EXPECT_LE(box.YMax(), float(c.wh));
    EXPECT_LE(std::fabs(box.x - (float(c.ww) - box.XMax())), 1);
    EXPECT_LE(std::fabs(box.y - (float(c.wh) - box.YMax())), 1);
    EXPECT_TRUE(box.w == float(c.ww) || box.h == float(c.wh));
    EXPECT_NEAR(box.w / box.h, float(c.pw) / float(c.ph), 1.0f / std::fmin(box.w, box.h));

    // A tap on each corner of the box is on that corner of the picture.
    struct Corner {
      Vec2 window, picture;
    } corners[] = {
        {{box.x, box.y}, {0, 0}},
        {{box.XMax(), box.y}, {float(c.pw), 0}},
        {{box.x, box.YMax()}, {0, float(c.ph)}},
        {{box.XMax(), box.YMax()}, {float(c.pw), float(c.ph)}},
        {box.Center(), {c.pw / 2.0f, c.ph / 2.0f}},
    };
    for (const Corner& k : corners) {
      Vec2 p = App::WindowToPicture(k.window, box, c.pw, c.ph);
      EXPECT_NEAR(p.x, k.picture.x, 1e-3f);
      EXPECT_NEAR(p.y, k.picture.y, 1e-3f);
    }
  }
}
