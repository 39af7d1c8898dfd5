#pragma once
// A piece over a score written as text, with a typeface table of box glyphs,
// for the tests of the piece's typesetting and layout.
#include "services/TypefaceTable.h"
#include "engraving/Piece.h"
#include "tests/support/ScoreText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace snvtest
{
// Adds one music face (key 512) and one text face (key 0) whose glyphs are
// boxes to a typeface table; the music face is returned.
inline lumo::Typeface* addBoxFaces(TypefaceTable& table, lumo::Typeface** textFace = nullptr)
{
  lumo::Typeface* music = table.add(512);
  lumo::Typeface* text = table.add(0);
  text->height = text->ascender = 1;
  for (int code : {0xE050, 0xE062, 0xE05C, 0xE260, 0xE261, 0xE262, 0xE4E5, 0xE083, 0xE084, int('A'), int('b'),
                   int('3'), int('6'), int('7'), int('/')})
  {
    auto* glyph = new lumo::Typeface::Glyph;
    glyph->codePoint = code;
    glyph->advance = 0.5;
    glyph->AddBox(prim::planar::Box(0, 0, 0.4, 0.6), true);
    (code < 128 ? text : music)->glyphs.Add() = glyph;
  }
  if (textFace != nullptr)
    *textFace = text;
  return music;
}

// A typeface table of box faces.
struct Faces
{
  TypefaceTable table;
  lumo::Typeface* music;
  lumo::Typeface* text;

  Faces() { music = addBoxFaces(table, &text); }
};

inline std::string captured(const std::function<void()>& f)
{
  testing::internal::CaptureStdout();
  f();
  const std::string all = testing::internal::GetCapturedStdout();
  // Score text sets no stem direction per voice, so the position decides.
  std::string out, line;
  std::istringstream lines(all);
  while (std::getline(lines, line))
    if (!line.empty() && line != "Position based used..")
      out += (out.empty() ? "" : "\n") + line;
  return out;
}

struct PieceSetup
{
  Faces faces;
  modern::House house;
  modern::NotationShapeTable shapes;
  std::unique_ptr<modern::Piece> piece;

  explicit PieceSetup(const char* score)
  {
    modern::buildNotationShapes(shapes, house, faces.music);
    piece = std::make_unique<modern::Piece>(snvtest::scoreFromText(score), house, &shapes, faces.music,
                                            &faces.table);
  }

  modern::Stamp* stamp(prim::int64 row, prim::int64 instant)
  {
    return modern::stampOf(piece->ordering.island(row, instant));
  }
};
} // namespace snvtest
