#include "tests/support/document/HeadlessWindow.h"

HeadlessWindow::HeadlessWindow(Document& document) : content(std::make_unique<Content>(document))
{
  frame.setSize(1024, 704);
  frame.addAndMakeVisible(*content);
}

HeadlessWindow::~HeadlessWindow()
{
  frame.removeAllChildren();
}
