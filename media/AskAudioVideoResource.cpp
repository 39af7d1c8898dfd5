/*
 * Builds the dialog at fixed sizes and, on a click, runs the import through the drop area before
 * dismissing the task view.
 */
#include "media/AskAudioVideoResource.h"

#include "media/DragAndDropResourceTarget.h"
#include "services/TaskView.h"
#include "services/Translation.h"

AskAudioVideoResource::AskAudioVideoResource(Document& document, bool video)
    : juce::Component("AskAudioVideoResource")
{
  setVisible(true);
  setSize(400, 112);
  dropArea = std::make_unique<DragAndDropResourceTarget>(document, video);
  addAndMakeVisible(*dropArea);
  dropArea->setBounds(0, 8, 400, 72);
  importButton = std::make_unique<juce::TextButton>();
  addAndMakeVisible(*importButton);
  importButton->setButtonText(translateKey("LabelImport"));
  importButton->setTooltip(translateKey("TipAVImport"));
  importButton->addListener(this);
  importButton->setBounds((400 - 64) / 2, 112 - 24, 64, 24);
}

// Defined here because unique_ptr needs the complete DragAndDropResourceTarget to delete it.
AskAudioVideoResource::~AskAudioVideoResource() = default;

void AskAudioVideoResource::buttonClicked(juce::Button*)
{
  // The import comes first, since the dismissal takes the drop area away too.
  dropArea->importDropped();
  // The view deletes this dialog with itself.
  TaskView::dismiss(findParentComponentOfClass<TaskView>());
}
