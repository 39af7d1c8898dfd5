// The "fileDownload" request: the file of an assignment, named after the
// server's Content-Disposition header, with the assignment's metadata
// written into its bytes. Nothing is written to disk here.
#include "cloud/CourseServerClient.h"

#include "document/DocumentFile.h"
#include "document/PdfEmbeddedData.h"
#include "network/CloudRecords.h"
#include "network/ReplyJson.h"
#include "primitives/String.h"
#include "services/Cipher.h"
#include "services/Globals.h"

namespace
{
std::unique_ptr<FileDownloadInformation> failure(int statusType, int code)
{
  return std::make_unique<FileDownloadInformation>(statusType, code);
}

juce::String header(const HttpsReply& reply, const char* name)
{
  const juce::StringArray& keys = reply.headers.getAllKeys();
  for (int i = 0; i < keys.size(); ++i)
    if (keys[i].equalsIgnoreCase(name))
      return reply.headers.getAllValues()[i];
  return {};
}

bool hasHeader(const HttpsReply& reply, const char* name)
{
  for (const juce::String& key : reply.headers.getAllKeys())
    if (key.equalsIgnoreCase(name))
      return true;
  return false;
}

// Writes the metadata into the bytes: into the record of a document
// archive, or as an object appended to a PDF. False when the bytes cannot
// take it.
bool insertMetadata(const juce::XmlElement& metadata, juce::MemoryBlock& bytes, bool isDocumentArchive)
{
  if (isDocumentArchive)
  {
    NetworkManager::trace("downloaded .snv file");
    DocumentFile record;
    {
      juce::MemoryInputStream input(bytes, false);
      if (!DocumentFile::readFrom(input, record))
        return false;
    }
    record.setMetaData(metadata);
    NetworkManager::trace("inserted XML metadata");
    juce::MemoryOutputStream output;
    if (!DocumentFile::writeTo(output, record))
      return false;
    bytes = output.getMemoryBlock();
    NetworkManager::trace("successfully wrote .snv file");
    return true;
  }
  NetworkManager::trace("downloaded .pdf file");
  juce::XmlElement::TextFormat format;
  format.customEncoding = "UTF-8";
  format.lineWrapLength = 60;
  format.newLineChars = nullptr;
  return NetworkManager::insertPdfMetadata(metadata.toString(format), bytes, pdf_embedded::codesignOpening,
                                           pdf_embedded::codesignClosing);
}
} // namespace

juce::String CourseServerClient::downloadFileName(const juce::String& disposition, const juce::String& fileUuid,
                                                  bool isDocumentArchive)
{
  juce::String name;
  if (disposition.contains("filename="))
    name = disposition.fromFirstOccurrenceOf("filename=", false, false).fromLastOccurrenceOf("/", false, false);
  bool control = false;
  for (auto c = name.getCharPointer(); !c.isEmpty();)
  {
    const juce::juce_wchar character = c.getAndAdvance();
    control = control || character < 0x20 || character == 0x7f;
  }
  // A name longer than a file name may be (255 bytes, with room for a
  // bracketed number) could never be written.
  const bool tooLong = name.getNumBytesAsUTF8() > 240;
  if (name.isEmpty() || name == "." || name == ".." || control || tooLong)
    name = cloudrecords::uuidOf(fileUuid).toDashedString() + (isDocumentArchive ? ".snv" : ".pdf");
  return name;
}

juce::File CourseServerClient::downloadPath(const juce::File& documents, const juce::String& name)
{
  juce::File path = documents.getChildFile(name);
  if (path.getParentDirectory() != documents)
    return {};
  if (!path.exists())
    return path;
  // "Name (2).ext", or the next number after one already in brackets.
  juce::String stem = path.getFileNameWithoutExtension();
  const juce::String extension = path.getFileExtension();
  int number = 2;
  if (stem.endsWithChar(')'))
  {
    const int open = stem.lastIndexOfChar('(');
    const juce::String digits = stem.substring(open + 1, stem.length() - 1);
    if (open >= 0 && digits.isNotEmpty() && digits.length() < 9 && digits.containsOnly("0123456789"))
    {
      number = digits.getIntValue() + 1;
      stem = stem.substring(0, open).trimEnd();
    }
  }
  for (int tries = 0; tries < 100000; ++tries, ++number)
  {
    const juce::File numbered = documents.getChildFile(stem + " (" + juce::String(number) + ")" + extension);
    if (!numbered.exists())
      return numbered.getParentDirectory() == documents ? numbered : juce::File();
  }
  return {};
}

