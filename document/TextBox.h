#pragma once
// The flow object that holds rich text: styled characters typeset by a text
// layout at the width the flow offers and drawn by one region (several when
// the text is taller than a page), with the box's background and frame.
//
// Coordinates inside a box are inches, y up, from the bottom-left corner of
// its lowest region; the text starts at (inset, inset), the inset being the
// style's frame width plus margin.
#include "document/FlowObject.h"
#include "document/FlowRegion.h"
#include "document/TextStyle.h"
#include "text/TextLayout.h"
#include "primitives/Array.h"
#include "primitives/Planar.h"
#include "primitives/String.h"

#include <juce_core/juce_core.h>

#include <vector>

class Archive;
struct InputEvent;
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
  // (the rest of the line for width 0), else the page width. A text taller
  // than a page is cut between its lines into regions that fill the rest of
  // this page and then whole pages.
  void makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace) override;

  // Typesets the characters at the box's width less both insets.
  void relayoutText();
  // A box drawn with its frame or its fill (a student's answer box always
  // is) holds its insets in its regions, so the frame runs round the text
  // with the margin inside it instead of across the first line; a box that
  // shows neither is as high as its text.
  bool isFramed() const;
  // Where the layout's origin stands in the box: the inset from the left,
  // and from the bottom the inset and, in a framed box, the depth of the
  // last line's descenders, which would otherwise reach into the frame.
  prim::planar::Vector textOrigin() const;
  // Mouse-downs place the caret (a double click selects a word), drags
  // select, typed characters and the editing keys change the text through
  // undoable actions. True when the event was handled.
  bool respond(const InputEvent& event) override;
  // Text editing on, the caret shown, the text-box editor in the edit panel.
  void showEditor() override;

  // True unless the document is in the student role and students may not
  // edit the box, or may no longer (time up or graded).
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

  // Styling. Each setter sets the box's own style, which typed text takes,
  // and with a selection the same value on every selected character. With
  // notify, a change (or any selection) lays the flow out again.
  void setPointSize(bool notify, double newSize);
  void setStyleKey(prim::int32 key, bool notify);
  void setTextColour(bool notify, lumo::Color colour);
  // Marks the document dirty when the colour changed; nothing moves.
  void setBackgroundColour(bool notify, lumo::Color colour);
  void setJustification(prim::int64 justification, bool notify);
  // A box that gains or loses its frame this way is laid out again.
  void setStudentCanEdit(bool on);
  void setStudentEditId(const juce::String& id) { studentEditID = id; }
  prim::int64 getJustification() const { return style.justification; }
  lumo::Color getBackgroundColour() const { return style.backgroundColor; }

  // The character whose style the box follows: the selection's start, else
  // the one before the caret, clamped to the text (0 for an empty box).
  prim::int32 getStyleSourcePosition() const;
  // Its key, size and colour; the layout's own in an empty box.
  prim::int32 getStyleKeyAtStyleSource() const;
  double getPointSizeAtStyleSource() const;
  lumo::Color getColourAtStyleSource() const;
  // Takes the style source's key, size and colour as the typing style, once
  // each time the source moves to another character.
  void adoptStyleSource();
  // The flow laid out again, the box shown as the one being edited, the
  // document marked dirty.
  void reflow();

  // The selected characters' code points (U+FFFD for codes that are no
  // characters); empty without a selection.
  prim::String getSelectedText() const;

  // A place in the text: a word of the layout and an offset in it.
  struct Location
  {
    prim::int64 word = 0;
    prim::int64 offset = 0;
    bool operator==(const Location& other) const { return word == other.word && offset == other.offset; }
    bool operator!=(const Location& other) const { return !(*this == other); }
  };

  // Text geometry, in layout coordinates (the text's bottom-left corner at
  // the origin, y up).
  Location locate(prim::int64 index) const;
  prim::int64 getCharacterIndex(Location location) const;
  // The caret's bottom at the location; with top, its top.
  prim::planar::Vector getCaretPoint(Location location, bool top) const;
  prim::int64 getLineAt(prim::planar::Vector point) const;
  // Snap 1: the caret place nearest the point; -1: the one at or left of
  // it (vertical moves).
  Location hitTest(prim::planar::Vector point, int snap) const;
  prim::int64 getCaretLine() const;
  prim::int64 getLineOf(Location location) const;
  // The same on the region: from a workspace pixel, and to page inches.
  Location hitTestRegion(prim::planar::IntVector pixel, int snap) const;
  prim::planar::Vector getRegionPoint(Location location, bool top) const;

  // Caret and selection. The caret stays within 0 to the character count
  // and a selection within the text.
  void setCursor(prim::int64 index);
  void moveCaretToStart();
  void moveCaretToEnd();
  bool moveLeft();
  bool moveRight();
  bool moveWordLeft();
  bool moveWordRight();
  void moveToLineStart();
  void moveToLineEnd();
  bool moveUp();
  bool moveDown();
  void clearSelection() { selection = {-1, -1}; }
  void setSelection(juce::Range<int> range);
  void selectWord(Location location);
  // Between two workspace pixels (the mouse-down and the pointer).
  void selectBetween(prim::planar::IntVector from, prim::planar::IntVector to);
  void selectAll();
  // The caret overlay at the cursor (nothing for a box the user may not
  // edit); with scroll the workspace follows it.
  void updateCaret(bool scroll);
  // The highlight of the selection, or the caret for an empty one.
  void updateSelection();

  // Editing without undo of its own (the text undo actions call these):
  // each lays the flow out again and moves the caret.
  void insertCharacters(const juce::Array<Character>& inserted);
  void deleteSelection();
  juce::Array<Character> takeSelection();
  void insertReplacingSelection(const juce::Array<Character>& inserted);
  juce::Array<Character> replaceSelection(const juce::Array<Character>& inserted);
  // Removes the character before the caret and returns it whole, so that
  // an undo puts back exactly what was there; a default character when
  // nothing was removed. An empty box hands itself to the flow's cursor.
  Character deleteCharBeforeCursor();

  // The commands, each one undoable step: cut (with a selection only),
  // paste, backspace.
  void cut(bool copyToClipboard);
  void paste();
  void deleteBackward();
  // With a selection: its text to the system clipboard, its characters to
  // the application's text clipboard.
  void copy();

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
  // How far the last line's letters reach below its baseline; set with the
  // layout.
  double lastDescent = 0;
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
  // The first region of the last layout (owned by the region list).
  TextBoxFlowRegion* region = nullptr;
  bool studentCanEdit = false;
  // The identifier of the box's text as a student's answer.
  juce::String studentEditID;
  // Whether clicks and drags act on the text.
  bool isMouseSensitive = true;
  TextStyle style;
  TextLayout layout;

