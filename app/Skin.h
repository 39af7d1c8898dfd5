#pragma once
// The program's look and feel: the framework's second-generation look with
// the program's grey-and-white colouring, its default typeface, rounded
// buttons and text fields, its menus and its table headers. One is made with
// the Globals and installed as the default look of every component.
#include <juce_gui_basics/juce_gui_basics.h>

class Skin : public juce::LookAndFeel_V2
{
public:
  explicit Skin(int language);
  ~Skin() override;
  int getLanguage() const { return language; }

  // The default sans-serif face the constructor names: the system's
  // wide-coverage sans face.
  static const char* defaultSansSerifName();

  void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                            bool mouseOver, bool buttonDown) override;
  void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                   bool enabled, bool mouseOver, bool buttonDown) override;

  void fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
  // Only while the editor or a child of it has the keyboard focus.
  void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
  // The two light-blue outlines of a focused text field.
  static void drawFocusOutline(juce::Graphics& g, int width, int height);

  void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
  juce::Font getPopupMenuFont() override;
  void drawMenuBarBackground(juce::Graphics& g, int width, int height, bool mouseOverBar,
                             juce::MenuBarComponent& menuBar) override;
  juce::Font getMenuBarFont(juce::MenuBarComponent& menuBar, int itemIndex, const juce::String& itemText) override;
  void drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                       bool mouseOverItem, bool menuOpen, bool mouseOverBar, juce::MenuBarComponent& menuBar) override;

  void drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) override;
  void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                             int columnId, int width, int height, bool mouseOver, bool mouseDown,
                             int columnFlags) override;

  // A popup-menu item in the older form (size instead of a rectangle, an
  // image instead of a drawable). The framework's menus do not call it:
  // their items keep the framework's look with this skin's font.
  void drawPopupMenuItem(juce::Graphics& g, int width, int height, bool isSeparator, bool isActive,
                         bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                         const juce::String& shortcutKeyText, const juce::Image* image,
                         const juce::Colour* textColour);

  // The shortcut words of a menu item as this platform writes them.
  static juce::String rewriteShortcutText(const juce::String& text, bool macOS);

  // Plain, height 16: the font of popup menus and of the menu bar.
  std::unique_ptr<juce::Font> font;

private:
  int language;
};
