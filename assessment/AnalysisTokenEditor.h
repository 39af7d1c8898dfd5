#pragma once
// The small in-place text box that opens on one analysis token of a score's
// theory line, and the undo step of one opening. Every change of the text is
// parsed with the reader of the flow's theory-line style into one layer of
// the token (the student's in an assessment, the teacher's override
// otherwise); the score is laid out again without running the engine, which
// reads the score again only when it is analysed or graded.
//
// The notation flow finds the open editor among its document Content's
// children by the component identifier "AnalysisTokenEditor"; there is at
// most one per document.
#include "services/DocumentHandler.h"
#include "primitives/String.h"
#include "theory/SymbolParsers.h"
#include "tonal/TheoryLineEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class NotationFlow;
class UndoAnalysisEdit;

namespace graph
{
class AnalysisToken;
}

class AnalysisTokenEditor : public DocumentHandler,
                            public juce::Component,
                            public juce::TextEditor::Listener,
                            public juce::KeyListener,
                            public menc::SymbolParsers
{
public:
  static constexpr int Width = 48, Height = 24, MaximumLength = 32;
  // Options of the student's layer: figures that contradict the numeral and
  // any interval quality are stored, so that grading can mark them wrong.
  static constexpr int StudentOptions = 0x438000;

  AnalysisTokenEditor(NotationFlow& flow, graph::AnalysisToken& token);
  ~AnalysisTokenEditor() override;

  void mouseDrag(const juce::MouseEvent&) override {}
  void textEditorTextChanged(juce::TextEditor&) override;
  // Commits; an accepted text closes the editor (it deletes itself).
  void textEditorReturnKeyPressed(juce::TextEditor&) override;
  bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
  using juce::Component::keyPressed;

  // Parses the trimmed text into the edited layer. Accepted (or, in the
  // student's layer, kept as plain text): white field, the flow laid out
  // again and the undo step updated; true. A rejected override text puts
  // the layer back and tints the field; false. The text the layer already
  // holds is accepted without touching the layer or the document.
  bool commit();
  // Commits a text whose change notification has not arrived yet (the
  // field posts it): before the editor moves on or is closed by its flow.
  void commitPendingText();
  bool parseEntryText(const prim::String& text, prim::String& message);
  // Fills the field with the edited layer's text, all of it selected.
  void buildEditor();
  // The key in effect where the token stands: the nearest direct key or
  // earlier pivot's second key of this token and the earlier ones of its
  // staff, read from the displayed layer (choice 0), the author layer (1)
  // or the engine's (any other). 0 when none; an unset mode is taken as
  // major, with a console line.
  static prim::int16 findKeyInEffect(graph::AnalysisToken* token, int choice);
  bool isFriendlyKey() const;
  // The undo step of this opening, performed by the first commit that
  // changes the layer: an opening that changes nothing leaves no step and
  // no unsaved change behind.
  void holdOpeningEdit(std::unique_ptr<UndoAnalysisEdit> edit);

  // The text shown for an entry in a theory-line style; "" for a style
  // without a reader. Roman numerals are written for keyInEffect when the
  // entry holds no key, so that the text reads back as the same chord.
  static prim::String entryTextForStyle(const menc::TheoryLineEntry& entry, int style, int keyInEffect = 0);
  // The colour of a rejected override text.
  static juce::Colour rejectedColour();

  NotationFlow& getFlow() const { return *flow; }
  graph::AnalysisToken& getToken() const { return *token; }
  bool editsStudentLayer() const { return studentLayer; }
  juce::TextEditor& getField() { return field; }
  prim::int16 getKeyCode() const { return keyCode; }

private:
  NotationFlow* flow;          // not owned
  prim::int16 style;           // the flow's theory-line style when opened
  bool studentLayer;           // the flow is an assessment
  graph::AnalysisToken* token; // not owned
  menc::TheoryLineEntry* entry;
  juce::TextEditor field;
  prim::int16 keyCode = 0;
  juce::String committedText; // the field's text at the last fill or commit
  // The edited layer holds what committedText reads as: true after a fill
  // from the layer itself and after an accepted commit.
  bool layerHoldsText = false;
  std::unique_ptr<UndoAnalysisEdit> openingEdit; // until its first change

  // Moves the box within its parent when the move keeps it inside.
  void nudge(int dx, int dy);
};

// One opening of the token editor as one undo step: the edited layer as it
// was before the editor opened and after the last accepted text. An action
// whose flow has changed between assessment and no assessment since it was
// made refuses to perform and to undo: the layer it holds is no longer the
// one edited.
class UndoAnalysisEdit : public juce::UndoableAction
{
public:
  UndoAnalysisEdit(NotationFlow* flow, graph::AnalysisToken* token);
  bool perform() override;
  bool undo() override;
  // The after-state becomes the layer's current state; the perform that
  // follows only clears the skip flag.
  void captureAfter();

  bool skip = true;
  NotationFlow* flow;          // not owned
  graph::AnalysisToken* token; // not owned
  bool assessment;
  bool studentLayer;
  menc::TheoryLineEntry before;
  menc::TheoryLineEntry after;

private:
  menc::TheoryLineEntry& layer() const;
};
