#include "media/VideoConversion.h"

#include <gtest/gtest.h>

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
