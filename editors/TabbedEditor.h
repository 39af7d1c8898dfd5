#pragma once
// The bases of the side-panel editors whose body is a row of tabs over
// pages: the tabbed editor and its pages. The editor's timer refreshes only
// the page on show, under the application lock.
#include "app/EditPanel.h"

// The panel grey every tabbed editor's tabs are drawn in.
extern const juce::Colour tabColour;

class EditPanel::TabbedEditor : public EditPanel::Editor
{
public:
  TabbedEditor(Document& document, EditPanel& panel, int kind, int interval);
  ~TabbedEditor() override;

  // The tabs take the editor below a 32-pixel strip left for the title.
  void resized() override;
  // Takes the application lock and refreshes the current page.
  void timerCallback() override;

  // Appends a page under the translated title, in the panel grey; owned by
  // the tabs or, when owned is false, by whoever made it.
  void addPage(const juce::String& titleKey, juce::Component* page, bool owned);

  std::unique_ptr<juce::TabbedComponent> tabs;

protected:
  // The current page's refresh; called under the application lock. Nothing
  // by default.
  virtual void refreshCurrentPage(juce::Component* page);
};

class EditPanel::TabbedEditorPage : public DocumentHandler, public juce::Component
{
public:
  TabbedEditorPage(Document& document, EditPanel::TabbedEditor& owner);

  // The page's name as its title, when it has one.
  void paint(juce::Graphics& g) override;

  EditPanel::TabbedEditor& owner;
};
