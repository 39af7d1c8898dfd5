#include "app/EditPanel.h"

#include "app/Framework.h"
#include "services/Globals.h"
#include "services/Translation.h"
#include "document/Content.h"
#include "document/Document.h"
#include "primitives/String.h"

namespace
{
EditPanel::EditorFactory& editorFactory()
{
  static EditPanel::EditorFactory installed;
  return installed;
}

const juce::Colour panelColour(118, 118, 118);
constexpr int scrollBarThickness = 10;

// One line of text centred on x with its baseline at y, in the current
// typeface at 16 pixels, plain; the graphics' font is kept.
void drawCentredLine(juce::Graphics& g, const juce::String& text, int x, int baseline)
{
  g.saveState();
  g.setFont(g.getCurrentFont().withHeight(16.0f).withStyle(juce::Font::plain));
  const float textWidth = g.getCurrentFont().getStringWidthFloat(text);
  g.drawSingleLineText(text, int(float(x) - textWidth / 2.0f), baseline);
  g.restoreState();
}

// Whether a window other than the one holding the page is the active one:
// giving the page the keyboard then would pull the focus, and the current
// document, over to the page's window.
bool anotherWindowIsActive(const juce::Component& page)
{
  const juce::Component* own = page.getTopLevelComponent();
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    if (juce::TopLevelWindow* window = juce::TopLevelWindow::getTopLevelWindow(i))
      if (window != own && window->isActiveWindow())
        return true;
  return false;
}
} // namespace

EditPanel::Editor::Editor(Document& document, EditPanel& panel, int kind, int interval)
    : DocumentHandler(document, panel.getGlobals()), panel(panel), kind(kind), interval(interval)
{
}

EditPanel::Editor::~Editor()
{
  stopTimer();
}

void EditPanel::Editor::paint(juce::Graphics& g)
{
  if (getName().isNotEmpty())
    paintBackground(*this, g, getName());
}

EditPanel::EditorFactory EditPanel::installEditorFactory(EditorFactory factory)
{
  EditorFactory previous = std::move(editorFactory());
  editorFactory() = std::move(factory);
  return previous;
}

EditPanel::EditPanel(Document& document, Framework& frame) : DocumentHandler(document, frame.getGlobals()), frame(frame)
{
  for (int kind : placeKinds)
  {
    std::unique_ptr<Editor> editor;
    if (kind == 0)
      editor = std::make_unique<NoOpEditor>(document, *this);
    else if (editorFactory())
      editor = editorFactory()(kind, document, *this);
    // A kind the installed editors do not make keeps its place empty, so the
    // document settings stay at index 2.
    if (editor != nullptr)
      holder.addChildComponent(*editor);
    editors.push_back(std::move(editor));
  }
  holder.setInterceptsMouseClicks(false, true);
  viewport.setViewedComponent(&holder, false);
  viewport.setScrollBarsShown(true, false);
  viewport.setScrollBarThickness(scrollBarThickness);
  // A click beside the controls leaves the keys with the document.
  viewport.setWantsKeyboardFocus(false);
  addAndMakeVisible(viewport);
}

EditPanel::~EditPanel()
{
  prim::console << "EditPanel destructor\n";
  refit.watch(nullptr);
  current = nullptr;
  for (auto editor = editors.rbegin(); editor != editors.rend(); ++editor)
    editor->reset();
}

void EditPanel::paint(juce::Graphics& g)
{
  g.fillAll(panelColour);
  g.setColour(juce::Colour(128, 128, 128).brighter(0.4f));
  // The whole top row of pixels, not a line centred on the edge.
  g.drawHorizontalLine(0, 0.0f, float(getWidth()));
}

void EditPanel::resized()
{
  viewport.setBounds(getLocalBounds());
  fitEditors(true);
}

namespace
{
// How far down the visible controls of a component reach, in the
// coordinates of top. Only a child that reaches down to its parent's bottom
// (the page of a row of tabs, a container filling the rest) is looked into:
// what a smaller control holds beyond its own box (a drop-down's list) is
// cut off by it, and a scrolling or text area scrolls its own.
int lowestBottom(const juce::Component& component, const juce::Component& top)
{
  int lowest = 0;
  for (const juce::Component* child : component.getChildren())
  {
    if (!child->isVisible())
      continue;
    lowest = std::max(lowest, top.getLocalArea(&component, child->getBounds()).getBottom());
    const bool scrolls = dynamic_cast<const juce::Viewport*>(child) != nullptr ||
                         dynamic_cast<const juce::TextEditor*>(child) != nullptr ||
                         dynamic_cast<const juce::ListBox*>(child) != nullptr ||
                         dynamic_cast<const juce::TreeView*>(child) != nullptr;
    if (!scrolls && child->getBottom() >= component.getHeight())
      lowest = std::max(lowest, lowestBottom(*child, top));
  }
  return lowest;
}
} // namespace

