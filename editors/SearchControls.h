#pragma once
// The score search: a list of clauses (a Roman numeral, a chord type or a
// finding of the theory engine) whose conjunction is looked for among the
// sonorities of the active score; every sonority that matches gets its
// analysis token highlighted on the theory line. Editing a clause searches
// again; the highlights go when the panel does.
#include "services/DocumentHandler.h"
#include "tonal/TheoryLineEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SearchControls;

class SearchClauseComponent : public juce::Component,
                              public juce::TextEditor::Listener,
                              public juce::ComboBox::Listener,
                              public juce::Button::Listener
{
public:
  enum Type
  {
    None = 0,
    Roman = 1,
    Sonority = 2,
    Error = 3
  };
  // The findings a clause can look for, in list order.
  static const int errorCodes[46];
  // A field whose text does not parse: half-way between light salmon and
  // white.
  static constexpr juce::uint32 rejectedColour = 0xFFFFCFBDu;
  // No symbol is longer; a paste of a whole text stops here instead of
  // freezing the field.
  static constexpr int maxTextLength = 100;

  explicit SearchClauseComponent(SearchControls& owner);
  ~SearchClauseComponent() override;

  void resized() override;
  void comboBoxChanged(juce::ComboBox* box) override;
  void textEditorTextChanged(juce::TextEditor& editor) override;
  void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
  void buttonClicked(juce::Button* button) override;

  void setSearchType(int type);
  int getSearchType() const { return searchType; }
  // Reads the text field into the entry; false (the entry cleared, the field
  // tinted) when it does not parse.
  bool parseClauseText();
  const menc::TheoryLineEntry& getEntry() const { return entry; }

  juce::Label label;
  juce::ComboBox typeBox;
  juce::TextEditor text;
  juce::ComboBox errorBox;
  juce::TextButton add{"+"}, remove{"-"};

private:
  int searchType = None;
  menc::TheoryLineEntry entry;
  SearchControls& owner;
};

class SearchControls : public DocumentHandler, public juce::Component
{
public:
  SearchControls(Document& document, Globals& globals);
  // Clears the highlights of the active score.
  ~SearchControls() override;

  void resized() override;
  void insertClauseAfter(SearchClauseComponent* clause);
  // Ignored for the only clause.
  void removeClause(SearchClauseComponent* clause);
  void runSearch();
  void clearHighlights();

  int getNumClauses() const { return clauses.size(); }
  SearchClauseComponent* getClause(int i) const { return clauses[i]; }

private:
  void fitSize();
  juce::OwnedArray<SearchClauseComponent> clauses;
};
