#include "editors/TabbedEditor.h"

#include "services/Globals.h"
#include "services/Translation.h"

const juce::Colour tabColour(0xFF767676u);

namespace
{
// A tab shows its page and leaves the keys where they were: the framework's
// tabs bring the new page to the front with the keys, so the letter or arrow
// a student typed after choosing a tab went to the panel, not to the note
// selected in the score.
class TabLeavingTheKeys : public juce::TabBarButton
{
public:
  using juce::TabBarButton::TabBarButton;

  void clicked(const juce::ModifierKeys& mods) override
  {
    juce::Component::SafePointer<juce::Component> focus(juce::Component::getCurrentlyFocusedComponent());
    juce::TabBarButton::clicked(mods);
    if (focus != nullptr && focus->isShowing() && !focus->hasKeyboardFocus(false))
      focus->grabKeyboardFocus();
  }
};

class Tabs : public juce::TabbedComponent
{
public:
  Tabs() : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop) {}

  juce::TabBarButton* createTabButton(const juce::String& name, int) override
  {
    auto* tab = new TabLeavingTheKeys(name, getTabbedButtonBar());
    tab->setMouseClickGrabsKeyboardFocus(false);
    return tab;
  }
};
} // namespace

EditPanel::TabbedEditor::TabbedEditor(Document& document, EditPanel& panel, int kind, int interval)
    : Editor(document, panel, kind, interval), tabs(std::make_unique<Tabs>())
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
