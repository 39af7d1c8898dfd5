/*
 * Draws the marks that show one displayed marking in the score: colours, icons, arrows, lines and
 * a row of selector diamonds. Two entry points take the container's displayed token and branch on
 * its annotation code. engraveNonSpanningMarkupTokens adds marks that sit within a stamp;
 * engraveSpanningMarkup draws the lines, whose ends can depend on where stamps were placed, so
 * placements must be set by then. Notes and tokens are matched by one-based sonority numbers, with
 * -1 for none, and the graphics carry their token in node, which ties a drawn mark to its marking.
 */
#include "engraving/Markup.h"

#include "engraving/TheoryLine.h"
#include "graph/AnalysisToken.h"
#include "primitives/Shapes.h"
#include "tonal/Note.h"

#include <cmath>

namespace modern
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;

namespace
{
constexpr double Pi = 3.14159265358979323846;
// Size of the note pointers in staff spaces; engraveNotePointer scales its arrow by it.
constexpr double PointerSize = 0.7;

// Returns nothing, so that a void routine can log and leave in one return statement.
void invalidToken(const char* routine)
{
  prim::console.Line("ERROR: ") << routine << "() received an invalid" << " MarkupToken.";
}

// Follows the token link backwards from the chord; the result stays null without a chord or when
// no island is found.
graph::Island* islandOfChord(graph::ChordToken* chord)
{
  graph::Island* island = nullptr;
  if (chord != nullptr)
    graph::Node::findLinkedIsland(chord, island, graph::TokenLink, graph::Backward);
  return island;
}

graph::Island* islandOfNote(graph::NoteNode* note)
{
  return note != nullptr ? islandOfChord(note->getChordToken()) : nullptr;
}

// Staff positions are half spaces apart, so a signed field of 3 lies at 1.5. The note must not be
// null.
double noteY(graph::NoteNode* note) { return 0.5 * note->getSignedField(); }

// A missing chord or an offset that is not finite counts as no shift, which keeps NaN out of the
// coordinates built from it.
double chordOffset(graph::NoteNode* note)
{
  graph::ChordToken* chord = note->getChordToken();
  return chord != nullptr && std::isfinite(chord->offset) ? chord->offset : 0.0;
}

prim::int64 staffIndexOf(graph::NoteNode* note)
{
  graph::ChordToken* chord = note->getChordToken();
  return chord != nullptr ? chord->staffIndexID : 0;
}

// An index outside the list gives null, so a token with fewer notes than its code calls for draws
// less instead of reading past the end. The token itself must not be null.
graph::NoteNode* noteAt(graph::MarkupToken* token, int index)
{
  return index >= 0 && index < token->notes.size() ? token->notes[index] : nullptr;
}

// Where the stamp's own origin lands once placed; the difference of two such x values is the
// distance between stamps on one line.
Vector placedOrigin(const Stamp& stamp) { return stamp.placement * Vector(0, 0); }

// A copy of a prepared shape as a new graphic of the stamp.
StampGraphic* addShape(Stamp& stamp, const lumo::Path& shape, const Affine& transform, graph::MusicNode* node)
{
  // The shape goes into the outline unchanged and the transform stays on the graphic.
  // isMarkupSelectorGraphic inspects that transform, so baking it into the outline would change
  // what it sees.
  StampGraphic* g = stamp.addGraphic();
  g->outline.AddTransformedPath(shape, Affine());
  g->transform = transform;
  g->node = node;
  return g;
}

// Both ends belong to the range.
bool inRange(int code, int low, int high) { return code >= low && code <= high; }
} // namespace

// Levels run from 4, an error, down to 1, a comment; any other level is drawn black.
lumo::Color markupSeverityColor(int severity, const House& house)
{
  switch (severity)
  {
  case 4: return house.errorColor;
  case 3: return house.warningColor;
  case 2: return house.remarkColor;
  case 1: return house.commentColor;
  default: return lumo::Color(0, 0, 0);
  }
}

// -- Path data ---------------------------------------------------------------

