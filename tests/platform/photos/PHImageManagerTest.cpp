/*
 * Drives the image manager against a photo folder built in the test. A test adds files, scans,
 * looks an asset up by path, starts a request and then runs the loop, because results arrive
 * through handlers after the request has returned. Picture results are gathered in the fixture's
 * delivery list and checked once the loop is idle, while video results come on other threads and
 * are kept behind a lock. Cloud downloads are simulated from the flags a test sets before it
 * scans.
 */
#include "platform/photos/PHImageManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSThread.h"
#include "platform/media/AVComposition.h"
#include "platform/media/AVPlayerItem.h"
#include "tests/platform/media/TestClip.h"
#include "tests/platform/photos/PhotoLibraryFixture.h"

namespace {

using namespace photos;
using Json = nlohmann::ordered_json;

class PHImageManagerTest : public PhotoLibraryFixture {
 protected:
  struct Delivery {
    long width = 0;
    long height = 0;
    Json info;
  };
  // A missing asset is recorded as a failure but still returned as null, since a fatal gtest
  // assertion cannot be used in a function that returns a value.
  Ref<PHAsset> asset(const std::string& path) {
    auto found = only(PHAsset::fetchAssetsWithOptions(nullptr), path);
    EXPECT_NE(found, nullptr) << path;
    return found;
  }
  // Returns the request ID at once and records results later. The handler captures this, so a test
  // must run the loop until its requests have answered or been cancelled before the fixture goes
  // away.
  PHImageRequestID request(const Ref<PHAsset>& target, CGSize size,
                           Ref<PHImageRequestOptions> options = nullptr) {
    return PHImageManager::defaultManager()
        ->requestImageForAsset_targetSize_contentMode_options_resultHandler(
            target, size, PHImageContentModeAspectFill, options,
            [this](Ref<UIImage> image, Json info) {
              EXPECT_TRUE(NSThread::isMainThread());
              // A null image is stored as 0 x 0, which is how the tests recognise a request that
              // ended without a picture.
              deliveries_.push_back({image ? image->pixelWidth() : 0,
                                     image ? image->pixelHeight() : 0, std::move(info)});
            });
  }
  Ref<PHImageRequestOptions> options(long delivery, bool network) {
    auto made = objc_new<PHImageRequestOptions>();
    made->deliveryMode = delivery;
    made->networkAccessAllowed = network;
    // The value is stored even when the call carries an error, so a failing step shows up both in
    // the list and in the error count.
    made->progressHandler = [this](double progress, Ref<NSError> error, bool*, Json) {
      std::lock_guard<std::mutex> guard(progressLock_);
      progress_.push_back(progress);
      if (error != nullptr) progressErrors_++;
    };
    return made;
  }
  // Returns a copy made under the lock, so a comparison never reads the list while a handler
  // appends to it.
  std::vector<double> progress() {
    std::lock_guard<std::mutex> guard(progressLock_);
    return progress_;
  }

