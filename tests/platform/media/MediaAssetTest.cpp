/*
 * Opens small generated clips and checks the tracks, sizes, rates, rotation, tags and error codes
 * read from them. A file is opened in one of two ways: assetWithPath probes at once and gives null
 * and an error on failure, while URLAssetWithPath gives an asset that loads when asked and keeps
 * its failure in the status of its keys. The last tests need no file and put fixed tables through
 * the functions that name metadata and measure rotation.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "platform/media/MediaAsset.h"
#include "platform/media/MediaGeometry.h"
#include "tests/platform/media/TestClip.h"

namespace {

// A portrait phone recording: stored landscape, turned a quarter clockwise for display.
constexpr std::array<int32_t, 9> kQuarterTurn = {0, 65536, 0, -65536, 0, 0, 120 << 16, 0, 1 << 30};

// The folder belongs to the fixture object, so each test starts with an empty one and file names
// may repeat between tests.
class MediaAssetTest : public testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(MediaAssetTest, ProbesDurationTracksSizeRatesAndCodecs) {
  const auto path = folder_ / "clip.mp4";
  ASSERT_EQ((TestClip{.width = 160, .height = 120, .fps = 30, .frames = 45}.write(path)), "");

  MediaError error;
  auto asset = MediaAsset::assetWithPath(path, &error);
  ASSERT_NE(asset, nullptr) << error.message;
  EXPECT_FALSE(error);
  // 45 frames at 30 a second are 1.5 seconds; the slack is for audio, which is stored in whole
  // packets.
  EXPECT_NEAR(asset->duration(), 1.5, 0.05);
  EXPECT_EQ(asset->fileSize(), static_cast<int64_t>(std::filesystem::file_size(path)));
  EXPECT_GT(asset->dataRate(), 0);
  ASSERT_EQ(asset->tracks().size(), 2u);

  auto video = asset->firstTrack(MediaType::video);
  ASSERT_NE(video, nullptr);
  // Media types are given as the four-letter handler codes of the QuickTime format, "vide" and
  // "soun".
  EXPECT_EQ(video->mediaType(), "vide");
  EXPECT_EQ(video->codecName(), "h264");
  EXPECT_EQ(video->naturalSize(), (CGSize{160, 120}));
  EXPECT_FLOAT_EQ(video->nominalFrameRate(), 30);
  EXPECT_GT(video->estimatedDataRate(), 0);
  EXPECT_TRUE(CGAffineTransformIsIdentity(video->preferredTransform()));
  EXPECT_NEAR(video->duration(), 1.5, 0.05);

  auto audio = asset->firstTrack(MediaType::audio);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->mediaType(), "soun");
  EXPECT_EQ(audio->codecName(), "aac");
  EXPECT_EQ(audio->sampleRate(), 44100);
  EXPECT_EQ(audio->channelCount(), 2);
  EXPECT_EQ(asset->tracksWithMediaType(MediaType::audio).size(), 1u);
  // A type with no tracks gives an empty list, and firstTrack gives null in the same case.
  EXPECT_TRUE(asset->tracksWithMediaType(MediaType::other).empty());
}

TEST_F(MediaAssetTest, ReportsTheDisplayMatrixAsPreferredTransform) {
  const auto path = folder_ / "portrait.mp4";
  ASSERT_EQ((TestClip{.frames = 5, .audio = false, .displayMatrix = kQuarterTurn}.write(path)), "");

  auto asset = MediaAsset::assetWithPath(path);
  ASSERT_NE(asset, nullptr);
  auto video = asset->firstTrack(MediaType::video);
  ASSERT_NE(video, nullptr);
  // The stored matrix is fixed point: 65536 stands for 1, and 120 << 16 for 120. A point (x, y)
  // goes to (120 - y, x), so the corner (160, 120) lands on (0, 160); the shift by 120 keeps the
  // turned picture out of negative x.
  EXPECT_EQ(video->preferredTransform(), (CGAffineTransform{0, 1, -1, 0, 120, 0}));
  EXPECT_DOUBLE_EQ(MediaRotationDegrees(video->preferredTransform()), 90);
  // The natural size stays as stored. Whoever shows the video must apply the transform to get 120
  // by 160.
  EXPECT_EQ(video->naturalSize(), (CGSize{160, 120}));
  EXPECT_EQ(asset->firstTrack(MediaType::audio), nullptr);
}

TEST_F(MediaAssetTest, MissingAndDamagedFilesFailWithTheirCodes) {
  // These temporary streams close with their statements, so both files are complete before they
  // are probed.
  std::ofstream(folder_ / "noise.mp4") << std::string(4096, '\x5a');
  std::ofstream(folder_ / "empty.mp4");
  const auto clip = folder_ / "clip.mp4";
  ASSERT_EQ((TestClip{.frames = 5}.write(clip)), "");
  std::filesystem::resize_file(clip, 200);  // the header survives, the rest is gone

  // A path that names no regular file, a folder included, counts as not found; one that exists but
  // cannot be parsed, even with no bytes in it, counts as unreadable.
  const struct {
    std::string path;
    MediaErrorCode code;
  } cases[] = {
      {(folder_ / "absent.mp4").string(), MediaErrorCode::fileNotFound},
      {"", MediaErrorCode::fileNotFound},
      {folder_.path().string(), MediaErrorCode::fileNotFound},
      {(folder_ / "noise.mp4").string(), MediaErrorCode::unreadable},
      {(folder_ / "empty.mp4").string(), MediaErrorCode::unreadable},
      {clip.string(), MediaErrorCode::unreadable},
  };
  for (const auto& c : cases) {
    // New for each case, so a code left by an earlier one cannot pass for this one's.
    MediaError error;
    EXPECT_EQ(MediaAsset::assetWithPath(c.path, &error), nullptr) << c.path;
    EXPECT_EQ(error.code, c.code) << c.path;
    EXPECT_FALSE(error.message.empty());
  }
}

TEST_F(MediaAssetTest, LoadsOnTheMediaQueueWithTheContainersTagsAsMetadata) {
  const auto path = folder_ / "tagged.mp4";
  ASSERT_EQ(
      (TestClip{.frames = 5,
                .tags = {{"title", "Harbour"}, {"album", "Coast"}, {"album_artist", "Various"}}}
           .write(path)),
      "");
  auto asset = MediaAsset::URLAssetWithPath(path.string());
  // Creating the asset does not probe the file; the status changes only after a load is requested.
  EXPECT_EQ(asset->statusOfValueForKey_error("duration"), MediaAsset::KeyStatus::unknown);
  std::promise<void> loaded;
  asset->loadValuesAsynchronouslyForKeys_completionHandler({"duration"},
                                                           [&loaded] { loaded.set_value(); });
  // Blocks this thread, which works because the handler runs on the media queue; a handler
  // delivered through this thread would never arrive.
  loaded.get_future().wait();
  // Only the duration was asked for, yet the tracks are loaded too: one probe serves both. A key
  // the asset does not supply, such as "rate", reports failure.
  EXPECT_EQ(asset->statusOfValueForKey_error("tracks"), MediaAsset::KeyStatus::loaded);
  EXPECT_EQ(asset->statusOfValueForKey_error("rate"), MediaAsset::KeyStatus::failed);
  EXPECT_EQ(asset->availableMetadataFormats(), std::vector<std::string>{"com.apple.itunes"});
  std::map<std::string, std::string> common;
  // Indexed by common key; if two items share a key, the later one wins.
  for (const MediaMetadataItem& item : asset->commonMetadata()) common[item.commonKey] = item.value;
  EXPECT_EQ(common["title"], "Harbour");
  EXPECT_EQ(common["albumName"], "Coast");
  bool sawAlbumArtist = false;
  for (const MediaMetadataItem& item : asset->metadataForFormat("com.apple.itunes")) {
    if (item.key == "album_artist")
      sawAlbumArtist = item.commonKey.empty() && item.value == "Various";
  }
  EXPECT_TRUE(sawAlbumArtist);
  EXPECT_TRUE(asset->metadataForFormat("org.id3").empty());
}

TEST_F(MediaAssetTest, AFailedLoadKeepsItsError) {
  auto asset = MediaAsset::URLAssetWithPath((folder_ / "absent.mp4").string());
  std::promise<void> loaded;
  asset->loadValuesAsynchronouslyForKeys_completionHandler({"duration"},
                                                           [&loaded] { loaded.set_value(); });
  // Returns only because the handler is called after a failed load as well.
  loaded.get_future().wait();
  MediaError error;
  EXPECT_EQ(asset->statusOfValueForKey_error("duration", &error), MediaAsset::KeyStatus::failed);
  // The cause is kept with the asset and can be asked for after the load is over.
  EXPECT_EQ(error.code, MediaErrorCode::fileNotFound);
}

TEST(MediaMetadataItemTest, ContainersAndCommonKeys) {
  // The name is one of FFmpeg's comma-separated demuxer lists. "mp3x" below shows that a name
  // merely starting like a known one does not match.
  EXPECT_EQ(MediaMetadataItem::formatForContainer("mov,mp4,m4a,3gp,3g2,mj2"), "com.apple.itunes");
  EXPECT_EQ(MediaMetadataItem::formatForContainer("mp3"), "org.id3");
  EXPECT_EQ(MediaMetadataItem::formatForContainer("matroska,webm"), "");
  EXPECT_EQ(MediaMetadataItem::formatForContainer("mp3x"), "");
  // Case is ignored ("TITLE"), several tags get a different common name ("genre" becomes "type"),
  // and a QuickTime key with its full prefix is known as well.
  const std::pair<const char*, const char*> keys[] = {
      {"TITLE", "title"},
      {"album", "albumName"},
      {"creation_time", "creationDate"},
      {"com.apple.quicktime.make", "make"},
      {"encoder", "software"},
      {"genre", "type"},
      {"album_artist", ""},
      {"", ""},
  };
  for (const auto& [tag, common] : keys) {
    EXPECT_EQ(MediaMetadataItem::commonKeyForTag(tag), common) << tag;
  }
}

TEST(MediaRotationDegreesTest, OfTheFourTurns) {
  // The first two numbers show where the x axis goes: (0, 1) is a quarter turn, 90. The opposite
  // quarter, (0, -1), is given as -90 and not 270, and the half turn as 180.
  const struct {
    CGAffineTransform transform;
    double degrees;
  } cases[] = {
      {{1, 0, 0, 1, 0, 0}, 0},
      {{0, 1, -1, 0, 0, 0}, 90},
      {{-1, 0, 0, -1, 0, 0}, 180},
      {{0, -1, 1, 0, 0, 0}, -90},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(MediaRotationDegrees(c.transform), c.degrees);
}

}  // namespace
