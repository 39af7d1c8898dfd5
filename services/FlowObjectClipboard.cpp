/*
 * Keeps copied flow objects as archive bytes and builds new objects from them on each paste, so
 * pasting does not need the copied objects any more.
 */
#include "services/Globals.h"

#include "primitives/String.h"

void Globals::copyFlowObjects(const Flow& flow, prim::int64 from, prim::int64 to)
{
  // Emptying comes before the range check, so an empty range or a failed write leaves nothing to
  // paste.
  textClipboard.clearQuick();
  flowObjectClipboard.reset();
  if (to <= from)
    return;
  prim::console << "  saving " << (to - from) << " flow objects to clipboard\n";
  juce::MemoryBlock bytes;
  if (flowObjectArchiver != nullptr && flowObjectArchiver->writeFlowObjects(flow, from, to, bytes))
    flowObjectClipboard = std::move(bytes);
  prim::console << "  flow object clipboard size is " << prim::int64(flowObjectClipboard.getSize()) << "\n";
}

prim::Array<FlowObject*> Globals::pasteFlowObjects(Document& document)
{
  if (flowObjectArchiver == nullptr || !hasClipboardObjects())
    return {};
  return flowObjectArchiver->readFlowObjects(document, flowObjectClipboard);
}

void Globals::clearClipboards()
{
  textClipboard.clearQuick();
  flowObjectClipboard.reset();
}
