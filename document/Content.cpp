#include "document/Content.h"

Content::Content(Document& document) : Event(document)
{
  setWantsKeyboardFocus(true);
}

bool Content::respond(const InputEvent&)
{
  return true;
}

void Content::paint(PageGraphics&) {}
