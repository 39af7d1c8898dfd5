/*
 * Runs the score search from a column of clause rows. A row turns its typed symbol or chosen
 * finding into a TheoryLineEntry and then calls its owner; the panel gathers the entries of the
 * filled rows into one expression, matches it against the entries of the active flow's analysis
 * tokens, and marks the hits through the tokens' "Highlighted" property. The panel keeps no
 * results of its own: the rows' entries are the query and the tokens hold the outcome.
 */
#include "editors/SearchControls.h"

#include "assessment/NotationFlow.h"
#include "checker/ErrorCodes.h"
#include "document/Document.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "services/TaskView.h"
#include "services/Translation.h"
#include "theory/SymbolParsers.h"
#include "tonal/SearchExpression.h"

#include <vector>

// A code is also its item's ID in the error box, so it must be unique and not 0, which a combo box
// keeps for no selection. The groups hold 15, 4, 11 and 16 codes, 46 together, the size that the
// class declares too.
const int SearchClauseComponent::errorCodes[46] = {
    513, 514, 515, 516, 517, 518, 519, 520, 521, 522, 523, 524, 525, 526, 527, // voice leading
    357, 358, 359, 360,                                                       // voicing
    969, 970, 971, 972, 973, 974, 975, 976, 977, 978, 979,                   // chords and doubling
    1325, 1326, 1327, 1328, 1329, 1330, 1331, 1332, 1333, 1334, 1337, 1335, 1336, 1338, 1339, 1340}; // answers

namespace
{
NotationFlow* activeFlow(Document& document)
{
  return dynamic_cast<NotationFlow*>(document.getActiveNotationFlow());
}
} // namespace

// -- One clause.

SearchClauseComponent::SearchClauseComponent(SearchControls& owner) : owner(owner)
{
  entry.clear();
  // The new clause is not in the owner's list while it is being constructed, so a count of 0 means
  // it is the first row, the one that carries the label.
  label.setText(owner.getNumClauses() == 0 ? translateKey("LabelSearch") : juce::String(),
                juce::dontSendNotification);
  label.setJustificationType(juce::Justification::centredRight);
  addAndMakeVisible(label);
  typeBox.addItem(translateKey("LabelRoman"), Roman);
  typeBox.addItem(translateKey("LabelSonority"), Sonority);
  typeBox.addItem(translateKey("LabelError"), Error);
  typeBox.setTooltip(translateKey("TipSearchType"));
  typeBox.addListener(this);
  addAndMakeVisible(typeBox);
  text.setMultiLine(false);
  text.setInputRestrictions(maxTextLength);
  text.setTooltip(translateKey("TipSearchRoman"));
  text.addListener(this);
  // Added hidden, as is the error box: the two share one place in the row, and setSearchType shows
  // the one that fits the type.
  addChildComponent(text);
  for (int code : errorCodes)
    errorBox.addItem(norv::errorCodeName(code, false).juceString(), code);
  errorBox.setTextWhenNothingSelected(translateKey("LabelSelectError"));
  errorBox.setTooltip(translateKey("TipErrorType"));
  errorBox.addListener(this);
  addChildComponent(errorBox);
  add.setTooltip(translateKey("TipAddSearchClause"));
  remove.setTooltip(translateKey("TipRemoveSearchClause"));
  for (juce::TextButton* button : {&add, &remove})
  {
    button->addListener(this);
    addAndMakeVisible(*button);
  }
  setSize(400, 24);

  // A clause added beside a Roman or chord-type clause most often narrows
  // it down by a finding.
  bool other = false;
  for (int i = 0; i < owner.getNumClauses(); ++i)
    other = other || owner.getClause(i)->getSearchType() != Error;
  // Sent asynchronously, so comboBoxChanged, and with it setSearchType, runs only after the
  // constructor has returned and the panel has taken the clause in.
  typeBox.setSelectedId(other ? Error : Roman, juce::sendNotificationAsync);
}

SearchClauseComponent::~SearchClauseComponent()
{
  text.removeListener(this);
}

void SearchClauseComponent::resized()
{
  const int w = getWidth();
  label.setBounds(0, 0, 68, 24);
  typeBox.setBounds(68, 0, 96, 24);
  text.setBounds(172, 0, 100, 24);
  errorBox.setBounds(172, 0, 150, 24);
  add.setBounds(w - 44, 2, 20, 20);
  remove.setBounds(w - 20, 2, 20, 20);
}

void SearchClauseComponent::setSearchType(int type)
{
  if (type == searchType)
    return;
  // An entry made under the old type must not stay in the query: a finding chosen earlier would go
  // on narrowing the search while the row shows a symbol field.
  entry.clear();
  searchType = type;
  if (type == Roman || type == Sonority)
  {
    errorBox.setVisible(false);
    text.setTooltip(translateKey(type == Roman ? "TipSearchRoman" : "TipSearchChord"));
    text.setVisible(true);
    text.toFront(true);
    text.setText({}, true);
  }
  else if (type == Error)
  {
    text.setVisible(false);
    errorBox.setVisible(true);
    errorBox.toFront(true);
  }
}

bool SearchClauseComponent::parseClauseText()
{
  const prim::String typed(text.getText());
  prim::String message;
  const bool ok = searchType == Roman
                      ? menc::SymbolParsers::parseRomanNumeral(entry, typed, menc::ScoreSearchOptions, 0, message)
                      : menc::SymbolParsers::parseChordSymbol(entry, typed, false, 0, message);
  // Anything left from a failed parse would be used by the next search another row starts; an
  // empty entry is passed over.
  if (!ok)
    entry.clear();
  text.setColour(juce::TextEditor::backgroundColourId,
                 ok ? juce::Colours::white : juce::Colour(rejectedColour));
  text.repaint();
  return ok;
}

