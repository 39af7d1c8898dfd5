#pragma once
// Videos play in the framework's embedded web view. YouTube and Vimeo links
// load as the services' embed pages; every other source (a local video file,
// a resource's video bytes, any other address) plays through a small wrapper
// page of our own whose video element reports the video's size back through
// the address fragment, after which the player takes that size and shows
// itself. While a wrapper page is shown the player lets the web view go
// nowhere but that page.
#include "services/DocumentHandler.h"

#include <juce_gui_extra/juce_gui_extra.h>

#if !JUCE_WEB_BROWSER
#error "a source using the video player needs the web view: list it in snv_use_web_view"
#endif

class Document;

// A writing end of the pipe through which the web view's child answers,
// held by the player for as long as its web view lives (it is destroyed after
// the view). The framework's helper thread reads that pipe without blocking
// and, at its end, reads again at once without looking at its stop request:
// once the child was gone (crashed, killed) destroying the view waited for
// that thread for ever. With this end held the pipe never ends, and reads
// find it empty.
class WebViewChildPipe
{
public:
  WebViewChildPipe() = default;
  WebViewChildPipe(const WebViewChildPipe&) = delete;
  WebViewChildPipe& operator=(const WebViewChildPipe&) = delete;
  ~WebViewChildPipe();
  // Finds the web view child started last (a copy of this program, given
  // the child argument, that no other player holds) and opens a writing end
  // of its answer pipe; holds nothing when there is no such child.
  void hold();
  bool isHeld() const { return fd >= 0; }

private:
  int fd = -1;
  int child = 0;
};

class MultimediaPlayer : private WebViewChildPipe, public juce::WebBrowserComponent
{
public:
  MultimediaPlayer();
  // Unloads, deleting the wrapper page and the video copy.
  ~MultimediaPlayer() override;

  static juce::URL getEmbedAddress(const juce::String& text);
  static juce::URL getYouTubeEmbedAddress(const juce::URL& link);
  static juce::URL getVimeoEmbedAddress(const juce::URL& link);

  // An embed page at 640 x 360, else the address through the wrapper page.
  void playAddress(const juce::String& address);
  // Writes the wrapper page for the source (an absolute file path or an
  // address) into the run's private temporary folder and loads it; hidden
  // until the page reports the video's size. A page that cannot be written
  // loads nothing.
  void playFile(const juce::String& source);
  // Copies the bytes into a new ".mp4" file of the private folder and plays
  // it; bytes that cannot be written play nothing.
  void playData(const juce::MemoryBlock& bytes);
  // Hides the player, deletes the wrapper page and loads a blank page; the
  // video copy goes too when asked.
  void unload(bool deleteVideoFile);
  bool pageAboutToLoad(const juce::String& newAddress) override;
  void pageFinishedLoading(const juce::String& address) override;
  // Shows the player, and its parent first when that is hidden.
  void showWithParent();
  virtual void videoSizeChanged() {}

  // The wrapper page of a source, every line ending in a line feed. The
  // source is written as an escaped attribute value, an absolute path as a
  // percent-encoded "file://" address.
  static juce::String wrapperPage(const juce::String& source);
  // The "file://" address of a local path, its characters percent-encoded.
  static juce::String fileAddress(const juce::String& path);

  // What the player makes of a navigation: while a wrapper page is shown
  // (its path given), only that page's own address, with or without a
  // fragment, may be loaded, and a size report is read from it while the
  // player is unsized; with no wrapper page every address proceeds.
  struct Navigation
  {
    bool allow = true;
    bool sizeReported = false;
    int width = 0, height = 0;
  };
  static Navigation judgeNavigation(const juce::String& pagePath, bool sized, const juce::String& address);
  // The extra request header line of an embed address.
  static juce::String refererLine(const juce::URL& embed);

  bool isSized() const { return videoSized; }
  bool hasWrapperPage() const { return htmlFile != juce::File(); }
  bool showsEmbedPage() const { return embedShown; }
  // Sends the web view to the address, as a link followed in the page would.
  void navigate(const juce::String& address)
  {
    lastActivity = juce::Time::getMillisecondCounter();
    goToURL(address);
  }
  const juce::File& getVideoFile() const { return videoFile; }

protected:
  // Lets the web view's pending questions be answered before it goes: its
  // helper thread waits for the message thread while a question is open, and
  // destroying the view waits for that thread.
  void settleBeforeDestruction();

private:
  juce::File htmlFile;
  juce::File videoFile;
  bool videoSized = false;
  bool embedShown = false;
  // Set while the player is being destroyed: every navigation is refused.
  bool closing = false;
  // When the player last sent the view somewhere or heard from it.
  juce::uint32 lastActivity = 0;
};

// The document's video panel: a player that fits its task view to the
// video's size.
class VideoViewer2 : public DocumentHandler, public MultimediaPlayer
{
public:
  explicit VideoViewer2(Document& document);
  ~VideoViewer2() override;
  void videoSizeChanged() override;
};
