#pragma once
// The embed addresses of the two video services the program plays: a
// YouTube or Vimeo link as the user gave it, turned into the address of the
// service's player page. Everything else is no embeddable link (an empty
// address), and plays as a direct video source instead.
//
// The rules read the link's parts as the framework's URL class splits them
// (scheme, domain, sub-path, query parameters) and compare case-sensitively.
// A link that names a service but lies on a foreign domain writes a warning.
// Only web links (http, https, or no scheme) whose video identifier is
// present and written as the services write identifiers are embedded.
#include <juce_core/juce_core.h>

// The embed address of a YouTube or Vimeo link, or an empty address: the
// YouTube rule first when the text mentions "youtube" or the short-link
// domain, then the Vimeo rule when it mentions "vimeo". Blanks and line
// breaks around the text are left out.
juce::URL getEmbedAddress(const juce::String& text);
// "scheme://www.youtube.com/embed/ID?rel=0&autoplay=1" for a watch, short,
// embed or "v/" link on a YouTube domain; else empty.
juce::URL getYouTubeEmbedAddress(const juce::URL& link);
// "scheme://player.vimeo.com/video/ID?title=0&byline=0&portrait=0&autoplay=1"
// for a video link on the Vimeo domains (an unlisted video's key goes in
// front as "h=KEY&"); else empty.
juce::URL getVimeoEmbedAddress(const juce::URL& link);
