#include "editors/Editors.h"

#include "editors/TextBoxEditor.h"

EditPanel::EditorFactory installEditors()
{
  return EditPanel::installEditorFactory(
      [](int kind, Document& document, EditPanel& panel) -> std::unique_ptr<EditPanel::Editor> {
        if (kind == TextBoxEditor::kind)
          return std::make_unique<TextBoxEditor>(document, panel);
        return nullptr;
      });
}
