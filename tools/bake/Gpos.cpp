/*
 * Reads pair kerning straight from the raw table bytes. The constructor takes ownership of the
 * bytes and runs Parse once, which walks from script to language system to features to lookups and
 * keeps just the offset and format of each pair subtable. Get then decodes values on demand,
 * finding the left glyph through CoverageIndex and the right one through a sorted pair list or
 * ClassOf. Reads go through U16, and nothing changes after construction, so the stored offsets
 * stay good for the object's lifetime.
 */
#include "Gpos.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace bake {

namespace {

// Packs four characters big-endian, as U32 reads them from the table, so "kern" becomes
// 0x6B65726E. The array length of 5 counts the terminating NUL; the uint8_t casts keep a negative
// char from spreading its sign bits.
constexpr uint32_t Tag(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint8_t(s[3]);
}

constexpr uint16_t PairAdjustment = 2;
constexpr uint16_t Extension = 9;
constexpr uint16_t XAdvanceBit = 0x0004;
constexpr uint16_t NoFeature = 0xFFFF;

// Bytes of a value record of the given format: one 16-bit field per bit set.
uint32_t ValueSize(uint16_t format) { return 2 * std::popcount(format); }

// Offset of XAdvance inside a value record (it follows XPlacement and YPlacement when present).
uint32_t XAdvanceOffset(uint16_t format) { return 2 * std::popcount(uint16_t(format & 0x0003)); }

}  // namespace

// Parse can fail after it has already stored some lookups, so they are dropped here and Get
// returns 0 for every pair of a rejected table.
GposKerning::GposKerning(std::vector<uint8_t> table) : t_(std::move(table)) {
  valid_ = Parse();
  if (!valid_) lookups_.clear();
}

// Every read is bounds-checked: past the end reads as 0, so a damaged table cannot crash.
uint16_t GposKerning::U16(uint32_t at) const {
  if (size_t(at) + 2 > t_.size()) return 0;
  return uint16_t(t_[at] << 8 | t_[at + 1]);
}

uint32_t GposKerning::U32(uint32_t at) const { return uint32_t(U16(at)) << 16 | U16(at + 2); }

bool GposKerning::Parse() {
  if (t_.size() < 10 || U16(0) != 1) return false;
  const uint32_t scriptList = U16(4), featureList = U16(6), lookupList = U16(8);

  // The script whose features apply: Latin, else the default script.
  uint32_t script = 0;
  // The whole script list is searched for Latin before the default script is tried, so their order
  // in the table does not matter. Zero can mean "not found" because the table's header sits there.
  for (uint32_t want : {Tag("latn"), Tag("DFLT")}) {
    for (uint16_t i = 0, n = U16(scriptList); i < n && !script; i++)
      if (U32(scriptList + 2 + 6 * i) == want) script = scriptList + U16(scriptList + 6 + 6 * i);
    if (script) break;
  }
  if (!script) return false;
  // Its default language system, else its first one.
  uint32_t langSys = U16(script) ? script + U16(script) : U16(script + 2) ? script + U16(script + 8) : 0;
  if (!langSys) return false;

  // The lookups of its 'kern' features, in lookup-list order.
  std::vector<uint16_t> features;
  // The required feature is stored apart from the ordinary list, with 0xFFFF for none. It still
  // has to pass the tag test below.
  if (U16(langSys + 2) != NoFeature) features.push_back(U16(langSys + 2));
  for (uint16_t i = 0, n = U16(langSys + 4); i < n; i++) features.push_back(U16(langSys + 6 + 2 * i));
  std::vector<uint16_t> lookupIndices;
  for (uint16_t f : features) {
    if (f >= U16(featureList)) return false;
    if (U32(featureList + 2 + 6 * f) != Tag("kern")) continue;
    const uint32_t feature = featureList + U16(featureList + 6 + 6 * f);
    for (uint16_t i = 0, n = U16(feature + 2); i < n; i++) lookupIndices.push_back(U16(feature + 4 + 2 * i));
  }
  // Several features may name the same lookup, and Get would add its value once per entry. Indices
  // 7, 3, 7 become 3, 7.
  std::sort(lookupIndices.begin(), lookupIndices.end());
  lookupIndices.erase(std::unique(lookupIndices.begin(), lookupIndices.end()), lookupIndices.end());

  for (uint16_t li : lookupIndices) {
    if (li >= U16(lookupList)) return false;
    const uint32_t lookup = lookupList + U16(lookupList + 2 + 2 * li);
    const uint16_t type = U16(lookup);
    std::vector<Subtable> subs;
    for (uint16_t i = 0, n = U16(lookup + 4); i < n; i++) {
      uint32_t sub = lookup + U16(lookup + 6 + 2 * i);
      uint16_t subType = type;
      // An extension subtable wraps the real one: its type is at +2 and a 32-bit offset, counted
      // from the wrapper itself, at +4. The type must be read before sub moves.
      if (type == Extension) {
        subType = U16(sub + 2);
        sub += U32(sub + 4);
      }
      if (subType != PairAdjustment) continue;
      if (sub >= t_.size()) return false;
      subs.push_back({sub, U16(sub)});
    }
    // A table without pair lookups still parses as valid, and its pairs all get 0.
    if (!subs.empty()) lookups_.push_back(std::move(subs));
  }
  return true;
}

