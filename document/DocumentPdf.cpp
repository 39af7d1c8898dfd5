// Exporting a document as a PDF that carries its body, and opening such a
// PDF as the document again.
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/Paths.h"
#include "services/Translation.h"
#include "document/AssessmentServices.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowObject.h"
#include "document/Page.h"
#include "document/PdfEmbeddedData.h"
#include "document/ShellServices.h"
#include "graph/Archive.h"

void Document::exportPdf(juce::String& path)
{
  if (path.isEmpty())
    return;
  if (!path.endsWith(".pdf"))
    path << ".pdf";
  const juce::File target(makeAbsolutePath(path));

  lumo::painters::PDF::Properties properties;
  bool bodyWritten;
  {
    juce::MemoryOutputStream body(properties.extraData, false);
    bodyWritten = writeBody(body);
  }
  // A PDF without its body would not open again as this document: nothing
  // is written then, as with a failed save.
  if (bodyWritten && pageGroup != nullptr)
  {
    properties.outputFile = prim::String(target.getFullPathName());
    pageGroup->collectImages();
    // Graphics clicked on screen are not highlighted on paper.
    if (AssessmentServices* services = assessments(); services != nullptr && flow != nullptr)
      for (prim::count i = 0; i < flow->getObjectCount(); ++i)
        if (FlowObject* object = flow->getObject(i); object != nullptr && services->isScore(*object))
          services->advanceClickThroughCounter(*object);
    paintPortfolioToPdf(*pageGroup, properties);
  }
  refresh(true);
  if (!bodyWritten || !properties.fileWritten)
    showWarningMessage(translateKey("LabelSaveError"), translateKey("InfoSaveError") + path + ".", this);
}

Document* Document::loadFromPdf(const juce::String& path, bool intoThisDocument, const juce::MemoryBlock* source)
{
  if (path.isEmpty())
    return nullptr;
  const juce::String absolute = makeAbsolutePath(path);
  if (source == nullptr && !fileExists(absolute))
  {
    showWarningMessage(translateKey("LabelLoadError"),
                       translateKey("InfoLoadError1") + path + translateKey("InfoLoadError2"), this);
    return nullptr;
  }
  if (isInUse() && !intoThisDocument)
    return loadIntoNewDocument(path, source, true);

  bool found = false;
  juce::String codesign;
  readPdfEmbeddedData(juce::File(absolute).getFullPathName(), pdfBody, found, codesign, source);
  const auto refuse = [this](const char* title, const char* text) {
    pdfBody.reset();
    showWarningMessage(translateKey(title), translateKey(text), this);
    return nullptr;
  };
  if (found && pdfBody.isEmpty())
    return refuse("LabelEmptyDocument", "InfoEmptyDocument");
  if (!found)
    return refuse("LabelNonSonavertDocument", "InfoNoMetadata");

  // The decoded bytes are checked as a container before anything of the
  // document goes: bytes that are no document leave it as it was.
  juce::MemoryInputStream bodyInput(pdfBody, false);
  Archive body(bodyInput, static_cast<void*>(this));
  if (!body.Load())
    return refuse("LabelNonSonavertDocument", "InfoNoMetadata");

  // A later Save writes a document file beside the PDF, never over it.
  if (!replaceWithBody(body, absolute.endsWith(".pdf") ? absolute.dropLastCharacters(4) + ".snv" : absolute))
    return refuse("LabelNonSonavertDocument", "InfoNoMetadata");

  // A downloaded assignment's metadata, when the body carries none. Text the
  // parser cannot be trusted with is no metadata, like any other.
  if (metadata == nullptr && codesign.isNotEmpty() &&
      archive_detail::XmlLooksSafe(codesign.toRawUTF8(), codesign.getNumBytesAsUTF8()))
  {
    metadata = juce::parseXML(codesign);
    if (metadata != nullptr && archive_detail::XmlCannotBeWrittenOnOneLine(*metadata))
      metadata.reset();
  }

  pdfBody.reset();
  finishLoading();
  return this;
}