bool addPathCommand(lumo::Path& path, char command, prim::Array<double>& arguments, prim::Complex<double>& current,
                    prim::Complex<double>& start, bool& closed, bool& first)
{
  // Called after each finished number, it returns false until the command has its full set of
  // arguments and then draws one segment. For "L10,5" the call after 10 does nothing and the call
  // after 5 adds the line.
  const bool relative = command >= 'a' && command <= 'z';
  const char upper = relative ? char(command - 'a' + 'A') : command;
  prim::count needed = 0;
  switch (upper)
  {
  case 'M':
  case 'L':
  case 'T': needed = 2; break;
  case 'H':
  case 'V': needed = 1; break;
  case 'C': needed = 6; break;
  case 'Q':
  case 'S': needed = 4; break;
  case 'A': needed = 7; break;
  case 'Z': needed = 0; break;
  // An unknown letter discards its arguments, so they do not pile up and get mistaken for those of
  // a later command.
  default: arguments.Clear(); return false;
  }
  if (arguments.n() != needed)
    return false;
  // Lower-case commands count from the pen, upper-case ones from the origin.
  const prim::Complex<double> base = relative ? current : prim::Complex<double>(0, 0);
  // A line or curve after a closed subpath starts a new subpath at the pen.
  auto reopen = [&]() {
    if (closed)
    {
      path.Add(lumo::Instruction(current, true));
      start = current;
      closed = false;
    }
  };
  switch (upper)
  {
  case 'M':
    // The first pair after the letter starts a subpath and further pairs are lines: "M0,0 5,5"
    // moves to the origin and draws to (5,5).
    if (first)
    {
      current = base + prim::Complex<double>(arguments[0], arguments[1]);
      path.Add(lumo::Instruction(current, true));
      start = current;
      closed = false;
    }
    else
    {
      reopen();
      current = base + prim::Complex<double>(arguments[0], arguments[1]);
      path.Add(lumo::Instruction(current, false));
    }
    break;
  case 'L':
    reopen();
    current = base + prim::Complex<double>(arguments[0], arguments[1]);
    path.Add(lumo::Instruction(current, false));
    break;
  case 'H':
    reopen();
    // One coordinate changes and the other keeps the pen's value, so the two-dimensional base is
    // not used here.
    current.x = relative ? current.x + arguments[0] : arguments[0];
    path.Add(lumo::Instruction(current, false));
    break;
  case 'V':
    reopen();
    current.y = relative ? current.y + arguments[0] : arguments[0];
    path.Add(lumo::Instruction(current, false));
    break;
  case 'C':
  {
    // Both control points and the end count from the pen as it was before this command, so current
    // must not move until all three are computed.
    const prim::Complex<double> c1 = base + prim::Complex<double>(arguments[0], arguments[1]);
    const prim::Complex<double> c2 = base + prim::Complex<double>(arguments[2], arguments[3]);
    const prim::Complex<double> end = base + prim::Complex<double>(arguments[4], arguments[5]);
    reopen();
    path.Add(lumo::Instruction(c1, c2, end));
    current = end;
    break;
  }
  case 'Z':
    path.Add(lumo::Instruction());
    // Closing brings the pen back to the start of the subpath. The closed flag makes a following
    // line or curve open a new subpath from that point.
    current = start;
    closed = true;
    break;
  default: break;
  }
  // Clearing the arguments while the caller keeps its command lets further numbers repeat it:
  // "L1,1 2,2" gives two lines. Clearing first turns later pairs of an M into lines.
  arguments.Clear();
  first = false;
  return true;
}

void addPathData(lumo::Path& path, const char* text)
{
  if (text == nullptr)
    return;
  prim::Array<double> arguments;
  prim::Complex<double> current(0, 0), start(0, 0);
  bool closed = false, first = true;
  char command = 0;
  std::string number;
  bool inExponent = false;

  auto finishNumber = [&]() {
    // Separators in a row, as in ", ", reach this point with no digits collected and must not add
    // an argument.
    if (number.empty())
      return;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    number.clear();
    inExponent = false;
    // A number before any command letter has nothing to belong to and is dropped.
    if (command == 0)
      return;
    // A value too large for a double comes back infinite and is replaced by 0, so the path holds
    // finite coordinates.
    arguments.Add() = std::isfinite(value) ? value : 0.0;
    addPathCommand(path, command, arguments, current, start, closed, first);
  };
  // Z takes no numbers, so finishNumber never triggers it. It runs instead at the next letter,
  // separator or end of text, and resetting the command keeps it from closing twice.
  auto runClose = [&]() {
    if (command == 'Z' || command == 'z')
    {
      addPathCommand(path, command, arguments, current, start, closed, first);
      command = 0;
    }
  };

  // A quotation mark ends the data just as the terminating zero does.
  for (const char* p = text; *p != 0 && *p != '"' && *p != '\''; ++p)
  {
    const char c = *p;
    // The letter e is left out because it marks an exponent and is not a path command.
    const bool letter = ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && c != 'e' && c != 'E';
    if (letter)
    {
      // The pending number belongs to the old command, so it must be finished, and a pending Z
      // run, before the letter replaces that command.
      finishNumber();
      runClose();
      command = c;
      arguments.Clear();
      first = true;
    }
    else if (c >= '0' && c <= '9')
      number += c;
    else if (c == '+' || c == '-')
    {
      // A sign inside an exponent belongs to it; any other ends the number
      // before it and starts the next.
      if (inExponent && !number.empty() && (number.back() == 'e' || number.back() == 'E'))
        number += c;
      else
      {
        // "10-5" is thus read as 10 and -5, with no separator needed.
        finishNumber();
        number += c;
      }
    }
    else if (c == 'e' || c == 'E')
    {
      number += c;
      inExponent = true;
    }
    else if (c == '.')
    {
      // A second point starts a new number (".5.5" is two numbers).
      if (number.find('.') != std::string::npos || inExponent)
        finishNumber();
      number += c;
    }
    else
    {
      finishNumber();
      runClose();
    }
  }
  // No separator follows the last number, so without this call the final segment of "L10,5" would
  // be lost, and likewise a closing Z.
  finishNumber();
  runClose();
}

