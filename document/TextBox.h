#pragma once
// The flow object that holds rich text: styled characters typeset by a text
// layout at the width the flow offers and drawn by one region, with the
// box's background and frame.
//
// Coordinates inside a box are inches, y up, from the bottom-left corner of
// its region; the text starts at (inset, inset), the inset being the style's
// frame width plus margin.
#include "document/FlowObject.h"
#include "document/FlowRegion.h"
#include "document/TextStyle.h"
#include "document/core/TextLayout.h"
#include "primitives/Array.h"
#include "primitives/Planar.h"
#include "primitives/String.h"

#include <juce_core/juce_core.h>

class Archive;
class TextBoxFlowRegion;
struct ArchiveConstruction;

class TextBox : public FlowObject
{
public:
  using Character = TextCharacter;

  // A box of the text, one character per code point in the style's key,
  // size and text colour.
  TextBox(Document& document, const prim::String& text, const TextStyle& style);
  ~TextBox() override = default;

  // One region: the style's width when the line offers more than an inch
  // (the rest of the line for width 0), else the page width.
  void makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace) override;

  // Typesets the characters at the box's width less both insets.
  void relayoutText();

  // True unless the document is in the student role and students may not
  // edit the box.
  bool isEditable() const;
  bool isStudentEditable() const { return studentCanEdit; }
  const juce::String& getStudentEditId() const { return studentEditID; }
  bool hasSelection() const { return selection.getStart() >= 0; }
  // One code point per character. A character whose code is no character
  // (0, a surrogate, above U+10FFFF) gives U+FFFD, so the text never ends
  // early and is always well-formed.
  juce::String getPlainText() const;
  // What typed text receives.
  prim::int32 getStyleKey() const { return style.fontStyle; }
  double getPointSize() const { return style.size; }
  lumo::Color getTextColour() const { return style.textColor; }

  // Both directions: "Attachments" (empty while saving for upload),
  // "studentCanEdit", "studentEditID", "IsMouseSensitive", "Style", "Text"
  // (written only; read when "AttrText" is missing) and "AttrText", the
  // characters with their code, style key, point size and colour.
  void serialize(Archive& archive) override;

  // The character whose style the box last adopted for typing; -1 for none.
  prim::int32 styleSource = -1;
  // Width and height; the height is the text's plus both insets.
  prim::planar::Vector size;
  prim::Array<Character> characters;
  // The laid-out text's width and height.
  prim::planar::Vector textSize;
  // The caret's point in box coordinates.
  prim::planar::Vector caretPoint;
  // Caret index, 0 to the character count: the caret stands before the
  // character with that index.
  prim::int32 cursor = 0;
  bool caretMarksDirty = true;
  // The x a vertical move aims at.
  bool goalValid = false;
  double goalX = 0;
  // [start, end) in character indices; none while the start is negative.
  juce::Range<int> selection{-1, -1};
  // The region of the last layout (owned by the region list).
  TextBoxFlowRegion* region = nullptr;
  bool studentCanEdit = false;
  // The identifier of the box's text as a student's answer.
  juce::String studentEditID;
  // Whether clicks and drags act on the text.
  bool isMouseSensitive = true;
  TextStyle style;
  TextLayout layout;
};

// The one region of a text box: its background, frame and text.
class TextBoxFlowRegion : public FlowRegion
{
public:
  explicit TextBoxFlowRegion(TextBox& textBox);

  // The background when its alpha is above 0; a frame as wide as the
  // style's border in its frame colour when the background shows and the
  // border is above 0, or a thin black one on a box students may edit; then
  // the text at (inset, inset).
  void paint(lumo::Painter& painter) override;

  TextBox* textBox;
  // The box's characters when the region was made.
  prim::Array<TextBox::Character> characters;
};

// The flow-object registry's factory: an empty box in the default style for
// the document being loaded (the construction's context); none without one.
FlowObject* makeTextBox(const ArchiveConstruction& construction);

// A character's code, style key, point size and colour (its layout values
// are made again by the next layout). A size that is not finite reads as 12.
void serialize(Archive& archive, TextCharacter& character);
