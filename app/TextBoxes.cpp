/*
 * Builds text boxes with preset or given styles and inserts them at the document's cursor as
 * undoable edits.
 */
#include "app/TextBoxes.h"

#include "document/Document.h"
#include "document/FlowEditing.h"
#include "document/TextBox.h"
#include "document/TextStyle.h"
#include "primitives/String.h"

void addTextBox(Document& document, const juce::String& text, const TextStyle& style)
{
  // Checked before the box and the transaction are made, so a document without a flow is left
  // untouched.
  if (document.getFlow() == nullptr)
    return;
  auto* box = new TextBox(document, prim::String(text), style);
  document.beginNewTransaction();
  document.perform(new UndoAddTextAtCursor(document, box, false, false));
}

void addHeadingTextBox(Document& document, const juce::String& text)
{
  TextStyle style = makeDefaultTextStyle();
  style.fontStyle |= 2;
  style.textColor = lumo::Color(112, 149, 193);
  addTextBox(document, text, style);
}

void addSpacerTextBox(Document& document, double inches)
{
  TextStyle style = makeDefaultTextStyle();
  // For example, 0.5 inches gives a text size of 36.
  style.size = inches * 72.0;
  addTextBox(document, {}, style);
}
