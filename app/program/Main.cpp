// The program's entry point: the framework runs the application object
// made by the factory, with the arguments untouched.
#include "app/SonavertApplication.h"
#include "editors/Editors.h"
#include "generatorpanels/GeneratorDialog.h"
#include "media/AudioMidiManager.h"
#include "media/MediaPanels.h"
#include "media/VideoConversion.h"
#include "media/WebViewChild.h"

namespace
{
juce::JUCEApplicationBase* createSonavertApplication()
{
  auto* application = new SonavertApplication;
  application->installWindowMessageBoxes = true;
  application->audioMidiManagerFactory = [](Globals& globals) -> std::unique_ptr<AudioMidiService> {
    return std::make_unique<AudioMidiManager>(globals);
  };
  // The documents open their attached audio and video, and the recording,
  // import and resource panels, through the media library's panels.
  application->prepareGlobals = [](Globals& globals) {
    static MediaPanels media;
    globals.media = &media;
  };
  return application;
}
} // namespace

// The video player's web view runs in a copy of this program started with
// the framework's child argument, answered before anything else.
int main(int argc, char* argv[])
{
  if (isWebViewChild(argc, argv))
    return runWebViewChild(argc, const_cast<const char**>(argv));
  juce::JUCEApplicationBase::createInstance = &createSonavertApplication;
  // The edit panels of the windows make their editors with these.
  installEditors();
  installGeneratorDialog();
  // Outside programs the program starts run under a progress window with Cancel.
  static WindowProgressLayer progressWindows;
  installProcessProgressLayer(&progressWindows);
  return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
