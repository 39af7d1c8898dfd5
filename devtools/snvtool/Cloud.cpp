// snvtool cloud: the course-server client from the command line: the
// envelope of a request, a request sent and its result, the server's time
// and the sentence of a result code.
#include "cloud/CourseServerClient.h"
#include "devtools/snvtool/CloudCommands.h"
#include "network/NetworkManager.h"
#include "primitives/String.h"
#include "services/Cipher.h"
#include "services/Globals.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <limits>
#include <string>

namespace snvcloud
{
// Drives the course-server client from the command line. The first word picks the command; message
// and pdf-insert are handled before any option is read, while the others first have their words
// split by readOptions into connection settings and plain words. The commands carried out here
// that contact the server build a client on the stack, lend it to the network manager and take it
// back before returning. A wrong command line returns 2, whereas the server's status is printed
// and does not change the return value.
void say(const juce::String& line)
{
  prim::console << line << "\n";
}

juce::String textArgument(const std::string& text)
{
  return prim::TextFromUTF8(text.c_str());
}

// Returns the exit code, so a caller can print the usage and leave in one statement.
int usage()
{
  say("Error: usage: snvtool cloud envelope|send|time|message ...");
  return 2;
}
} // namespace snvcloud

namespace
{
using namespace snvcloud;

// A decimal integer of 32 bits with an optional minus sign.
bool integerArgument(const std::string& text, int& value)
{
  const size_t digitsAt = !text.empty() && text[0] == '-' ? 1 : 0;
  // The first test refuses an empty text and a lone "-". The limit of ten digits keeps std::stoll
  // from throwing on overflow; leading zeros count towards it, so "00000000001" is refused.
  if (text.size() == digitsAt || text.size() - digitsAt > 10 ||
      text.find_first_not_of("0123456789", digitsAt) != std::string::npos)
    return false;
  const long long parsed = std::stoll(text);
  // Ten digits can still be too many for an int: 9999999999 gets this far and is refused here.
  if (parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max())
    return false;
  value = int(parsed);
  return true;
}

// The JSON of a value on one line without blanks between the tokens.
juce::String compactJson(const juce::var& value)
{
  // Objects and arrays are put together by hand, level by level, to keep blanks out: {"a":[1,2]}.
  // Names go through JSON::toString too, which quotes and escapes them.
  if (juce::DynamicObject* object = value.getDynamicObject())
  {
    juce::StringArray members;
    for (const auto& property : object->getProperties())
      members.add(juce::JSON::toString(property.name.toString()) + ":" + compactJson(property.value));
    return "{" + members.joinIntoString(",") + "}";
  }
  if (const juce::Array<juce::var>* array = value.getArray())
  {
    juce::StringArray items;
    for (const juce::var& item : *array)
      items.add(compactJson(item));
    return "[" + items.joinIntoString(",") + "]";
  }
  return juce::JSON::toString(value, true);
}

// The "data" object of NAME=VALUE words (values as text); void for none.
bool dataOf(const snvtool::Args& words, size_t from, juce::var& data)
{
  // With no words left, data stays as the caller passed it, which still counts as success.
  if (words.size() <= from)
    return true;
  juce::DynamicObject::Ptr object = new juce::DynamicObject;
  for (size_t i = from; i < words.size(); ++i)
  {
    const juce::String word = textArgument(words[i]);
    // Only the first "=" splits the word: "a=b=c" gives a the value "b=c" and "a=" gives it an
    // empty text, but "=b" has no name and is refused.
    if (!word.containsChar('=') || word.startsWithChar('='))
      return false;
    // A name given twice keeps its last value.
    object->setProperty(word.upToFirstOccurrenceOf("=", false, false), word.fromFirstOccurrenceOf("=", false, false));
  }
  data = juce::var(object.get());
  return true;
}

// "login" and "relogin": the password is the first line of standard input,
// never an argument (the process list shows arguments).
int signIn(const std::string& what, const Options& options)
{
  bool visitor = false, print = false;
  // -1 stands for "not given", which relogin refuses below; an explicit 0 is accepted and repeats
  // nothing.
  int times = -1;
  juce::String email;
  for (size_t i = 0; i < options.words.size(); ++i)
  {
    const std::string& word = options.words[i];
    if (word == "--visitor")
      visitor = true;
    else if (word == "--print")
      print = true;
    else if (word == "--times" && what == "relogin" && i + 1 < options.words.size())
    {
      if (!integerArgument(options.words[++i], times) || times < 0 || times > 1000)
      {
        say("Error: not a number: " + textArgument(options.words[i]));
        return 2;
      }
    }
    else if (email.isEmpty() && !juce::String(word).startsWith("--"))
      email = textArgument(word);
    else
      return usage();
  }
  if (!options.haveServer || (email.isEmpty() && !visitor) || (what == "relogin" && times < 0))
    return usage();
  // Read only once the arguments have passed, so a usage error does not wait for input. A visitor
  // has no password and standard input is left alone.
  const std::string password = visitor ? std::string() : readPassword();

  // Declared first so that it is destroyed last: the message loop run below needs JUCE
  // initialised.
  const juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  CourseServerClient client(globals, options.settings);
  globals.network->installServer(&client);
  NetworkManager& network = *globals.network;
  const int status = network.login(visitor ? juce::String() : email, textArgument(password), false, visitor);
  say("status " + juce::String(status));
  if (what == "relogin" && status == 200)
  {
    for (int i = 0; i < times; ++i)
    {
      // The count is taken before the request, so a completion that arrives at once is still seen
      // as a change.
      const int before = network.loginCompletions;
      network.updateCourseInfo(false);
      // Each round waits up to ten seconds, running the message loop in slices of 20 ms so that
      // queued messages are delivered meanwhile. A round that runs out is reported and the next
      // one starts.
      const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 10000;
      while (network.loginCompletions == before && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
      if (network.loginCompletions == before)
        say("Error: re-login " + juce::String(i + 1) + " did not complete");
    }
  }
  if (print || what == "relogin")
    network.printNetworkInformation();
  // The client is destroyed before globals, so the network manager must let go of its pointer
  // first.
  globals.network->installServer(nullptr);
  return 0;
}

int cloud(const snvtool::Args& args)
{
  if (args.empty())
    return usage();
  const std::string& what = args[0];
  if (what == "message")
  {
    int code = 0;
    if (args.size() != 2)
      return usage();
    if (!integerArgument(args[1], code))
    {
      say("Error: not a number: " + textArgument(args[1]));
      return 2;
    }
    say(NetworkManager::getStatusMessage(code));
    return 0;
  }
  // Gets its words unparsed, so the connection options mean nothing to it.
  if (what == "pdf-insert")
    return pdfInsert(snvtool::Args(args.begin() + 1, args.end()));
  // Unknown commands are turned away before the options are read, so a mistyped command gives the
  // usage and not an option error.
  if (what != "envelope" && what != "send" && what != "time" && what != "login" && what != "relogin" &&
      what != "metadata" && what != "download" && what != "menu" && what != "submit" && what != "upload" && what != "assignment-info")
    return usage();
  Options options;
  // Any status but 0 has already been reported by readOptions.
  if (const int status = readOptions(args, 1, options))
    return status;
  if (what == "login" || what == "relogin")
    return signIn(what, options);
  if (what == "metadata")
    return metadata(options);
  if (what == "download")
    return download(options);
  if (what == "menu")
    return menu(options);
  if (what == "submit" || what == "upload" || what == "assignment-info")
    return requestWithoutAccount(what, options);
  juce::var data;
  // time takes no words; envelope and send need the function name as word 0, with the NAME=VALUE
  // words from index 1.
  if ((what == "time" && !options.words.empty()) || (what != "time" && options.words.empty()) ||
      !dataOf(options.words, 1, data))
    return usage();
  // envelope only prints what it builds, so it needs no server.
  if (what != "envelope" && !options.haveServer)
    return usage();

  const juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  if (what == "envelope")
  {
    // Prints three stages, each made from the one before: the JSON, its base64 text and the form
    // body.
    const juce::String json = CourseServerClient::requestJson(textArgument(options.words[0]), data);
    const juce::String postValue = base64EncodeString(json);
    say(json);
    say(postValue);
    say(juce::String(CourseServerClient::formBody(postValue, globals.build, globals.version)));
    return 0;
  }
  CourseServerClient client(globals, options.settings);
  globals.network->installServer(&client);
  if (what == "time")
  {
    juce::String timestamp;
    const int status = globals.network->getCurrentTime(timestamp);
    say("status " + juce::String(status) + " timestamp " + timestamp);
  }
  else
  {
    // Takes the same JSON and base64 steps as envelope, so envelope shows the value handed over
    // here.
    const juce::String json = CourseServerClient::requestJson(textArgument(options.words[0]), data);
    const juce::DynamicObject::Ptr result = globals.network->sendRequest(base64EncodeString(json));
    say(compactJson(juce::var(result.get())));
  }
  globals.network->installServer(nullptr);
  return 0;
}
} // namespace

// Options apply from left to right, so a later --server replaces an earlier origin. Whatever is
// not a connection option lands in words, including flags such as --visitor that the command
// checks itself: "send f a=1 --timeout 500" leaves the words send f a=1 without "send", as from is
// 1 there, and 500 ms.
int snvcloud::readOptions(const snvtool::Args& args, size_t from, Options& options)
{
  options.settings.timeoutMs = 30000;
  for (size_t i = from; i < args.size(); ++i)
  {
    const std::string& arg = args[i];
    // An option in last place has no value; refusing it here keeps each ++i below inside args.
    if ((arg == "--server" || arg == "--ca" || arg == "--timeout" || arg == "--deployment") && i + 1 == args.size())
      return usage();
    if (arg == "--deployment")
    {
      // The server a deployment file names, read as the program reads it.
      const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(textArgument(args[++i]));
      if (!readDeployment(file, options.settings))
      {
        say("Error: no course server in " + file.getFullPathName());
        return 2;
      }
      options.haveServer = true;
    }
    else if (arg == "--server")
    {
      const juce::String origin = textArgument(args[++i]);
      if (!CourseServerSettings::isHttpsOrigin(origin))
      {
        say("Error: not an https address: " + origin);
        return 2;
      }
      options.settings.origin = origin;
      options.haveServer = true;
    }
    else if (arg == "--ca")
      options.settings.certificateAuthority = juce::File::getCurrentWorkingDirectory().getChildFile(
          textArgument(args[++i]));
    else if (arg == "--timeout")
    {
      int ms = 0;
      if (!integerArgument(args[++i], ms) || ms <= 0)
      {
        say("Error: not a number: " + textArgument(args[i]));
        return 2;
      }
      options.settings.timeoutMs = ms;
    }
    else
      options.words.push_back(arg);
  }
  return 0;
}

// Gives an empty password when standard input is already at its end.
std::string snvcloud::readPassword()
{
  std::string password;
  std::getline(std::cin, password);
  // getline drops the line feed but leaves the carriage return of a CRLF line: "abc\r\n" would
  // otherwise give four characters.
  if (!password.empty() && password.back() == '\r')
    password.pop_back();
  return password;
}

SNVTOOL_COMMAND("cloud",
                "envelope FUNCTION [NAME=VALUE]... | send FUNCTION [NAME=VALUE]... | time | message CODE | "
                "login EMAIL [--visitor] [--print] | relogin EMAIL --times N | metadata EMAIL FILEUUID | menu EMAIL | "
                "download EMAIL FILEUUID --docs DIR [--out FILE] [--print] [--signed-out] (password on standard input) | "
                "pdf-insert IN.pdf OUT.pdf METADATA.xml | submit METADATA.xml | upload FILE | assignment-info UUID "
                "(network commands take --server URL [--ca FILE] or --deployment course-server.json, and [--timeout MS]) - "
                "the course-server client",
                cloud);