const lumo::Path& crossingIconShape()
{
  // Parsed once, on first use, and deliberately kept for the life of the program, so the returned
  // reference stays valid. The other two shapes are held the same way.
  static const lumo::Path* shape = [] {
    auto* path = new lumo::Path;
    addPathData(*path, "M731.4,950 L731.4,207.8 L847.5,207.8 L655.3,15.5 L462.9,207.8 L579.1,207.8 L579.1,950 Z "
                       "M655.2,950 L655.2,15.5 Z M268.6,26 L268.6,768.2 L152.5,768.2 L344.7,960.5 L537.1,768.2 "
                       "L420.9,768.2 L420.9,26 Z M344.8,26 L344.8,960.5 Z");
    return path;
  }();
  return *shape;
}

const lumo::Path& blockArrowShape()
{
  // The outline covers roughly 0 to 1000 units each way with its tip at the low-y end. The
  // placements below rely on this: a scale of 0.001 makes it about one staff space, and turning or
  // mirroring it decides where the tip points.
  static const lumo::Path* shape = [] {
    auto* path = new lumo::Path;
    addPathData(*path, "M485.136,21.9523 C494.83,11.2672,510.697,11.4143,520.391,22.0503 L985.983,533.022 "
                       "C995.734,543.658,990.656,552.873,974.846,552.873 L675.896,552.873 L675.896,968.856 "
                       "C675.896,982.384,662.221,994,646.295,994 L359.116,994 C343.306,994,329.689,982.384,"
                       "329.689,968.856 L329.689,552.873 L30.7385,552.873 C14.8707,552.873,9.85066,543.707,"
                       "19.5445,533.071 L485.136,21.9523 Z");
    return path;
  }();
  return *shape;
}

const lumo::Path& curvedArrowShape()
{
  static const lumo::Path* shape = [] {
    auto* path = new lumo::Path;
    addPathData(*path,
                "M0.222302,17.5426 C-0.28096,17.6335,7.81925,16.6021,10.0916,15.8609 "
                "C10.3353,15.7814,10.5759,15.6972,10.8139,15.6079 C12.652,14.9186,14.112,13.9489,16.2665,12.1713 "
                "C16.4642,12.0083,17.4978,11.1462,17.7933,10.9035 C18.2939,10.4924,18.5314,10.0963,18.8681,9.3287 "
                "C19.0179,8.98694,19.0654,8.88593,19.1409,8.75715 C19.49,8.16158,19.2902,7.39575,18.6946,7.04663 "
                "C18.0991,6.6975,17.3333,6.89728,16.9841,7.49285 C16.8406,7.73769,16.7705,7.88692,16.5786,8.32458 "
                "C16.3935,8.74654,16.309,8.88748,16.2067,8.97145 C15.902,9.22167,14.8654,10.0863,14.6755,10.2429 "
                "C12.7178,11.8582,11.4529,12.6983,9.9361,13.2671 C9.73226,13.3435,9.52586,13.4158,9.31636,13.4841 "
                "C7.30918,14.1388,-0.511134,15.1346,-0.222302,15.0824 "
                "C-0.901654,15.2052,-1.35285,15.8555,-1.23007,16.5348 "
                "C-1.1073,17.2142,-0.457049,17.6653,0.222302,17.5426 Z "
                "M21.7984,11.1514 C22.0734,7.46421,21.5985,3.78538,21.076,0.128961 "
                "C18.1818,2.8948,15.2804,5.68372,11.8125,8.08495");
    return path;
  }();
  return *shape;
}

// -- Sonorities --------------------------------------------------------------

prim::int64 instantSonorityNumber(graph::Node* island)
{
  // Walks down the instant from the given island until a node links to an analysis token. Its
  // number is raised by one, so valid sonorities count from 1 and cannot be confused with the -1
  // for none.
  graph::ChainGuard guard(island);
  for (graph::Node* n = island; n != nullptr; n = n->next(graph::InstantWiseLink, graph::Forward))
  {
    graph::AnalysisToken* token = nullptr;
    if (graph::Node::findLinkedAnalysisToken(n, token, graph::TokenLink, graph::Forward) && token != nullptr)
      return prim::int64(token->getSonorityNumber()) + 1;
    // The guard was built with the start, so the start is not stepped again; a refused step ends
    // the walk with no result.
    if (n != island && !guard.step(n))
      break;
  }
  return -1;
}

prim::int64 noteSonorityNumber(graph::NoteNode* note)
{
  graph::Island* island = islandOfNote(note);
  return island != nullptr ? instantSonorityNumber(island) : -1;
}

prim::int64 markupSonorityNumber(graph::MarkupToken* token)
{
  if (token == nullptr || token->parentAnalysisToken == nullptr)
    return -1;
  // Raised by one as in instantSonorityNumber, so that the two can be compared directly.
  return prim::int64(token->parentAnalysisToken->getSonorityNumber()) + 1;
}

