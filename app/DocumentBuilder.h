#pragma once
// The operations with which the program writes documents itself (the
// tutorials, the About box, the quick-start page): each makes one flow
// object and appends it at the end of the document's flow, or attaches a
// media resource to an object already there. Appending lays the flow out and
// marks the document changed; a builder that wants its finished document to
// count as unchanged calls Document::setUnchanged at the end.
//
// Nothing here reports to the user: an element that cannot be made is left
// out (a missing score with one line on standard output) and the build goes
// on with the next call.
#include "document/TextStyle.h"
#include "primitives/Color.h"
#include "primitives/String.h"

#include <juce_core/juce_core.h>

class Document;
class Flow;
class FlowObject;
class MultipleChoiceFlow;
class NotationFlow;
namespace modern
{
class House;
}

// -- Styles: each returns a changed copy, or a new style.
// 28 points, bold, centred.
TextStyle MakeTitleStyle();
// 12 points, bold.
TextStyle MakeBoldStyle();
// 18 points, bold.
TextStyle MakeHeadingStyle();
TextStyle MakeItalic(TextStyle style);
TextStyle MakeBold(TextStyle style);
TextStyle MakeCentred(TextStyle style);
TextStyle WithTextSize(TextStyle style, int points);
TextStyle WithTextColor(TextStyle style, lumo::Color colour);
TextStyle WithBackgroundColor(TextStyle style, lumo::Color colour);
// An opaque colour of three 8-bit values.
lumo::Color builderColour(int red, int green, int blue);

// -- Appending. Each returns the object appended, or none.
// The title style made italic, in blue-grey (112, 149, 193).
FlowObject* AddTitle(Document& document, const prim::String& text);
FlowObject* AddTextBox(Document& document, const prim::String& text, const TextStyle& style);
// An empty box whose point size is the height in points, truncated
// (0.15 inch gives 10 points).
FlowObject* AddSpace(Document& document, double inches);
// A line break that fills the rest of the line.
FlowObject* AddLineFill(Document& document);
// A score of the built-in example archive by its entry name, analysed; with
// a house style the score gets a copy of it. A name the archive lacks
// prints "Error: AddNotation: file NAME not found." and adds nothing.
NotationFlow* AddNotation(Document& document, const prim::String& name);
NotationFlow* AddNotation(Document& document, const prim::String& name, const modern::House& house);
// An image file imported once into the document's resources, shown at the
// scale. The justification is accepted and not used: the image keeps its
// flow's default. Nothing for an empty path or a file that does not import.
FlowObject* AddImage(Document& document, const prim::String& path, int justification, double scale);
// Encoded picture bytes registered under the identifier the name's text
// gives: a picture already registered under it is shown again rather than
// stored twice. Nothing when the bytes hold no picture. The fifth argument
// is not used.
FlowObject* AddEmbeddedImage(Document& document, const prim::String& name, const void* bytes, int count, int unused,
                             double scale);
// Imports the audio file (or, for video, the web address) once and attaches
// it to the object unless it is attached already, then refreshes the
// document; nothing without an object or when nothing imports.
void AttachAudio(Document& document, FlowObject* object, const prim::String& path);
void AttachVideo(Document& document, FlowObject* object, const prim::String& address);
// A question in the style, typeset with the application's typefaces; the
// caller adds its choices.
MultipleChoiceFlow* AddMultipleChoice(Document& document, const prim::String& question, const TextStyle& style);
// Appends every score of the flow, in flow order.
void CollectNotationFlows(Flow& flow, juce::Array<NotationFlow*>& flows);
