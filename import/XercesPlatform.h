#pragma once
// Scoped start and stop of the XML parser library. Every program that parses
// MusicXML holds one of these for as long as it parses (the application shell
// where it starts and ends, snvtool around a command, each test program).
// Instances nest: the library is started by the first and stopped by the last.
//
// The built-in MusicXML grammar is compiled once per run, on first use, into a
// grammar pool shared by every parse; it is released before the library stops.

#include <xercesc/framework/XMLGrammarPool.hpp>

namespace menc
{
class XercesPlatform
{
public:
  XercesPlatform();
  ~XercesPlatform();
  XercesPlatform(const XercesPlatform&) = delete;
  XercesPlatform& operator=(const XercesPlatform&) = delete;

  // False when the library could not be started; nothing can be parsed then.
  bool isReady() const { return ready; }

  // True while at least one instance holds the library started.
  static bool isStarted();

  // The locked grammar pool holding the MusicXML part-wise grammar, compiled on
  // first use; null when the library is not started or the grammar failed to
  // compile (which the embedded grammar never does).
  static xercesc::XMLGrammarPool* musicXmlGrammar();

private:
  bool ready = false;
};
} // namespace menc
