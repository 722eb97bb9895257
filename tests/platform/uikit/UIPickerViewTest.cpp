/*
 * Checks the picker's selection rules, its layout and its reuse of row views. PickerTestSource
 * serves as both data source and delegate: the picker asks it by selector for counts, titles and
 * views, and reports the user's selections back into its log. Tests edit the source's wheels
 * directly, so a reload has to follow before the picker is checked against the new rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objc/NSString.h"
#include "platform/uikit/UIPickerView.h"
#include "tests/platform/uikit/UIKitFixture.h"

// Wheels of texts; logs the selections the user makes and counts views made and reused.
class PickerTestSource : public NSObject {
  OBJC_CLASS(PickerTestSource, NSObject);

  long numberOfComponentsInPickerView(Ref<UIPickerView>) {
    return static_cast<long>(wheels.size());
  }
  long pickerView_numberOfRowsInComponent(Ref<UIPickerView>, long component) {
    // at() throws for a wheel that does not exist; a negative index becomes a huge one in the cast
    // and throws too. A picker that asks out of range therefore fails the test.
    return static_cast<long>(wheels.at(static_cast<std::size_t>(component)).size());
  }
  std::string pickerView_titleForRow_forComponent(Ref<UIPickerView>, long row, long component) {
    return wheels.at(static_cast<std::size_t>(component)).at(static_cast<std::size_t>(row));
  }
  Ref<UIView> pickerView_viewForRow_forComponent_reusingView(Ref<UIPickerView>, long, long,
                                                             Ref<UIView> reusing) {
    // An offered view is handed straight back, so made grows only when the picker had none to
    // offer.
    if (reusing != nullptr) {
      ++reused;
      return reusing;
    }
    ++made;
    return objc_new<UIView>();
  }
  void pickerView_didSelectRow_inComponent(Ref<UIPickerView>, long row, long component) {
    // Wheel first, then row: row 1 of wheel 1 is "1:1", row 4 of wheel 0 would be "0:4".
    log.push_back(std::to_string(component) + ":" + std::to_string(row));
  }

  std::vector<std::vector<std::string>> wheels;
  std::vector<std::string> log;
  int made = 0;
  int reused = 0;
};

OBJC_IMPLEMENT(PickerTestSource) {
  using S = PickerTestSource;
  builder.method<&S::numberOfComponentsInPickerView>("numberOfComponentsInPickerView:")
      .method<&S::pickerView_numberOfRowsInComponent>("pickerView:numberOfRowsInComponent:")
      .method<&S::pickerView_titleForRow_forComponent>("pickerView:titleForRow:forComponent:")
      .method<&S::pickerView_viewForRow_forComponent_reusingView>(
          "pickerView:viewForRow:forComponent:reusingView:")
      .method<&S::pickerView_didSelectRow_inComponent>("pickerView:didSelectRow:inComponent:");
}

namespace {

class UIPickerViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    source = objc_new<PickerTestSource>();
    // Filled before the picker gets its source, so the rows are there as soon as it asks.
    source->wheels = {{"a", "b", "c", "d", "e", "f"}, {"x", "y"}};
    picker = objc_new<UIPickerView>();
    // Two wheels share the width of 320, 160 each; the frames checked below follow from this size.
    picker->initWithFrame(CGRectMake(0, 0, 320, 216));
    picker->setDataSource(source);
    picker->setDelegate(source);
  }

  Ref<PickerTestSource> source;
  Ref<UIPickerView> picker;
};

TEST_F(UIPickerViewTest, SelectionInCodeIsSilentAndTheUsersIsReported) {
  EXPECT_EQ(picker->numberOfComponents(), 2);
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  picker->selectRow_inComponent_animated(4, 0, false);
  EXPECT_EQ(picker->selectedRowInComponent(0), 4);
  EXPECT_TRUE(source->log.empty());

  EXPECT_TRUE(picker->selectRowAsUser_inComponent(1, 1));
  EXPECT_EQ(source->log, std::vector<std::string>{"1:1"});
  EXPECT_EQ(picker->titleForRow_forComponent(picker->selectedRowInComponent(1), 1), "y");

  // Rows and wheels that do not exist change nothing and tell no one.
  struct Case {
    // One past the last row (wheel 0 has rows 0 to 5), a negative row, one past the last wheel,
    // and a negative wheel.
    long row, component;
  } refused[] = {{6, 0}, {-1, 0}, {0, 2}, {0, -1}};
  for (const Case& c : refused) {
    EXPECT_FALSE(picker->selectRowAsUser_inComponent(c.row, c.component));
    picker->selectRow_inComponent_animated(c.row, c.component, false);
  }
  // Still just the "1:1" from the accepted selection.
  EXPECT_EQ(source->log.size(), 1u);
  EXPECT_EQ(picker->selectedRowInComponent(0), 4);
  // A missing wheel answers -1, and a missing row has an empty title.
  EXPECT_EQ(picker->selectedRowInComponent(2), -1);
  EXPECT_EQ(picker->titleForRow_forComponent(9, 0), "");
}

TEST_F(UIPickerViewTest, ReloadKeepsTheSelectionWithinTheNewRows) {
  picker->selectRow_inComponent_animated(5, 0, false);
  // The selected row 5 no longer exists among three rows, so the reload moves the selection to the
  // last one, 2.
  source->wheels[0] = {"a", "b", "c"};
  picker->reloadComponent(0);
  EXPECT_EQ(picker->selectedRowInComponent(0), 2);

  // One wheel without rows: it still counts as a component but has nothing to select, hence -1.
  // Wheel 1 is gone and reports no rows.
  source->wheels = {{}};
  picker->reloadAllComponents();
  EXPECT_EQ(picker->numberOfComponents(), 1);
  EXPECT_EQ(picker->selectedRowInComponent(0), -1);
  EXPECT_EQ(picker->numberOfRowsInComponent(1), 0);
}

TEST_F(UIPickerViewTest, EachWheelShowsTheSelectedRowInTheMiddleAndReusesItsViews) {
  picker->selectRow_inComponent_animated(3, 0, false);
  // Rows 1 to 5 of the first wheel, each 44 high, row 3 centred in 216.
  EXPECT_EQ(picker->viewForRow_forComponent(0, 0), nullptr);
  // The selected row sits at (216 - 44) / 2 = 86, and row 5 two rows lower at 86 + 88 = 174. Row 0
  // would span -46 to -2, wholly outside, so it has no view. Wheel 1 has row 0 selected, which
  // puts its row 1 at 86 + 44 = 130.
  EXPECT_EQ(picker->viewForRow_forComponent(3, 0)->frame(), CGRectMake(0, 86, 160, 44));
  EXPECT_EQ(picker->viewForRow_forComponent(5, 0)->frame(), CGRectMake(0, 174, 160, 44));
  EXPECT_EQ(picker->viewForRow_forComponent(1, 1)->frame(), CGRectMake(160, 130, 160, 44));
  const int made = source->made;
  picker->selectRow_inComponent_animated(4, 0, false);
  EXPECT_EQ(source->made, made + 0);  // five rows shown before, four now: all reused
  EXPECT_GT(source->reused, 0);
  // With row 4 centred only rows 2 to 5 are in sight, since there is no row 6. Those four and the
  // two of the second wheel are all the subviews, so the spare fifth view was taken out.
  EXPECT_EQ(picker->subviews().size(), 4u + 2u);
}

TEST_F(UIPickerViewTest, APickerWithoutDataSourceIsEmpty) {
  auto bare = objc_new<UIPickerView>();
  EXPECT_EQ(bare->frame().size.height, 216);
  EXPECT_EQ(bare->numberOfComponents(), 0);
  EXPECT_EQ(bare->selectedRowInComponent(0), -1);
  EXPECT_FALSE(bare->selectRowAsUser_inComponent(0, 0));
  // An object that answers none of the data source's selectors leaves the picker as empty as
  // having no source.
  bare->setDataSource(objc_new<NSObject>());
  EXPECT_EQ(bare->numberOfComponents(), 0);
}

}  // namespace