  std::vector<Delivery> deliveries_;
  std::mutex progressLock_;
  std::vector<double> progress_;
  int progressErrors_ = 0;
};

TEST_F(PHImageManagerTest, FittedSizesFillOrFitWithoutEnlarging) {
  struct Case {
    long width, height;
    CGSize target;
    long mode;
    std::pair<long, long> expected;
  };
  // Filling takes the larger of the two scales and fitting the smaller: 2000 x 1000 into 300 x 300
  // gives 0.15 and 0.3, hence 600 x 300 or 300 x 150. The scale stops at 1, so 200 x 100 keeps its
  // size for an 800 target, and a zero side in the target also gives the original size. Fitting 3
  // x 1000 into 10 x 10 scales by 0.01, and the width of 0.03 is raised to 1.
  const Case cases[] = {
      {2000, 1000, {600, 300}, PHImageContentModeAspectFill, {600, 300}},
      {2000, 1000, {300, 300}, PHImageContentModeAspectFill, {600, 300}},
      {2000, 1000, {300, 300}, PHImageContentModeAspectFit, {300, 150}},
      {200, 100, {800, 800}, PHImageContentModeAspectFill, {200, 100}},
      {200, 100, {0, 800}, PHImageContentModeAspectFill, {200, 100}},
      {3, 1000, {10, 10}, PHImageContentModeAspectFit, {1, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PHImageManager::fittedSize(c.width, c.height, c.target, c.mode), c.expected)
        << c.width << "x" << c.height;
  }
}

TEST_F(PHImageManagerTest, OpportunisticRequestsGetADegradedPictureFirst) {
  add("wide.jpg", photos::jpeg(2000, 1000));
  add("turned.jpg", photos::jpeg(40, 20, {"", "", std::nullopt, std::nullopt, 6}));
  scan();
  // No options means opportunistic delivery: a degraded 256 x 128 picture, then the final one. The
  // final scale is the larger of 1000/2000 and 600/1000, so 0.6 gives 1200 x 600. Both carry the
  // same request ID.
  request(asset("wide.jpg"), {1000, 600});
  loop().runUntilIdle();
  ASSERT_EQ(deliveries_.size(), 2u);
  EXPECT_EQ(deliveries_[0].width, 256);
  EXPECT_EQ(deliveries_[0].height, 128);
  EXPECT_EQ(deliveries_[0].info[PHImageResultIsDegradedKey], true);
  EXPECT_EQ(deliveries_[1].width, 1200);
  EXPECT_EQ(deliveries_[1].height, 600);
  EXPECT_EQ(deliveries_[1].info[PHImageResultIsDegradedKey], false);
  EXPECT_EQ(deliveries_[0].info[PHImageResultRequestIDKey],
            deliveries_[1].info[PHImageResultRequestIDKey]);

  // Two requests, one delivery each: the high quality mode skips the degraded step, and the small
  // picture has no degraded step even in the default mode. Orientation 6 turns 40 x 20 into 20 x
  // 40, which is not enlarged to 100.
  deliveries_.clear();
  request(asset("wide.jpg"), {1000, 600},
          options(PHImageRequestOptionsDeliveryModeHighQualityFormat, false));
  request(asset("turned.jpg"), {100, 100});
  loop().runUntilIdle();
  ASSERT_EQ(deliveries_.size(), 2u);
  // The sum holds whichever of the two requests finishes first.
  EXPECT_EQ(deliveries_[0].width + deliveries_[1].width, 1200 + 20);
}

TEST_F(PHImageManagerTest, ACancelledRequestHearsNothing) {
  add("wide.jpg", photos::jpeg(2000, 1000));
  scan();
  const PHImageRequestID id = request(asset("wide.jpg"), {1000, 600});
  EXPECT_GT(id, 0);
  // Cancelled before the loop gets a turn, so neither the degraded nor the final picture may be
  // delivered.
  PHImageManager::defaultManager()->cancelImageRequest(id);
  loop().runUntilIdle();
  EXPECT_TRUE(deliveries_.empty());
  EXPECT_EQ(request(nullptr, {10, 10}), PHInvalidImageRequestID);
}

TEST_F(PHImageManagerTest, CloudAssetsDownloadOnTheRunLoopClock) {
  add("cloud.jpg", photos::jpeg(64, 64));
  add("broken.jpg", photos::jpeg(64, 64));
  flags(R"({"assets": {"cloud.jpg": {"cloud": {"ms": 1000}},
                       "broken.jpg": {"cloud": {"ms": 1000, "fail": true}}}})");
  scan();
  auto cloud = asset("cloud.jpg");
  // Without network access a cloud asset answers once, with no image and the in-cloud key in the
  // info.
  request(cloud, {32, 32}, options(PHImageRequestOptionsDeliveryModeHighQualityFormat, false));
  loop().runUntilIdle();
  ASSERT_EQ(deliveries_.size(), 1u);
  EXPECT_EQ(deliveries_[0].width, 0);
  EXPECT_TRUE(deliveries_[0].info.contains(PHImageResultIsInCloudKey));