graph::Island* findIslandOfSonority(graph::NoteNode* note, prim::int64 s)
{
  graph::Island* start = islandOfNote(note);
  if (start == nullptr)
    return nullptr;
  graph::ChainGuard guard(start);
  // The search begins after the note's own island and runs forward along the part, so a sonority
  // at or before the note yields null. The number is looked up afresh for each island passed.
  graph::Node* n = start->next(graph::PartWiseLink, graph::Forward);
  while (n != nullptr && guard.step(n))
  {
    if (auto* island = dynamic_cast<graph::Island*>(n))
      if (instantSonorityNumber(island) == s)
        return island;
    n = n->next(graph::PartWiseLink, graph::Forward);
  }
  return nullptr;
}

NotePair placeNotePair(graph::NoteNode* a, graph::NoteNode* b, const House& house)
{
  NotePair pair;
  if (a == nullptr || b == nullptr)
    return pair;
  const prim::int64 sA = noteSonorityNumber(a), sB = noteSonorityNumber(b);
  const prim::int64 rA = staffIndexOf(a), rB = staffIndexOf(b);
  const double yA = noteY(a), yB = noteY(b);
  // The note of the later sonority becomes the reference and its island's stamp receives the
  // marks; with equal numbers b is the reference.
  if (sA > sB)
  {
    pair.referenceY = yA;
    // Expresses the other height in the reference staff's coordinates. With a StaffDistance of 12,
    // a reference on staff 0 and the other note at 2 on staff 1, otherY is 2 - 12 = -10.
    pair.otherY = yB - house.StaffDistance * double(rB - rA);
    pair.stamp = stampOf(islandOfNote(a));
  }
  else
  {
    pair.referenceY = yB;
    pair.otherY = yA - house.StaffDistance * double(rA - rB);
    pair.stamp = stampOf(islandOfNote(b));
  }
  pair.differentSonorities = sA != sB;
  return pair;
}

// Marks, in a stamp of another sonority, the height of a note that does not stand there. The
// quarter turn lays the arrow on its side, and the half size added to y centres it on the note's
// height. With size 0.7 the arrow ends about 0.2 left of the stamp's origin, where the ellipse is
// drawn.
void engraveNotePointer(Stamp& stamp, graph::MarkupToken* token, double y, double size)
{
  const double angle = -Pi / 2;
  const float scale = float(0.001) * float(size);
  addShape(stamp, blockArrowShape(),
           Affine::Translate(Vector(-1.3 * size, y + 0.5 * size)) * Affine::Scale(double(scale)) *
               Affine::Rotate(angle),
           token);
  StampGraphic* ellipse = stamp.addGraphic();
  lumo::Shapes::AddEllipse(ellipse->outline, Vector(0, y), Vector(0.55, 0.55), true, 0);
  ellipse->node = token;
}

// -- Colouring ---------------------------------------------------------------

void colorizeMarkupToken(graph::MarkupToken* token, const House& house)
{
  if (token == nullptr)
    return invalidToken("colorizeMarkupToken");
  token->color = markupSeverityColor(token->annotation.getLevel(), house);
}

void colorizeAnalysisMarkupToken(graph::MarkupToken* token, const House& house)
{
  if (token == nullptr)
    return invalidToken("colorizeAnalysisMarkupToken");
  const lumo::Color c = markupSeverityColor(token->annotation.getLevel(), house);
  token->color = c;
  // The analysis token takes the same colour, so that it matches its marking.
  if (token->parentAnalysisToken != nullptr)
    token->parentAnalysisToken->color = c;
}

void colorizeMarkupOrAnalysisToken(graph::MarkupToken* token, const House& house)
{
  if (token == nullptr)
    return;
  // A token of analysis type 1 whose own switch is off falls through to the in-score switch and
  // can still be coloured by that one.
  if (house.colorizeAnalysisMarkup && token->analysisType == 1)
    colorizeAnalysisMarkupToken(token, house);
  else if (house.colorizeInScoreMarkup)
    colorizeMarkupToken(token, house);
}

namespace
{
// Colours the notes of the token's sonority and points at the others from
// the island of its sonority on their staff. The coloured-notes list is kept
// with the document and this runs at every engraving of the island, so a
// note is listed once.
template <class Notes>
void colorizeNotes(graph::MarkupToken* token, const Notes& notes, const House& house)
{
  const lumo::Color c = markupSeverityColor(token->annotation.getLevel(), house);
  const prim::int64 sT = markupSonorityNumber(token);
  for (graph::NoteNode* note : notes)
  {
    // A note without an island has sonority -1 and would otherwise match a token that has no
    // sonority either.
    if (note == nullptr || islandOfNote(note) == nullptr)
      continue;
    if (noteSonorityNumber(note) == sT)
    {
      // A note outside the token's sonority keeps its colour and gets a pointer instead, provided
      // its staff has a later island of that sonority with a stamp.
      note->color = c;
      if (!token->colorizedNotes.contains(note))
        token->colorizedNotes.add(note);
    }
    else if (Stamp* stamp = stampOf(findIslandOfSonority(note, sT)))
      engraveNotePointer(*stamp, token, noteY(note), PointerSize);
  }
}
} // namespace

void colorizeInvolvedNoteNodes(graph::MarkupToken* token, const House& house)
{
  if (token == nullptr)
    return invalidToken("colorizeInvolvedNoteNodes");
  const juce::Array<graph::NoteNode*> notes = token->notes;
  colorizeNotes(token, notes, house);
}

