/*
 * Checks an image loader's callback contract, the sources it accepts and its size limit, using
 * real files under the application's www folder and a loopback HTTP server. The fixture sets a cap
 * of 4096 bytes and takes the loader from the handler factory by protocol name. A request made
 * through start() records its callback in a shared Outcome, and load() then drains the run loop
 * and checks the parts of the contract common to success and failure. The cancellation test uses
 * start() directly, because there the callback must not come.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/WXHandlerFactory.h"
#include "host/WXImgLoaderDefaultImpl.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSThread.h"
#include "platform/graphics/UIImage.h"
#include "tests/harness/TestApp.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {
using Json = nlohmann::ordered_json;
using Response = LoopbackHttpServer::Response;

struct Outcome {
  int calls = 0;
  Ref<UIImage> image;
  Ref<NSError> error;
  bool finished = false;
  bool onMain = false;
  std::string url;
};

std::string bytesOf(const ImageBytes& image) {
  return {reinterpret_cast<const char*>(image.data()), image.size()};
}

class WXImgLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    WXHandlerFactory::resetForTesting();
    loader_ = std::dynamic_pointer_cast<WXImgLoaderDefaultImpl>(
        WXHandlerFactory::handlerForProtocol("WXImgLoaderProtocol"));
    ASSERT_NE(loader_, nullptr);
    png_ = bytesOf(fixtures::encoded(fixtures::halves(20, 10), ".png"));
    // The plain picture must fit under the 4096 byte cap, otherwise the loads that should succeed
    // would be refused for their size.
    ASSERT_LT(png_.size(), 4096U);
  }
  void TearDown() override {
    server_.stop();
    WXHandlerFactory::resetForTesting();
  }
  std::shared_ptr<Outcome> start(const std::string& url,
                                 std::shared_ptr<WXImageOperationProtocol>* operation = nullptr) {
    // The callback holds its own share of the Outcome, so a late call still writes to live memory
    // after start() has returned.
    auto outcome = std::make_shared<Outcome>();
    auto started = loader_->downloadImageWithURL_imageFrame_userInfo_completed(
        url, CGRect{}, Json(),
        [outcome](const Ref<UIImage>& image, const Ref<NSError>& error, bool finished,
                  const std::string& imageURL) {
          ++outcome->calls;
          outcome->image = image;
          outcome->error = error;
          outcome->finished = finished;
          outcome->onMain = NSThread::isMainThread();
          outcome->url = imageURL;
        });
    if (operation != nullptr) *operation = started;
    EXPECT_EQ(outcome->calls, 0) << "never inside the request";
    return outcome;
  }
  std::shared_ptr<Outcome> load(const std::string& url) {
    auto outcome = start(url);
    app_.runUntilIdle();
    EXPECT_EQ(outcome->calls, 1) << url;
    EXPECT_TRUE(outcome->onMain) << url;
    EXPECT_TRUE(outcome->finished) << url;
    EXPECT_EQ(outcome->url, url);
    // Exactly one of image and error must be set: the comparison fails both when the two are
    // present and when neither is.
    EXPECT_EQ(outcome->image == nullptr, outcome->error != nullptr) << url;
    return outcome;
  }

  TestApp app_{Json::object(), Json{{"imageDownloadMaxBytes", 4096}}};
  LoopbackHttpServer server_;
  Ref<WXImgLoaderDefaultImpl> loader_;
  std::string png_;
};

TEST_F(WXImgLoaderTest, PagePathsLoadFromInsideTheApplicationsFoldersOnly) {
  const auto www = std::filesystem::path(app_.context()->appInfo()->wwwPath());
  std::filesystem::create_directories(www / "img");
  std::ofstream(www / "img/pin.png", std::ios::binary) << png_;
  // The 5000 zero bytes follow a complete picture, so the file starts as a valid PNG and goes past
  // the cap whatever the size of png_.
  std::ofstream(www / "img/big.png", std::ios::binary) << png_ << std::string(5000, '\0');
  std::ofstream(www / "img/text.png", std::ios::binary) << "not a picture";

  auto pin = load("_www/img/pin.png");
  ASSERT_NE(pin->image, nullptr);
  EXPECT_DOUBLE_EQ(pin->image->size().width, 20);
  EXPECT_NE(load("file://" + (www / "img/pin.png").string())->image, nullptr);
  // Each refused address still has to go through load(), so a refusal also arrives once, on the
  // main thread, with finished set and the original address, the empty one included.
  for (const std::string refused :
       {"_www/../../../../etc/hostname", "/etc/hostname", "_www/img/none.png", "_www/img/big.png",
        "_www/img/text.png", "ftp://127.0.0.1/pin.png", "data:image/png;base64,AAAA", ""}) {
    EXPECT_NE(load(refused)->error, nullptr) << refused;
  }
  EXPECT_EQ(loader_->runningOperations(), 0U);
}

TEST_F(WXImgLoaderTest, DownloadsAreCappedAndCanBeCancelled) {
  server_.route("/pin.png", Response{.body = png_});
  server_.route("/big.png", Response{.body = png_ + std::string(5000, '\0')});
  // The body is a valid picture, so the error has to come from the 404 status and not from
  // decoding.
  server_.route("/gone.png", Response{.status = 404, .body = png_});
  server_.route("/held.png", Response{.body = png_, .hold = LoopbackHttpServer::Hold::beforeHead});

  auto pin = load(server_.url("/pin.png"));
  ASSERT_NE(pin->image, nullptr);
  EXPECT_DOUBLE_EQ(pin->image->size().height, 10);
  EXPECT_NE(load(server_.url("/big.png"))->error, nullptr) << "past imageDownloadMaxBytes";
  EXPECT_NE(load(server_.url("/gone.png"))->error, nullptr);

  std::shared_ptr<WXImageOperationProtocol> operation;
  auto held = start(server_.url("/held.png"), &operation);
  ASSERT_NE(operation, nullptr);
  // The server withholds this reply until release(), so the cancel comes before any response.
  // Releasing and draining afterwards gives a wrongly surviving callback its chance to run before
  // the count is checked.
  operation->cancel();
  server_.release();
  app_.runUntilIdle();
  EXPECT_EQ(held->calls, 0);
  EXPECT_EQ(loader_->runningOperations(), 0U);
}

}  // namespace
