// The camera's crop as the user meets it: a 4032 × 3024 photo opened in the crop-only editor
// the way the camera opens it, pinched, dragged, snapshotted and confirmed through the same
// lines a page script sends.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/photo/editor/ZVPhotoSizeEditController.h"
#include "tests/plugins/photo/editor/EditorFixture.h"

namespace {

using Json = nlohmann::ordered_json;

class CropByUserLinesTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    folder = std::filesystem::temp_directory_path() /
             ("orvo-crop-lines-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(folder);
    UIUserSimulator::setSnapshotFolder(folder.string());
  }
  void TearDown() override {
    UIUserSimulator::setSnapshotFolder("");
    std::filesystem::remove_all(folder);
    EditorFixture::TearDown();
  }
  // What the camera does after a capture with {"crop": {"width": 300, "height": 300}}.
  void openAsTheCamera(const Ref<UIImage>& photo) {
    setCropOption(300, 300);
    auto manager = ZVTZImageManager::manager();
    manager->originalEditImage = photo;
    manager->cropSuccessCallback = [this](Ref<UIImage> image) {
      cropped = image;
      ++answers;
    };
    manager->cropFailCallback = [this](Ref<NSError>) { ++answers; };
    editor = objc_new<ZVPhotoSizeEditController>();
    editor->operationType = 32;
    editor->setEditImage(photo);
    editor->option = manager->option;
    navigation = objc_new<UINavigationController>()->initWithRootViewController(
        objc_new<UIViewController>());
    window = objc_new<UIWindow>();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController_animated(editor, false);
    loop().runFor(1);
  }
  void line(const char* text) {
    const Json parsed = Json::parse(text);
    ASSERT_EQ(UIUserSimulator::check(parsed), "") << text;
    UIUserSimulator::perform(parsed);
    loop().runFor(1);
  }

  std::filesystem::path folder;
  Ref<ZVPhotoSizeEditController> editor;
  Ref<UINavigationController> navigation;
  Ref<UIWindow> window;
  std::atomic<int> answers{0};
  Ref<UIImage> cropped;
};

TEST_F(CropByUserLinesTest, PinchAndDragChooseTheSquareThatIsSaved) {
  auto photo =
      UIImage::imageWithData(fixtures::encoded(editor_fixtures::quarters(4032, 3024), ".jpg"));
  ASSERT_NE(photo, nullptr);
  openAsTheCamera(photo);
  ASSERT_TRUE(editor->editingView()->isClipping());
  // The crop toolbar's confirm button sits where the page script taps it.
  const CGRect toolbar = editor->edit_clipping_toolBar()->frame();
  EXPECT_DOUBLE_EQ(toolbar.origin.y, 766);
  EXPECT_DOUBLE_EQ(toolbar.size.width, 390);

  line(R"({"pinch": [195, 420], "scale": 2, "ms": 300})");
  line(R"({"touch": [[195, 420, 0], [130, 360, 250]]})");
  // The picture glides on after the finger lifts; the user waits for it to settle.
  loop().runFor(5);
  EXPECT_EQ(editor->editingView()->editedOperation(), 0u);
  EXPECT_EQ(editor->edit_clipping_toolBar()->alpha(), 1);
  line(R"({"snapshot": "crop.png"})");
  EXPECT_TRUE(std::filesystem::exists(folder / "crop.png"));
  EXPECT_TRUE(editor->topBar()->isHidden());
  line(R"({"tap": [358, 788]})");
  for (int i = 0; i < 500 && answers.load() == 0; ++i) loop().runFor(0.01);
  ASSERT_EQ(answers, 1);
  ASSERT_NE(cropped, nullptr);
  EXPECT_EQ(cropped->pixelWidth(), cropped->pixelHeight());
  // Zoomed twice: at most half the picture's height.
  EXPECT_LE(cropped->pixelWidth(), 3024 / 2);

  // The camera then scales to the asked size and writes a JPEG.
  auto saved = cropped->imageByScalingToPixelSize(300, 300);
  ASSERT_NE(saved, nullptr);
  auto jpeg = saved->JPEGRepresentation(0.8);
  ASSERT_TRUE(jpeg.has_value());
  auto decoded = UIImage::imageWithData(*jpeg);
  ASSERT_NE(decoded, nullptr);
  auto pixels = decoded->pixels();
  EXPECT_EQ(decoded->pixelWidth(), 300);
  EXPECT_EQ(decoded->pixelHeight(), 300);
  // Zoomed on the middle, then dragged up and left (gliding on after the finger lifted):
  // the square now lies wholly in the picture's bottom-right quarter.
  for (auto [x, y] : {std::pair{5, 5}, {294, 5}, {5, 294}, {294, 294}, {150, 150}}) {
    EXPECT_TRUE(fixtures::near(fixtures::pixelAt(pixels, x, y), editor_fixtures::kYellow))
        << x << "," << y;
  }
}

}  // namespace
