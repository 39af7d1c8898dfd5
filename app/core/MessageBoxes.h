#pragma once
// The message and question boxes shown over a document. Callers translate
// the title, text and button texts first (translateKey).
//
// The boxes go through an installed layer: the shell installs the real boxes,
// tests and snvtool install scripted ones. Without a layer a box prints one
// line on standard output and a question answers 0, which every caller reads
// as cancel.
#include <juce_core/juce_core.h>

class Document;

// The icon a box shows: its number is the kind of the info panel that draws it
// (an information box shows none or the success icon, a warning box the
// warning icon).
enum class MessageIcon
{
  none = 0,
  success = 1,
  warning = 2
};

class MessageBoxLayer
{
public:
  virtual ~MessageBoxLayer() = default;
  virtual void information(const juce::String& title, const juce::String& text, MessageIcon icon,
                           Document* document) = 0;
  virtual void warning(const juce::String& title, const juce::String& text, Document* document) = 0;
  // 1 the first button, 2 the second, 0 the third, 3 when the box was
  // closed with its close button, 0 when its document closed meanwhile.
  virtual int question(const juce::String& title, const juce::String& text, const juce::String& button1,
                       const juce::String& button2, const juce::String& button3, Document* document) = 0;
};

// Installs the layer (not owned; none restores the console lines) and
// returns the one installed before.
MessageBoxLayer* installMessageBoxLayer(MessageBoxLayer* layer);

// With successIcon the box shows the success icon, else no icon.
void showInformationMessage(const juce::String& title, const juce::String& text, Document* document,
                            bool successIcon = false);
void showWarningMessage(const juce::String& title, const juce::String& text, Document* document);
// An empty third text shows two buttons.
int showQuestion(const juce::String& title, const juce::String& text, const juce::String& button1,
                 const juce::String& button2, const juce::String& button3, Document* document);
inline int askQuestion(const juce::String& title, const juce::String& text, const juce::String& button1,
                       const juce::String& button2, const juce::String& button3, Document* document)
{
  return showQuestion(title, text, button1, button2, button3, document);
}

// The console form of each box: information "TITLE" "TEXT", followed by
// " (success icon)" when it shows that icon; warning …;
// question "TITLE" "TEXT" "B1" "B2" "B3" -> ANSWER.
juce::String describeInformation(const juce::String& title, const juce::String& text,
                                 MessageIcon icon = MessageIcon::none);
juce::String describeWarning(const juce::String& title, const juce::String& text);
juce::String describeQuestion(const juce::String& title, const juce::String& text, const juce::String& button1,
                              const juce::String& button2, const juce::String& button3, int answer);