std::unique_ptr<FileDownloadInformation> CourseServerClient::fileDownload(NetworkManager& network,
                                                                          const juce::String& fileUuid)
{
  if (network.account == nullptr)
    return failure(NetworkManager::Result::networkFailed, -9999);
  juce::DynamicObject::Ptr data = new juce::DynamicObject;
  data->setProperty("fileUUID", fileUuid);
  data->setProperty("userUUID", network.account->uuid.toDashedString());
  // The file's request carries the post data alone, without the build and
  // version fields of the other requests.
  const std::string body = ("post_data=" + base64EncodeString(requestJson("fileDownload", juce::var(data.get()))))
                               .toStdString();
  // The window waits on the download: the repeats are for a server that
  // closes the connection without a word, and together they take no longer
  // than one attempt may. An attempt that waited out the time-out is not
  // repeated, or a server that takes the connection and stays silent would
  // hold the window for six time-outs.
  const juce::uint32 start = juce::Time::getMillisecondCounter();
  HttpsReply reply;
  for (int attempt = 0; attempt < downloadAttempts; ++attempt)
  {
    reply = https::postForm(settings, getPortalURL(), body, maxDownloadBytes);
    if (reply.headersArrived || reply.redirectRefused || reply.timedOut)
      break;
    if (juce::Time::getMillisecondCounter() - start >= juce::uint32(juce::jmax(1, settings.timeoutMs)))
      break;
  }
  return downloadOf(network, fileUuid, std::move(reply));
}

std::unique_ptr<FileDownloadInformation> CourseServerClient::downloadOf(NetworkManager& network,
                                                                        const juce::String& fileUuid,
                                                                        HttpsReply reply)
{
  if (network.account == nullptr)
    return failure(NetworkManager::Result::networkFailed, -9999);
  // A status line alone is no reply: its 200 would tell the user "Network
  // operation successful." as the reason the download failed.
  if (!reply.headersArrived)
    return failure(NetworkManager::Result::networkFailed, reply.status == 200 ? 2000 : reply.status);
  if (!reply.complete)
  {
    // A refused redirect keeps its status; a body that broke off or grew
    // past the bound is not the file, and a cut file is never kept.
    return failure(NetworkManager::Result::networkFailed, reply.redirectRefused ? reply.status : 2001);
  }

  if (header(reply, "Content-Type") == "text/html")
  {
    const juce::String text = prim::TextFromUTF8(reply.body.getData(), prim::count(reply.body.getSize()));
    NetworkManager::trace("===============Server Response =====================\n" + text +
          "\n===============End of Server Response ==============");
    const juce::var parsed = replyjson::parse(text);
    if (auto* object = parsed.getDynamicObject())
      return failure(4, replyjson::codeValue(object->getProperty("fail_code")));
    return failure(NetworkManager::Result::networkFailed, 3);
  }
  // An error page of another type (a 404 or 500 sent as plain text, JSON or
  // bytes) is not the file: saved as the assignment it would be opened, or
  // written over the student's homework.
  if (reply.status < 200 || reply.status > 299)
    return failure(NetworkManager::Result::networkFailed, reply.status);

  OriginalFileData::Ptr file = new OriginalFileData;
  file->data = std::move(reply.body);
  bool isDocumentArchive = false;
  {
    juce::MemoryInputStream input(file->data, false);
    isDocumentArchive = isArchiveStream(input);
  }
  const juce::String name = downloadFileName(
      hasHeader(reply, "Content-Disposition") ? header(reply, "Content-Disposition") : juce::String(), fileUuid,
      isDocumentArchive);
  Globals* owner = globals.load();
  const juce::File path = downloadPath(owner->documentsDirectory, name);
  if (path == juce::File())
    return failure(NetworkManager::Result::networkFailed, -9999);

  bool inserted = false;
  if (const std::unique_ptr<juce::XmlElement> metadata = network.makeFileMetadata(fileUuid))
  {
    if (!insertMetadata(*metadata, file->data, isDocumentArchive))
      return failure(NetworkManager::Result::networkFailed, -9999);
    inserted = true;
  }
  for (CourseInformation* course : network.account->coursesInUse)
    for (AssignmentInformation* assignment : course->assignments)
      if (assignment->fileUuid.toDashedString() == fileUuid)
        ++assignment->downloadCount;
  return std::make_unique<FileDownloadInformation>(fileUuid, path.getFullPathName(), file.get(), inserted);
}