void colorizeAllNoteNodesInSonority(graph::MarkupToken* token, const House& house)
{
  if (token == nullptr)
    return invalidToken("colorizeAllNoteNodesInSonority");
  // Without an analysis token there is no sonority to take the notes from, which is not reported
  // as an error.
  if (token->parentAnalysisToken == nullptr)
    return;
  const prim::Array<graph::NoteNode*> notes = token->parentAnalysisToken->noteNodes;
  colorizeNotes(token, notes, house);
}

// -- Icons -------------------------------------------------------------------

void engraveVoiceCrossingMarkup(graph::MarkupToken* token, const House& house)
{
  if (token == nullptr)
    return invalidToken("engraveVoiceCrossingMarkup");
  if (token->annotation.getCode() != 357)
    return;
  const NotePair pair = placeNotePair(noteAt(token, 0), noteAt(token, 1), house);
  if (pair.stamp == nullptr)
    return;
  // At scale 0.0018 the icon is about 1.7 high with its middle near 0.9, so subtracting 1 roughly
  // centres it between the notes. For heights 2 and 0, mid is 0 and the icon's middle lies near
  // 0.9. The x of -3 keeps it left of the notehead.
  const double mid = pair.referenceY + (pair.otherY - pair.referenceY) / 2 - 1;
  addShape(*pair.stamp, crossingIconShape(), Affine::Translate(Vector(-3, mid)) * Affine::Scale(0.0018), token);
  // The second note then stands in another stamp, so a pointer shows its height in this one.
  if (pair.differentSonorities)
    engraveNotePointer(*pair.stamp, token, pair.otherY, PointerSize);
}

void engraveSpacingMarkup(graph::MarkupToken* token, const House& house)
{
  if (token == nullptr)
    return invalidToken("engraveSpacingMarkup");
  if (token->annotation.getCode() != 360)
    return;
  // Note 1 is passed first, so when both notes share a sonority the stamp and reference height
  // come from note 0.
  const NotePair pair = placeNotePair(noteAt(token, 1), noteAt(token, 0), house);
  if (pair.stamp == nullptr)
    return;
  // Each end stays 0.7 away from its note's centre to clear the notehead. Heights 5 and -1 give a
  // span from -0.3 to 4.3.
  const double lo = std::min(pair.referenceY, pair.otherY) + 0.7;
  const double hi = std::max(pair.referenceY, pair.otherY) - 0.7;
  // With the default notehead this is about 0.499, half the arrow's width, which centres the
  // arrows on x = 0.
  const double w = double(house.NoteheadWidthPrecise * 0.367f);
  addShape(*pair.stamp, blockArrowShape(), Affine::Translate(Vector(-w, lo)) * Affine::Scale(0.001), token);
  // Mirrored in y before it is moved, so this arrow's tip lies at the upper end while the other's
  // lies at the lower.
  addShape(*pair.stamp, blockArrowShape(),
           Affine::Translate(Vector(-w, hi)) * Affine::Scale(0.001) * Affine::Scale(Vector(1, -1)), token);
  StampGraphic* line = pair.stamp->addGraphic();
  // The shaft starts 0.95 inside each tip, slightly within the arrows' flat ends, so no gap shows.
  // Its thickness of 0.35 matches the width of their stems.
  lumo::AddThickLine(line->outline, Vector(0, lo + 0.95), Vector(0, hi - 0.95), true, false, false, 0.35, 1.0);
  line->node = token;
  if (pair.differentSonorities)
    engraveNotePointer(*pair.stamp, token, pair.otherY, PointerSize);
}

void engraveSeventhMarkup(graph::MarkupToken* token, const House&)
{
  if (token == nullptr)
    return invalidToken("engraveSeventhMarkup");
  if (token->annotation.getCode() != 521)
    return;
  graph::NoteNode* n = noteAt(token, 0);
  if (n == nullptr)
    return;
  const prim::int64 sT = markupSonorityNumber(token), sN = noteSonorityNumber(n);
  const double yn = noteY(n);
  Stamp* target = nullptr;
  // If the seventh lies in an earlier sonority than the marking, the arrow goes to the marked
  // sonority's island on the same staff, and a pointer recalls the note's height there.
  if (sT == sN)
    target = stampOf(islandOfNote(n));
  else
  {
    target = stampOf(findIslandOfSonority(n, sT));
    if (target != nullptr)
      engraveNotePointer(*target, token, yn, PointerSize);
  }
  if (target == nullptr)
    return;
  addShape(*target, curvedArrowShape(), Affine::Translate(Vector(chordOffset(n), yn - 1.5)) * Affine::Scale(0.06),
           token);
}

// -- Selector ----------------------------------------------------------------

namespace
{
// A diamond is a square turned by an eighth of a turn.
Affine selectorTurn() { return Affine::Rotate(-Pi / 4); }
} // namespace

double markupSelectorHeight(const House& house)
{
  // Measured in the top staff's coordinates. With the default padding of 8 this is 6, or 7 when no
  // sonority numbers need the room.
  return double(house.systemTopPadding) - (house.showSonorityNumbers ? 2.0 : 1.0);
}

