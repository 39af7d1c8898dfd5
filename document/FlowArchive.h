#pragma once
// The class registry of flow objects: the seven names a flow stores, in the
// order writing tests them and reading compares them. The three breaks come
// with their factories; "ImageFlow", "MultipleChoiceFlow", "NotationFlow"
// and "TextBox" are known names whose classes the libraries that define
// them install:
//
//   flowObjectRegistry().Install<TextBox>("TextBox", &makeTextBox);
//
// where the factory makes the object for the document being loaded
// (`static_cast<Document*>(construction.context)`, none when it is null).
// Until a class is installed, an element naming it reads as nothing and is
// dropped, and objects of it are written as empty elements.
#include "document/FlowObject.h"
#include "graph/Archive.h"

template <>
struct ArchivePolymorphic<FlowObject>
{
  static constexpr bool value = true;
  using Base = FlowObject;
  static const ArchiveRegistry<FlowObject>& Registry();
};

ArchiveRegistry<FlowObject>& flowObjectRegistry();
