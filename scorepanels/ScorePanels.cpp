/*
 * Opens a document's two score panels and finds them again. A fixed number identifies each panel
 * in the open check, the permission check and the lookup. The import command passes its chosen
 * file to openImportPanel, which opens the panel if needed and loads the file into it.
 */
#include "scorepanels/ScorePanels.h"

#include "services/FileChoosers.h"
#include "services/Translation.h"
#include "document/Document.h"
#include "scorepanels/MusicXmlControls.h"
#include "scorepanels/ScoreChooser.h"

namespace
{
constexpr prim::uint32 importPanel = 17, chooserPanel = 12;
} // namespace

void importMusicXml(Document& document)
{
  const juce::File file =
      browseForFileToOpen(document.getGlobals(), translateKey("LabelImportMusicXML"), {}, musicXmlFilePatterns);
  if (file != juce::File())
    openImportPanel(document, file);
}

void openImportPanel(Document& document, const juce::File& file)
{
  if (!file.existsAsFile())
    return;
  if (!document.isPanelOpen(importPanel) && document.isPanelAllowed(importPanel))
    document.openPanel(importPanel, new MusicXmlControls(document));
  // Looking the panel up again covers both a panel that was already open and one just opened; if
  // opening was not allowed, the lookup gives null and nothing is loaded.
  if (MusicXmlControls* panel = findImportPanel(document))
    panel->loadFile(file);
}

void openScoreChooser(Document& document)
{
  if (document.isPanelOpen(chooserPanel) || !document.isPanelAllowed(chooserPanel))
    return;
  document.openPanel(chooserPanel, new ScoreChooser(document));
}

MusicXmlControls* findImportPanel(const Document& document)
{
  // Content of another type, like a null pointer, gives null.
  return dynamic_cast<MusicXmlControls*>(document.getPanelContent(importPanel));
}

ScoreChooser* findScoreChooser(const Document& document)
{
  return dynamic_cast<ScoreChooser*>(document.getPanelContent(chooserPanel));
}
