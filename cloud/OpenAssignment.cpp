#include "cloud/OpenAssignment.h"

#include "document/Document.h"
#include "network/CloudRecords.h"
#include "primitives/File.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"

Document* openDownloadedAssignment(Globals& globals, Document* document, FileDownloadInformation& download)
{
  if (download.data == nullptr)
    return nullptr;
  // A document holding work is never replaced: load opens the download in
  // a new one then, as Open does.
  Document* target = document != nullptr ? document : new Document(globals);
  Document* loaded = target->load(download.fileName, false, &download.data->data);
  if (loaded == nullptr)
  {
    // A download that does not read leaves no empty window behind.
    if (target != document && globals.documents.contains(target))
      target->clear(true);
    return nullptr;
  }
  loaded->setStudentRole(true);
  if (loaded->isPractice())
  {
    NetworkManager::trace("practice assignment is not being saved to disk");
    // The document shares the downloaded bytes; they live as long as it
    // keeps them.
    OriginalFileData::Ptr kept = download.data;
    loaded->setDownloadedCopy(
        std::shared_ptr<const juce::MemoryBlock>(&kept->data, [kept](const juce::MemoryBlock*) mutable { kept = nullptr; }));
    return loaded;
  }
  NetworkManager::trace("homework assignment is being saved to disk as " + download.fileName);
  const juce::MemoryBlock& bytes = download.data->data;
  if (!prim::WriteFile(juce::File(download.fileName), bytes.getData(), prim::count(bytes.getSize())))
    showWarningMessage("Download Error", "Sorry, the assignment could not be saved: " + download.fileName, loaded);
  return loaded;
}

void installAssignmentOpener(Globals& globals)
{
  Globals* owner = &globals;
  globals.network->hooks.openDownload = [owner](Document* document, FileDownloadInformation& download) {
    return openDownloadedAssignment(*owner, document, download);
  };
}