void SearchClauseComponent::comboBoxChanged(juce::ComboBox* box)
{
  if (box == &typeBox)
    setSearchType(typeBox.getSelectedId());
  else if (box == &errorBox)
  {
    // Cleared first so that a new choice replaces the old one: after 513 and then 514 the entry
    // holds 514 alone.
    entry.clear();
    menc::TheoryAnnotation finding;
    finding.set(prim::uint16(errorBox.getSelectedId()), 0, 0, 0);
    entry.addAnnotation(finding);
    owner.runSearch();
  }
}

void SearchClauseComponent::textEditorTextChanged(juce::TextEditor&)
{
  // Text that does not parse leaves the highlights of the last search standing while the symbol is
  // half typed.
  if (!parseClauseText())
    return;
  if (entry.isEmpty())
    owner.clearHighlights();
  else
    owner.runSearch();
}

void SearchClauseComponent::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
  textEditorTextChanged(editor);
}

void SearchClauseComponent::buttonClicked(juce::Button* button)
{
  // Either call may delete this clause: nothing may follow it.
  if (button == &add)
    owner.insertClauseAfter(this);
  else if (button == &remove)
    owner.removeClause(this);
}

// -- The panel.

SearchControls::SearchControls(Document& document, Globals& globals) : DocumentHandler(document, globals)
{
  setVisible(true);
  auto* first = clauses.add(new SearchClauseComponent(*this));
  addAndMakeVisible(first);
  fitSize();
}

SearchControls::~SearchControls()
{
  clearHighlights();
  removeAllChildren();
  clauses.clear(true);
}

void SearchControls::fitSize()
{
  // Rows are 24 high and start 32 apart: three clauses give 95, and the last row ends at 88.
  setSize(400, 32 * clauses.size() - 1);
  if (auto* view = findParentComponentOfClass<TaskView>())
    TaskView::fitToContent(view);
}

void SearchControls::resized()
{
  for (int i = 0; i < clauses.size(); ++i)
    clauses[i]->setBounds(0, 32 * i, getWidth(), 24);
}

void SearchControls::insertClauseAfter(SearchClauseComponent* clause)
{
  const int at = clause != nullptr && clauses.contains(clause) ? clauses.indexOf(clause) + 1 : clauses.size();
  auto* added = new SearchClauseComponent(*this);
  clauses.insert(juce::jmin(at, clauses.size()), added);
  addAndMakeVisible(added);
  fitSize();
  resized();
  prim::console << "inserted clause, num clauses = " << clauses.size() << "\n";
}

void SearchControls::removeClause(SearchClauseComponent* clause)
{
  // One row has to remain, so that getFirst below finds a clause after the removal.
  if (clauses.size() < 2 || !clauses.contains(clause))
    return;
  // Read before removeObject, which deletes the clause.
  const bool wasFirst = clauses.getFirst() == clause;
  removeChildComponent(clause);
  clauses.removeObject(clause, true);
  if (wasFirst)
    clauses.getFirst()->label.setText("Search for", juce::dontSendNotification);
  fitSize();
  resized();
}

void SearchControls::clearHighlights()
{
  if (NotationFlow* flow = activeFlow(getDocument()))
    flow->clearHighlights();
}

void SearchControls::runSearch()
{
  menc::SearchExpression expression;
  // The expression borrows pointers to the rows' own entries; they stay valid because no row is
  // added or removed during the call. Rows still empty are left out and so do not restrict the
  // search.
  for (SearchClauseComponent* clause : clauses)
    if (!clause->getEntry().isEmpty())
      expression.entries.add(&clause->getEntry());
  if (expression.entries.isEmpty())
    return;
  expression.kind = expression.entries.size() == 1 ? menc::SearchExpression::Pattern : menc::SearchExpression::AllOf;
  NotationFlow* flow = activeFlow(getDocument());
  if (flow == nullptr || flow->graph == nullptr)
    return;

  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(flow->graph->getTop(), tokens);
  // Copies of the author entries, each carrying its token's index as its
  // sonority number; the tokens' own entries stay as they are.
  std::vector<menc::TheoryLineEntry> copies;
  // The sequence below points into this vector, so it must not reallocate while it is filled; the
  // token count is the most it can hold.
  copies.reserve(std::size_t(tokens.n()));
  juce::Array<const menc::TheoryLineEntry*> sequence;
  for (prim::count i = 0; i < tokens.n(); ++i)
  {
    const menc::TheoryLineEntry& author = tokens[i]->getAuthorEntry();
    if ((author.getInactive() & 1) != 0 || author.getRedundant() == 2)
      continue;
    tokens[i]->propertyRef("Highlighted") = prim::String();
    copies.push_back(author);
    // Skipped tokens make positions in the sequence differ from positions among the tokens: with
    // token 1 skipped, sequence[1] is token 2, and this number leads back to it.
    copies.back().setSonorityNumber(prim::int32(i));
    sequence.add(&copies.back());
  }
  if (sequence.isEmpty())
    for (prim::count i = 0; i < tokens.n(); ++i)
      tokens[i]->propertyRef("Highlighted") = prim::String();
  else
  {
    juce::Array<int> matches;
    menc::SearchExpression::findAll(expression, sequence, matches);
    // The matches are read as pairs, of which the first is a position in the sequence and the
    // second is not used here; the bound drops an unpaired last value.
    for (int m = 0; m + 1 < matches.size(); m += 2)
    {
      const prim::int32 k = sequence[matches[m]]->getSonorityNumber();
      if (k >= 0 && k < tokens.n())
        tokens[k]->propertyRef("Highlighted") = prim::String("True");
    }
  }
  flow->reflow(true);
}
