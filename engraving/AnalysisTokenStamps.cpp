// The analysis token on the theory line: which notation its style asks
// for, the answer boxes of empty entries, its colour and the search
// highlight; and the sonority numbers above the top staff.
#include "services/TypefaceTable.h"
#include "text/TextLayout.h"
#include "engraving/EngravingSupport.h"
#include "engraving/TheoryLine.h"
#include "graph/MarkupToken.h"
#include "primitives/Shapes.h"

#include <cmath>

namespace modern
{
using prim::planar::Affine;
using prim::planar::Vector;

void engraveAnalysisToken(graph::AnalysisToken* token, Stamp& stamp, EngravingContext& context)
{
  if (token == nullptr || context.house == nullptr || context.staff == nullptr)
    return;
  const House& house = *context.house;
  StaffEngravingState& staff = *context.staff;
  TypefaceTable* font = context.typefaces;
  const int style = token->style != 0 ? token->style : house.theoryLineDisplayStyle;
  const menc::TheoryLineEntry& entry = token->getDisplayedEntry();
  if (style == NoSymbols || (entry.getInactive() & menc::TheoryLineEntry::Silent) != 0)
    return;

  // Graphic 0 is kept for the highlight, painted behind the text.
  const prim::count first = stamp.graphics.n();
  stamp.addGraphic();
  double penY = 0;
  bool colour = true;

  if (style == FiguredBass || style == FiguredBassOverRomanNumerals)
  {
    const bool author = style == FiguredBassOverRomanNumerals && token->role == 2;
    engraveFiguredBass(author ? token->getAuthorEntry() : entry, stamp, font, 0.25);
    penY = -4.75;
  }

  const bool empty = isEntryEmptyForStyle(entry, style);
  const bool numerals = style == RomanNumerals || style == FiguredBassOverRomanNumerals || style == HarmonicFunction;
  if (empty)
  {
    if (token->role == 2)
    {
      if (token->analysisLocked)
      {
        if (!house.inStudentRole)
        {
          engraveEmptyEntryBox(stamp, false, 0, penY);
          colour = false;
        }
      }
      else if (entry.getText().isNotEmpty())
        engraveEntryText(entry.getText().juceString(), style, stamp, font);
      else
      {
        engraveEmptyEntryBox(stamp, true, 0, penY);
        colour = false;
      }
    }
    else if (house.showAllAnalysisSymbols)
    {
      engraveEmptyEntryBox(stamp, true, 0, penY);
      colour = false;
    }
  }
  else if (entry.getRedundant() == 2 && !house.showAllAnalysisSymbols)
    colour = style == FiguredBassOverRomanNumerals;
  else
    switch (style)
    {
    case RomanNumerals:
    case FiguredBassOverRomanNumerals:
    case HarmonicFunction:
    {
      if (entry.isDirect())
        staff.currentKey = entry.getKey();
      engraveRomanNumeralEntry(entry, staff, stamp, font, 0, penY, house.showAllAnalysisSymbols);
      if (entry.isPivot())
        staff.currentKey = entry.getSecondaryKeyCode();
      if ((token->flags & 1) != 0 && entry.getChordType().isEmpty() && entry.getText().isEmpty())
        engraveEmptyEntryBox(stamp, true, 0, penY);
      const int f = entry.getChordFunction();
      if (style == HarmonicFunction && f != 0 &&
          (entry.isDirect() || entry.isPivot() || f != staff.lastHarmonicFunction))
      {
        prim::count from = stamp.graphics.n();
        const Box b = stamp.bounds(Affine());
        engraveHarmonicFunction(entry, f, stamp, font, b.IsEmpty() ? 0.0 : b.Bottom());
        centerGraphicsFrom(stamp, from);
        staff.lastHarmonicFunction = prim::int16(f);
      }
      break;
    }
    case FiguredBass: break;
    case ChordSymbols:
    case ChordTypes: engraveChordSymbolEntry(entry, style, stamp, font); break;
    case Intervals: engraveIntervalEntry(entry, stamp, font); break;
    case PitchNames:
    case PitchClasses:
      engravePitchEntry(entry.getPitch(), entry.getOctave(), stamp, font, style == PitchNames);
      break;
    case ScaleDegrees: engraveScaleDegreeEntry(entry, stamp, font); break;
    default: return;
    }

  if (colour)
    token->color = token->analysisLocked ? mixWithWhite(lumo::Colors::black) : house.theoryColor;
  if (empty || !numerals)
    centerTokenGraphics(stamp);
  graph::MusicNode* node = token;
  graph::MarkupToken* markup = nullptr;
  if (house.showAnalysisMarkup && graph::Node::findLinkedMarkupToken(token, markup, graph::TokenLink, graph::Forward) &&
      markup != nullptr && markup->annotation.code != 0)
    node = markup;
  // The answer boxes keep their own grey, and are pressed as the token: a
  // student opens the editor on an unanswered position by its box.
  for (prim::count k = first + 1; k < stamp.graphics.n(); ++k)
    stamp.graphics[k]->node = node;

  if (token->getProperty("Highlighted").isNotEmpty())
  {
    Box b = stamp.bounds(Affine());
    if (!b.IsEmpty())
    {
      b.Dilate(1.0);
      StampGraphic* highlight = stamp.graphics[first];
      lumo::AddRoundedBox(highlight->outline, b, 0.5);
      highlight->color = lumo::Color(255, 215, 0);
    }
  }
}

namespace
{
// The text of a sonority number is laid out at a fifteenth of its size.
constexpr double numberScale = 15.0;
} // namespace

void engraveSonorityNumber(graph::AnalysisToken* token, TypefaceTable* font, const House& house)
{
  if (token == nullptr || font == nullptr)
    return;
  graph::Node* island = token->next(graph::TokenLink, graph::Backward);
  if (island == nullptr)
    return;
  // The island grid is acyclic (the preparation checks it), so this ends.
  while (graph::Node* above = island->next(graph::InstantWiseLink, graph::Backward))
    island = above;
  const prim::int32 n = token->getSonorityNumber();
  Stamp* stamp = stampOf(island);
  if (n == -1 || stamp == nullptr)
    return;
  TextLayout layout(font, 0, house.sonorityNumberTextSize, 0.25, lumo::Colors::black, 0, 0.5);
  layout.typeset(prim::String(prim::int64(n) + 1));
  layout.breakLines();
  layout.getSize();
  lumo::Path path;
  addTextOutlines(layout, path, Vector(0, 0));
  if (path.Instructions().empty())
    return;
  const double w = path.Bounds().IsEmpty() ? 0.0 : path.Bounds().Width();
  StampGraphic* g = stamp->addGraphic();
  g->outline = std::move(path);
  const double dx = -7.5 * w, dy = sonorityNumberHeight(house);
  g->transform = Affine::Translate(Vector(std::isfinite(dx) ? dx : 0.0, std::isfinite(dy) ? dy : 0.0)) *
                 Affine::Scale(numberScale);
  g->color = house.sonorityNumberColor;
}

double sonorityNumberHeight(const House& house) { return double(house.systemTopPadding) - 1.0; }

bool isSonorityNumberGraphic(const StampGraphic& g)
{
  // Nothing else in a staff's stamp is an outline of no node drawn at this
  // scale. (Its colour is no sign: a click-through selection recolours it.)
  const Affine& t = g.transform;
  return g.node == nullptr && g.glyph == nullptr && t.a == numberScale && t.d == numberScale && t.b == 0 &&
         t.c == 0;
}
} // namespace modern
