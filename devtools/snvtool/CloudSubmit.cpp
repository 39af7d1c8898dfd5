// snvtool cloud submit, upload and assignment-info: a grade report sent, a
// file uploaded and an assignment's current settings, without an account.
#include "cloud/CourseServerClient.h"
#include "devtools/snvtool/CloudCommands.h"
#include "network/AssignmentInfo.h"
#include "services/Globals.h"

#include <juce_events/juce_events.h>

// "submit" and "upload" are matched by name; another value of what is taken as assignment-info.
// Once a request has been made the exit code is 0 whatever the status, which is printed for the
// caller to judge.
int snvcloud::requestWithoutAccount(const std::string& what, const Options& options)
{
  if (!options.haveServer || options.words.size() != 1)
    return usage();
  const juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  CourseServerClient client(globals, options.settings);
  // No Session looks after the pointer here, so each return below this line has to uninstall the
  // server first; client is destroyed before globals.
  globals.network->installServer(&client);
  NetworkManager& network = *globals.network;
  const juce::String argument = textArgument(options.words[0]);
  int status = 0;
  if (what == "submit")
  {
    const std::unique_ptr<juce::XmlElement> metadata =
        juce::parseXML(juce::File::getCurrentWorkingDirectory().getChildFile(argument));
    if (metadata == nullptr)
    {
      say("Error: not XML: " + argument);
      // The early return needs its own uninstall, as the one at the end is not reached.
      globals.network->installServer(nullptr);
      return 1;
    }
    status = network.submitGradeReport(*metadata);
  }
  else if (what == "upload")
    status = network.uploadFile(juce::File::getCurrentWorkingDirectory().getChildFile(argument), nullptr, nullptr);
  else
  {
    AssignmentInfo info;
    status = network.updateAssignmentInfo(argument, info, {});
    // The settings are printed for status 200 alone; otherwise the status line is the whole
    // output.
    if (status == 200)
    {
      const char* names[] = {"instructions", "assigndate", "duedate", "acceptsubmitafterdue",
                             "allowmultisubmission", "delayshowinggrade", "dateofshowinggrade", "collectfile",
                             "filetype", "incrementalgrading", "timedassignment", "timedassignmenttime"};
      const juce::StringArray values = info.settingsTexts();
      const juce::String rest[] = {info.fileType, info.incrementalGrading, info.timedAssignment,
                                   info.timedAssignmentTime};
      // The first eight names go with settingsTexts in order and the last four with rest: i = 8
      // prints filetype from rest[0], i = 11 timedassignmenttime from rest[3]. The names and both
      // lists must be kept in step.
      for (int i = 0; i < 12; ++i)
        say(juce::String(names[i]) + "=" + (i < 8 ? values[i] : rest[i - 8]));
    }
  }
  say("status " + juce::String(status));
  globals.network->installServer(nullptr);
  return 0;
}
