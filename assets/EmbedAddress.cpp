#include "assets/EmbedAddress.h"

#include "primitives/String.h"

namespace
{
const char* const youTubeDomain = "youtube.com";
const char* const youTubeWwwDomain = "www.youtube.com";
const char* const youTubeShortDomain = "youtu.be";
const char* const vimeoDomain = "vimeo.com";
const char* const vimeoPlayerDomain = "player.vimeo.com";

void warnForeignDomain(const char* service, const juce::URL& link)
{
  prim::console << "\nWarning: " << service << " URL requested with non-" << service << " domain:\n"
                << "         " << link.toString(true) << "\n";
}
} // namespace

juce::URL getEmbedAddress(const juce::String& text)
{
  if (text.contains("youtube") || text.contains(youTubeShortDomain))
  {
    const juce::URL address = getYouTubeEmbedAddress(juce::URL(text));
    if (!address.isEmpty())
      return address;
  }
  if (text.contains("vimeo"))
  {
    const juce::URL address = getVimeoEmbedAddress(juce::URL(text));
    if (!address.isEmpty())
      return address;
  }
  return {};
}

juce::URL getYouTubeEmbedAddress(const juce::URL& link)
{
  const juce::String domain = link.getDomain();
  if (domain != youTubeDomain && domain != youTubeWwwDomain && domain != youTubeShortDomain)
  {
    warnForeignDomain("YouTube", link);
    return {};
  }
  // The player lives on the www host; links to the bare domain redirect there.
  juce::String result = link.getScheme() + "://" + youTubeWwwDomain + "/embed/";
  const juce::String path = link.getSubPath();
  if (path == "watch")
  {
    const int v = link.getParameterNames().indexOf("v");
    if (v >= 0)
      result << link.getParameterValues()[v];
    else
      result.clear();
  }
  else if (domain == youTubeShortDomain)
    result << path;
  else if (path.startsWith("embed/"))
    result << path.fromLastOccurrenceOf("embed/", false, false);
  else if (path.startsWith("v/"))
    result << path.fromLastOccurrenceOf("v/", false, false);
  else
    result.clear();
  if (result.isEmpty())
    return {};
  return juce::URL(result + "?rel=0&autoplay=1");
}

juce::URL getVimeoEmbedAddress(const juce::URL& link)
{
  const juce::String domain = link.getDomain();
  if (domain != vimeoDomain && domain != vimeoPlayerDomain)
  {
    warnForeignDomain("Vimeo", link);
    return {};
  }
  const juce::String path = link.getSubPath();
  // On the main site only a path that starts with the video's number is a
  // video; its other pages (and the bare domain) are not.
  if (domain == vimeoDomain && (path.isEmpty() || !juce::String("0123456789").containsChar(path[0])))
    return {};
  juce::String result = link.getScheme() + "://" + vimeoPlayerDomain + "/video/";
  result << (path.startsWith("video/") ? path.fromLastOccurrenceOf("video/", false, false) : path);
  return juce::URL(result + "?title=0&byline=0&portrait=0&autoplay=1");
}
