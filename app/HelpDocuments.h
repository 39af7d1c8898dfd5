#pragma once
// The Help menu's documents that the program writes itself: the About box
// and the quick-start page. Both are
// ordinary documents built on the fly, shown unchanged and never saved.
#include <juce_core/juce_core.h>

class Document;
class Globals;

// A new "About Sonavert" document and window each time: the splash picture,
// the version and build, the rights notice of the current year with the
// small picture under it and the funding line.
void ShowAboutBox(Globals& globals);
// Fills a new document with the quick-start page: the title, the steps of
// signing in with the video attached to them, and the pointer to the
// How-To documents; landscape, one row of pages, zoom 0.6, unchanged.
void MakeQuickStart(Document& document);
// "Version V" as a grey centred heading, then the build and the framework's
// version.
void AddVersionInfo(Document& document);
// The notice text of the About box for the year (it names the small
// picture, so the picture's identifier changes with the year).
juce::String makeAboutNotice(int year);
// The pictures of the About box, encoded as they are embedded: the splash
// as PNG, the small picture (166 by 167) as JPEG.
juce::MemoryBlock encodeSplashPicture();
juce::MemoryBlock encodeAboutPicture();
