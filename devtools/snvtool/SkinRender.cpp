// snvtool skin: one widget painted through the program's look and feel into
// a PNG with the framework's software renderer (no window), and the level
// meter at a level.
#include "app/Skin.h"
#include "devtools/snvtool/Command.h"
#include "services/Icons.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
// Returns the exit code 2, so that a caller can print the usage and leave in one statement.
int usage()
{
  std::cout << "Error: usage: snvtool skin render button|tickbox|texteditor|menubar|menuitem|tableheader STATE OUT.png"
               " | skin meter LEVEL OUT.png\n";
  return 2;
}

bool writePng(const juce::Image& image, const std::string& path)
{
  const juce::File file(juce::String::fromUTF8(path.c_str()));
  // A FileOutputStream on an existing file starts writing at its end, so an old image has to go
  // first or the new PNG would be appended to it.
  file.deleteFile();
  juce::FileOutputStream out(file);
  if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, out))
  {
    std::cout << "Error: cannot write " << path << "\n";
    return false;
  }
  return true;
}

// The widget painted in the state; false for a state the widget does not
// have.
bool paintWidget(Skin& skin, juce::Graphics& g, const juce::String& widget, const juce::String& state, int w, int h)
{
  if (widget == "button")
  {
    static const juce::StringArray states{"normal", "over", "down", "over-down"};
    if (!states.contains(state))
      return false;
    juce::TextButton button;
    button.setLookAndFeel(&skin);
    button.setSize(w, h);
    // The two flags come from the two ends of the state's name: "over-down" sets both, "over" just
    // the first, "down" just the second and "normal" neither.
    skin.drawButtonBackground(g, button, skin.findColour(juce::TextButton::buttonColourId),
                              state.startsWith("over"), state.endsWith("down"));
    return true;
  }
  if (widget == "tickbox")
  {
    static const juce::StringArray states{"normal", "ticked", "disabled"};
    if (!states.contains(state))
      return false;
    juce::ToggleButton toggle;
    toggle.setLookAndFeel(&skin);
    toggle.setSize(w, h);
    // The box is ticked in each state but "normal", so "disabled" shows a ticked box that is
    // greyed by its enabled flag being false.
    skin.drawTickBox(g, toggle, 0.0f, 0.0f, float(w), float(h), state != "normal", state != "disabled", false,
                     false);
    return true;
  }
  if (widget == "texteditor")
  {
    if (state != "normal" && state != "focused")
      return false;
    juce::TextEditor editor;
    editor.setLookAndFeel(&skin);
    editor.setSize(w, h);
    // A colour set on the editor itself takes precedence over the one its look and feel would
    // supply.
    editor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::white);
    skin.fillTextEditorBackground(g, w, h, editor);
    // An editor that is not on screen cannot hold the keyboard focus, so the focused look is drawn
    // by a direct call instead of through the editor's own state.
    if (state == "focused")
      Skin::drawFocusOutline(g, w, h);
    else
      skin.drawTextEditorOutline(g, w, h, editor);
    return true;
  }
  if (widget == "menubar" || widget == "menuitem")
  {
    if (state != "normal" && state != "over")
      return false;
    juce::MenuBarComponent bar;
    bar.setLookAndFeel(&skin);
    // Both widgets draw the "File" item; "menubar" also paints the bar behind it, while "menuitem"
    // leaves the image transparent where the item does not draw.
    if (widget == "menubar")
      skin.drawMenuBarBackground(g, w, h, state == "over", bar);
    skin.drawMenuBarItem(g, w, h, 0, "File", state == "over", false, state == "over", bar);
    return true;
  }
  if (widget == "tableheader")
  {
    // The two sorted states are passed on as column flags. The states "over" and "down" leave the
    // flags at 0 and go in as the booleans of the column call.
    int flags = 0;
    if (state == "sorted-forwards")
      flags = juce::TableHeaderComponent::sortedForwards;
    else if (state == "sorted-backwards")
      flags = juce::TableHeaderComponent::sortedBackwards;
    else if (state != "normal" && state != "over" && state != "down")
      return false;
    juce::TableHeaderComponent header;
    header.setLookAndFeel(&skin);
    header.setSize(w, h);
    skin.drawTableHeaderBackground(g, header);
    skin.drawTableHeaderColumn(g, header, "Title", 1, w, h, state == "over", state == "down", flags);
    return true;
  }
  return false;
}

int render(const snvtool::Args& args)
{
  // The count includes the word "render" itself, since skinCommand passes its arguments on whole;
  // the widget is therefore args[1] and the output file args[3].
  if (args.size() != 4)
    return usage();
  const juce::String widget = juce::String::fromUTF8(args[1].c_str());
  const juce::String state = juce::String::fromUTF8(args[2].c_str());
  const bool disabled = state == "disabled" && widget != "tickbox";
  // JUCE has to be initialised before the first component is made and shut down after the last is
  // gone, so this stands ahead of the skin and the widgets.
  juce::ScopedJuceInitialiser_GUI gui;
  Skin skin(1);
  // The sizes are 90 by 90 for the tick box, 120 by 40 for the text editor, 100 by 24 for the two
  // menu widgets and 100 by 40 for the rest.
  const int w = widget == "tickbox" ? 90 : widget == "texteditor" ? 120 : 100;
  const int h = widget == "tickbox" ? 90 : widget == "menubar" || widget == "menuitem" ? 24 : 40;
  juce::Image image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
  {
    // The inner block ends the drawing context before the image is encoded.
    juce::Graphics g(image);
    if (disabled || !paintWidget(skin, g, widget, state, w, h))
    {
      std::cout << "Error: no widget " << args[1] << " in state " << args[2] << "\n";
      return 2;
    }
  }
  return writePng(image, args[3]) ? 0 : 1;
}

int meter(const snvtool::Args& args)
{
  if (args.size() != 3)
    return usage();
  char* end = nullptr;
  const double level = std::strtod(args[1].c_str(), &end);
  // The parse has to end at the last character, so "0.5x" is refused. The range test is written as
  // a negated "inside" because strtod accepts "nan", for which both comparisons are false and the
  // negation refuses it.
  if (args[1].empty() || end != args[1].c_str() + args[1].size() || !(level >= 0.0 && level <= 1.0))
  {
    std::cout << "Error: the level is a number from 0 to 1: " << args[1] << "\n";
    return 2;
  }
  juce::ScopedJuceInitialiser_GUI gui;
  juce::Image image(juce::Image::ARGB, 146, 20, true, juce::SoftwareImageType());
  {
    juce::Graphics g(image);
    drawLevelMeter(g, 0, 0, 146, 20, float(level));
  }
  return writePng(image, args[2]) ? 0 : 1;
}

// Hands over the full argument list, so the counts checked in render and meter include the
// subcommand.
int skinCommand(const snvtool::Args& args)
{
  if (!args.empty() && args[0] == "render")
    return render(args);
  if (!args.empty() && args[0] == "meter")
    return meter(args);
  return usage();
}
} // namespace

SNVTOOL_COMMAND("skin",
                "render WIDGET STATE OUT.png | meter LEVEL OUT.png - a widget or the level meter painted through the "
                "program's look into a PNG",
                skinCommand);
