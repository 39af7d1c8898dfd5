#include "app/core/TypefaceTable.h"
#include "document/core/TextLayout.h"
#include "engraving/Piece.h"
#include "tests/support/ScoreText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;

// A typeface table of one music face (key 512) and one text face (key 0)
// whose glyphs are boxes.
struct Faces
{
  TypefaceTable table;
  lumo::Typeface* music;
  lumo::Typeface* text;

  Faces()
  {
    music = table.add(512);
    text = table.add(0);
    text->height = text->ascender = 1;
    for (int code : {0xE050, 0xE062, 0xE05C, 0xE260, 0xE261, 0xE262, 0xE4E5, 0xE083, 0xE084, int('A'), int('b')})
    {
      auto* glyph = new lumo::Typeface::Glyph;
      glyph->codePoint = code;
      glyph->advance = 0.5;
      glyph->AddBox(Box(0, 0, 0.4, 0.6), true);
      (code < 128 ? text : music)->glyphs.Add() = glyph;
    }
  }
};

std::string captured(const std::function<void()>& f)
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
} // namespace

TEST(Piece, PreparingKeepsEngravedStampsAndRedoesClefs)
{
  PieceSetup s("4/4 | C4 | D4 | clef:bass | E3");
  EXPECT_EQ(captured([&] { s.piece->prepareTypesetting(true); }), "");
  ASSERT_EQ(s.piece->ordering.rows, 1);
  // Find an island with a clef and one with a chord.
  modern::Stamp *clef = nullptr, *chord = nullptr;
  for (prim::int64 i = 0; i < s.piece->ordering.instantCount; ++i)
  {
    graph::Island* island = s.piece->ordering.island(0, i);
    graph::Token* first = nullptr;
    graph::Node::findLinkedToken(island, first, graph::TokenLink, graph::Forward);
    if (first != nullptr && first->kind == graph::NodeKind::ClefToken)
      clef = modern::stampOf(island);
    if (first != nullptr && first->kind == graph::NodeKind::ChordToken && chord == nullptr)
      chord = modern::stampOf(island);
  }
  ASSERT_NE(clef, nullptr);
  ASSERT_NE(chord, nullptr);
  EXPECT_FALSE(chord->needsEngraving);
  // Marks that a new engraving would not carry.
  chord->graphics[0]->selectionKey = 7;
  clef->graphics[0]->selectionKey = 7;
  chord->addOverlay();

  captured([&] { s.piece->prepareTypesetting(false); });
  EXPECT_EQ(chord->graphics[0]->selectionKey, 7) << "kept";
  EXPECT_EQ(chord->overlays.n(), 0) << "overlays are rebuilt by every layout";
  EXPECT_EQ(clef->graphics[0]->selectionKey, 0) << "an island with a clef is engraved anew";

  captured([&] { s.piece->prepareTypesetting(true); });
  EXPECT_EQ(chord->graphics[0]->selectionKey, 0);
}

TEST(Piece, MarksTheOpeningSignsAndTheBarlines)
{
  PieceSetup s("4/4 key:2 | C4 | D4 | bar | E4 | bar | F4");
  s.piece->prepareTypesetting(true);
  std::string flags;
  for (prim::int64 i = 0; i < s.piece->ordering.instantCount; ++i)
  {
    modern::InstantFlags read;
    modern::readInstantFlags(read, s.piece->ordering.island(0, i));
    flags += read.n() == 0 ? "." : std::to_string(read[0]);
  }
  // The opening clef and key repeat; the meter ends the start; each later
  // barline may break.
  EXPECT_EQ(flags.substr(0, 3), "33.");
  EXPECT_EQ(std::count(flags.begin(), flags.end(), '2'), 2) << flags;
}

TEST(Piece, Failures)
{
  {
    modern::Piece empty;
    EXPECT_EQ(captured([&] { empty.createStamps(true); }), "Typesetting objects for piece are uninitialized.");
  }
  {
    PieceSetup s("4/4 | C4 | D4");
    graph::Island* top = dynamic_cast<graph::Island*>(s.piece->graph->getTop());
    top->typesettingInfo =
        prim::CountedPointer<graph::MusicNode::TypesettingInfo>(new graph::MusicNode::TypesettingInfo);
    EXPECT_EQ(captured([&] { s.piece->createStamps(true); }),
              "Error: Non-Stamp class detected while initializing.\nWarning: Stamp not created for MusicNode.");
  }
  {
    PieceSetup s("4/4 | C4 | D4");
    graph::Island* top = dynamic_cast<graph::Island*>(s.piece->graph->getTop());
    graph::Island* last = top;
    while (graph::Island* next = dynamic_cast<graph::Island*>(last->next(graph::PartWiseLink, graph::Forward)))
      last = next;
    last->connect(top, graph::PartWiseLink, graph::Forward);
    EXPECT_EQ(captured([&] { s.piece->prepareTypesetting(true); }),
              "Error: the islands of the graph form a cycle; nothing is typeset.");
    EXPECT_FALSE(top->hasTypesettingInfo());
  }
}

TEST(Piece, TextOutlinesAreTheGlyphsScaledAndPlaced)
{
  Faces faces;
  TextLayout layout(&faces.table, 0, 144, 10, lumo::Colors::black, 0, 0.5);
  layout.typeset("Ab");
  layout.breakLines();
  layout.getSize();
  lumo::Path path;
  modern::addTextOutlines(layout, path, Vector(10, 20));
  ASSERT_EQ(path.Polygons().size(), 2u);
  const TextCharacter& b = layout.getWords()[0].characters[1];
  // The second glyph: its box scaled by 144 / 72 at its place plus the origin.
  lumo::Path expected(*b.glyph, Affine::Translate(b.position + Vector(10, 20)) * Affine::Scale(2.0));
  EXPECT_NEAR(path.Bounds().Right(), expected.Bounds().Right(), 1e-12);
  EXPECT_NEAR(path.Bounds().Top(), expected.Bounds().Top(), 1e-12);

  // A note's annotation: text outlines in the non-harmonic text colour.
  PieceSetup s("4/4 | C4");
  s.piece->prepareTypesetting(true);
  graph::Island* island = nullptr;
  graph::NoteNode* note = nullptr;
  for (graph::Island* i : s.piece->ordering.islands)
  {
    graph::ChordToken* chord = nullptr;
    if (graph::Node::findLinkedChordToken(i, chord, graph::TokenLink, graph::Forward))
    {
      island = i;
      graph::Node::findLinkedNote(chord, note, graph::NoteLink, graph::Forward);
    }
  }
  ASSERT_NE(note, nullptr);
  note->propertyRef("Annotation") = "Ab";
  captured([&] { s.piece->prepareTypesetting(true); });
  const modern::Stamp* stamp = modern::stampOf(island);
  const modern::StampGraphic* text = nullptr;
  for (const modern::StampGraphic* g : stamp->graphics)
    if (g->outline.Polygons().size() == 2 && g->glyph == nullptr && g->node == nullptr)
      text = g;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->color.red, s.house.nonHarmonicTextColor.red);
  EXPECT_EQ(text->color.green, s.house.nonHarmonicTextColor.green);
  EXPECT_NEAR(text->transform.e, 1.0, 1e-12) << "beside a notehead of column 0";
}