void EditPanel::fitEditors(bool relayout)
{
  const int w = getWidth(), h = getHeight();
  int height = holder.getHeight();
  if (relayout || height < h)
  {
    height = h;
    for (const auto& editor : editors)
      if (editor != nullptr)
        editor->setBounds(0, 0, w, h);
  }
  if (current != nullptr && h > 0)
  {
    // Controls that reach below the editor get it that much taller, with a
    // little room under the lowest, as the panel leaves at its sides. What
    // only fills the editor grows with it and asks for no more.
    const int lowest = lowestBottom(*current, *current);
    if (lowest > height)
      height = lowest + 8;
  }
  if (height != holder.getHeight() || w != holder.getWidth())
  {
    holder.setSize(w, height);
    for (const auto& editor : editors)
      if (editor != nullptr)
        editor->setBounds(0, 0, w, height);
  }
}

EditPanel::Refit::~Refit()
{
  forget();
}

void EditPanel::Refit::watch(juce::Component* editor)
{
  forget();
  cancelPendingUpdate();
  root = editor;
  if (editor != nullptr)
    add(*editor);
}

void EditPanel::Refit::add(juce::Component& component)
{
  component.addComponentListener(this);
  watched.add(&component);
  for (juce::Component* child : component.getChildren())
    add(*child);
}

void EditPanel::Refit::forget()
{
  for (auto& component : watched)
    if (component != nullptr)
      component->removeComponentListener(this);
  watched.clear();
}

void EditPanel::Refit::componentChildrenChanged(juce::Component&)
{
  // The new children are watched too, from the next update on.
  rewatch = true;
  triggerAsyncUpdate();
}

void EditPanel::Refit::componentBeingDeleted(juce::Component& component)
{
  component.removeComponentListener(this);
}

void EditPanel::Refit::handleAsyncUpdate()
{
  if (rewatch)
  {
    rewatch = false;
    juce::Component* editor = root;
    forget();
    if (editor != nullptr)
      add(*editor);
  }
  panel.fitEditors(false);
}

EditPanel::Editor* EditPanel::getEditor(int kind) const
{
  for (const auto& editor : editors)
    if (editor != nullptr && editor->getKind() == kind)
      return editor.get();
  return nullptr;
}

EditPanel::Editor* EditPanel::getEditorAt(int index) const
{
  return index >= 0 && index < int(editors.size()) ? editors[size_t(index)].get() : nullptr;
}

namespace
{
void findLabelsBeingEdited(juce::Component& component, juce::Array<juce::Component::SafePointer<juce::Label>>& found)
{
  for (juce::Component* child : component.getChildren())
  {
    if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->isBeingEdited())
      found.add(label);
    else
      findLabelsBeingEdited(*child, found);
  }
}
} // namespace

void EditPanel::commitTyping()
{
  // Found first: taking a value may change the panel's controls.
  juce::Array<juce::Component::SafePointer<juce::Label>> found;
  findLabelsBeingEdited(*this, found);
  for (auto& label : found)
    if (label != nullptr && label->isBeingEdited())
      label->hideEditor(false);
}

void EditPanel::showEditor(int kind)
{
  if (current != nullptr)
  {
    if (current->getKind() == kind)
      return;
    current->stopTimer();
    current->editorHiding();
    current->setVisible(false);
    // The hidden editor is no longer on show: a later request for its kind
    // must show it again, also after a kind that has no editor.
    current = nullptr;
    refit.watch(nullptr);
    setName({});
  }
  Editor* editor = getEditor(kind);
  if (editor == nullptr)
    return;
  current = editor;
  setName(editor->getName());
  editor->toFront(false);
  editor->setVisible(true);
  editor->setSize(getWidth(), getHeight());
  editor->editorShown();
  viewport.setViewPosition(0, 0);
  fitEditors(true);
  refit.watch(editor);
  if (editor->getInterval() > 0)
    editor->startTimer(editor->getInterval());
  // Typing keeps going to the page, but only in the window the user is in:
  // a panel switched in a window behind (a sign-out given in another one
  // takes every window off the score generators) leaves the keyboard where
  // it is, else that window would become the active one and its document
  // the current one.
  if (Content* content = getDocument().getContent();
      content != nullptr && (content->isShowing() || content->isOnDesktop()) && !anotherWindowIsActive(*content))
    content->grabKeyboardFocus();
}

void EditPanel::paintBackground(juce::Component& component, juce::Graphics& g, const juce::String& title)
{
  g.setColour(juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::Label::textColourId));
  drawCentredLine(g, title, component.getWidth() / 2, 22);
}

void EditPanel::layoutGroupAround(juce::GroupComponent& group, const juce::Component& top,
                                  const juce::Component& bottom, int leftX, int width, int margin)
{
  const int y = top.getY() - 8 - margin;
  group.setBounds(leftX - margin, y, width + 2 * margin, bottom.getBottom() + margin - y);
}

