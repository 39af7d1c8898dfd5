/*
 * Maps command ids of four kinds to the items of the debug, spacing, network and tests menus. One
 * table of kinds and index ranges decides which ids exist: addCommands registers exactly those,
 * and itemText gives an empty string for any other. fillCommandInfo and perform both take that
 * empty text as the sign that the id does not belong here and return false. A new item therefore
 * needs its range, its text and its action kept in step.
 */
#include "devmenus/DeveloperMenus.h"

#include "app/Commands.h"
#include "devmenus/DebugMenus.h"
#include "devmenus/NetworkTestMenu.h"
#include "devmenus/TestsMenu.h"

namespace
{
// The indexes of each kind's items.
struct KindItems
{
  int kind;
  int first;
  int count;
};
// The tests items count from 1, so their indexes run from 1 to 8, while the network items run from
// 0 to 9. A range must stay inside its text array, because itemText reads the array with no other
// check.
const KindItems kinds[] = {
    {devmenus::debugKind, 0, 3}, {devmenus::spacingKind, 0, 1}, {devmenus::networkTestKind, 0, 10},
    {devmenus::testsKind, 1, 8}};
} // namespace

void DeveloperMenus::addCommands(juce::Array<juce::CommandID>& commands)
{
  for (const KindItems& items : kinds)
    for (int i = items.first; i < items.first + items.count; ++i)
      commands.add(makeCommandId(items.kind) + i);
}

juce::String DeveloperMenus::itemText(int commandId)
{
  const int kind = commandKindFromId(commandId), index = commandIndexFromId(commandId);
  for (const KindItems& items : kinds)
    if (items.kind == kind && index >= items.first && index < items.first + items.count)
    {
      if (kind == devmenus::debugKind)
        return devmenus::debugItems[index];
      if (kind == devmenus::spacingKind)
        return devmenus::spacingItems[index];
      if (kind == devmenus::networkTestKind)
        return devmenus::networkTestItems[index];
      if (kind == devmenus::testsKind)
        return devmenus::testsItems[index];
    }
  return {};
}

bool DeveloperMenus::fillCommandInfo(int commandId, juce::ApplicationCommandInfo& info)
{
  const juce::String text = itemText(commandId);
  if (text.isEmpty())
    return false;
  info.shortName = text;
  info.setActive(true);
  info.setTicked(false);
  return true;
}

void DeveloperMenus::fillMenu(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu)
{
  juce::PopupMenu debug, spacing, network, tests;
  devmenus::addDebugMenuItems(commands, debug);
  devmenus::addSpacingMenuItems(commands, spacing);
  devmenus::addNetworkTestMenuItems(commands, network);
  menu.addSubMenu("Debug", debug);
  menu.addSubMenu("Spacing", spacing);
  devmenus::addTestsMenuItems(commands, tests);
  menu.addSubMenu("Network Test", network);
  menu.addSubMenu("Tests", tests);
}

bool DeveloperMenus::perform(Globals& globals, int commandId, Document* focused)
{
  // After this test the branches see only indexes from the table. The result tells that the
  // command belongs here, not that it had an effect: debug item 0 without a document still gives
  // true.
  if (itemText(commandId).isEmpty())
    return false;
  const int kind = commandKindFromId(commandId), index = commandIndexFromId(commandId);
  if (kind == devmenus::debugKind)
    devmenus::performDebugMenuItem(focused, index);
  else if (kind == devmenus::spacingKind)
    devmenus::performSpacingMenuItem(focused, index);
  else if (kind == devmenus::networkTestKind)
    devmenus::performNetworkTestMenuItem(globals, focused, index);
  else if (kind == devmenus::testsKind)
    devmenus::performTestsMenuItem(focused, index);
  return true;
}

void DeveloperMenus::shutdown(Globals&)
{
  // The stress test's threads upload through the network manager, which
  // goes with the Globals.
  devmenus::stressTest().shutdown();
  devmenus::closeParsingWindows();
}

DeveloperTools* installDeveloperMenus()
{
  // The static object is built by the first call and lives until the process exits, so the
  // installed pointer stays valid.
  static DeveloperMenus menus;
  return installDeveloperTools(&menus);
}
