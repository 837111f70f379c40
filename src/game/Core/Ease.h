#pragma once
// The easing curves a tween maps its progress through. Tw::Apply evaluates them; the numeric
// values are fixed because data and the hint hand pass curves around by number.

enum class Ease {
  Linear = 0,
  OutQuad = 1,
  InQuad = 2,
  InOutQuad = 3,
  OutBack = 4,  // overshoots the end by about 10% and settles
  OutElastic = 5,
  OutBounce = 6,
  InBack = 7,  // pulls back below the start first
  OutCubic = 8,
  InOutSine = 9,
};
