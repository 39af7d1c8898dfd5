#pragma once
// The document's one input component, shown in the window's page view and
// the bottom handler of the document's event stack: what no handler above it
// consumed ends here.
#include "document/Event.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Content : public Event, public juce::Component
{
public:
  explicit Content(Document& document);
  ~Content() override = default;

  bool respond(const InputEvent& event) override;
  void paint(PageGraphics& graphics) override;
  using juce::Component::paint;
};
