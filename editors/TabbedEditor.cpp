#include "editors/TabbedEditor.h"

#include "services/Globals.h"
#include "services/Translation.h"

const juce::Colour tabColour(0xFF767676u);

EditPanel::TabbedEditor::TabbedEditor(Document& document, EditPanel& panel, int kind, int interval)
    : Editor(document, panel, kind, interval),
      tabs(std::make_unique<juce::TabbedComponent>(juce::TabbedButtonBar::TabsAtTop))
{
  addAndMakeVisible(*tabs);
}

EditPanel::TabbedEditor::~TabbedEditor()
{
  stopTimer();
}

void EditPanel::TabbedEditor::resized()
{
  tabs->setBounds(0, 32, getWidth(), getHeight() - 32);
}

void EditPanel::TabbedEditor::timerCallback()
{
  const juce::ScopedLock hold(getGlobals().lock);
  refreshCurrentPage(tabs->getCurrentContentComponent());
}

void EditPanel::TabbedEditor::refreshCurrentPage(juce::Component*) {}

void EditPanel::TabbedEditor::addPage(const juce::String& titleKey, juce::Component* page, bool owned)
{
  tabs->addTab(translateKey(titleKey), tabColour, page, owned, -1);
}

EditPanel::TabbedEditorPage::TabbedEditorPage(Document& document, EditPanel::TabbedEditor& owner)
    : DocumentHandler(document, owner.getGlobals()), owner(owner)
{
}

void EditPanel::TabbedEditorPage::paint(juce::Graphics& g)
{
  if (getName().isNotEmpty())
    EditPanel::paintBackground(*this, g, getName());
}
