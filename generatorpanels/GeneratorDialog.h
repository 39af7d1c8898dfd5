#pragma once
// The score generators of the edit panel: a tabbed editor with one page per
// kind of exercise. The dialog only holds the pages; each page reads its
// own choices and inserts what it generates at the document's cursor.
#include "editors/TabbedEditor.h"

class ContentEditor : public EditPanel::TabbedEditor
{
public:
  static constexpr int kind = 23;

  ContentEditor(Document& document, EditPanel& panel);
  ~ContentEditor() override;

  // Takes the application lock and releases it: the pages refresh nothing.
  void timerCallback() override;
};

// Installs a maker that makes the dialog for kind 23 and hands every other
// kind to the maker installed before; gives that earlier maker back.
EditPanel::EditorFactory installGeneratorDialog();
