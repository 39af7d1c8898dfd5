#include "app/Menu.h"

#include "app/Commands.h"
#include "app/DeveloperTools.h"
#include "app/Window.h"
#include "document/Content.h"
#include "services/Globals.h"
#include "services/Translation.h"

namespace
{
const char* const menuKeys[] = {"LabelFile",    "LabelEdit",    "LabelView",   "LabelCloud",
                                "LabelMedia",   "LabelTeacher", "LabelWindow", "LabelHelp"};
enum MenuIndex
{
  fileMenu,
  editMenu,
  viewMenu,
  cloudMenu,
  mediaMenu,
  teacherMenu,
  windowMenu,
  helpMenu
};

// Adds the command items of the kinds in order; 0 stands for a separator.
void addItems(juce::PopupMenu& menu, juce::ApplicationCommandManager* commands, std::initializer_list<int> kinds)
{
  for (int kind : kinds)
    if (kind == 0)
      menu.addSeparator();
    else
      menu.addCommandItem(commands, makeCommandId(kind));
}
} // namespace

Menu::Menu(Globals& globals) : globals(globals)
{
  setApplicationCommandManagerToWatch(globals.commandManager.get());
}

Menu::~Menu() = default;

juce::StringArray Menu::getMenuBarNames()
{
  juce::StringArray names;
  for (int i = 0; i < 8; ++i)
    if (i != teacherMenu || globals.isTeacher())
      names.add(translateKey(menuKeys[i]));
  if (getDeveloperTools() != nullptr)
    names.add(DeveloperTools::menuName);
  return names;
}

juce::PopupMenu Menu::getMenuForIndex(int, const juce::String& menuName)
{
  juce::PopupMenu menu;
  juce::ApplicationCommandManager* commands = globals.commandManager.get();
  if (DeveloperTools* tools = getDeveloperTools(); tools != nullptr && menuName == DeveloperTools::menuName)
  {
    tools->fillMenu(commands, menu);
    return menu;
  }
  int which = -1;
  for (int i = 0; i < 8 && which < 0; ++i)
    if (menuName == translateKey(menuKeys[i]))
      which = i;

  switch (which)
  {
  case fileMenu:
  {
    addItems(menu, commands, {1, 2});
    // Files deleted on disk leave the list, and so does anything that is
    // not a file (a folder in its place); an empty list shows no submenu.
    // Names that are no absolute path (a stored name broken by a line feed)
    // leave too.
    juce::StringArray kept;
    for (const juce::String& name : globals.recentFiles.getAllFilenames())
      if (juce::File::isAbsolutePath(name) && juce::File(name).existsAsFile())
        kept.add(name);
    if (kept != globals.recentFiles.getAllFilenames())
    {
      globals.recentFiles.clear();
      for (int i = kept.size(); --i >= 0;)
        globals.recentFiles.addFile(juce::File(kept[i]));
    }
    if (globals.recentFiles.getNumFiles() > 0)
    {
      juce::PopupMenu recent;
      for (int i = 0; i < globals.recentFiles.getNumFiles(); ++i)
        recent.addCommandItem(commands, makeCommandId(3) + i, globals.recentFiles.getFile(i).getFileName());
      recent.addSeparator();
      recent.addCommandItem(commands, makeCommandId(4));
      menu.addSubMenu(translateKey("LabelOpenRecent"), recent);
    }
    addItems(menu, commands, {15, 0, 5, 0, 7, 8, 18, 0, 10, 13, 12, 0, 16, 17, 11, 0, 6, 14});
    break;
  }
  case editMenu:
  {
    addItems(menu, commands, {19, 20, 0, 21, 22, 23, 24, 0});
    juce::PopupMenu fills;
    addItems(fills, commands, {79, 80});
    menu.addSubMenu(translateKey("LabelInsertFill"), fills);
    addItems(menu, commands, {0, 25, 0, 27});
    break;
  }
  case viewMenu:
    addItems(menu, commands, {30, 28, 29, 0, 35, 36, 0, 32, 33, 34});
    break;
  case cloudMenu:
    globals.network->addCloudMenuItems(commands, menu);
    addItems(menu, commands, {37});
    break;
  case mediaMenu:
    addItems(menu, commands, {41, 42, 0, 39, 40, 0, 43, 44, 0, 45});
    break;
  case teacherMenu:
    addItems(menu, commands, {46, 47, 50, 0, 48, 0, 49});
    break;
  case windowMenu:
  {
    int added = 0;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows() && added < 8; ++i)
      if (auto* window = dynamic_cast<Window*>(juce::TopLevelWindow::getTopLevelWindow(i)))
      {
        // A title can be as long as a file name allows; the item keeps its
        // start so the menu stays narrower than the screen.
        juce::String title = window->getName();
        if (title.length() > maxWindowItemLength)
          title = title.substring(0, maxWindowItemLength - 3) + "...";
        menu.addCommandItem(commands, makeCommandId(51) + added, title);
        ++added;
      }
    break;
  }
  case helpMenu:
  {
    addItems(menu, commands, {68});
    juce::PopupMenu howTo;
    for (int i = 0; i < 10; ++i)
      howTo.addCommandItem(commands, makeCommandId(63) + i);
    menu.addSubMenu("How To", howTo);
    addItems(menu, commands, {0, 66, 67, 0, 64, 65, 0, 69});
    break;
  }
  default:
    break;
  }
  return menu;
}

void Menu::menuItemSelected(int, int) {}

void Menu::menuBarActivated(bool isActive)
{
  if (isActive)
    return;
  // After the command chosen, if any, has run: a command that shows a box
  // gives the keyboard back itself when the box closes, and one that opened
  // a text field for typing keeps it there.
  juce::MessageManager::callAsync([] {
    if (juce::Component::getNumCurrentlyModalComponents() > 0)
      return;
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (dynamic_cast<juce::TextEditor*>(focused) != nullptr)
      return;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
      if (auto* window = dynamic_cast<Window*>(juce::TopLevelWindow::getTopLevelWindow(i)))
        if (window->isActiveWindow())
        {
          juce::Component* content = window->getContent();
          if (content == nullptr || focused == content || content->isParentOf(focused))
            return;
          window->focusContent();
        }
  });
}