void EditPanel::layoutGroupAroundComponents(juce::GroupComponent& group, const juce::Component& topLeft,
                                            const juce::Component& bottomRight, int margin)
{
  const juce::Point<int> from(topLeft.getX() - margin, topLeft.getY() - 8 - margin);
  const juce::Point<int> to(bottomRight.getRight() + margin, bottomRight.getBottom() + margin);
  group.setBounds(juce::Rectangle<int>(from, to));
}

void EditPanel::layoutLabelAbove(const juce::Component& control, juce::Label& label, int width, int height)
{
  const int w = width <= 0 ? control.getWidth() : width;
  const int h = height <= 0 ? int(label.getFont().getHeight() + 4.0f) : height;
  label.setBounds(control.getX(), control.getY() - h, w, h);
}

void EditPanel::sizeLabelToText(juce::Label& label, int height)
{
  const int h = height == 0 ? int(label.getFont().getHeight() + 12.0f) : height;
  const int w = int(std::ceil(label.getFont().getStringWidthFloat(label.getText()))) + 12;
  label.setSize(w, h);
}

void EditPanel::fitButtonToText(juce::TextButton& button, int height)
{
  button.changeWidthToFitText(height);
}

void EditPanel::setRowComponentSize(juce::ToggleButton& button, int height)
{
  button.setSize(24, height);
  button.changeWidthToFitText();
}

juce::CallOutBox* EditPanel::showColourSelector(juce::Colour colour, juce::Component& button,
                                                juce::ChangeListener* listener)
{
  auto selector = std::make_unique<juce::ColourSelector>(juce::ColourSelector::showAlphaChannel |
                                                             juce::ColourSelector::showColourAtTop |
                                                             juce::ColourSelector::showSliders |
                                                             juce::ColourSelector::showColourspace,
                                                         4, 7);
  selector->setComponentID(button.getComponentID());
  selector->setCurrentColour(colour, juce::sendNotification);
  if (listener != nullptr)
    selector->addChangeListener(listener);
  selector->setColour(juce::ColourSelector::backgroundColourId, panelColour);
  selector->setSize(300, 400);
  return &juce::CallOutBox::launchAsynchronously(std::move(selector), button.getScreenBounds(), nullptr);
}

ColourCallOuts::~ColourCallOuts()
{
  for (juce::ColourSelector* selector : getOpen())
    selector->removeChangeListener(&listener);
  // The framework owns the call-out boxes: they close, and go, by
  // themselves.
  for (auto& box : boxes)
    if (box != nullptr)
      box->dismiss();
}

void ColourCallOuts::open(juce::TextButton& button)
{
  juce::CallOutBox* callOut =
      EditPanel::showColourSelector(button.findColour(juce::TextButton::textColourOffId), button, &listener);
  boxes.removeIf([](const juce::Component::SafePointer<juce::CallOutBox>& p) { return p == nullptr; });
  if (callOut != nullptr)
    boxes.add(callOut);
}

juce::Array<juce::ColourSelector*> ColourCallOuts::getOpen() const
{
  juce::Array<juce::ColourSelector*> open;
  for (const auto& box : boxes)
    if (box != nullptr)
      for (juce::Component* child : box->getChildren())
        if (auto* selector = dynamic_cast<juce::ColourSelector*>(child))
          open.add(selector);
  return open;
}

juce::TextButton* ColourCallOuts::findButton(const juce::Component& owner, const juce::ColourSelector& selector)
{
  for (juce::Component* child : owner.getChildren())
    if (child->getComponentID() == selector.getComponentID())
      if (auto* button = dynamic_cast<juce::TextButton*>(child))
        return button;
  return nullptr;
}

void EditPanel::styleTextEditor(juce::TextEditor& editor)
{
  editor.setReadOnly(true);
  editor.setMultiLine(true, true);
  editor.setFont(juce::Font().withStyle(juce::Font::italic));
  editor.setColour(juce::TextEditor::backgroundColourId, panelColour);
  editor.setColour(juce::TextEditor::outlineColourId, juce::Colour(211, 211, 211));
  editor.setColour(juce::TextEditor::textColourId, juce::Colours::white);
  editor.setCaretVisible(false);
}

NoOpEditor::NoOpEditor(Document& document, EditPanel& panel) : EditPanel::Editor(document, panel, 0, 250) {}

void NoOpEditor::paint(juce::Graphics& g)
{
  g.setColour(juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::Label::textColourId));
  drawCentredLine(g, translateKey("InfoNothingSelected"), getWidth() / 2, getHeight() / 2);
}

void NoOpEditor::timerCallback()
{
  const juce::ScopedLock hold(getGlobals().lock);
  // The page takes the keyboard once its window is up, but only while its
  // document is the current one and no other window is active: a document
  // opened since is current from the moment it is made, before the X server
  // (or a window manager) has activated its window, and a tick that came
  // late (a slow machine) would pull the focus, and the current document,
  // back to this window.
  if (Content* content = getDocument().getContent(); content != nullptr &&
      getGlobals().getCurrentDocument() == &getDocument() && !anotherWindowIsActive(*content))
    content->grabKeyboardFocus();
  setInterval(0);
  stopTimer();
}
