/*
 * Supplies the edit panel with a factory that turns an editor's kind number into a new editor. The
 * factory compares the number with the kind constant of each class in turn, and the caller owns
 * what it returns.
 */
#include "editors/Editors.h"

#include "editors/ApplicationEditor.h"
#include "editors/DocumentEditor.h"
#include "editors/ImageEditor.h"
#include "editors/MultipleChoiceEditor.h"
#include "editors/MusicEditor.h"
#include "editors/TextBoxEditor.h"

EditPanel::EditorFactory installEditors()
{
  return EditPanel::installEditorFactory(
      [](int kind, Document& document, EditPanel& panel) -> std::unique_ptr<EditPanel::Editor> {
        if (kind == TextBoxEditor::kind)
          return std::make_unique<TextBoxEditor>(document, panel);
        if (kind == ImageEditor::kind)
          return std::make_unique<ImageEditor>(document, panel);
        if (kind == MusicEditor::kind)
          return std::make_unique<MusicEditor>(document, panel);
        if (kind == DocumentEditor::kind)
          return std::make_unique<DocumentEditor>(document, panel);
        if (kind == ApplicationEditor::kind)
          return std::make_unique<ApplicationEditor>(document, panel);
        if (kind == MultipleChoiceEditor::kind)
          return std::make_unique<MultipleChoiceEditor>(document, panel);
        // A kind that matches none of the classes gives null, so a new editor class needs its own
        // test above.
        return nullptr;
      });
}
