/*
 * Feeds a table view from small in-memory sources and checks its row geometry, cell reuse,
 * updates, headers, selection and scrolling. A test changes the source's rows first and then tells
 * the table, which asks the source again and reconciles the counts with the announced update.
 * Sources serve as data source and delegate at once, and what a table can ask of them depends on
 * the selectors registered for their class. Counters of live cells and cell requests, together
 * with the delegate log, show how much work the table did and in which order. With the default row
 * height of 44, the 440-point table shows ten whole rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objc/NSString.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewHeaderFooterView.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"

// A cell that shows one text and counts how many cells are alive.
class TableTestCell : public UITableViewCell {
  OBJC_CLASS(TableTestCell, UITableViewCell);

  // Constructor and destructor keep the shared count in step with the cells that exist, including
  // those waiting in a table's reuse queue. It spans all tables and tests, so a test compares it
  // with a value taken beforehand.
  TableTestCell() { ++alive; }
  ~TableTestCell() override { --alive; }
  void prepareForReuse() override {
    UITableViewCell::prepareForReuse();
    ++reuses;
  }

  std::string text;
  int reuses = 0;
  static inline int alive = 0;
};

// No selectors are added here; the table makes cells from the class registered under an
// identifier, and prepareForReuse is an ordinary virtual override.
OBJC_IMPLEMENT(TableTestCell) {}

// Rows are texts by section; the delegate side logs selection calls and may redirect them.
class TableTestSource : public NSObject {
  OBJC_CLASS(TableTestSource, NSObject);

  long numberOfSectionsInTableView(Ref<UITableView>) { return static_cast<long>(rows.size()); }
  // The checked at() throws for a section that does not exist, so the table has to answer for such
  // sections without asking the source.
  long tableView_numberOfRowsInSection(Ref<UITableView>, long section) {
    return static_cast<long>(rows.at(static_cast<std::size_t>(section)).size());
  }
  Ref<UITableViewCell> tableView_cellForRowAtIndexPath(Ref<UITableView> table,
                                                       Ref<NSIndexPath> path) {
    // Counted before the early return, so a request that is answered with no cell counts too.
    ++cellRequests;
    if (givesNoCell) return nullptr;
    // The cast result is used without a check: the table must have TableTestCell registered under
    // "row", as make() does, or this would dereference null.
    auto cell = std::dynamic_pointer_cast<TableTestCell>(
        table->dequeueReusableCellWithIdentifier_forIndexPath("row", path));
    cell->text =
        rows[static_cast<std::size_t>(path->section())][static_cast<std::size_t>(path->row())];
    return cell;
  }
  // Even rows are 40 high and odd rows 60. TableTestSource declares this but does not register it,
  // so a table fed by the plain source falls back to its default height.
  double tableView_heightForRowAtIndexPath(Ref<UITableView>, Ref<NSIndexPath> path) {
    return path->row() % 2 == 0 ? 40 : 60;
  }
  Ref<NSIndexPath> tableView_willSelectRowAtIndexPath(Ref<UITableView>, Ref<NSIndexPath> path) {
    log.push_back("willSelect " + path->description());
    // Null refuses the selection, and a different path moves it to that row. The log entry above
    // is written first, so refused and redirected taps still show the row that was asked for.
    if (path->row() == vetoRow) return nullptr;
    if (path->row() == redirectRow)
      return NSIndexPath::indexPathForRow_inSection(0, path->section());
    return path;
  }
  void tableView_didSelectRowAtIndexPath(Ref<UITableView>, Ref<NSIndexPath> path) {
    log.push_back("didSelect " + path->description());
  }
  void tableView_didDeselectRowAtIndexPath(Ref<UITableView>, Ref<NSIndexPath> path) {
    log.push_back("didDeselect " + path->description());
  }

  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> log;
  int cellRequests = 0;
  bool givesNoCell = false;
  // Row numbers start at 0, so -1 matches no row and leaves the veto and the redirect switched
  // off.
  long vetoRow = -1;
  long redirectRow = -1;
};

// The same source with heights and selection hooks: registered separately so a table can be
// fed by a source that lacks them.
class TableTestSourceWithHeights : public TableTestSource {
  OBJC_CLASS(TableTestSourceWithHeights, TableTestSource);
};

OBJC_IMPLEMENT(TableTestSource) {
  using S = TableTestSource;
  builder.method<&S::numberOfSectionsInTableView>("numberOfSectionsInTableView:")
      .method<&S::tableView_numberOfRowsInSection>("tableView:numberOfRowsInSection:")
      .method<&S::tableView_cellForRowAtIndexPath>("tableView:cellForRowAtIndexPath:")
      .method<&S::tableView_willSelectRowAtIndexPath>("tableView:willSelectRowAtIndexPath:")
      .method<&S::tableView_didSelectRowAtIndexPath>("tableView:didSelectRowAtIndexPath:")
      .method<&S::tableView_didDeselectRowAtIndexPath>("tableView:didDeselectRowAtIndexPath:");
}

// Adds just the height selector; the counts, cells and selection hooks come from the parent class
// named in OBJC_CLASS.
OBJC_IMPLEMENT(TableTestSourceWithHeights) {
  builder.method<&TableTestSource::tableView_heightForRowAtIndexPath>(
      "tableView:heightForRowAtIndexPath:");
}

// The same source with section titles, a header view and header heights from the delegate.
class TableTestSourceWithSections : public TableTestSource {
  OBJC_CLASS(TableTestSourceWithSections, TableTestSource);

  Ref<NSObject> titleFor(const std::vector<std::string>& titles, long section) const {
    const auto index = static_cast<std::size_t>(section);
    // A section beyond the end of the list has no title. A negative section turns into a huge
    // index through the cast and ends up here as well.
    return index < titles.size() ? NSString::make(titles[index]) : nullptr;
  }
  Ref<NSObject> tableView_titleForHeaderInSection(Ref<UITableView>, long section) {
    return titleFor(headerTitles, section);
  }
  Ref<NSObject> tableView_titleForFooterInSection(Ref<UITableView>, long section) {
    return titleFor(footerTitles, section);
  }
  Ref<UIView> tableView_viewForHeaderInSection(Ref<UITableView>, long section) {
    return section == viewSection ? headerView : nullptr;
  }
  double tableView_heightForHeaderInSection(Ref<UITableView>, long section) {
    // The automatic value hands the choice back to the table, which gives a titled header 28
    // points in the plain style and 38 in the grouped one.
    return section == tallSection ? 50 : UITableViewAutomaticDimension;
  }

  std::vector<std::string> headerTitles;
  std::vector<std::string> footerTitles;
  long viewSection = -1;
  long tallSection = -1;
  Ref<UIView> headerView = objc_new<UIView>();
};

OBJC_IMPLEMENT(TableTestSourceWithSections) {
  using S = TableTestSourceWithSections;
  builder.method<&S::tableView_titleForHeaderInSection>("tableView:titleForHeaderInSection:")
      .method<&S::tableView_titleForFooterInSection>("tableView:titleForFooterInSection:")
      .method<&S::tableView_viewForHeaderInSection>("tableView:viewForHeaderInSection:")
      .method<&S::tableView_heightForHeaderInSection>("tableView:heightForHeaderInSection:");
}

namespace {

using Position = NSIndexPath::Position;

std::vector<std::string> numbered(int count, const std::string& prefix = "row ") {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(prefix + std::to_string(i));
  return texts;
}

// Takes the row first, while Position and the "{section, row}" descriptions put the section first:
// at(1, 2) is logged as "{2, 1}".
Ref<NSIndexPath> at(long row, long section = 0) {
  return NSIndexPath::indexPathForRow_inSection(row, section);
}

Ref<NSArray> paths(std::initializer_list<Ref<NSIndexPath>> list) {
  return NSArray::arrayWithObjects({list.begin(), list.end()});
}

class UITableViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    source = objc_new<TableTestSource>();
    table = make(source);
  }

  // Registers the cell class before attaching the source, so the identifier is known by the time
  // the source dequeues a cell. Tests that need another kind of source call this again and replace
  // the fixture's table.
  static Ref<UITableView> make(const Ref<TableTestSource>& feeder) {
    auto view = objc_new<UITableView>();
    view->initWithFrame(CGRectMake(0, 0, 320, 440));  // ten rows of 44
    view->registerClass_forCellReuseIdentifier(TableTestCell::class_(), "row");
    view->setDataSource(feeder);
    view->setDelegate(feeder);
    return view;
  }

  // The texts of the visible cells, top to bottom.
  std::vector<std::string> shown() {
    std::vector<std::string> texts;
    const Ref<NSArray> cells = table->visibleCells();
    for (const Ref<NSObject>& each : cells->objects()) {
      texts.push_back(std::static_pointer_cast<TableTestCell>(each)->text);
    }
    return texts;
  }

  Ref<TableTestSource> source;
  Ref<UITableView> table;
};

TEST_F(UITableViewTest, ScrollingTenThousandRowsKeepsOnlyTheVisibleCellsAlive) {
  source->rows = {numbered(10'000)};
  table->reloadData();
  EXPECT_EQ(table->contentSize(), CGSizeMake(320, 440'000));
  const int before = TableTestCell::alive;
  int most = 0;
  // Steps of 37 are shorter than a row, so no row is skipped. The last offset is 440,000 - 440 =
  // 439,560, exactly 11,880 steps, so the loop finishes at the very end with row 9999 in view.
  for (double y = 0; y <= table->maximumContentOffset().y; y += 37) {
    table->setContentOffset({0, y});
    const auto first = static_cast<long>(y / 44);
    const Ref<NSArray> rows = table->indexPathsForVisibleRows();
    ASSERT_EQ(std::static_pointer_cast<NSIndexPath>(rows->objectAtIndex(0))->row(), first);
    // Ten rows fit when a row starts at the top edge; otherwise parts of eleven show. At offset 37
    // the view ends at 477, which lies inside row 10, so rows 0 to 10 are visible.
    ASSERT_LE(rows->count(), 11u);
    most = std::max(most, TableTestCell::alive - before);
  }
  EXPECT_LE(most, 12);  // eleven on screen at most, one waiting
  EXPECT_LE(table->queuedCellCount(), 2u);
  EXPECT_EQ(shown().back(), "row 9999");
  EXPECT_LT(source->cellRequests, 10'100);  // each row asked for about once

  // A jump far away reuses what left the screen instead of making more.
  table->setContentOffset({0, 0});
  EXPECT_LE(TableTestCell::alive - before, 21);
  EXPECT_EQ(shown().front(), "row 0");
}

TEST_F(UITableViewTest, GeometryFollowsDelegateHeightsAndSections) {
  auto varied = objc_new<TableTestSourceWithHeights>();
  varied->rows = {numbered(3), {}, numbered(2, "b ")};
  table = make(varied);
  // Applies to each section, even the one without rows, which is why section 1 still takes up 20
  // points.
  table->setSectionHeaderHeight(20);
  // Section 0: header 0-20, rows 20-60, 60-120, 120-160; section 1: header 160-180;
  // section 2: header 180-200, rows 200-240, 240-300.
  struct Case {
    Position row;
    CGRect rect;
  } rects[] = {{{0, 0}, CGRectMake(0, 20, 320, 40)},
               {{0, 1}, CGRectMake(0, 60, 320, 60)},
               {{2, 1}, CGRectMake(0, 240, 320, 60)},
               {{1, 0}, CGRectZero},
               {{5, 0}, CGRectZero}};
  // The last two entries name a row in an empty section and a section that does not exist; both
  // yield the zero rectangle.
  for (const Case& c : rects) {
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::withPosition(c.row)), c.rect)
        << c.row.section << "." << c.row.row;
  }
  struct Hit {
    double y;
    std::string row;  // "" for none
  } hits[] = {{10, ""}, {20, "{0, 0}"}, {119.5, "{0, 1}"}, {170, ""}, {299, "{2, 1}"}, {300, ""}};
  // A row owns its top edge but not its bottom one: 20 already hits the first row, while 300,
  // where the last row ends, hits nothing. Points over a header find no row either.
  for (const Hit& h : hits) {
    Ref<NSIndexPath> found = table->indexPathForRowAtPoint({10, h.y});
    EXPECT_EQ(found ? found->description() : "", h.row) << "at y " << h.y;
  }
  EXPECT_EQ(table->contentSize().height, 300);
  EXPECT_EQ(table->numberOfRowsInSection(1), 0);
  // The source would throw if it were asked about section 7, so this zero has to come from the
  // table itself.
  EXPECT_EQ(table->numberOfRowsInSection(7), 0);
}

TEST_F(UITableViewTest, InsertAndDeleteMoveCellsAndSelectionWithTheirRows) {
  source->rows = {numbered(5)};
  table->selectRowAtIndexPath_animated_scrollPosition(at(3), false, UITableViewScrollPositionNone);
  auto keptCell = table->cellForRowAtIndexPath(at(4));

  // Delete row 1, insert a new row 0: rows 2..4 keep their cells, row 3 stays selected.
  source->rows = {{"new", "row 0", "row 2", "row 3", "row 4"}};
  // Deletions are numbered as before the batch and insertions as after it, whatever the order of
  // the calls. Old row 3 drops to 2 when row 1 goes and returns to 3 when the new row arrives in
  // front. The source already holds the final rows, since the table compares counts at endUpdates:
  // 5 - 1 + 1 = 5.
  table->beginUpdates();
  table->deleteRowsAtIndexPaths_withRowAnimation(paths({at(1)}), UITableViewRowAnimationNone);
  table->insertRowsAtIndexPaths_withRowAnimation(paths({at(0)}), UITableViewRowAnimationNone);
  table->endUpdates();
  EXPECT_EQ(shown(), (std::vector<std::string>{"new", "row 0", "row 2", "row 3", "row 4"}));
  EXPECT_EQ(table->cellForRowAtIndexPath(at(4)), keptCell);
  EXPECT_EQ(table->indexPathForSelectedRow()->row(), 3);
  EXPECT_TRUE(
      std::static_pointer_cast<TableTestCell>(table->cellForRowAtIndexPath(at(3)))->isSelected());

  // Reloading a row asks for that row's cell only.
  source->rows[0][2] = "changed";
  const int asked = source->cellRequests;
  table->reloadRowsAtIndexPaths_withRowAnimation(paths({at(2)}), UITableViewRowAnimationNone);
  EXPECT_EQ(source->cellRequests, asked + 1);
  EXPECT_EQ(shown()[2], "changed");

  // A data source whose counts do not match the update: reloaded whole, selection cleared.
  source->rows = {numbered(2)};
  // The table knew five rows and expects four after this deletion, but the source reports two. It
  // then trusts the source and starts afresh.
  table->deleteRowsAtIndexPaths_withRowAnimation(paths({at(0)}), UITableViewRowAnimationNone);
  EXPECT_EQ(shown(), numbered(2));
  EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);

  // Paths out of range or of the wrong kind are not applied.
  table->deleteRowsAtIndexPaths_withRowAnimation(
      NSArray::arrayWithObjects({at(9), objc_new<NSObject>()}), UITableViewRowAnimationNone);
  EXPECT_EQ(shown(), numbered(2));
}

TEST_F(UITableViewTest, SectionUpdatesMoveCellsAndSelectionWithTheirSections) {
  const std::vector<std::string> a = numbered(2, "a "), b = numbered(2, "b "),
                                 c = numbered(2, "c ");
  // Six rows of 44 take 264 points, so all of them stay on screen. That makes the request and
  // queue counts below exact, since no cell comes or goes through scrolling.
  source->rows = {a, b, c};
  table->reloadData();
  table->setAllowsMultipleSelection(true);
  table->selectRowAtIndexPath_animated_scrollPosition(at(0, 0), false, 0);
  table->selectRowAtIndexPath_animated_scrollPosition(at(1, 2), false, 0);
  const Ref<UITableViewCell> keptCell = table->cellForRowAtIndexPath(at(0, 2));
  const auto selected = [this] {
    std::vector<std::string> texts;
    // The table answers null rather than an empty array when nothing is selected, so that case
    // becomes an empty list here.
    if (Ref<NSArray> rows = table->indexPathsForSelectedRows()) {
      for (const Ref<NSObject>& each : rows->objects()) {
        texts.push_back(std::static_pointer_cast<NSIndexPath>(each)->description());
      }
    }
    return texts;
  };

  // Deleting the middle section: its cells wait for reuse, the last section moves up with its
  // cells and selection, and nothing is asked for anew.
  int asked = source->cellRequests;
  // Queue checks are relative to this number, so cells already waiting before the updates do not
  // matter.
  const std::size_t queued = table->queuedCellCount();
  source->rows = {a, c};
  table->deleteSections_withRowAnimation(NSIndexSet::indexSetWithIndex(1),
                                         UITableViewRowAnimationNone);
  EXPECT_EQ(shown(), (std::vector<std::string>{"a 0", "a 1", "c 0", "c 1"}));
  EXPECT_EQ(table->cellForRowAtIndexPath(at(0, 1)), keptCell);
  EXPECT_EQ(selected(), (std::vector<std::string>{"{0, 0}", "{1, 1}"}));
  EXPECT_EQ(source->cellRequests, asked);
  // The two cells of the deleted section went into the queue; the insertion that follows takes one
  // of them out again.
  EXPECT_EQ(table->queuedCellCount(), queued + 2);

  // Inserting a section in front: one new cell, taken from the queue.
  source->rows = {{"new"}, a, c};
  table->insertSections_withRowAnimation(NSIndexSet::indexSetWithIndex(0),
                                         UITableViewRowAnimationNone);
  // Both old sections move down by one, so the selected rows {0, 0} and {1, 1} become {1, 0} and
  // {2, 1} without being selected again.
  EXPECT_EQ(shown(), (std::vector<std::string>{"new", "a 0", "a 1", "c 0", "c 1"}));
  EXPECT_EQ(selected(), (std::vector<std::string>{"{1, 0}", "{2, 1}"}));
  EXPECT_EQ(source->cellRequests, asked + 1);
  EXPECT_EQ(table->queuedCellCount(), queued + 1);
  EXPECT_TRUE(table->cellForRowAtIndexPath(at(1, 2))->isSelected());

  // Reloading a section asks for its cells again and drops its selection.
  asked = source->cellRequests;
  source->rows[2] = {"c changed", "c 1"};
  table->reloadSections_withRowAnimation(NSIndexSet::indexSetWithIndex(2),
                                         UITableViewRowAnimationNone);
  // Both rows are asked for, although only the first text changed: the reload covers the whole
  // section.
  EXPECT_EQ(source->cellRequests, asked + 2);
  EXPECT_EQ(shown()[3], "c changed");
  EXPECT_EQ(selected(), (std::vector<std::string>{"{1, 0}"}));

  // In one batch: a section deleted and a row inserted into a moved one.
  source->rows = {a, {"c changed", "c 1", "c 2"}};
  table->beginUpdates();
  table->deleteSections_withRowAnimation(NSIndexSet::indexSetWithIndex(0),
                                         UITableViewRowAnimationNone);
  // Section 1 is meant as numbered after the deletion, where it is the former section 2. Its two
  // rows plus the inserted one give the three that the source now reports.
  table->insertRowsAtIndexPaths_withRowAnimation(paths({at(2, 1)}), UITableViewRowAnimationNone);
  table->endUpdates();
  EXPECT_EQ(shown(), (std::vector<std::string>{"a 0", "a 1", "c changed", "c 1", "c 2"}));
  EXPECT_EQ(selected(), (std::vector<std::string>{"{0, 0}"}));

  // Sections that do not exist, or counts that do not add up: reloaded whole.
  table->deleteSections_withRowAnimation(NSIndexSet::indexSetWithIndex(7),
                                         UITableViewRowAnimationNone);
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(selected(), std::vector<std::string>{});
  // A null index set announces no new section; the five rows of the source are still shown
  // afterwards.
  table->insertSections_withRowAnimation(nullptr, UITableViewRowAnimationNone);
  EXPECT_EQ(shown().size(), 5u);
}

TEST_F(UITableViewTest, HeadersAndFootersShowTitlesAndViewsAndFloatInThePlainStyle) {
  auto sectioned = objc_new<TableTestSourceWithSections>();
  sectioned->rows = {numbered(5), numbered(5), numbered(5)};
  sectioned->headerTitles = {"First", "", "Third"};
  sectioned->footerTitles = {"", "end of two", ""};
  sectioned->viewSection = 1;
  sectioned->tallSection = 2;
  table = make(sectioned);
  // Section 0: header 0-28, rows 28-248; section 1: header 248-276 (the delegate's view),
  // rows 276-496, footer 496-524; section 2: header 524-574 (the delegate's height).
  EXPECT_EQ(table->rectForHeaderInSection(0), CGRectMake(0, 0, 320, 28));
  EXPECT_EQ(table->rectForHeaderInSection(2), CGRectMake(0, 524, 320, 50));
  EXPECT_EQ(table->rectForFooterInSection(1), CGRectMake(0, 496, 320, 28));
  EXPECT_EQ(table->rectForFooterInSection(0).size.height, 0);
  // Section 2 has five rows of 44 after its header, from 574 to 794, and adds no footer.
  EXPECT_EQ(table->contentSize().height, 794);

  auto first =
      std::dynamic_pointer_cast<UITableViewHeaderFooterView>(table->headerViewForSection(0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->textLabel()->text(), "First");
  EXPECT_EQ(first->frame(), CGRectMake(0, 0, 320, 28));
  EXPECT_EQ(table->headerViewForSection(1), sectioned->headerView);
  EXPECT_EQ(sectioned->headerView->frame(), CGRectMake(0, 248, 320, 28));
  // The visible rect ends at 440 while the footer starts at 496; header and footer views exist
  // only while their strip is on screen.
  EXPECT_EQ(table->footerViewForSection(1), nullptr);  // below the visible rect
  EXPECT_EQ(table->headerViewForSection(2), nullptr);

  // Plain: the header stays on top of its section, until the section's end pushes it up.
  table->setContentOffset({0, 100});
  EXPECT_EQ(first->frame().origin.y, 100);
  // At offset 100 the header covers 100 to 128, over rows 1 and 2. The hit shows that it lies in
  // front of the cells and takes the touch.
  EXPECT_EQ(table->hitTest_withEvent({10, 110}, nullptr), first);  // over the rows
  table->setContentOffset({0, 230});
  // Section 0 ends at 248, so a header 28 points high can go no lower than 220, although the
  // offset is 230.
  EXPECT_EQ(first->frame().origin.y, 220);
  auto footer =
      std::dynamic_pointer_cast<UITableViewHeaderFooterView>(table->footerViewForSection(1));
  ASSERT_TRUE(footer);
  EXPECT_EQ(footer->textLabel()->text(), "end of two");
  // 354 is the largest offset, 794 - 440. The test's own reference keeps the header view alive, so
  // its missing superview can be checked after the table has let it go.
  table->setContentOffset({0, 354});
  EXPECT_EQ(table->headerViewForSection(0), nullptr);  // its section went out of view
  EXPECT_EQ(first->superview(), nullptr);

  // Grouped: headers scroll with their sections and titled ones are taller.
  auto grouped = objc_new<UITableView>()->initWithFrame_style(CGRectMake(0, 0, 320, 440),
                                                              UITableViewStyleGrouped);
  // Repeats the steps of make(), which has no way to choose a style.
  grouped->registerClass_forCellReuseIdentifier(TableTestCell::class_(), "row");
  grouped->setDataSource(sectioned);
  grouped->setDelegate(sectioned);
  EXPECT_EQ(grouped->rectForHeaderInSection(0), CGRectMake(0, 0, 320, 38));
  // The header covers 0 to 38, so at offset 20 it is still partly visible and must exist; a
  // floating one would have moved to 20.
  grouped->setContentOffset({0, 20});
  ASSERT_TRUE(grouped->headerViewForSection(0));
  EXPECT_EQ(grouped->headerViewForSection(0)->frame().origin.y, 0);
}

TEST_F(UITableViewTest, TapsSelectThroughTheDelegateAndCodeSelectsSilently) {
  source->rows = {numbered(6)};
  // The steps build on each other: the selection one leaves is the starting point of the next, so
  // their order matters. A new choice is approved by willSelect before the old row is deselected.
  struct Step {
    long tap;
    bool multiple;
    std::vector<std::string> log;
    std::vector<long> selected;
  } steps[] = {
      {2, false, {"willSelect {0, 2}", "didSelect {0, 2}"}, {2}},
      {4, false, {"willSelect {0, 4}", "didDeselect {0, 2}", "didSelect {0, 4}"}, {4}},
      {5, false, {"willSelect {0, 5}"}, {4}},  // vetoed
      {3,
       false,
       {"willSelect {0, 3}", "didDeselect {0, 4}", "didSelect {0, 0}"},
       {0}},  // redirected
      {1, true, {"willSelect {0, 1}", "didSelect {0, 1}"}, {0, 1}},
      {0, true, {"didDeselect {0, 0}"}, {1}},  // a second tap deselects
  };
  source->vetoRow = 5;
  source->redirectRow = 3;
  for (const Step& step : steps) {
    table->setAllowsMultipleSelection(step.multiple);
    source->log.clear();
    // True means that the tap reached a selectable row, not that the selection changed: the vetoed
    // tap on row 5 returns true as well.
    EXPECT_TRUE(table->tapRowAtIndexPath(at(step.tap)));
    EXPECT_EQ(source->log, step.log) << "tap " << step.tap;
    std::vector<long> selected;
    // Each step leaves at least one row selected, so the array is not null here.
    const Ref<NSArray> rows = table->indexPathsForSelectedRows();
    for (const Ref<NSObject>& each : rows->objects()) {
      selected.push_back(std::static_pointer_cast<NSIndexPath>(each)->row());
    }
    EXPECT_EQ(selected, step.selected) << "tap " << step.tap;
  }

  source->log.clear();
  EXPECT_FALSE(table->tapRowAtIndexPath(at(40)));
  table->selectRowAtIndexPath_animated_scrollPosition(at(2), false, UITableViewScrollPositionNone);
  table->deselectRowAtIndexPath_animated(at(2), false);
  // Row 1 is still selected from the last step, so the null result below shows that switching
  // selection off also clears it.
  table->setAllowsSelection(false);
  EXPECT_FALSE(table->tapRowAtIndexPath(at(2)));
  EXPECT_TRUE(source->log.empty());
  EXPECT_EQ(table->indexPathsForSelectedRows(), nullptr);
}

TEST_F(UITableViewTest, ScrollToRowPlacesItAsAsked) {
  source->rows = {numbered(100)};
  struct Case {
    long row;
    UITableViewScrollPosition position;
    double offset;
  } cases[] = {{50, UITableViewScrollPositionTop, 2200},
               {50, UITableViewScrollPositionMiddle, 2200 + 22 - 220},
               {50, UITableViewScrollPositionBottom, 2244 - 440},
               {99, UITableViewScrollPositionTop, 4400 - 440},  // clamped to the end
               {0, UITableViewScrollPositionBottom, 0}};
  // Row 50 spans 2200 to 2244. Bottom alignment for row 0 would give 44 - 440 = -396, which is
  // clamped to 0. The scrolls are not animated, so the offset can be read at once.
  for (const Case& c : cases) {
    table->scrollToRowAtIndexPath_atScrollPosition_animated(at(c.row), c.position, false);
    EXPECT_EQ(table->contentOffset().y, c.offset) << c.row << " " << c.position;
  }
  // None scrolls only as far as needed, and not at all when the row is showing.
  table->setContentOffset({0, 1000});
  // Rows from 1000 to 1440 are showing. Row 25 spans 1100 to 1144 and needs no scroll; row 40, at
  // 1760 to 1804, lies below.
  table->scrollToRowAtIndexPath_atScrollPosition_animated(at(25), UITableViewScrollPositionNone,
                                                          false);
  EXPECT_EQ(table->contentOffset().y, 1000);
  table->scrollToRowAtIndexPath_atScrollPosition_animated(at(40), UITableViewScrollPositionNone,
                                                          false);
  EXPECT_EQ(table->contentOffset().y, 1804 - 440);  // its bottom at the bottom edge
}

// The table has not been asked for its rows before the finger lands: the layout pass must load
// them, or the drag finds nothing to scroll.
TEST_F(UITableViewTest, AFingerScrollsTheTableAndATapSelectsTheRowUnderIt) {
  source->rows = {numbered(100)};
  auto window = objc_new<UIWindow>();
  window->setFrame(CGRectMake(0, 0, 320, 480));
  window->setHidden(false);
  window->addSubview(table);

  auto finger = UITouchSimulator::down({{160, 400}});
  for (int step = 1; step <= 10; ++step) {
    // Time passes between the moves, so the finger travels at a measurable pace instead of jumping
    // 300 points in one instant.
    loop().runFor(0.016);
    UITouchSimulator::move({{finger.at(0), {160, 400 - 30.0 * step}}});
  }
  EXPECT_TRUE(table->isDragging());
  loop().runFor(0.2);  // held still before lifting: no fling
  UITouchSimulator::up(finger);
  loop().runFor(1);
  const double offset = table->contentOffset().y;
  EXPECT_GT(offset, 250);  // the finger moved 300 points; the pan starts after a few
  EXPECT_LE(offset, 300);

  UITouchSimulator::tap({100, 20});
  loop().runUntilIdle();
  ASSERT_NE(table->indexPathForSelectedRow(), nullptr);
  // The table sits at the window's origin, so a tap at 20 lands at offset + 20 in the content.
  // With an offset of 290, for example, that is 310 / 44, which truncates to row 7.
  EXPECT_EQ(table->indexPathForSelectedRow()->row(), static_cast<long>((offset + 20) / 44));
  EXPECT_EQ(source->log.back(), "didSelect " + table->indexPathForSelectedRow()->description());
}

TEST_F(UITableViewTest, ABrokenOrMissingDataSourceNeverBreaksTheTable) {
  source->rows = {numbered(3)};
  source->givesNoCell = true;
  table->reloadData();
  // The count is checked rather than the texts, since these cells are not of the test's own class.
  EXPECT_EQ(table->visibleCells()->count(), 3u);  // stand-in cells

  // A plain object answers none of the data source selectors, so the table falls back to one
  // section without rows.
  table->setDataSource(objc_new<NSObject>());
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_EQ(table->numberOfRowsInSection(0), 0);
  EXPECT_EQ(table->visibleCells()->count(), 0u);

  // Nothing registered: dequeuing answers nil rather than failing.
  EXPECT_EQ(table->dequeueReusableCellWithIdentifier("other"), nullptr);
  table->registerClass_forCellReuseIdentifier(UIView::class_(), "view");  // not a cell class
  EXPECT_EQ(table->dequeueReusableCellWithIdentifier("view"), nullptr);

  // A data source that has gone away leaves an empty table.
  source = nullptr;
  table->setDataSource(objc_new<TableTestSource>());
  table->setDataSource(nullptr);
  EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

}  // namespace
