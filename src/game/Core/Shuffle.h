#pragma once
// Shuffle: the in-place shuffle that trays and mini-games share.

#include <utility>

#include "engine/Random.h"

// Shuffles `l` in place (Fisher-Yates from the end, every permutation equally likely) and
// returns it. Lists of 0 or 1 element are left as they are.
template <class List>
List& Shuffle(List& l) {
  int n = int(l.size());
  while (n >= 2) {
    int k = eng::Random::Range(0, n);
    n--;
    using std::swap;
    swap(l[n], l[k]);
  }
  return l;
}
