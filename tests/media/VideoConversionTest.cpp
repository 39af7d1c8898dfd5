#include "media/VideoConversion.h"

#include "primitives/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(VideoConversion, TheFrameRatioIsTheThirdFieldAfterVideoWithoutItsRemark)
{
  struct Case
  {
    const char* report;
    const char* ratio;
  };
  const Case cases[] = {
      {"  Stream #0:0: Video: h264, yuv420p, 1280x720 [SAR 1:1 DAR 16:9], 25 fps", "16:9"},
      {"Video: mpeg4, yuv420p, 720x480, 30 fps", "3:2"},
      {"Video: mpeg4, yuv420p, 640x480, 30 fps", "4:3"},
      {"Video: mpeg4, yuv420p, 1920, 30 fps", "1920"},
      // Nothing to read: the default.
      {"", "3:2"},
      {"Audio: aac, 44100 Hz, stereo", "3:2"},
      {"Video: h264, yuv420p, 1280x720", "3:2"},
      {"Video: h264, yuv420p", "3:2"},
      {"Video: a, b, x, c", "3:2"},
      {"Video: a, b, 0x0, c", "3:2"},
      {"Video: a, b, 99999999999999999999x1, c", "3:2"},
      // A comma inside parentheses counts as a separator: the field read is
      // "bt709", which is no size.
      {"Video: h264 (High), yuv420p(tv, bt709, progressive), 1280x720, 25 fps", "3:2"},
      // A remark right at the field's start leaves no field.
      {"Video: a, b,  [SAR 1:1], c", "3:2"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.report);
    EXPECT_EQ(readFrameRatio(c.report), c.ratio);
  }
}

TEST(VideoConversion, ProgramsAreTheSystemsWhenNoneShipsBesideTheExecutable)
{
  EXPECT_EQ(getFFprobePath(), "/usr/bin/ffprobe");
  EXPECT_EQ(getFFmpegPath(), "/usr/bin/ffmpeg");
}

// The probe repeats the video's metadata as its bytes are, and the report is
// cut at a MiB: a title of accented letters long enough puts the cut inside
// a character, which the framework's string walks stepped past the end of.
TEST(VideoConversion, AProbeReportCutInsideACharacterReadsAsWellFormedText)
{
  const std::string stream = "Stream #0:0: Video: h264, yuv420p, 1280x720, 25 fps\n    title           : ";
  const std::size_t cut = std::size_t(1) << 20;
  // An odd number of bytes from the letters to the cut puts it after an é's
  // first byte.
  std::string report = stream + ((cut - stream.size()) % 2 == 0 ? "x" : "");
  while (report.size() < cut + 2)
    report += "\xC3\xA9"; // é
  const juce::File file = juce::File::createTempFile(".txt");
  ASSERT_TRUE(file.replaceWithData(report.data(), report.size()));
  const juce::String text = readProbeReport(file);
  file.deleteFile();

  const char* bytes = text.toRawUTF8();
  ASSERT_TRUE(prim::IsWellFormedUTF8(bytes, prim::count(std::strlen(bytes))));
  EXPECT_TRUE(text.startsWith(juce::String::fromUTF8(stream.data(), int(stream.size()))));
  // The lone first byte is kept as the Latin-1 character of its value.
  EXPECT_EQ(text.getLastCharacter(), juce::juce_wchar(0xC3));
  EXPECT_EQ(readFrameRatio(text), "16:9");
  EXPECT_TRUE(readProbeReport(juce::File("/nonexistent/report.txt")).isEmpty());
}