  deliveries_.clear();
  request(cloud, {32, 32}, options(PHImageRequestOptionsDeliveryModeHighQualityFormat, true));
  // Progress comes at each quarter of the 1000 ms download. After 0.6 s the steps at 0.25 s and
  // 0.5 s have passed; the next 0.5 s reach 1.1 s and cover the other two and the picture.
  loop().runFor(0.6);
  EXPECT_EQ(progress(), (std::vector<double>{0.25, 0.5}));
  EXPECT_TRUE(deliveries_.empty());
  loop().runFor(0.5);
  loop().runUntilIdle();
  EXPECT_EQ(progress(), (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
  ASSERT_EQ(deliveries_.size(), 1u);
  EXPECT_EQ(deliveries_[0].width, 32);
  // Local from now on.
  deliveries_.clear();
  request(cloud, {32, 32}, options(PHImageRequestOptionsDeliveryModeHighQualityFormat, false));
  loop().runUntilIdle();
  ASSERT_EQ(deliveries_.size(), 1u);
  EXPECT_EQ(deliveries_[0].width, 32);

  deliveries_.clear();
  progress_.clear();
  // The failing download makes two progress calls, and one of them carries the error. The error
  // count is not reset before this, so a total of 1 also shows that the earlier good download
  // reported none.
  request(asset("broken.jpg"), {32, 32},
          options(PHImageRequestOptionsDeliveryModeHighQualityFormat, true));
  loop().runFor(2);
  loop().runUntilIdle();
  EXPECT_EQ(progress(), (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(progressErrors_, 1);
  ASSERT_EQ(deliveries_.size(), 1u);
  EXPECT_EQ(deliveries_[0].width, 0);
  EXPECT_EQ(deliveries_[0].info[PHImageErrorKey]["code"], 3164);
}

TEST_F(PHImageManagerTest, ImageDataIsTheStoredBytes) {
  const ImageBytes bytes = photos::jpeg(40, 20, {"", "", std::nullopt, std::nullopt, 6});
  add("turned.jpg", bytes);
  scan();
  std::optional<ImageBytes> data;
  std::string uti;
  // Starts at a value the handler is not expected to pass, so a call that never came cannot look
  // like a result.
  long orientation = -1;
  PHImageManager::defaultManager()->requestImageDataForAsset_options_resultHandler(
      asset("turned.jpg"), nullptr, [&](std::optional<ImageBytes> d, std::string u, long o, Json) {
        data = std::move(d);
        uti = u;
        orientation = o;
      });
  loop().runUntilIdle();
  ASSERT_TRUE(data);
  // The bytes come back as stored and unturned; orientation 6 is reported beside them as
  // UIImageOrientationRight for the caller to apply.
  EXPECT_EQ(*data, bytes);
  EXPECT_EQ(uti, "public.jpeg");
  EXPECT_EQ(orientation, UIImageOrientationRight);
}

TEST_F(PHImageManagerTest, AVideosPictureIsItsFirstFrameUpright) {
  TestClip clip;
  clip.width = 160;
  clip.height = 120;
  clip.frames = 3;
  clip.audio = false;
  fs::create_directories(photos());
  ASSERT_EQ(clip.write(photos() / "plain.mp4"), "");
  // A quarter turn: 65536 is 1.0 in the matrix's 16.16 fixed point, and the last entry, 1 << 30,
  // is 1.0 in 2.30. The same frames then show as 120 x 160.
  clip.displayMatrix = std::array<int32_t, 9>{0, 65536, 0, -65536, 0, 0, 0, 0, 1 << 30};
  ASSERT_EQ(clip.write(photos() / "portrait.mp4"), "");
  scan();
  request(asset("plain.mp4"), {80, 80},
          options(PHImageRequestOptionsDeliveryModeHighQualityFormat, false));
  request(asset("portrait.mp4"), {60, 60},
          options(PHImageRequestOptionsDeliveryModeHighQualityFormat, false));
  loop().runUntilIdle();
  ASSERT_EQ(deliveries_.size(), 2u);
  // The two requests may finish in either order, so the wider picture is put first. The plain clip
  // scales by 80/120, making 106.67 wide and rounding to 107; the turned one scales by 60/120 to
  // 60 x 80.
  std::sort(deliveries_.begin(), deliveries_.end(),
            [](const Delivery& a, const Delivery& b) { return a.width > b.width; });
  EXPECT_EQ(deliveries_[0].width, 107);  // 160 x 120 filling 80 x 80
  EXPECT_EQ(deliveries_[0].height, 80);
  EXPECT_EQ(deliveries_[1].width, 60);  // turned: 120 x 160 filling 60 x 60
  EXPECT_EQ(deliveries_[1].height, 80);
}

TEST_F(PHImageManagerTest, VideosComeAsAssetsAndPlayerItemsOffTheMainQueue) {
  TestClip clip;
  clip.frames = 6;
  clip.audio = false;
  fs::create_directories(photos());
  ASSERT_EQ(clip.write(photos() / "plain.mp4"), "");
  // The remaining two clips are written at 120 frames per second; the one fetched below comes back
  // as a composition instead of a plain asset.
  clip.fps = 120;
  ASSERT_EQ(clip.write(photos() / "slow.mp4"), "");
  ASSERT_EQ(clip.write(photos() / "far.mp4"), "");
  add("still.jpg", photos::jpeg(8, 8));
  flags(R"({"assets": {"slow.mp4": {"cloud": {"ms": 400}}, "far.mp4": {"cloud": {"ms": 400}}}})");
  scan();
  struct Answer {
    Ref<NSObject> value;
    Json info;
    bool onMain;
  };
  std::mutex lock;
  std::map<std::string, Answer> answers;
  auto manager = PHImageManager::defaultManager();
  // The path is captured by value because the answer arrives after this call has returned, when a
  // reference to the argument would dangle. A second answer for the same path is reported as a
  // failure.
  auto ask = [&](const std::string& path, Ref<PHVideoRequestOptions> options = nullptr) {
    return manager->requestAVAssetForVideo_options_resultHandler(
        asset(path), options, [&, path](Ref<NSObject> value, Ref<NSObject> mix, Json info) {
          EXPECT_EQ(mix, nullptr);
          std::lock_guard<std::mutex> guard(lock);
          EXPECT_EQ(answers.count(path), 0u) << path << " answered twice";
          answers[path] = {value, info, NSThread::isMainThread()};
        });
  };
  auto count = [&] {
    std::lock_guard<std::mutex> guard(lock);
    return answers.size();
  };
  ask("plain.mp4");
  ask("still.jpg");
  auto network = objc_new<PHVideoRequestOptions>();
  network->networkAccessAllowed = true;
  std::vector<double> steps;
  network->progressHandler = [&](double progress, Ref<NSError>, bool*, Json) {
    EXPECT_FALSE(NSThread::isMainThread());
    std::lock_guard<std::mutex> guard(lock);
    steps.push_back(progress);
  };
  ask("slow.mp4", network);
  ASSERT_TRUE(loop().runUntil([&] { return count() == 3; }, 5));

  auto plain = std::dynamic_pointer_cast<MediaAsset>(answers["plain.mp4"].value);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->path(), (photos() / "plain.mp4").string());
  EXPECT_GT(plain->duration(), 0);
  auto slow = std::dynamic_pointer_cast<AVComposition>(answers["slow.mp4"].value);
  ASSERT_NE(slow, nullptr);
  EXPECT_EQ(slow->sourceAsset()->path(), (photos() / "slow.mp4").string());
  // Compared before far.mp4 is requested, because that request shares these options and would
  // append to the same list.
  EXPECT_EQ(steps, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
  EXPECT_EQ(answers["still.jpg"].value, nullptr);
  EXPECT_EQ(answers["still.jpg"].info[PHImageErrorKey]["code"], 3302);
  for (const auto& [path, answer] : answers) EXPECT_FALSE(answer.onMain) << path;

  Ref<AVPlayerItem> item;
  std::atomic<int> items{0};
  // The item is stored before the atomic counter goes up, so once the loop sees a count above zero
  // the item can be read.
  manager->requestPlayerItemForVideo_options_resultHandler(asset("plain.mp4"), nullptr,
                                                           [&](Ref<AVPlayerItem> made, Json) {
                                                             item = made;
                                                             items++;
                                                           });
  // Still downloading when cancelled.
  const PHImageRequestID cancelled = manager->requestPlayerItemForVideo_options_resultHandler(
      asset("far.mp4"), network, [&](Ref<AVPlayerItem>, Json) { items += 10; });
  manager->cancelImageRequest(cancelled);
  ASSERT_TRUE(loop().runUntil([&] { return items.load() > 0; }, 5));
  loop().runFor(0.2);
  EXPECT_EQ(items.load(), 1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->location(), (photos() / "plain.mp4").string());
  EXPECT_EQ(manager->requestPlayerItemForVideo_options_resultHandler(nullptr, nullptr, nullptr),
            PHInvalidImageRequestID);
}

}  // namespace
