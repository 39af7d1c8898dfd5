/*
 * Edits settings that live in the Globals, with no copy of its own: a click or colour change
 * writes straight to them, and a timer reads the colours and the sign-in switch back into the
 * controls. A colour button only opens a selector; the chosen colour arrives later through the
 * change callback, which finds the button again and writes its table slot. Open documents are told
 * to lay out again only when the redraw button posts them a message. The folder label is written
 * at construction and after a new folder is chosen, not by the timer.
 */
#include "editors/ApplicationEditor.h"

#include "document/Document.h"
#include "document/Messenger.h"
#include "services/FileChoosers.h"
#include "services/Globals.h"
#include "services/Translation.h"

namespace
{
// Label and tooltip keys in button order. Row i belongs to colourButtons[i] and to colourSlots[i],
// so the three lists must be reordered together: row 0, the errors, edits slot 4.
const char* const colourKeys[8][2] = {
    {"LabelErrors", "TipColorErrors"},   {"LabelWarnings", "TipColorWarnings"}, {"LabelRemarks", "TipColorRemarks"},
    {"LabelComments", "TipColorComments"}, {"LabelNhts", "TipColorNhts"},     {"LabelNhtText", "TipColorNhtText"},
    {"LabelNumbers", "TipColorNumbers"}, {"LabelTheory", "TipColorTheory"},
};

// The code that makes a document analyse and lay out its scores again.
constexpr prim::uint64 reanalyseCode = 7;

void setUpButton(juce::TextButton& button, juce::Button::Listener* listener, const juce::String& text,
                 const juce::String& tipKey)
{
  button.setButtonText(text);
  button.setTooltip(translateKey(tipKey));
  // The colour selector carries the same ID back to find its button.
  button.setComponentID(text);
  button.addListener(listener);
}
} // namespace

ApplicationEditor::ApplicationEditor(Document& document, EditPanel& panel)
    : EditPanel::Editor(document, panel, kind, 150)
{
  for (int i = 0; i < 8; ++i)
    setUpButton(colourButtons[i], this, translateKey(colourKeys[i][0]), colourKeys[i][1]);
  setUpButton(redraw, this, translateKey("LabelRedrawDocuments"), "TipRedrawDocuments");
  setUpButton(resetColours, this, translateKey("LabelResetColorDefaults"), "TipResetColors");
  cloudGroup.setText(translateKey("LabelCloudConfiguration"));
  autoSignIn.setButtonText(translateKey("LabelSignInAutomatically"));
  autoSignIn.setTooltip(translateKey("TipSignInAutomatically"));
  autoSignIn.addListener(this);
  documentsGroup.setText(translateKey("LabelDocumentsDirectory"));
  folder.setJustificationType(juce::Justification::centred);
  setUpButton(choose, this, translateKey("LabelChoose") + "...", "TipChooseDirectory");
  coloursGroup.setText(translateKey("LabelMarkupColors"));
  setName(translateKey("LabelApplicationSettings"));

  for (juce::TextButton& button : colourButtons)
    addAndMakeVisible(button);
  for (juce::Component* c : std::initializer_list<juce::Component*>{&redraw, &resetColours, &cloudGroup, &autoSignIn,
                                                                      &documentsGroup, &folder, &choose,
                                                                      &coloursGroup})
    addAndMakeVisible(c);
  showFolder();
}

ApplicationEditor::~ApplicationEditor() = default;

// With home /home/ann, the folder /home/ann/Music gives "~/Music" without a step up,
// /home/bob/Music climbs once to /home and gives "~/../bob/Music", and /home itself gives "~/..".
juce::String ApplicationEditor::describeFolder(const juce::File& folder, const juce::File& home)
{
  if (folder == home)
    return "~/.";
  // Two paths that part right after the root share nothing worth a "../"
  // walk: the folder is shown in full.
  const auto firstPart = [](const juce::File& f) {
    return f.getFullPathName().fromFirstOccurrenceOf("/", false, false).upToFirstOccurrenceOf("/", false, false);
  };
  if (firstPart(folder) != firstPart(home))
    return folder.getFullPathName();
  // Up from the home folder to the nearest folder that holds the chosen
  // one, then down to it.
  juce::File base = home;
  juce::String up;
  // The last test stops the climb at the root, which is its own parent; without it a folder that
  // is never reached would loop for ever.
  while (base != folder && !folder.isAChildOf(base) && base.getParentDirectory() != base)
  {
    base = base.getParentDirectory();
    up << "../";
  }
  // The folder is an ancestor of home, so nothing follows the climb and the last "../" loses its
  // slash.
  if (base == folder)
    return "~/" + up.dropLastCharacters(1);
  return "~/" + up + folder.getRelativePathFrom(base);
}

