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
class InfoComponent;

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

  // The forms with a box size (0 the default width, 0 a height from the
  // lines) and a caller's line count (1 counts the lines). A layer that
  // draws nothing keeps the short forms above.
  virtual void information(const juce::String& title, const juce::String& text, MessageIcon icon, Document* document,
                           int /*width*/, int /*height*/)
  {
    information(title, text, icon, document);
  }
  virtual void warning(const juce::String& title, const juce::String& text, Document* document, int /*width*/,
                       int /*height*/)
  {
    warning(title, text, document);
  }
  virtual int question(const juce::String& title, const juce::String& text, const juce::String& button1,
                       const juce::String& button2, const juce::String& button3, Document* document, int /*lines*/)
  {
    return question(title, text, button1, button2, button3, document);
  }
  // Two choices: 1 the first, 0 the second, 3 closed with the close
  // button; only asked with a document. Unanswered by a layer: 0.
  virtual int choice(const juce::String& title, const juce::String& text, const juce::String& first,
                     const juce::String& second, Document* document, int lines, bool warning);
  // Runs a box the caller made (a progress box a task closes) modally in the
  // document's window until a button, the box's closeWithResult or the
  // view's close button ends it: the box's result then (3 when closed), 0
  // when the document closed meanwhile. Unanswered by a layer: see runBox.
  virtual int run(InfoComponent& box, Document* document);
};

// Installs the layer (not owned; none restores the console lines) and
// returns the one installed before.
MessageBoxLayer* installMessageBoxLayer(MessageBoxLayer* layer);

// With successIcon the box shows the success icon, else no icon. Width 0
// is the default width, height 0 a height fitted to the message.
void showInformationMessage(const juce::String& title, const juce::String& text, Document* document,
                            bool successIcon = false, int width = 0, int height = 0);
void showWarningMessage(const juce::String& title, const juce::String& text, Document* document, int width = 0,
                        int height = 0);
// An empty third text shows two buttons; empty first and second texts read
// "Yes" and "No". lines 1 counts the message's lines.
int showQuestion(const juce::String& title, const juce::String& text, const juce::String& button1,
                 const juce::String& button2, const juce::String& button3, Document* document, int lines = 1);
// A box with the first and the second text as its buttons (an empty first
// text leaves only the second): 1 the first, 0 the second, 3 closed with
// the close button. Without a document nothing is shown and the answer is 0.
int showChoice(const juce::String& title, const juce::String& text, const juce::String& first,
               const juce::String& second, Document* document, int lines = 1, bool warning = false);
inline int askQuestion(const juce::String& title, const juce::String& text, const juce::String& button1,
                       const juce::String& button2, const juce::String& button3, Document* document)
{
  return showQuestion(title, text, button1, button2, button3, document);
}

// Runs the box through the layer. Without one it prints
// progress "TITLE" "TEXT" and waits, delivering messages, until the box has a
// result (its task closes it): the outcome is the task's.
int runBox(InfoComponent& box, Document* document);

// The console form of each box: information "TITLE" "TEXT", followed by
// " (success icon)" when it shows that icon; warning …;
// question "TITLE" "TEXT" "B1" "B2" "B3" -> ANSWER.
juce::String describeInformation(const juce::String& title, const juce::String& text,
                                 MessageIcon icon = MessageIcon::none);
juce::String describeWarning(const juce::String& title, const juce::String& text);
// progress V: a progress value as a short decimal (-1, 0.25, 1).
juce::String describeProgress(double value);
// choice "TITLE" "TEXT" "FIRST" "SECOND" -> ANSWER.
juce::String describeChoice(const juce::String& title, const juce::String& text, const juce::String& first,
                            const juce::String& second, int answer);
juce::String describeQuestion(const juce::String& title, const juce::String& text, const juce::String& button1,
                              const juce::String& button2, const juce::String& button3, int answer);
