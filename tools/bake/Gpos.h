#pragma once
// Pair kerning from an OpenType GPOS table: the pair-positioning lookups (type 2, also behind
// extension lookups) of the 'kern' feature of the Latin script (else the default script).
// Most web fonts carry their kerning only there, where FT_Get_Kerning does not look.
//
// Only the first glyph's x advance adjustment is read: what horizontal kerning puts in a pair
// table. Lookups of the feature add up, in lookup-list order; within a lookup the first
// subtable that covers the pair decides, as a shaper applies them.

#include <cstdint>
#include <vector>

namespace bake {

class GposKerning {
 public:
  // Parses a raw GPOS table; a malformed table gives no pairs (Valid() false).
  explicit GposKerning(std::vector<uint8_t> table);

  bool Valid() const { return valid_; }
  // Advance adjustment between two glyph indices, in font units.
  int Get(uint16_t left, uint16_t right) const;

 private:
  struct Subtable {
    uint32_t offset = 0;  // from the start of the table
    uint16_t format = 0;
  };
  std::vector<uint8_t> t_;
  std::vector<std::vector<Subtable>> lookups_;
  bool valid_ = false;

  bool Parse();
  bool PairFormat1(uint32_t sub, uint16_t left, uint16_t right, int& value) const;
  bool PairFormat2(uint32_t sub, uint16_t left, uint16_t right, int& value) const;
  int CoverageIndex(uint32_t coverage, uint16_t glyph) const;
  int ClassOf(uint32_t classDef, uint16_t glyph) const;
  uint16_t U16(uint32_t at) const;
  uint32_t U32(uint32_t at) const;
};

}  // namespace bake