private:
  // The first region of the last layout, when the box has one now.
  const FlowRegion* currentRegion() const;
  // The region showing a height of the box (the nearest one for a height
  // outside them all), or none without regions.
  const TextBoxFlowRegion* regionHolding(double y) const;
  // The region an event's pixel lies in (the nearest one outside them all).
  const TextBoxFlowRegion* regionAt(prim::planar::IntVector pixel) const;
  // The bottom of a line in box coordinates.
  double lineBottom(prim::int64 line) const;
  // The bottom of every line, as lineBottom gives it, summed in one pass.
  std::vector<double> lineBottoms() const;
  // After an edit: the flow's layout, or the box's own when it is in no
  // laid-out flow.
  void layoutAfterEdit();
  bool respondToKey(const InputEvent& event);
  void moveWithArrow(prim::int32 code, prim::int64 modifiers);
  void mouseDown(const InputEvent& event);
  void typeCharacter(prim::int32 code);
  // The index clamped to 0 to the character count.
  prim::int64 clampIndex(prim::int64 index) const;
  prim::int64 lineCount() const { return layout.lineHeights.n(); }
  double lineHeightOf(prim::int64 line) const;
};

// A region of a text box: its background, frame and the lines of text from
// its bottom to its top.
class TextBoxFlowRegion : public FlowRegion
{
public:
  explicit TextBoxFlowRegion(TextBox& textBox);
  // Whether a height of the box lies in this region: from its bottom up to
  // its top, and anything above in the box's first region.
  bool holds(double y) const;
  // A point of the box in this region's own coordinates, and back.
  prim::planar::Vector toRegion(prim::planar::Vector boxPoint) const { return boxPoint - prim::planar::Vector(0, bottom); }
  prim::planar::Vector toBox(prim::planar::Vector local) const { return local + prim::planar::Vector(0, bottom); }

  // The background when its alpha is above 0; a frame as wide as the
  // style's border in its frame colour when the background shows and the
  // border is above 0, or a thin black one on a box students may edit; then
  // the text at (inset, inset).
  void paint(lumo::Painter& painter) override;

  TextBox* textBox;
  // The part of the box shown, in the box's coordinates.
  double bottom = 0;
  double top = 0;
  bool holdsTop = true;
  // The box's characters when the region was made; empty in the regions
  // that continue the box on later pages.
  prim::Array<TextBox::Character> characters;
};

// The characters' code points as one text, U+FFFD for codes that are no
// characters.
juce::String textOfCharacters(const juce::Array<TextCharacter>& characters);

// The flow-object registry's factory: an empty box in the default style for
// the document being loaded (the construction's context); none without one.
FlowObject* makeTextBox(const ArchiveConstruction& construction);

// A character's code, style key, point size and colour (its layout values
// are made again by the next layout). A size that is not finite reads as 12.
void serialize(Archive& archive, TextCharacter& character);
