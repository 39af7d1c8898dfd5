#pragma once
// The refresh of an assignment's settings from the course server: a task of
// the network thread whose request runs there and whose completion writes
// the reply into the document's metadata on the message thread.
#include "network/NetworkManager.h"

#include <memory>

class Document;

// The link between a document and one of its refreshes. Read and written on
// the message thread only: the document clears it when it goes or its
// metadata is replaced, and the completion then touches nothing.
struct PendingInfoRefresh
{
  Document* document = nullptr;
  bool cancelled = false;
};

class UpdateAssignmentInfoTask : public AsynchronousTask
{
public:
  // Registers itself with the document as pending.
  UpdateAssignmentInfoTask(Document& document, const juce::String& uuid, bool showMessages);

  // Network thread: the request, touching only the task's own fields.
  void execute() override;
  // Message thread: applies a successful reply to the assignment the
  // document holds now, then checks the grade release and the due date;
  // tells the result when the user asked for it.
  void complete() override;

  const juce::String uuid;
  AssignmentInfo info;
  const bool showMessages;
  int result = 0;

private:
  std::shared_ptr<PendingInfoRefresh> link;
  // The network manager of the document's Globals, read on the message
  // thread when the task is made.
  NetworkManager* network;
};
