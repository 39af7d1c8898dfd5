#pragma once
// How the music graph goes into archives.
//
// Every node class a score holds is registered under its class name without
// the namespace; a pointer to a graph::Node or graph::MusicNode is stored as a
// polymorphic pointer (class name + object) and re-created from that name.
// Pointers to a fixed node class (a note node, an analysis token, a markup
// container) are typed references. Each node class has one serialize member
// that runs the graph::MusicNode body ("Properties") and then its own keys.
//
// The analysis records the nodes hold by value (theory-line entries, their
// annotations and point distributions) live in libraries below this one; their
// routines are free functions here, found by the archive for their types.
//
// Include this header in every file that archives graph nodes, so that node
// pointers are stored polymorphically everywhere.
#include "graph/Archive.h"
#include "graph/ArchiveRegistry.h"
#include "primitives/Rational.h"

class PointDistribution;

namespace graph
{
class Node;
class MusicNode;
class Island;
class NoteNode;
class Property;
class Token;
class BarlineToken;
class ChordToken;
class ClefToken;
class KeySignatureToken;
class MeterToken;
class Float;
class MarkFloat;
class TieSpan;
class Marking;
class ArticulationMarking;
class AnalysisToken;
class MarkupToken;
class MarkupTokenContainer;

// The graph classes, in the order pointers are matched against them.
const ArchiveRegistry<Node>& NodeRegistry();
} // namespace graph

namespace menc
{
class TheoryLineEntry;
struct TheoryAnnotation;

// Both directions of the analysis records: an entry's 27 keys, an
// annotation's 8 keys. Reading an entry first clears its working fields
// (sonority number, key regions, island).
void serialize(Archive& archive, TheoryLineEntry& entry);
void serialize(Archive& archive, TheoryAnnotation& annotation);
} // namespace menc

// The 16 numbers of a point distribution, as a counted array of doubles in an
// entry of their own.
void serialize(Archive& archive, PointDistribution& points);

namespace prim
{
// A rational is a value record: numerator and denominator as two unnamed
// 64-bit fields in an entry of its own, written anew each time.
void serialize(Archive& archive, Rational<long>& value);
} // namespace prim

template <>
struct ArchiveTracked<prim::Rational<long>> : std::false_type
{
};

template <>
struct ArchivePolymorphic<graph::Node>
{
  static constexpr bool value = true;
  using Base = graph::Node;
  static const ArchiveRegistry<Base>& Registry() { return graph::NodeRegistry(); }
};

template <>
struct ArchivePolymorphic<graph::MusicNode>
{
  static constexpr bool value = true;
  using Base = graph::Node;
  static const ArchiveRegistry<Base>& Registry() { return graph::NodeRegistry(); }
};

// The registered names, known before the registry is first used.
#define SNV_GRAPH_CLASS_NAME(Class)              \
  template <>                                    \
  struct ArchiveClassName<graph::Class>          \
  {                                              \
    static inline const char* name = #Class;     \
  };
SNV_GRAPH_CLASS_NAME(MarkFloat)
SNV_GRAPH_CLASS_NAME(TieSpan)
SNV_GRAPH_CLASS_NAME(ArticulationMarking)
SNV_GRAPH_CLASS_NAME(AnalysisToken)
SNV_GRAPH_CLASS_NAME(BarlineToken)
SNV_GRAPH_CLASS_NAME(ChordToken)
SNV_GRAPH_CLASS_NAME(ClefToken)
SNV_GRAPH_CLASS_NAME(KeySignatureToken)
SNV_GRAPH_CLASS_NAME(MarkupToken)
SNV_GRAPH_CLASS_NAME(MarkupTokenContainer)
SNV_GRAPH_CLASS_NAME(MeterToken)
SNV_GRAPH_CLASS_NAME(Float)
SNV_GRAPH_CLASS_NAME(Island)
SNV_GRAPH_CLASS_NAME(Marking)
SNV_GRAPH_CLASS_NAME(NoteNode)
SNV_GRAPH_CLASS_NAME(Property)
SNV_GRAPH_CLASS_NAME(Token)
#undef SNV_GRAPH_CLASS_NAME
