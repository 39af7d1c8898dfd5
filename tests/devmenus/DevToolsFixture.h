/*
 * Starts a whole application for each test and shuts it down afterwards. The constructor settles
 * the developer tools before initialise, so the application starts with that choice, and the
 * destructor puts the earlier tools back once the application is down. In between, tests add
 * scores to the current document and run commands through invoke, which returns what was printed.
 */
#pragma once
// A started application (agreement answered, scripted boxes and dialogs),
// with or without the developer tools installed.
#include "app/Commands.h"
#include "app/DeveloperTools.h"
#include "app/Menu.h"
#include "app/SonavertApplication.h"
#include "assessment/NotationFlow.h"
#include "devmenus/DeveloperMenus.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/ScoreText.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

class DevToolsFixture : public testing::Test
{
protected:
  explicit DevToolsFixture(bool install = true)
  {
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    previousTools = install ? installDeveloperMenus() : installDeveloperTools(nullptr);
    app.supportFolder = juce::File(support.path());
    app.resourcesFolder = juce::File(SNV_RESOURCES_DIR);
    app.keepRunningAfterQuit = true;
    app.agreementAnswer = 1;
    testing::internal::CaptureStdout();
    app.initialise({});
    testing::internal::GetCapturedStdout();
    globals().systemClipboard = false;
  }
  ~DevToolsFixture() override
  {
    app.shutdown();
    installDeveloperTools(previousTools);
  }

  Globals& globals() { return *app.globals; }
  Document& current() { return *globals().getCurrentDocument(); }

  NotationFlow& addScore(const juce::String& text)
  {
    auto* flow = new NotationFlow(current(), snvtest::scoreFromText(text));
    current().getFlow()->addObject(flow);
    return *flow;
  }

  // What the command prints, run as the menu runs it.
  juce::String invoke(int kind, int index)
  {
    testing::internal::CaptureStdout();
    // The index is added to the kind's base ID, so invoke(56, 5) performs item 5 of kind 56.
    app.perform(juce::ApplicationCommandTarget::InvocationInfo(makeCommandId(kind) + index));
    return juce::String(testing::internal::GetCapturedStdout());
  }

  DeveloperTools* previousTools = nullptr;
  // Members are built in the order declared, so this call runs before the JUCE initialiser and the
  // application exist. Moving it below them would change that.
  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  prim::TemporaryFolder support;
  SonavertApplication app;
  ScriptedMessageBoxes boxes;
};