// Recognises a diamond by its transform. engraveMarkupSelector combines the same turn with a
// purely vertical shift, so the four linear parts can be compared for equality and t.e must be 0.
// A scale or sideways shift added there would break this test.
bool isMarkupSelectorGraphic(const StampGraphic& g)
{
  // The other marks of a marking in a staff's stamp are never turned so.
  const Affine turn = selectorTurn();
  const Affine& t = g.transform;
  return g.node != nullptr && g.node->kind == graph::NodeKind::Markup && g.glyph == nullptr && t.e == 0 &&
         t.a == turn.a && t.b == turn.b && t.c == turn.c && t.d == turn.d;
}

// Returns how many diamonds were added, 0 without a container or a stamp.
prim::count engraveMarkupSelector(graph::MarkupTokenContainer* container, graph::Node* topIsland,
                                  const House& house)
{
  Stamp* stamp = stampOf(topIsland);
  if (container == nullptr || stamp == nullptr)
    return 0;
  // Indices come from documents: only those naming a marking get a diamond.
  prim::Array<graph::MarkupToken*> shown;
  // Runs parallel to shown and keeps each marking's original index, because skipped entries would
  // shift a plain position away from indexToDisplay.
  prim::Array<prim::int32> indices;
  for (prim::int32 k : container->validIndecies)
    if (graph::MarkupToken* token = container->getMarkupToken(k))
    {
      shown.Add() = token;
      indices.Add() = k;
    }
  const prim::count n = shown.n();
  const double step = 1.25, d = 1.25 * 0.46;
  const double y = markupSelectorHeight(house);
  for (prim::count i = 0; i < n; ++i)
  {
    // The squares are laid along the diagonal, centred at (e, e); the eighth turn brings that
    // diagonal onto the horizontal, a distance of e * sqrt(2) from the middle. Three markings give
    // e = -1.25, 0 and 1.25, so the diamonds stand about 1.77 apart, centred on the stamp.
    const double e = -double(n - 1) * step * 0.5 + double(i) * step;
    const Box square(Vector(e - d, e - d), Vector(e + d, e + d));
    StampGraphic* g = stamp->addGraphic();
    // The displayed marking's diamond is filled, the others are outlines.
    if (indices[i] == container->indexToDisplay)
      g->outline.AddBox(square, true);
    else
      lumo::AddBoxOutline(g->outline, square, 0.15);
    g->transform = Affine::Translate(Vector(0, y)) * selectorTurn();
    graph::MarkupToken* token = shown[i];
    // Tokens that are not displayed get their severity colour here too, whatever the colouring
    // switches say, since the diamonds show each marking's severity.
    token->color = markupSeverityColor(token->annotation.getLevel(), house);
    g->node = token;
  }
  return n;
}

// -- Dispatch ----------------------------------------------------------------

void engraveNonSpanningMarkupTokens(graph::MarkupTokenContainer* container, const House* house,
                                    const NotationShapeTable*, TypefaceTable*)
{
  if (container == nullptr)
  {
    prim::console.Line("ERROR: engraveNonSpanningMarkupTokens() received an invalid") << " MarkupTokenContainer.";
    return;
  }
  // Either switch is enough to go on, because analysis markings and the selector do not depend on
  // the in-score graphics.
  if (house == nullptr || !(house->showInScoreGraphics || house->showAnalysisMarkup))
    return;
  graph::MarkupToken* t = container->getTokenToDisplay();
  if (t == nullptr)
    return;
  const House& h = *house;
  const bool g = h.showInScoreGraphics, c = h.colorizeInScoreMarkup;
  const int code = t->annotation.getCode();
  // These three codes have icons that fit in one stamp; drawing and colouring follow separate
  // switches.
  if (code == 357 || code == 360 || code == 521)
  {
    if (g)
    {
      if (code == 357)
        engraveVoiceCrossingMarkup(t, h);
      else if (code == 360)
        engraveSpacingMarkup(t, h);
      else
        engraveSeventhMarkup(t, h);
    }
    if (c)
      colorizeMarkupToken(t, h);
  }
  else if (code == 358 || inRange(code, 513, 520) || inRange(code, 524, 526) || inRange(code, 970, 973))
  {
    // Colour alone at this point: the lines of 358, 513 to 520 and 524 to 526 are drawn by
    // engraveSpanningMarkup.
    if (c)
      colorizeMarkupToken(t, h);
  }
  else if (code == 359 || code == 522 || code == 523 || code == 527 || inRange(code, 974, 979) ||
           inRange(code, 1333, 1335) || code == 1337 || code == 1340)
  {
    // Both switches are needed because colouring the notes also draws pointers to those outside
    // the sonority.
    if (g && c)
      colorizeInvolvedNoteNodes(t, h);
    colorizeMarkupOrAnalysisToken(t, h);
  }
  else if (code == 969 || code == 1338 || code == 1339)
  {
    if (g && c)
      colorizeAllNoteNodesInSonority(t, h);
    colorizeMarkupOrAnalysisToken(t, h);
  }
  else if (inRange(code, 1325, 1332) || code == 1336)
    colorizeMarkupOrAnalysisToken(t, h);

  // The selector stands above the top staff of the marking's sonority.
  graph::Node* top = t->parentAnalysisToken != nullptr
                         ? t->parentAnalysisToken->next(graph::TokenLink, graph::Backward)
                         : nullptr;
  // Reached by codes without a branch above as well: they get no marks of their own but still show
  // the diamonds.
  if (top != nullptr && graph::MusicNode::topOfInstant(top))
    engraveMarkupSelector(container, top, h);
}

