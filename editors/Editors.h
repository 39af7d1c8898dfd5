#pragma once
// The side-panel editors made for every document window's edit panel.
#include "app/EditPanel.h"

// Installs the maker of the editors this library holds (the text box,
// image, music, document settings, application settings and multiple-choice
// editors); gives back the maker that was installed before.
EditPanel::EditorFactory installEditors();
