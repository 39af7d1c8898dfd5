// snvtool parse: one theory-line text through the parser of its kind. Prints
// whether it is valid, the parser's message, each field the parse set (one
// per line, named by the entry's archive keys) and the entry printed back.
// Exit code 0 whether the text is valid or not; 2 for a usage error.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "theory/SymbolParsers.h"
#include "tonal/KeyCode.h"
#include "tonal/Note.h"
#include "tonal/TextStyle.h"

#include <cstdio>
#include <iostream>

namespace
{
using namespace menc;
using prim::String;

const char* const usage =
    "roman|chord|chordtype|interval|pitch|pitchclass|degree TEXT [--key K] [--student]\n"
    "      parses TEXT as typed on the theory line (--key: the key in effect, e.g. C, c, Eb, f#, D-dorian;\n"
    "      --student: the options of a student's layer) and prints the entry's fields, the message and\n"
    "      the entry printed back";

// Keeps the low 16 bits only, so a negative value stays short: -1 prints as 0xFFFF. The longest
// result is six characters, well within the buffer.
String hex(int value)
{
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", unsigned(value) & 0xFFFFu);
  return String(buffer);
}

// Gives the packed kind in hexadecimal first and then the parts read out of it. Missing members
// are named only when there are some.
String chordTypeText(ChordType c)
{
  String s = hex(c.getKind());
  s << " structure " << c.getStructure() << " triad " << c.getTriadQuality() << " seventh " << c.getSeventhQuality()
    << " inversion " << c.getInversion();
  if (c.getMissingMembers() != 0)
    s << " missing " << c.getMissingMembers();
  return s;
}

// Shows tonic and mode both as numbers and as names, the tonic in symbols and the mode in words.
String keyText(int tonic, int mode)
{
  return String(tonic) << " " << Note::spellingToString(tonic, SymbolsStyle) << ", keyMode " << mode << " "
                       << KeyCode::modeName(mode, WordsStyle);
}

// Prints only the fields that differ from their unset value, which is -1 for tonics, pitch and
// octave and 0 for modes, degrees, function and usage. The lines are gathered in one string first
// and written together at the end.
void printFields(const TheoryLineEntry& e)
{
  String out;
  if (e.getTonicization() != 0)
    out.Line("tonicization ") << e.getTonicization();
  // Tonic and mode share a line, so either one being set is enough to print both; a tonic of -1
  // can therefore appear beside a mode that is set.
  if (e.getKeyTonic() != -1 || e.getKeyMode() != 0)
    out.Line("keyTonic ") << keyText(e.getKeyTonic(), e.getKeyMode());
  if (e.getScaleDegree() != 0)
    out.Line("scaleDegree ") << hex(e.getScaleDegree());
  // The inversion is tested separately so that an entry that has an inversion but no chord type
  // still gets its line.
  if (e.hasChordType() || e.getChordType().getInversion() != 0)
    out.Line("chordType ") << chordTypeText(e.getChordType());
  if (e.getKeyTonic2() != -1 || e.getKeyMode2() != 0)
    out.Line("keyTonic2 ") << keyText(e.getKeyTonic2(), e.getKeyMode2());
  if (e.getScaleDegree2() != 0)
    out.Line("scaleDegree2 ") << hex(e.getScaleDegree2());
  // A secondary entry prints this line even when the second kind is 0.
  if (e.getChordType2().getKind() != 0 || e.isSecondary())
    out.Line("chordType2 ") << chordTypeText(e.getChordType2());
  if (e.getPitch() != -1)
    out.Line("pitch ") << e.getPitch() << " " << Note::spellingToString(e.getPitch(), SymbolsStyle);
  // A pitch without an octave still gets this line, so it prints "octave -1" and shows that the
  // octave was left open.
  if (e.getOctave() != -1 || e.getPitch() != -1)
    out.Line("octave ") << e.getOctave();
  if (!e.getInterval().isUnset())
  {
    const Interval i = e.getInterval();
    out.Line("interval quality ") << i.getQuality() << " number " << i.getNumber() << " octaves " << i.getOctaves()
                                  << (i.isAscending() ? " ascending" : " descending");
  }
  if (e.getChordFunction() != 0)
    out.Line("chordFunction ") << e.getChordFunction();
  if (e.getChordUsage() != 0)
    out.Line("chordUsage ") << e.getChordUsage();
  // Without this test an entry with no fields set would leave a blank line in the output.
  if (out.isNotEmpty())
    std::cout << out.utf8() << "\n";
}

int run(const snvtool::Args& args)
{
  if (args.size() < 2)
  {
    std::cerr << "usage: snvtool parse " << usage << "\n";
    return 2;
  }
  const std::string kind = args[0];
  const String text(args[1].data(), prim::count(args[1].size()));
  // Zero stands for "no key given" here and for a failed keyArgument below, which is why a zero
  // result ends the run as a usage error.
  int keyCode = 0;
  // The override layer's options apply unless --student replaces them.
  int options = OverrideLayerOptions;
  for (std::size_t i = 2; i < args.size(); ++i)
  {
    if (args[i] == "--student")
      options = StudentLayerOptions;
    else if (args[i] == "--key" && i + 1 < args.size())
    {
      keyCode = snvtool::keyArgument(args[++i]);
      if (keyCode == 0)
        return 2;
    }
    else
    {
      std::cerr << "Error: unknown option '" << args[i] << "'\nusage: snvtool parse " << usage << "\n";
      return 2;
    }
  }

  TheoryLineEntry entry;
  String message;
  // The result has three outcomes: negative for a kind the parser does not know, 1 for valid text,
  // and anything else for invalid text. Only the first ends the run; invalid text carries on, so
  // its message and whatever fields were set are still shown.
  const int result = snvtool::parseEntryArgument(kind, text, options, keyCode, entry, message);
  if (result < 0)
  {
    std::cerr << "Error: unknown kind '" << kind << "'\nusage: snvtool parse " << usage << "\n";
    return 2;
  }
  const bool valid = result == 1;
  // The text is rebuilt from the parsed entry, not copied from the input, so comparing the two
  // shows what the parser understood. Of the kinds in the usage text, only "degree" reaches the
  // last branch.
  String printed;
  if (kind == "roman")
    printed = entry.getRomanNumeralText(keyCode);
  else if (kind == "chord" || kind == "chordtype")
    // The analysis token editor shows seventh chords with collapsed qualities.
    printed = kind == "chord" ? entryChordSymbolText(entry, true) : entryChordTypeText(entry, true);
  else if (kind == "interval")
    printed = entryIntervalText(entry, SymbolsStyle);
  else if (kind == "pitch" || kind == "pitchclass")
    printed = entryPitchText(entry, kind == "pitch");
  else
    printed = entryScaleDegreeText(entry);

  std::cout << "valid " << (valid ? "yes" : "no") << "\n";
  if (message.isNotEmpty())
    std::cout << "message " << message.utf8() << "\n";
  printFields(entry);
  std::cout << "printed " << printed.utf8() << "\n";
  return 0;
}

SNVTOOL_COMMAND("parse", usage, run);
} // namespace
