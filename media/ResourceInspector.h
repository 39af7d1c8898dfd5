#pragma once
// The document's resource manager panel: a chooser listing every resource,
// a read-only description of the chosen one (or of the whole collection),
// and Open, Delete and Export buttons. Images open in a window of their own.
#include "assets/Resource.h"
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ResourceInspector : public DocumentHandler,
                          public juce::Component,
                          public juce::ComboBox::Listener,
                          public juce::Button::Listener
{
public:
  // Lists the manager's resources afresh whenever it is pressed. Every
  // resource has an item, its identifier the list position + 1; an empty
  // comment is listed as the description writes it.
  class ResourceComboBox : public juce::ComboBox
  {
  public:
    explicit ResourceComboBox(ResourceManager* manager);
    void mouseDown(const juce::MouseEvent& event) override;
    // Clears the items (which drops the selection, with an asynchronous
    // change notification) and adds one per resource.
    void refill();

  private:
    ResourceManager* manager;
  };

  explicit ResourceInspector(Document& document);
  ~ResourceInspector() override;

  // Fills the description with the resource's lines, or with the overview
  // of all resources for none.
  void describe(ResourceManager::Resource* resource);
  // The resource of the chooser's selected item, or none.
  ResourceManager::Resource* getSelectedResource() const;

  void resized() override;
  void comboBoxChanged(juce::ComboBox* box) override;
  void buttonClicked(juce::Button* button) override;

  ResourceComboBox& getChooser() { return chooser; }
  juce::TextButton& getOpenButton() { return openButton; }
  juce::TextButton& getDeleteButton() { return deleteButton; }
  juce::TextButton& getExportButton() { return exportButton; }
  juce::TextEditor& getDescription() { return description; }

  // A resource's comment as the chooser and the description show it.
  static juce::String shownComment(const ResourceManager::Resource& resource);

private:
  ResourceComboBox chooser;
  juce::TextButton openButton, deleteButton, exportButton;
  juce::TextEditor description;
};

// An image stretched over the whole component. It holds its own reference
// to the picture, so the picture outlives a resource deleted meanwhile.
class ImageViewer : public juce::Component
{
public:
  // Sized to the picture; a picture that did not decode gets room for a
  // line that says so.
  explicit ImageViewer(const juce::Image& picture);
  void paint(juce::Graphics& g) override;

private:
  juce::Image picture;
};
