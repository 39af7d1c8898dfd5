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

// The player pages are web pages: a link of another scheme (javascript:,
// file:, data:) names no video of the service. A link without a scheme is
// taken as it is written and gives an address without one.
bool isWebScheme(const juce::URL& link)
{
  const juce::String scheme = link.getScheme();
  return scheme.isEmpty() || scheme.equalsIgnoreCase("http") || scheme.equalsIgnoreCase("https");
}

// A video identifier as the services write it: letters, digits, "_" and "-"
// (and, for Vimeo's unlisted links, "/" between such runs). An empty one
// names no video; dots could climb out of the embed folder to another page
// of the site, and quotes, brackets or blanks belong to no identifier.
bool isVideoIdentifier(const juce::String& id, bool slashes)
{
  if (id.isEmpty() || id.startsWithChar('/') || id.endsWithChar('/') || id.contains("//"))
    return false;
  for (auto p = id.getCharPointer(); !p.isEmpty(); ++p)
  {
    const juce::juce_wchar c = *p;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || (slashes && c == '/');
    if (!plain)
      return false;
  }
  return true;
}
} // namespace

juce::URL getEmbedAddress(const juce::String& pasted)
{
  // A pasted or dragged link often carries a blank or a line break around it.
  const juce::String text = pasted.trim();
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
  if (!isWebScheme(link))
    return {};
  const juce::String path = link.getSubPath();
  juce::String id;
  if (path == "watch")
  {
    const int v = link.getParameterNames().indexOf("v");
    if (v >= 0)
      id = link.getParameterValues()[v];
  }
  else if (domain == youTubeShortDomain)
    id = path;
  else if (path.startsWith("embed/"))
    id = path.fromLastOccurrenceOf("embed/", false, false);
  else if (path.startsWith("v/"))
    id = path.fromLastOccurrenceOf("v/", false, false);
  // A link copied from the address bar may end in a slash after the identifier.
  if (id.endsWithChar('/'))
    id = id.dropLastCharacters(1);
  if (!isVideoIdentifier(id, false))
    return {};
  // The player lives on the www host; links to the bare domain redirect there.
  return juce::URL(link.getScheme() + "://" + youTubeWwwDomain + "/embed/" + id + "?rel=0&autoplay=1");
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
  if (!isWebScheme(link))
    return {};
  juce::String id = path.startsWith("video/") ? path.fromLastOccurrenceOf("video/", false, false) : path;
  if (id.endsWithChar('/'))
    id = id.dropLastCharacters(1);
  if (!isVideoIdentifier(id, true))
    return {};
  // An unlisted video is shared as "number/key" and embedded as the number
  // with its key as the "h" parameter, which a player link already carries;
  // without the key the player refuses the video.
  juce::String key;
  if (id.containsChar('/'))
  {
    key = id.fromFirstOccurrenceOf("/", false, false);
    id = id.upToFirstOccurrenceOf("/", false, false);
  }
  else if (const int h = link.getParameterNames().indexOf("h"); h >= 0)
    key = link.getParameterValues()[h];
  if (key.isNotEmpty() && (!id.containsOnly("0123456789") || !isVideoIdentifier(key, false)))
    return {};
  return juce::URL(link.getScheme() + "://" + vimeoPlayerDomain + "/video/" + id +
                   (key.isNotEmpty() ? "?h=" + key + "&" : juce::String("?")) + "title=0&byline=0&portrait=0&autoplay=1");
}