int GposKerning::Get(uint16_t left, uint16_t right) const {
  int total = 0;
  for (const auto& lookup : lookups_) {
    for (const Subtable& s : lookup) {
      int value = 0;
      bool applies = s.format == 1   ? PairFormat1(s.offset, left, right, value)
                     : s.format == 2 ? PairFormat2(s.offset, left, right, value)
                                     : false;
      // A subtable that applies ends the search in this lookup even when its value is 0, so a zero
      // entry can shield a pair from a later class-based subtable.
      if (!applies) continue;
      total += value;
      break;
    }
  }
  return total;
}

// Format 1: a list of second glyphs (sorted) per covered first glyph.
bool GposKerning::PairFormat1(uint32_t sub, uint16_t left, uint16_t right, int& value) const {
  const int cov = CoverageIndex(sub + U16(sub + 2), left);
  // The coverage index selects the pair set, so it must be below the pair set count.
  if (cov < 0 || cov >= U16(sub + 8)) return false;
  const uint16_t vf1 = U16(sub + 4), vf2 = U16(sub + 6);
  const uint32_t pairSet = sub + U16(sub + 10 + 2 * cov);
  const uint32_t recSize = 2 + ValueSize(vf1) + ValueSize(vf2);
  // Signed bounds let an empty set start with hi at -1 and skip the loop.
  int lo = 0, hi = int(U16(pairSet)) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    // Each record is the second glyph followed by both value records. With formats 4 and 0 a
    // record takes 4 bytes, so record 3 starts 14 bytes into the pair set and its advance is at
    // 16.
    const uint32_t rec = pairSet + 2 + mid * recSize;
    const uint16_t second = U16(rec);
    if (second < right)
      lo = mid + 1;
    else if (second > right)
      hi = mid - 1;
    else {
      // The field is signed: 0xFFCE reads as -50.
      value = (vf1 & XAdvanceBit) ? int16_t(U16(rec + 2 + XAdvanceOffset(vf1))) : 0;
      return true;
    }
  }
  return false;
}

// Format 2: a matrix of values by the class of each glyph of the pair.
bool GposKerning::PairFormat2(uint32_t sub, uint16_t left, uint16_t right, int& value) const {
  // Coverage only gates the first glyph here; the row comes from its class, which may be 0.
  if (CoverageIndex(sub + U16(sub + 2), left) < 0) return false;
  const uint16_t vf1 = U16(sub + 4), vf2 = U16(sub + 6);
  const uint16_t class1Count = U16(sub + 12), class2Count = U16(sub + 14);
  const int c1 = ClassOf(sub + U16(sub + 8), left), c2 = ClassOf(sub + U16(sub + 10), right);
  if (c1 >= class1Count || c2 >= class2Count) return false;
  const uint32_t recSize = ValueSize(vf1) + ValueSize(vf2);
  // Rows are first classes, columns second classes. With 10 columns and 2-byte records, classes 2
  // and 3 give cell 23, at sub + 62.
  const uint32_t rec = sub + 16 + (uint32_t(c1) * class2Count + c2) * recSize;
  value = (vf1 & XAdvanceBit) ? int16_t(U16(rec + XAdvanceOffset(vf1))) : 0;
  return true;
}

// Index of `glyph` in a coverage table, or -1.
int GposKerning::CoverageIndex(uint32_t coverage, uint16_t glyph) const {
  const uint16_t format = U16(coverage), count = U16(coverage + 2);
  int lo = 0, hi = int(count) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (format == 1) {
      const uint16_t g = U16(coverage + 4 + 2 * mid);
      if (g == glyph) return mid;
      if (g < glyph)
        lo = mid + 1;
      else
        hi = mid - 1;
    } else if (format == 2) {
      // Each range holds its first glyph, last glyph and the index of the first. A range 10 to 14
      // starting at index 5 gives glyph 12 index 7.
      const uint32_t range = coverage + 4 + 6 * mid;
      const uint16_t start = U16(range), end = U16(range + 2);
      if (glyph < start)
        hi = mid - 1;
      else if (glyph > end)
        lo = mid + 1;
      else
        return U16(range + 4) + (glyph - start);
    } else {
      return -1;
    }
  }
  return -1;
}

// Class of `glyph` in a class definition table; glyphs it does not list are class 0.
int GposKerning::ClassOf(uint32_t classDef, uint16_t glyph) const {
  const uint16_t format = U16(classDef);
  if (format == 1) {
    const uint16_t start = U16(classDef + 2), count = U16(classDef + 4);
    // The array covers consecutive glyphs from start: with start 20 and count 5, glyph 22 reads
    // the third entry and glyph 25 falls to class 0.
    return glyph >= start && glyph - start < count ? U16(classDef + 6 + 2 * (glyph - start)) : 0;
  }
  if (format != 2) return 0;
  int lo = 0, hi = int(U16(classDef + 2)) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const uint32_t range = classDef + 4 + 6 * mid;
    if (glyph < U16(range))
      hi = mid - 1;
    else if (glyph > U16(range + 2))
      lo = mid + 1;
    else
      return U16(range + 4);
  }
  return 0;
}

}  // namespace bake