// -- Lines between sonorities ------------------------------------------------

namespace
{
void addLine(Stamp& stamp, graph::MarkupToken* token, Vector from, Vector to, double thickness)
{
  // Lines go into the stamp's overlay rather than among its ordinary graphics.
  StampGraphic* g = stamp.addOverlay();
  lumo::AddThickLine(g->outline, from, to, true, true, true, thickness, 1.0);
  g->node = token;
}

graph::Island* nextBarlineIsland(graph::Island* island)
{
  graph::ChainGuard guard(island);
  // Starts after the given island, so a barline attached to that island itself is not considered.
  for (graph::Node* n = island->next(graph::PartWiseLink, graph::Forward); n != nullptr && guard.step(n);
       n = n->next(graph::PartWiseLink, graph::Forward))
  {
    graph::BarlineToken* barline = nullptr;
    if (graph::Node::findLinkedBarline(n, barline, graph::TokenLink, graph::Forward))
      return dynamic_cast<graph::Island*>(n);
  }
  return nullptr;
}

// Draws in the coordinates of the stamps involved, so the stamps need their final placements
// first. Nothing is drawn if either note has no stamp or either placement is not finite.
void engraveLinesBetween(graph::MarkupToken* token, graph::NoteNode* a, graph::NoteNode* b, double thickness)
{
  graph::Island* islandA = islandOfNote(a);
  graph::Island* islandB = islandOfNote(b);
  Stamp* sA = stampOf(islandA);
  Stamp* sB = stampOf(islandB);
  if (sA == nullptr || sB == nullptr)
    return;
  const double inset = 0.87;
  const double xA = placedOrigin(*sA).x, xB = placedOrigin(*sB).x;
  const double hB = chordOffset(b);
  const double yA = noteY(a), yB = noteY(b);
  if (!std::isfinite(xA) || !std::isfinite(xB))
    return;
  // A smaller x for the first note is taken to mean that both stand on one system. With xA 10, xB
  // 18 and no chord offset, the line runs from 0.87 to 7.13 in the first stamp, leaving 0.87 clear
  // at both notes.
  if (xA < xB)
  {
    addLine(*sA, token, Vector(inset, yA), Vector(std::fabs(xA - xB) + hB - inset, yB), thickness);
    return;
  }
  // The second note lies on a later system: each half reaches the middle
  // height, the first up to the staff's next barline.
  const double mid = yA + (yB - yA) / 2;
  // Used when no barline with a stamp and a finite position is found.
  double reach = 3;
  if (Stamp* barline = stampOf(nextBarlineIsland(islandA)))
  {
    const double x = placedOrigin(*barline).x - xA;
    if (std::isfinite(x))
      reach = x;
  }
  addLine(*sA, token, Vector(inset, yA), Vector(reach, mid), thickness);
  // The second half ends at its note and begins 3 further left, at the height where the first half
  // stopped, so that the two read as one line. Heights 2 and 0 meet at 1.
  addLine(*sB, token, Vector(hB - inset, yB), Vector(hB - inset - 3, mid), thickness);
}

// The codes whose notes come in pairs and are joined by engraveParallelLines; 519 and 520 between
// them belong to engraveIntervalLine.
bool isMotionCode(int code) { return inRange(code, 513, 518) || inRange(code, 524, 526); }

// The clef of a staff where the island stands: the nearest clef token at or
// before it, 0 when there is none.
int clefAt(graph::Island* island)
{
  graph::ChainGuard guard(island);
  for (graph::Node* n = island; n != nullptr; n = n->next(graph::PartWiseLink, graph::Backward))
  {
    graph::ClefToken* clef = nullptr;
    if (graph::Node::findLinkedClef(n, clef, graph::TokenLink, graph::Forward) && clef != nullptr)
      return clef->clef;
    if (n != island && !guard.step(n))
      break;
  }
  return 0;
}
} // namespace

void engraveParallelLines(graph::MarkupToken* token, const House&)
{
  if (token == nullptr)
    return invalidToken("engraveParallelLines");
  if (!isMotionCode(token->annotation.getCode()))
    return;
  // Notes 0 and 1 form the first line, 2 and 3 the second. An incomplete pair ends the loop, so
  // the second line is not drawn without the first.
  for (int k : {0, 2})
  {
    graph::NoteNode* a = noteAt(token, k);
    graph::NoteNode* b = noteAt(token, k + 1);
    if (a == nullptr || b == nullptr)
      break;
    engraveLinesBetween(token, a, b, 0.4);
  }
}