void ApplicationEditor::showFolder()
{
  folder.setText(describeFolder(getGlobals().documentsDirectory,
                                juce::File::getSpecialLocation(juce::File::userHomeDirectory)),
                 juce::dontSendNotification);
}

void ApplicationEditor::resized()
{
  const int w = getWidth();
  const int d = 3 * w / 4;
  // Two columns of 80 with a gap of 16 make the 176 centred here, hence the second column's offset
  // of 96. The four rows start at 48, 84, 120 and 156.
  const int left = (w - 176) / 2;
  for (int i = 0; i < 8; ++i)
    colourButtons[i].setBounds(i % 2 == 0 ? left : left + 96, 48 + (i / 2) * 36, 80, 24);
  redraw.setBounds((w - 160) / 2, 204, 160, 24);
  resetColours.setBounds((w - 160) / 2, 240, 160, 24);
  autoSignIn.setBounds((w - 150) / 2, 312, 150, 24);
  folder.setBounds((w - (d - 16)) / 2, 384, d - 16, 24);
  choose.setBounds((w - 80) / 2, 408, 80, 24);
  // The frames come last because they are laid around controls that must already have their
  // bounds.
  const int groupX = (w - d) / 2;
  EditPanel::layoutGroupAround(coloursGroup, colourButtons[0], resetColours, groupX, d, 8);
  EditPanel::layoutGroupAround(cloudGroup, autoSignIn, autoSignIn, groupX, d, 8);
  EditPanel::layoutGroupAround(documentsGroup, folder, choose, groupX, d, 8);
}

void ApplicationEditor::buttonClicked(juce::Button* button)
{
  Globals& globals = getGlobals();
  for (juce::TextButton& colourButton : colourButtons)
    if (button == &colourButton)
    {
      colourCallOuts.open(colourButton);
      return;
    }
  if (button == &redraw)
  {
    // A copy: a document may leave the list while its message is posted.
    const juce::Array<Document*> documents = globals.documents;
    for (Document* document : documents)
      Messenger::postPacket(*document, reanalyseCode, 0, nullptr);
  }
  else if (button == &resetColours)
    globals.setDefaultColours();
  else if (button == &choose)
  {
    const juce::File chosen = browseForDirectory(translateKey("LabelChooseDirectory"), globals.documentsDirectory);
    // A cancelled chooser gives an empty File, which leaves the current folder as it was.
    if (chosen != juce::File() && chosen.isDirectory())
    {
      globals.documentsDirectory = chosen;
      showFolder();
    }
  }
  else if (button == &autoSignIn && globals.settings != nullptr)
    globals.settings->setValue("AutoSignIn", autoSignIn.getToggleState());
}

void ApplicationEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
  // The selector is matched to its button by component ID, so a change from another kind of
  // broadcaster, or from a selector without a button here, is ignored.
  auto* selector = dynamic_cast<juce::ColourSelector*>(source);
  if (selector == nullptr)
    return;
  juce::TextButton* button = ColourCallOuts::findButton(*this, *selector);
  if (button == nullptr)
    return;
  const juce::Colour chosen = selector->getCurrentColour();
  // The button shows the colour at once, but the table entry below is what lasts: the next timer
  // tick paints the button from the table again.
  button->setColour(juce::TextButton::textColourOffId, chosen);
  for (int i = 0; i < 8; ++i)
    if (button == &colourButtons[i])
      getGlobals().colours[colourSlots[i]] = chosen;
}

// Polling the Globals is how the buttons follow a reset to the default colours, since the reset
// itself touches no button.
void ApplicationEditor::timerCallback()
{
  Globals& globals = getGlobals();
  for (int i = 0; i < 8; ++i)
    colourButtons[i].setColour(juce::TextButton::textColourOffId, globals.colours[colourSlots[i]]);
  // The switch can be used only once the settings hold a non-empty ID. Without settings, or
  // without the ID, it is disabled and keeps the state it last showed.
  const bool signedInBefore =
      globals.settings != nullptr && globals.settings->getValue("TavrikId").isNotEmpty();
  autoSignIn.setEnabled(signedInBefore);
  // Set without notification, as otherwise each tick that changes the switch would reach
  // buttonClicked and write the setting back.
  if (signedInBefore)
    autoSignIn.setToggleState(globals.settings->getBoolValue("AutoSignIn", false), juce::dontSendNotification);
}
