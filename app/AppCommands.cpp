// The application object as the command manager's target: the registered
// identifiers, their information and the actions they run.
#include "app/Commands.h"
#include "app/DeveloperTools.h"
#include "app/HelpDocuments.h"
#include "app/SignInControls.h"
#include "app/SonavertApplication.h"
#include "app/TokenEditorPlace.h"
#include "app/Tutorials.h"
#include "app/Window.h"
#include "services/Cipher.h"
#include "services/FileChoosers.h"
#include "services/GradeReports.h"
#include "services/InfoComponent.h"
#include "services/Links.h"
#include "services/MessageBoxes.h"
#include "services/Paths.h"
#include "services/TaskView.h"
#include "services/Translation.h"
#include "assessment/AnalysisTokenEditor.h"
#include "assessment/NotationFlow.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/Grading.h"
#include "document/MediaServices.h"
#include "document/Page.h"
#include "document/ShellServices.h"
#include "document/TextBox.h"
#include "scorepanels/ScorePanels.h"
#include "primitives/File.h"
#include "primitives/String.h"

namespace
{
double lastNewTime = 0;

// The panel's task view is closed and deleted when open, else the media
// services' component for it is opened (a student's document refuses the
// kinds it bars).
void togglePanel(Globals& globals, Document& doc, int kind)
{
  if (doc.isPanelOpen(prim::uint32(kind)))
  {
    doc.closePanel(prim::uint32(kind), true);
    return;
  }
  if (globals.media == nullptr)
    return;
  if (juce::Component* panel = globals.media->makePanel(doc, kind))
    doc.openPanel(prim::uint32(kind), panel);
}

// Zoom In, Zoom Out and Actual Size: fixed zoom at the chosen factor, an
// open analysis-token editor kept over its token.
void zoomStep(Globals& globals, Document& doc, int kind)
{
  PageGroup* group = doc.getPageGroup();
  if (group == nullptr)
    return;
  TokenEditorPlace editor(doc);
  if (editor.found() && kind == 30)
    prim::console << "found Editor!\n";
  if (auto* window = dynamic_cast<Window*>(doc.getWindow()))
    if (Framework* frame = window->getFramework())
      frame->setZoomMode(1);
  const double zoom = group->getZoom();
  double factor = -1;
  if (kind == 28)
  {
    for (float f : globals.zoomFactors)
      if (f > zoom)
      {
        factor = f;
        break;
      }
  }
  else if (kind == 29)
  {
    for (int i = globals.zoomFactors.size(); --i >= 0;)
      if (globals.zoomFactors[i] < zoom)
      {
        factor = globals.zoomFactors[i];
        break;
      }
  }
  else
    factor = globals.actualSizeZoom;
  if (factor <= 0)
    return;
  group->setZoomFactor(float(factor));
  editor.restore();
}

// Upload from the in-memory copy: the document as saved into memory, in a
// new file of the upload folder written at once and whole.
void uploadDocument(Globals& globals, Document& doc)
{
  if (doc.getDownloadedCopy() != nullptr)
  {
    prim::console << "uploading from memory\n";
    const juce::File folder = globals.getUploadFolder();
    folder.createDirectory();
    const juce::File named(makeAbsolutePath(doc.getFileName()));
    const juce::File file = folder.getNonexistentChildFile(
        named.getFileNameWithoutExtension().isEmpty() ? "Upload" : named.getFileNameWithoutExtension(),
        named.getFileExtension().isEmpty() ? ".snv" : named.getFileExtension(), false);
    prim::console << "using temporary file " << file.getFullPathName() << "\n";
    juce::MemoryBlock bytes;
    juce::String path = doc.getFileName();
    doc.save(path, false, &bytes);
    // A cut or empty file must never go up as the document.
    if (bytes.getSize() == 0 || !prim::WriteFile(file, bytes.getData(), prim::count(bytes.getSize())))
    {
      prim::console << "Error: " << file.getFullPathName() << ": "
                    << (bytes.getSize() == 0 ? "the document could not be written" : "the file could not be written")
                    << "\n";
      return;
    }
    uploadFile(globals, &doc, file.getFullPathName(), named.getFileName());
    return;
  }
  if (doc.hasUnsavedChanges())
    saveDocument(doc, false, false);
  uploadFile(globals, &doc, doc.getFileName(), juce::File(makeAbsolutePath(doc.getFileName())).getFileName());
}

void continuePractice(Document& doc)
{
  if (WindowHost* window = doc.getWindow())
    window->showEditor(0);
  bool cleared = false;
  if (Flow* flow = doc.getFlow())
    for (prim::count i = 0; i < flow->getObjectCount(); ++i)
    {
      FlowObject* object = flow->getObject(i);
      if (object->hasAssessment())
        if (auto* notation = dynamic_cast<NotationFlow*>(object))
        {
          notation->clearGradingMarkup();
          cleared = true;
        }
    }
  if (!cleared)
    return;
  if (juce::XmlElement* metadata = doc.getAssignmentMetadata())
  {
    removeGradeReport(*metadata);
    if (WindowHost* window = doc.getWindow())
      window->updateGradeControls();
  }
  doc.refresh(true);
}

void retakePractice(Document& doc)
{
  if (WindowHost* window = doc.getWindow())
    window->showEditor(0);
  const std::shared_ptr<const juce::MemoryBlock> copy = doc.getDownloadedCopy();
  if (copy == nullptr)
    return;
  prim::console << "reloading practice assignment from memory\n";
  Document* loaded = doc.load(makeAbsolutePath(doc.getFileName()), true, copy.get());
  if (loaded == nullptr)
    return;
  if (loaded->getDownloadedCopy() == nullptr)
    loaded->setDownloadedCopy(copy);
  loaded->setStudentRole(true);
}

void gradeDocument(Document& doc)
{
  if (doc.hasGradeReport())
  {
    if (WindowHost* window = doc.getWindow())
      window->showAssignmentSettings();
    return;
  }
  if (doc.confirmGrade() && GradeDocument(doc))
    if (WindowHost* window = doc.getWindow())
      window->showAssignmentSettings();
}

void signOutOrIn(SonavertApplication& app, Globals& globals, Document* doc, int kind)
{
  if (globals.network->isSignedIn())
  {
    if (askQuestion("Sign Out", "Really sign out from Sonavert Cloud?", "Yes", "No", {}, doc) != 1)
      return;
    globals.network->signOut();
    // Through a copy: a top bar signing out takes its panel off the score
    // generators, and nothing that follows from it may make the loop miss a
    // window (a window made active moves its document to the end of the list).
    const juce::Array<Document*> open = globals.documents;
    for (Document* document : open)
      if (WindowHost* window = globals.documents.contains(document) ? document->getWindow() : nullptr)
        window->showSignInState(false);
    return;
  }
  app.showSignIn(kind, doc);
}

// Brings the n-th document window of the desktop to the front.
void showWindow(int index)
{
  int count = 0;
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    if (auto* window = dynamic_cast<Window*>(juce::TopLevelWindow::getTopLevelWindow(i)))
    {
      if (count++ != index)
        continue;
      window->toFront();
      window->focusContent();
      return;
    }
}

void openQuickStart(Globals& globals)
{
  if (Document* found = globals.findOpenDocument(translateKey("LabelSonavertQuickStart")))
  {
    if (WindowHost* window = found->getWindow())
    {
      window->toFront();
      window->focusContent();
    }
    return;
  }
  if (Document* made = globals.createDocument())
    MakeQuickStart(*made);
}
} // namespace

