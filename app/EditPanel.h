#pragma once
// The side panel on the right of a document window. It owns one editor of
// each kind and shows one at a time (the frame switches them); an editor's
// refresh timer runs only while it is shown. It also holds the layout and
// styling helpers the editors share.
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class Framework;

namespace juce
{
class ColourSelector;
}

class EditPanel : public DocumentHandler, public juce::Component
{
public:
  static constexpr int width = 256;

  // A side-panel editor: a component of the panel with its editor kind and
  // the interval of its refresh timer (0: no timer).
  class Editor : public juce::Component, public DocumentHandler, public juce::Timer
  {
  public:
    Editor(Document& document, EditPanel& panel, int kind, int interval);
    ~Editor() override;

    int getKind() const { return kind; }
    int getInterval() const { return interval; }
    void setInterval(int milliseconds) { interval = milliseconds; }
    EditPanel& getPanel() const { return panel; }

    // Called after the panel showed the editor and before it hides it.
    virtual void editorShown() {}
    virtual void editorHiding() {}
    // The document settings editor's: its assignment page brought up to date,
    // and its assignment tab shown. Other editors ignore them.
    virtual void refreshAssignmentPage() {}
    virtual void showAssignmentTab() {}

    // The panel title: the component name, when there is one.
    void paint(juce::Graphics& g) override;
    void timerCallback() override {}

  private:
    EditPanel& panel;
    int kind;
    int interval;
  };

  // The bases of the editors whose body is a row of tabs over pages, and of
  // their pages (editors/TabbedEditor.h).
  class TabbedEditor;
  class TabbedEditorPage;

  // Makes the editor of a kind for a panel, or none when it cannot (the
  // editors live in a library above the shell, which installs the maker).
  using EditorFactory = std::function<std::unique_ptr<Editor>(int kind, Document& document, EditPanel& panel)>;
  static EditorFactory installEditorFactory(EditorFactory factory);
  // The kinds of the panel's places in order: none, text box, document
  // settings, image, score, application settings, multiple choice, score
  // generators.
  static constexpr int placeKinds[8] = {0, 1, 18, 2, 5, 19, 22, 23};

  EditPanel(Document& document, Framework& frame);
  ~EditPanel() override;

  void paint(juce::Graphics& g) override;
  void resized() override;

  // The first editor of the kind, or none.
  Editor* getEditor(int kind) const;
  // The editor at a place of the list (none for an empty place).
  Editor* getEditorAt(int index) const;
  int getNumPlaces() const { return int(editors.size()); }
  Editor* getCurrentEditor() const { return current; }
  Framework& getFrame() const { return frame; }

  // Switches to the editor of the kind; a kind without an editor leaves the
  // panel empty. The frame's showEditor calls it.
  void showEditor(int kind);

  // Takes the text being typed into a box of the panel as its box takes it
  // on losing the keys: a command given by its keys (Save, Grade, Upload)
  // then works on the value on show, not on the one before it.
  void commitTyping();

  // Shared helpers.
  static void paintBackground(juce::Component& component, juce::Graphics& g, const juce::String& title);
  static void layoutGroupAround(juce::GroupComponent& group, const juce::Component& top, const juce::Component& bottom,
                                int leftX, int width, int margin);
  static void layoutGroupAroundComponents(juce::GroupComponent& group, const juce::Component& topLeft,
                                          const juce::Component& bottomRight, int margin);
  static void layoutLabelAbove(const juce::Component& control, juce::Label& label, int width, int height);
  static void sizeLabelToText(juce::Label& label, int height);
  static void fitButtonToText(juce::TextButton& button, int height);
  static void setRowComponentSize(juce::ToggleButton& button, int height);
  static juce::CallOutBox* showColourSelector(juce::Colour colour, juce::Component& button,
                                              juce::ChangeListener* listener);
  static void styleTextEditor(juce::TextEditor& editor);

  // The height the current editor's controls reach down to (at least the
  // panel's); beyond the panel's height the panel scrolls.
  int getContentHeight() const { return holder.getHeight(); }
  juce::Viewport& getViewport() { return viewport; }

private:
  // Gives the editors the panel's size, or the height the current one's
  // controls need when that is more: a short window scrolls the panel
  // instead of cutting its lower controls off. Shrinks back only when
  // relayout is allowed (a resize or a switch of editors).
  void fitEditors(bool relayout);

  Framework& frame;
  Editor* current = nullptr;
  // The editors stand in a holder that a viewport scrolls.
  juce::Viewport viewport;
  juce::Component holder;
  // Watches the shown editor and every component inside it: a control that
  // moves, grows, shows or hides, or a page that comes or goes (a switch of
  // tabs), fits the panel again once the messages of the moment are handled.
  class Refit : juce::ComponentListener, juce::AsyncUpdater
  {
  public:
    explicit Refit(EditPanel& panel) : panel(panel) {}
    ~Refit() override;
    Refit(const Refit&) = delete;
    Refit& operator=(const Refit&) = delete;
    // Watches the editor's tree instead of the one watched so far (none:
    // nothing).
    void watch(juce::Component* editor);

  private:
    void add(juce::Component& component);
    void forget();
    void componentMovedOrResized(juce::Component&, bool, bool) override { triggerAsyncUpdate(); }
    void componentVisibilityChanged(juce::Component&) override { triggerAsyncUpdate(); }
    void componentChildrenChanged(juce::Component&) override;
    void componentBeingDeleted(juce::Component& component) override;
    void handleAsyncUpdate() override;

    EditPanel& panel;
    juce::Component::SafePointer<juce::Component> root;
    juce::Array<juce::Component::SafePointer<juce::Component>> watched;
    bool rewatch = false;
  };
  std::vector<std::unique_ptr<Editor>> editors;
  // Declared last: it stops watching before the editors go.
  Refit refit{*this};
};

// The colour selectors an editor opens from its colour buttons, each in a
// call-out box the framework owns. The editor listens to them while they are
// open; they stop reporting to it and close when it goes.
class ColourCallOuts
{
public:
  explicit ColourCallOuts(juce::ChangeListener& listener) : listener(listener) {}
  ~ColourCallOuts();
  ColourCallOuts(const ColourCallOuts&) = delete;
  ColourCallOuts& operator=(const ColourCallOuts&) = delete;

  // Opens a selector at the button, starting from the button's text colour.
  void open(juce::TextButton& button);
  // The selectors that are still open.
  juce::Array<juce::ColourSelector*> getOpen() const;
  // The text button among the owner's children that opened the selector, or
  // none.
  static juce::TextButton* findButton(const juce::Component& owner, const juce::ColourSelector& selector);

private:
  juce::ChangeListener& listener;
  juce::Array<juce::Component::SafePointer<juce::CallOutBox>> boxes;
};

// The editor shown when nothing is selected: it says so, and on its first
// tick gives the document's Content the keyboard focus and stops for good.
class NoOpEditor : public EditPanel::Editor
{
public:
  NoOpEditor(Document& document, EditPanel& panel);
  void paint(juce::Graphics& g) override;
  void timerCallback() override;
};
