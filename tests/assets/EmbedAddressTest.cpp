// Links users paste or drag as video addresses: the ones that name a video
// of a service give its player page, the ones that name none give nothing,
// so that neither the import dialog nor the video panel takes them.
#include "assets/EmbedAddress.h"

#include <gtest/gtest.h>

namespace
{
const char* const youTube = "https://www.youtube.com/embed/dQw4w9WgXcQ?rel=0&autoplay=1";
const char* const vimeo = "https://player.vimeo.com/video/76979871?title=0&byline=0&portrait=0&autoplay=1";

struct LinkCase
{
  const char* link;
  const char* embed; // empty: no embed address
};

TEST(EmbedAddressTest, PastedLinksGiveTheVideosPlayerPageOrNothing)
{
  const LinkCase cases[] = {
      // Tracking parameters, time stamps and playlists around the identifier.
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLx9&index=2&si=Ab_c", youTube},
      {"https://youtu.be/dQw4w9WgXcQ?si=Ab-cD&t=42", youTube},
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ#t=30", youTube},
      {"https://vimeo.com/76979871?share=copy#t=30s", vimeo},
      // Blanks and a line break copied with the link.
      {"  https://www.youtube.com/watch?v=dQw4w9WgXcQ\n", youTube},
      {"https://vimeo.com/76979871 \r\n", vimeo},
      // A slash after the identifier, as the address bar may show it.
      {"https://youtu.be/dQw4w9WgXcQ/", youTube},
      {"https://vimeo.com/76979871/", vimeo},
      // An unlisted Vimeo video and its key, from its page or its player.
      {"https://vimeo.com/76979871/a1b2c3d4e5?share=copy",
       "https://player.vimeo.com/video/76979871?h=a1b2c3d4e5&title=0&byline=0&portrait=0&autoplay=1"},
      {"https://player.vimeo.com/video/76979871?h=a1b2c3d4e5&badge=0",
       "https://player.vimeo.com/video/76979871?h=a1b2c3d4e5&title=0&byline=0&portrait=0&autoplay=1"},
      {"https://vimeo.com/76979871/a1/b2", ""},
      {"https://player.vimeo.com/video/76979871?h=%22%3E", ""},
      // No identifier: the player page of no video.
      {"https://www.youtube.com/watch?v=", ""},
      {"https://youtu.be/", ""},
      {"https://www.youtube.com/embed/", ""},
      {"https://www.youtube.com/v/?version=3", ""},
      {"https://player.vimeo.com/", ""},
      {"https://player.vimeo.com/video/", ""},
      // Paths that climb out of the embed folder to other pages of the site.
      {"https://youtu.be/../../redirect?q=https://example.org", ""},
      {"https://www.youtube.com/embed/..%2F..%2Flogout", ""},
      {"https://vimeo.com/1/../../log_in", ""},
      // Quotes, brackets and blanks belong to no identifier.
      {"https://youtu.be/abc\"><script>alert(1)</script>", ""},
      {"https://www.youtube.com/watch?v=%22%3E%3Cscript%3E", ""},
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ%20x", ""},
      {"https://vimeo.com/1'onload='x", ""},
      // Other schemes name no web page of the service.
      {"javascript://www.youtube.com/watch?v=%0Aalert(1)", ""},
      {"file://youtu.be/etc/passwd", ""},
      {"data://player.vimeo.com/video/123", ""},
      // Capitals in the scheme are still the web's.
      {"HTTPS://youtu.be/dQw4w9WgXcQ", "HTTPS://www.youtube.com/embed/dQw4w9WgXcQ?rel=0&autoplay=1"},
  };
  for (const LinkCase& c : cases)
    EXPECT_EQ(getEmbedAddress(c.link).toString(true), juce::String(c.embed)) << c.link;
}
} // namespace
