/*
 * Checks a collection view and its flow layout by feeding it small tables of texts and reading
 * back frames, content sizes, visible cells and a log of selections. One object is both data
 * source and delegate, reached through the selectors it registers, and the cells' texts come from
 * its table of items. Each test fills that table before it asks the grid for anything, then
 * scrolls, updates or taps. Tests that use the layout's own item size first take the delegate
 * away, since the source answers the size question too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "tests/platform/uikit/UIKitFixture.h"

// The text is a plain field, so a test can tell which item a cell currently stands for.
class GridTestCell : public UICollectionViewCell {
  OBJC_CLASS(GridTestCell, UICollectionViewCell);
  std::string text;
};

OBJC_IMPLEMENT(GridTestCell) {}

// Items are texts by section; wide items ("wide ...") ask for a double width.
class GridTestSource : public NSObject {
  OBJC_CLASS(GridTestSource, NSObject);

  long numberOfSectionsInCollectionView(Ref<UICollectionView>) {
    return static_cast<long>(items.size());
  }
  // A section out of range throws from at(); a negative one becomes a huge index in the cast and
  // throws as well.
  long collectionView_numberOfItemsInSection(Ref<UICollectionView>, long section) {
    return static_cast<long>(items.at(static_cast<std::size_t>(section)).size());
  }
  Ref<UICollectionViewCell> collectionView_cellForItemAtIndexPath(Ref<UICollectionView> view,
                                                                  Ref<NSIndexPath> path) {
    // The cast gives null unless "item" is registered with GridTestCell, as SetUp does, and the
    // next line relies on that.
    auto cell = std::dynamic_pointer_cast<GridTestCell>(
        view->dequeueReusableCellWithReuseIdentifier_forIndexPath("item", path));
    // Written on every call, because a dequeued cell may still carry the text of the item it
    // showed before.
    cell->text = text(path);
    return cell;
  }
  // A wide item and a plain one need 310 points together, so insets of 10 on each side of a
  // 320-point grid are enough to part them.
  CGSize collectionView_layout_sizeForItemAtIndexPath(Ref<UICollectionView>,
                                                      Ref<UICollectionViewLayout>,
                                                      Ref<NSIndexPath> path) {
    return text(path).starts_with("wide") ? CGSize{210, 50} : CGSize{100, 50};
  }
  bool collectionView_shouldSelectItemAtIndexPath(Ref<UICollectionView>, Ref<NSIndexPath> path) {
    return text(path) != "locked";
  }
  void collectionView_didSelectItemAtIndexPath(Ref<UICollectionView>, Ref<NSIndexPath> path) {
    log.push_back("select " + text(path));
  }
  void collectionView_didDeselectItemAtIndexPath(Ref<UICollectionView>, Ref<NSIndexPath> path) {
    // Logs the indices, not the text, so the entry does not depend on what the table holds at that
    // path by then.
    log.push_back("deselect " + path->description());
  }

  std::string text(const Ref<NSIndexPath>& path) const {
    return items.at(static_cast<std::size_t>(path->section()))
        .at(static_cast<std::size_t>(path->item()));
  }

  std::vector<std::vector<std::string>> items;
  std::vector<std::string> log;
};

OBJC_IMPLEMENT(GridTestSource) {
  using S = GridTestSource;
  // The source derives from NSObject alone, so these selectors are its only link to the grid. A
  // misspelt one would leave its method uncalled.
  builder.method<&S::numberOfSectionsInCollectionView>("numberOfSectionsInCollectionView:")
      .method<&S::collectionView_numberOfItemsInSection>("collectionView:numberOfItemsInSection:")
      .method<&S::collectionView_cellForItemAtIndexPath>("collectionView:cellForItemAtIndexPath:")
      .method<&S::collectionView_layout_sizeForItemAtIndexPath>(
          "collectionView:layout:sizeForItemAtIndexPath:")
      .method<&S::collectionView_shouldSelectItemAtIndexPath>(
          "collectionView:shouldSelectItemAtIndexPath:")
      .method<&S::collectionView_didSelectItemAtIndexPath>(
          "collectionView:didSelectItemAtIndexPath:")
      .method<&S::collectionView_didDeselectItemAtIndexPath>(
          "collectionView:didDeselectItemAtIndexPath:");
}

namespace {

Ref<NSIndexPath> item(long index, long section = 0) {
  return NSIndexPath::indexPathForItem_inSection(index, section);
}

std::vector<std::string> numbered(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back("item " + std::to_string(i));
  return texts;
}

class UICollectionViewTest : public UIKitFixture {
 protected:
  // The grid starts with an empty table. The cell class is registered before any test can ask for
  // cells, and the fixture's own references keep source and layout alive for the whole test.
  void SetUp() override {
    UIKitFixture::SetUp();
    source = objc_new<GridTestSource>();
    layout = objc_new<UICollectionViewFlowLayout>();
    grid = objc_new<UICollectionView>();
    grid->initWithFrame_collectionViewLayout(CGRectMake(0, 0, 320, 480), layout);
    grid->registerClass_forCellWithReuseIdentifier(GridTestCell::class_(), "item");
    grid->setDataSource(source);
    grid->setDelegate(source);
  }

  // For existing items only: a path past the end has no attributes, and the result is used without
  // a null check.
  CGRect frameOf(long index, long section = 0) {
    return grid->layoutAttributesForItemAtIndexPath(item(index, section))->frame();
  }

  std::vector<std::string> shown() {
    std::vector<std::string> texts;
    const Ref<NSArray> cells = grid->visibleCells();
    for (const Ref<NSObject>& each : cells->objects()) {
      // The unchecked cast holds because the source hands out GridTestCell objects only.
      texts.push_back(std::static_pointer_cast<GridTestCell>(each)->text);
    }
    return texts;
  }

  Ref<GridTestSource> source;
  Ref<UICollectionViewFlowLayout> layout;
  Ref<UICollectionView> grid;
};

// Lines are packed greedily within the insets. The x of a lone item is 10 + (300 - width) / 2,
// giving 110 for a plain item and 55 for a wide one. This holds for "g" too, although its line is
// the last of its section, while "e" and "f" stay packed to the left.
TEST_F(UICollectionViewTest, FlowLayoutFillsLinesSpreadsAllButTheLastAndCentresLoneItems) {
  // 320 wide, inset 10 each side: 300 across; three items of 100 fill a line exactly.
  layout->setSectionInset({5, 10, 5, 10});
  // Lines are 50 high, so their tops lie 58 apart: 35, 93, 151 and 209.
  layout->setMinimumLineSpacing(8);
  layout->setMinimumInteritemSpacing(0);
  source->items = {{"a", "b", "c", "d", "wide", "e", "f"}, {"g"}};
  layout->setHeaderReferenceSize({0, 30});
  struct Case {
    long index, section;
    CGRect frame;
  } cases[] = {
      {0, 0, CGRectMake(10, 35, 100, 50)},   {2, 0, CGRectMake(210, 35, 100, 50)},
      {3, 0, CGRectMake(110, 93, 100, 50)},  // "d" and "wide" (310) do not fit: "d" alone, centred
      {4, 0, CGRectMake(55, 151, 210, 50)},  // "wide" alone on its line, centred
      {5, 0, CGRectMake(10, 209, 100, 50)},  {6, 0, CGRectMake(110, 209, 100, 50)},  // last line
      {0, 1, CGRectMake(110, 299, 100, 50)},  // next section: inset 5, header 30, inset 5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frameOf(c.index, c.section), c.frame) << c.section << "." << c.index;
  }
  // The first section ends at 209 + 50 + 5 = 264. The second adds header 30, inset 5, item 50 and
  // inset 5, which makes 354.
  EXPECT_EQ(grid->contentSize(), CGSizeMake(320, 354));
  // The wide item spans x 55 to 265 and y 151 to 201. The next point has the same y but lies in
  // the left inset, where there is no item.
  EXPECT_EQ(grid->indexPathForItemAtPoint({60, 160})->item(), 4);
  EXPECT_EQ(grid->indexPathForItemAtPoint({5, 160}), nullptr);
  EXPECT_EQ(grid->layoutAttributesForItemAtIndexPath(item(7)), nullptr);
}

TEST_F(UICollectionViewTest, HorizontalPagesAreItemWideAndScrollSideways) {
  layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
  layout->setMinimumLineSpacing(0);
  layout->setItemSize({340, 480});
  grid->setDelegate(nullptr);  // sizes from the layout
  source->items = {numbered(5)};
  EXPECT_EQ(frameOf(2), CGRectMake(680, 0, 340, 480));
  EXPECT_EQ(grid->contentSize(), CGSizeMake(1700, 480));
  // The view now covers x 800 to 1120. Item 2 ends at 1020, where item 3 begins, so both show in
  // part.
  grid->setContentOffset({800, 0});
  EXPECT_EQ(shown(), (std::vector<std::string>{"item 2", "item 3"}));
}

TEST_F(UICollectionViewTest, ScrollingAThousandItemsReusesCells) {
  source->items = {numbered(3000)};  // three a line, 58 a line: about nine lines on screen
  grid->setDelegate(nullptr);
  layout->setItemSize({100, 50});
  layout->setMinimumLineSpacing(8);
  std::set<NSObject*> distinct;
  // A step of 97 is no multiple of the 58-point line pitch, so lines are cut at varying heights
  // and cells leave and enter a few at a time.
  for (double y = 0; y <= grid->maximumContentOffset().y; y += 97) {
    grid->setContentOffset({0, y});
    const Ref<NSArray> cells = grid->visibleCells();
    for (const Ref<NSObject>& each : cells->objects()) distinct.insert(each.get());
  }
  // The loop can stop short of the end, so the last offset is set outright before the last item is
  // looked for.
  grid->setContentOffset(grid->maximumContentOffset());
  EXPECT_EQ(shown().back(), "item 2999");
  EXPECT_LE(distinct.size(), 60u);
}

// Jumps of more than a screen (a fast flick's frames, a reload) take every new cell from the
// queue: no cell is made after the first screen.
TEST_F(UICollectionViewTest, JumpsOfAWholeScreenMakeNoNewCells) {
  source->items = {numbered(3000)};
  grid->setDelegate(nullptr);
  layout->setItemSize({100, 50});
  layout->setMinimumLineSpacing(8);
  grid->setContentOffset({0, 0});
  // At offset 0 nine lines touch the screen, the ninth starting at 464, which makes 27 cells.
  const std::size_t firstScreen = grid->visibleCells()->count();
  std::set<NSObject*> distinct;
  for (double y = 0; y <= grid->maximumContentOffset().y; y += 2000) {
    grid->setContentOffset({0, y});
    // True at 0 and at every fourth jump, so reloads are mixed in with plain jumps.
    if (static_cast<long>(y) % 8000 == 0) grid->reloadData();
    const Ref<NSArray> cells = grid->visibleCells();
    for (const Ref<NSObject>& each : cells->objects()) distinct.insert(each.get());
  }
  EXPECT_LE(distinct.size(), firstScreen + 3);
}

TEST_F(UICollectionViewTest, BatchUpdatesMoveCellsAndSelectionAndTapsAskTheDelegate) {
  source->items = {{"a", "b", "c", "locked"}};
  // A selection made by code is not reported: the log checked below has no entry for "c".
  grid->selectItemAtIndexPath_animated_scrollPosition(item(2), false,
                                                      UICollectionViewScrollPositionNone);
  Ref<UICollectionViewCell> c = grid->cellForItemAtIndexPath(item(2));
  bool completed = false;
  grid->performBatchUpdates_completion(
      [&] {
        // The table changes inside the block, together with the calls that describe the change.
        // One item out and one in keeps the count at 4, so the update adds up.
        source->items = {{"new", "b", "c", "locked"}};
        grid->deleteItemsAtIndexPaths(NSArray::arrayWithObjects({item(0)}));
        grid->insertItemsAtIndexPaths(NSArray::arrayWithObjects({item(0)}));
      },
      [&](bool finished) { completed = finished; });
  EXPECT_EQ(shown(), (std::vector<std::string>{"new", "b", "c", "locked"}));
  // The same cell object must survive the update, still selected, and not merely one with an equal
  // text.
  EXPECT_EQ(grid->cellForItemAtIndexPath(item(2)), c);
  EXPECT_TRUE(c->isSelected());
  EXPECT_FALSE(completed);  // on a later turn of the loop
  loop().runUntilIdle();
  EXPECT_TRUE(completed);

  EXPECT_TRUE(grid->tapItemAtIndexPath(item(1)));
  // The result tells whether there is an item to tap, not whether it was selected: "locked" gives
  // true, the missing item 9 gives false.
  EXPECT_TRUE(grid->tapItemAtIndexPath(item(3)));  // refused by the delegate
  // Selecting "b" first drops the old selection, so the deselect entry comes before the select
  // entry.
  EXPECT_EQ(source->log, (std::vector<std::string>{"deselect {0, 2}", "select b"}));
  EXPECT_EQ(grid->indexPathsForSelectedItems()->count(), 1u);
  EXPECT_FALSE(grid->tapItemAtIndexPath(item(9)));

  // Counts that do not add up: reloaded whole.
  source->items = {{"only"}};
  // Four items less one would be three, but the table now holds one. The reload also clears the
  // selection.
  grid->deleteItemsAtIndexPaths(NSArray::arrayWithObjects({item(0)}));
  EXPECT_EQ(shown(), std::vector<std::string>{"only"});
  EXPECT_EQ(grid->indexPathsForSelectedItems()->count(), 0u);
}

}  // namespace