void SonavertApplication::registerCommands()
{
  if (globals == nullptr || globals->commandManager == nullptr)
    return;
  globals->commandManager->clearCommands();
  globals->commandManager->registerAllCommandsForTarget(this);
}

void SonavertApplication::getAllCommands(juce::Array<juce::CommandID>& commands)
{
  addAllCommands(commands, globals != nullptr ? globals->network->countAssignmentEntries() : 0);
  if (DeveloperTools* tools = getDeveloperTools())
    tools->addCommands(commands);
}

void SonavertApplication::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
  if (globals == nullptr)
    return;
  const juce::ScopedLock hold(globals->lock);
  if (DeveloperTools* tools = getDeveloperTools(); tools != nullptr && tools->fillCommandInfo(commandID, result))
  {
    // A task view's modal loop holds these back as it does every command.
    if (globals->modalLoopRunning)
      result.setActive(false);
    return;
  }
  if (!fillCommandInfo(*globals, commandID, result))
    prim::console << "getCommandInfo: Unhanded command, ID=" << commandKindFromId(commandID) << "\n";
}

bool SonavertApplication::perform(const InvocationInfo& info)
{
  if (globals == nullptr)
    return true;
  Globals& g = *globals;
  const juce::ScopedLock hold(g.lock);
  const int kind = commandKindFromId(info.commandID), index = commandIndexFromId(info.commandID);
  Document* doc = g.getCurrentDocument();
  // A shortcut pressed while a number is being typed into a panel leaves
  // the keys with the box, which would take the number only afterwards.
  if (doc != nullptr)
    if (auto* window = dynamic_cast<Window*>(doc->getWindow()))
      if (Framework* frame = window->getFramework())
        frame->getEditPanel().commitTyping();
  if (DeveloperTools* tools = getDeveloperTools(); tools != nullptr && tools->perform(g, info.commandID, doc))
    return true;
  switch (kind)
  {
  // Documents and files.
  case 1:
  {
    const double now = getHighResolutionSeconds();
    if (now - lastNewTime > 1.0)
      g.createDocument();
    else
      playAlertSound();
    lastNewTime = now;
    break;
  }
  case 2:
    openDocumentWithDialog(g, doc);
    break;
  case 3:
    if (index < g.recentFiles.getNumFiles())
    {
      const juce::File file = g.recentFiles.getFile(index);
      if (doc == nullptr)
        doc = g.createDocument();
      if (doc != nullptr)
        doc->load(file.getFullPathName(), false);
    }
    break;
  case 4:
    g.recentFiles.clear();
    break;
  case 5:
    // The file dialog, then the document's import panel with the file.
    if (doc != nullptr)
      importMusicXml(*doc);
    break;
  case 6:
    if (doc != nullptr)
      closeDocumentWindow(*doc);
    break;
  case 7:
  case 8:
    if (doc != nullptr)
    {
      if (doc->isCountingDown())
        showWarningMessage(translateKey("LabelSaveFile"), translateKey("MsgCantSaveWhileCounting"), doc);
      else
        saveDocument(*doc, kind == 8, false);
    }
    break;
  case 18:
    if (doc != nullptr)
      saveDocument(*doc, false, true);
    break;
  case 15:
    openLink(g.documentsDirectory.getFullPathName());
    break;
  case 14:
    systemRequestedQuit();
    break;

  // Assignments.
  case 10:
    if (doc != nullptr)
      gradeDocument(*doc);
    break;
  case 11:
    g.submitQueuedGradeReports(true, true, false, doc);
    break;
  case 12:
    if (doc != nullptr)
      continuePractice(*doc);
    break;
  case 13:
    if (doc != nullptr)
      retakePractice(*doc);
    break;
  case 16:
    if (doc != nullptr)
      doc->queueAssignmentInfoRefresh(true);
    break;
  case 17:
    if (doc != nullptr)
      uploadDocument(g, *doc);
    break;
  case 27:
    if (doc != nullptr && doc->isWaitingForCountdown())
      doc->startCountdown();
    break;
  case 48:
    if (doc != nullptr)
    {
      doc->setStudentRole(!doc->isStudentRole());
      // The role is saved with the file: a teacher saves the student's copy
      // to hand out, so the toggle is a change Save offers to write.
      doc->setChanged();
      if (WindowHost* window = doc->getWindow())
        window->refreshControls();
      doc->refresh(false);
    }
    break;

  // Editing.
  case 19:
  case 20:
    if (doc != nullptr)
    {
      // An open analysis-token editor is part of the step undone or redone:
      // left open, its box kept the text the step took back, and what was
      // typed into it next was lost to a redo of the old text.
      if (AnalysisTokenEditor* editor = NotationFlow::findAnalysisTokenEditor(*doc))
        editor->getFlow().closeAnalysisTokenEditor();
      if (kind == 19)
        doc->undo();
      else
        doc->redo();
    }
    break;
  case 21:
  case 22:
  case 23:
  case 24:
  case 25:
    if (doc != nullptr)
    {
      const bool objects = doc->getSelectedObjectRange().x != -1;
      TextBox* box = doc->getSelectedTextBox();
      if (kind == 21 || kind == 22)
      {
        if (objects)
          doc->cutOrCopyObjects(kind == 21);
        else if (box != nullptr && kind == 21)
          box->cut(true);
        else if (box != nullptr)
          box->copy();
      }
      else if (kind == 23)
      {
        if (doc->isCursorMode())
          doc->pasteObjects();
        else if (box != nullptr)
          box->paste();
      }
      else if (kind == 24)
      {
        if (objects)
        {
          if (Content* content = doc->getContent())
            content->deleteSelectedObjects();
        }
        else if (FlowObject* object = selectedObjectToDelete(*doc))
        {
          if (Content* content = doc->getContent())
            content->deleteFlowObject(*object);
        }
        else if (box != nullptr)
        {
          if (box->hasSelection())
            box->cut(false);
          else
            box->deleteBackward();
        }
      }
      else if (box != nullptr)
        box->selectAll();
      doc->refresh(true);
    }
    break;

  // Inserting.
  case 76:
  case 77:
  case 78:
  case 79:
  case 80:
  case 81:
    if (doc != nullptr)
    {
      if (kind == 76)
        doc->addTextAtCursor(translateKey("LabelText"), true, false);
      else if (kind == 77)
      {
        const juce::File chosen = browseForFileToOpen(g, "Choose Image", {}, "*.jpg;*.jpeg;*.gif;*.png");
        Flow* flow = doc->getFlow();
        if (chosen.existsAsFile() && flow != nullptr)
        {
          // The document only prints its refusal: without a box a picture it
          // cannot read would look as if the command did nothing.
          const prim::count before = flow->getObjectCount();
          doc->addImageAtCursor(chosen.getFullPathName(), true);
          if (flow->getObjectCount() == before)
            showWarningMessage(translateKey("LabelLoadError"),
                               translateKey("InfoLoadError1") + chosen.getFullPathName() + " is bogus.", doc);
        }
      }
      else if (kind == 78)
        openScoreChooser(*doc);
      else if (kind == 79)
        doc->addLineFillAtCursor();
      else if (kind == 80)
        doc->addPageBreakAtCursor();
      else
        doc->addMultipleChoiceAtCursor(true);
      doc->refresh(true);
    }
    break;

  // View.
  case 28:
  case 29:
  case 30:
    if (doc != nullptr)
      zoomStep(g, *doc, kind);
    break;
  case 32:
  case 33:
  case 34:
    if (doc != nullptr && doc->getPageGroup() != nullptr)
      doc->getPageGroup()->setLayout(kind - 31);
    break;
  case 35:
  case 36:
    // The orientation is saved with the document: a turn must ask to be
    // saved, from the menu and the layout page alike.
    if (doc != nullptr && doc->getPageGroup() != nullptr && doc->getPageGroup()->isPortrait() != (kind == 35))
    {
      doc->getPageGroup()->setPortrait(kind == 35);
      doc->setChanged();
    }
    break;

  // Cloud.
  case 37:
  case 38:
    signOutOrIn(*this, g, doc, kind);
    break;
  case 50:
    if (g.network->isSignedIn())
    {
      if (g.network->updateCourseInfo(true))
        showInformationMessage(translateKey("LabelUpdateCourseInfo"), translateKey("MsgUpdatedCourseInfo"), doc);
      else
        showWarningMessage(translateKey("LabelUpdateCourseInfo"), translateKey("MsgUpdatedCourseInfoError"), doc);
    }
    else
      showSignIn(50, doc);
    break;
  case 82:
    g.network->openAssignment(doc, index);
    break;

  // Media.
  case 39:
    if (g.audioMidiManager != nullptr)
      g.audioMidiManager->showAudioSettings();
    break;
  case 40:
    if (g.audioMidiManager != nullptr)
      g.audioMidiManager->showSynthesizerSettings();
    break;
  case 41:
    if (g.audioMidiManager != nullptr)
      g.audioMidiManager->playTestChords();
    break;
  case 42:
  case 43:
  case 44:
  case 45:
    if (doc != nullptr)
      togglePanel(g, *doc, kind == 42 ? 10 : kind == 43 ? 15 : kind == 44 ? 16 : 21);
    break;

  // Teacher.
  case 46:
    openLink(g.supportDirectory.getFullPathName());
    break;
  case 47:
    // A link in its place goes as a link: what it points to stays.
    g.supportDirectory.getChildFile("Imported Scores").deleteRecursively(false);
    break;
  case 49:
    openLink(teacherDocumentationAddress());
    break;

  // Windows and help.
  case 51:
    showWindow(index);
    break;
  case 63:
    if (GetHowToLink(index).isNotEmpty())
      openLink(GetHowToLink(index));
    break;
  case 64:
    openLink(links::productHome);
    break;
  case 65:
    openLink(links::makerHome);
    break;
  case 66:
    ShowAboutBox(g);
    break;
  case 67:
    ShowIntroductionTutorial(g);
    break;
  case 68:
    openQuickStart(g);
    break;
  case 69:
    g.saveLogFileAs();
    break;
  default:
    prim::console << "perform: Unhanded command, ID=" << kind << "\n";
    break;
  }
  return true;
}

void SonavertApplication::showSignIn(int kind, Document* current)
{
  if (globals == nullptr)
    return;
  Globals& g = *globals;
  juce::String user, password;
  if (g.settings != nullptr)
  {
    user = g.settings->getValue("TavrikId", {});
    password = decryptString(g.settings->getValue("Password", {}));
  }
  auto* form = new SignInControls(g, user, password);
  if (current != nullptr)
  {
    current->openPanel(20, form);
    if (current->getPanelContent(20) != form)
      return;
  }
  else
  {
    auto* view = new TaskView(20, Document::panelTitle(20).juceString(), form);
    const juce::Rectangle<int> display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                                             ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea
                                             : juce::Rectangle<int>(0, 0, 1024, 768);
    view->setTopLeftPosition(display.getX() + (display.getWidth() - view->getWidth()) / 2, display.getY() + 50);
    view->setOpaque(true);
    view->addToDesktop(0);
    view->setVisible(true);
  }
  form->takeKeys();
  if (kind == 38 && user.isNotEmpty() && password.isNotEmpty())
    form->signInButton.triggerClick();
}
