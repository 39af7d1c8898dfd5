#pragma once
// The pieces the cloud subcommands share: their options, the sign-in they
// start with, and the subcommands kept in files of their own.
#include "cloud/Https.h"
#include "devtools/snvtool/Command.h"

#include <juce_core/juce_core.h>

#include <string>

class Globals;

namespace snvcloud
{
void say(const juce::String& line);
juce::String textArgument(const std::string& text);
int usage();

// The options of the network commands and the words left.
struct Options
{
  CourseServerSettings settings;
  bool haveServer = false;
  snvtool::Args words;
};
int readOptions(const snvtool::Args& args, size_t from, Options& options);

// The password: the first line of standard input, never an argument (the
// process list shows arguments).
std::string readPassword();

// "metadata", "download" and "pdf-insert".
int metadata(const Options& options);
int download(const Options& options);
// "menu EMAIL": the Cloud menu's courses with their command numbers.
int menu(const Options& options);
int pdfInsert(const snvtool::Args& args);
// "submit METADATA.xml", "upload FILE" and "assignment-info UUID".
int requestWithoutAccount(const std::string& what, const Options& options);
} // namespace snvcloud
