#include "media/AttachmentsMenu.h"

#include "services/Translation.h"
#include "document/Document.h"

AttachmentsMenu::AttachmentsMenu(Document& document) : DocumentHandler(document, document.getGlobals())
{
  setSize(120, 24);
  // The text is its own key: the translation has none, so it reads as is.
  setTextWhenNothingSelected(translateKey("A/V Resources"));
  setTooltip(translateKey("InfoAudioVideo"));
  setWantsKeyboardFocus(false);
}