void engraveIntervalLine(graph::MarkupToken* token, const House&)
{
  if (token == nullptr)
    return invalidToken("engraveIntervalLine");
  const int code = token->annotation.getCode();
  if (code != 519 && code != 520)
    return;
  graph::NoteNode* a = noteAt(token, 0);
  graph::NoteNode* b = noteAt(token, 1);
  // Thinner than the 0.4 of the parallel lines, which tells the two kinds of marking apart.
  if (a != nullptr && b != nullptr)
    engraveLinesBetween(token, a, b, 0.25);
}

void engraveVoiceOverlapLines(graph::MarkupToken* token, const House& house)
{
  if (token == nullptr)
    return invalidToken("engraveVoiceOverlapLines");
  if (token->annotation.getCode() != 358)
    return;
  // The dashes go into the stamp of note 1 at the height of note 2, showing where the two voices
  // overlap.
  graph::NoteNode* p = noteAt(token, 2);
  graph::NoteNode* q = noteAt(token, 1);
  if (p == nullptr || q == nullptr)
    return;
  graph::Island* islandQ = islandOfNote(q);
  graph::Island* islandP = islandOfNote(p);
  Stamp* target = stampOf(islandQ);
  if (target == nullptr || islandP == nullptr)
    return;
  const double yQ = noteY(q), hQ = chordOffset(q);
  double yP = noteY(p);
  if (staffIndexOf(p) != staffIndexOf(q))
  {
    // The same height means another pitch under another clef. When the staves' clefs differ, the
    // pitch is worked out under its own clef and its position found under the clef of q, so that
    // the dashes show it in q's staff. An invalid pitch or a rest keeps the original height.
    const int clefP = clefAt(islandP), clefQ = clefAt(islandQ);
    if (clefP != clefQ)
    {
      const menc::Note pitch = menc::MakePitch(p->raw, clefP);
      if (pitch.isValid() && !pitch.isRest())
        yP = 0.5 * menc::Note::offsetForType(clefQ, pitch);
    }
  }
  StampGraphic* dashes = target->addOverlay();
  addDashedLine(dashes->outline, Vector(hQ - 2, yP), Vector(hQ - 0.5, yP), true, true, true, 0.3, 0.3, 0.3);
  dashes->node = token;
  const double u = 1.4;
  // With the default notehead this is about 1.89 left of the chord, which puts the middle of the
  // arrow, some 1.4 wide, near the middle of the dashes.
  const double x = hQ - 0.75 - house.NoteheadWidthPrecise * 0.75 * (u * 0.8);
  // The arrow stands on the side of the dashes away from q with its tip towards them: above when
  // yP is higher, otherwise mirrored and below. The gap before it is 0.25 * 1.4 = 0.35.
  const Affine transform = yP > yQ ? Affine::Translate(Vector(x, yP + 0.25 * u)) * Affine::Scale(0.001 * u)
                                   : Affine::Translate(Vector(x, yP - 0.25 * u)) * Affine::Scale(0.001 * u) *
                                         Affine::Scale(Vector(1, -1));
  addShape(*target, blockArrowShape(), transform, token);
}

// Takes the first analysis token found on the way down the instant, or null. The search result is
// not tested because the loop condition looks at the token itself.
graph::AnalysisToken* instantAnalysisFrom(graph::Node* island)
{
  graph::AnalysisToken* analysis = nullptr;
  graph::ChainGuard guard(island);
  for (graph::Node* n = island; n != nullptr && analysis == nullptr; n = n->next(graph::InstantWiseLink, graph::Forward))
  {
    graph::Node::findLinkedAnalysisToken(n, analysis, graph::TokenLink, graph::Forward);
    if (n != island && !guard.step(n))
      break;
  }
  return analysis;
}

void engraveSpanningMarkupTokens(const Instant& instant, const House* house, TypefaceTable*)
{
  if (house == nullptr)
  {
    prim::console.Line("Warning: engraveSpanningMarkupTokens passed an invalid HouseStyle.");
    return;
  }
  if (!house->showInScoreGraphics || instant.stamps.n() == 0)
    return;
  // The search goes downwards from this stamp's node, so rows above it would not be considered;
  // the first stamp therefore serves as the start.
  Stamp* first = instant.stamps[0].get();
  if (first == nullptr || first->node == nullptr)
    return;
  engraveSpanningMarkup(instantAnalysisFrom(first->node), *house);
}

// Does not look at showInScoreGraphics; engraveSpanningMarkupTokens tests it beforehand, and a
// caller coming here directly has to do the same.
void engraveSpanningMarkup(graph::AnalysisToken* analysis, const House& house)
{
  graph::MarkupTokenContainer* container = nullptr;
  if (analysis == nullptr || !graph::findMarkupTokenContainer(analysis, container, graph::TokenLink, graph::Forward) ||
      container == nullptr)
    return;
  // Takes the same displayed token as engraveNonSpanningMarkupTokens, so the lines belong to the
  // marking whose diamond is filled.
  graph::MarkupToken* t = container->getTokenToDisplay();
  if (t == nullptr)
    return;
  const int code = t->annotation.getCode();
  if (code == 358)
    engraveVoiceOverlapLines(t, house);
  else if (isMotionCode(code))
    engraveParallelLines(t, house);
  else if (code == 519 || code == 520)
    engraveIntervalLine(t, house);
}
} // namespace modern
