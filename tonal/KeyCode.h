#pragma once
// menc::KeyCode: operations on a signed 16-bit key code, key index + 16 * mode.
//
// The key index (bits 0-3) is the key signature 1..15, index - 8 sharps
// (negative: flats); 8 has no accidentals. The mode (code >> 4) is 1 major,
// 2 dorian, 3 phrygian, 4 lydian, 5 mixolydian, 6 minor, 7 locrian, 0 none.
// Code 0 is no key; 128 (mode 8, index 0) is any key, whose tonic is the
// wildcard spelling 63.
#include <cstdint>

namespace prim
{
class String;
}

namespace menc
{
struct KeyCode
{
  static constexpr std::int16_t NoKey = 0;
  static constexpr std::int16_t AnyKey = 128;
  static constexpr int AnyMode = 8;

  enum Mode
  {
    NoMode = 0,
    Ionian = 1,
    Dorian = 2,
    Phrygian = 3,
    Lydian = 4,
    Mixolydian = 5,
    Aeolian = 6,
    Locrian = 7
  };

  // index + 16 * mode, cut to 16 bits.
  static constexpr std::int16_t make(int index, int mode) noexcept
  {
    return std::int16_t(std::uint16_t(std::uint32_t(index) + 16u * std::uint32_t(mode)));
  }

  static constexpr int getIndex(int code) noexcept { return int(std::uint32_t(code) & 15u); }

  // The 16-bit code divided by 16, rounding down, so the sign is kept.
  static constexpr int getMode(int code) noexcept
  {
    const int c = std::int16_t(std::uint16_t(std::uint32_t(code)));
    return c >= 0 ? c / 16 : -((-c + 15) / 16);
  }

  // Sharps of the key signature, flats negative: the key index minus 8.
  static constexpr int getSharps(int code) noexcept { return getIndex(code) - 8; }

  // The class a mode belongs to: 0 for no mode and any mode (0 and 8), 6 for
  // the minor-like modes (dorian, phrygian, aeolian, locrian), 1 for the rest.
  static constexpr int getModeClass(int mode) noexcept
  {
    if (mode == NoMode || mode == AnyMode)
      return 0;
    if (mode == Dorian || mode == Phrygian || mode == Aeolian || mode == Locrian)
      return 6;
    return 1;
  }

  // i + 1 for a list position 0..14, else 0.
  static constexpr std::int16_t fromIndex(int i) noexcept { return i >= 0 && i <= 14 ? std::int16_t(i + 1) : 0; }

  // The spelling of the major tonic of a key index 1..15; -1 outside.
  static int majorTonic(int index) noexcept;

  // The tonic spelling of a key code: 63 for any key, -1 without an index or
  // a mode 1..7.
  static int getTonic(int code) noexcept;

  // The key code of a tonic spelling in a mode: 128 for tonic 63 in mode 8,
  // 0 when the key needs more than seven accidentals or the input is not a
  // key.
  static std::int16_t fromTonic(int spelling, int mode) noexcept;

  // Major and mixolydian keys: the tonic a minor third down in minor; any
  // other key: a minor third up in major. 0 for no key.
  static std::int16_t getRelativeKey(int code) noexcept;

  static constexpr bool isMajorKey(int code, bool alsoMixolydian = false) noexcept
  {
    return getMode(code) == Ionian || (alsoMixolydian && getMode(code) == Mixolydian);
  }
  static constexpr bool isMinorKey(int code, bool alsoDorian = false) noexcept
  {
    return getMode(code) == Aeolian || (alsoDorian && getMode(code) == Dorian);
  }

  // The key's name: formatName of its tonic and mode ("" for no key).
  static prim::String toString(int code, int style);
  // The name of a tonic spelling in a mode. The style is compared as a whole:
  // 4 words ("F#-minor", "C-?" without a mode), 2 symbols ("F#", "f#" for
  // minor, "Ddor"), anything else letters ("F#M", "F#m"). No tonic: "".
  static prim::String formatName(int tonic, int mode, int style);
  // "major" .. "locrian" when the style's low four bits are 4, else "M" ..
  // "loc"; "*" for mode 8; the empty text for any other mode.
  static prim::String modeName(int mode, int style);
};

// The signed number of sharps of a key index (negative for flats).
constexpr int keySignatureOffset(int index) noexcept
{
  return int(std::int16_t(std::uint16_t(std::uint32_t(index)))) - 8;
}

// A spelling against the signature of a key code's index: 1 lowered, 2 as
// the signature has it (diatonic), 3 raised. A double flat is always lowered
// and a double sharp always raised; no spelling, no index or a spelling that
// is not a pitch name gives 2.
int classifyDegreeAlteration(int spelling, int keyCode) noexcept;
} // namespace menc
