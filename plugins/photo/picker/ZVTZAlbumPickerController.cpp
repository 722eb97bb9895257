/*
 * Lists the library's albums and pushes a photo grid for the one tapped. Each appearance starts a
 * load on a global queue, whose result returns to the main queue in showAlbums. The first
 * non-empty result is shown straight away and starts a second load that also fetches the assets,
 * so the list appears early and the selection counts follow. The navigation controller must be the
 * picker, which supplies the options, the selection and the progress display; without it the
 * methods do nothing.
 */
#include "plugins/photo/picker/ZVTZAlbumPickerController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UINavigationItem.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZImagePickerController.h"
#include "plugins/photo/picker/ZVTZImagePickerResources.h"
#include "plugins/photo/picker/ZVTZPhotoPickerController.h"

OBJC_IMPLEMENT(ZVTZAlbumPickerController) {
  using S = ZVTZAlbumPickerController;
  // The table finds its callbacks by these selector strings, so they must match the data source
  // and delegate protocols exactly.
  builder.method<&S::viewWillAppear>("viewWillAppear:")
      .method<&S::tableView_numberOfRowsInSection>("tableView:numberOfRowsInSection:")
      .method<&S::tableView_cellForRowAtIndexPath>("tableView:cellForRowAtIndexPath:")
      .method<&S::tableView_didSelectRowAtIndexPath>("tableView:didSelectRowAtIndexPath:");
}

namespace {
constexpr const char* kAlbumCellIdentifier = "ZVTZAlbumCell";
}

Ref<ZVTZImagePickerController> ZVTZAlbumPickerController::picker() const {
  return std::dynamic_pointer_cast<ZVTZImagePickerController>(navigationController());
}

void ZVTZAlbumPickerController::viewDidLoad() {
  view()->setBackgroundColor(UIColor::whiteColor());
  isFirstAppear = true;
  auto picker = this->picker();
  if (picker == nullptr) return;
  navigationItem()->setRightBarButtonItem(
      objc_new<UIBarButtonItem>()->initWithTitle_style_target_action(
          picker->cancelBtnTitleStr, UIBarButtonItemStylePlain, picker,
          sel_registerName("cancelButtonClick")));
  picker->navigationBar()->refresh();
}

void ZVTZAlbumPickerController::viewWillAppear(bool) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  picker->hideProgressHUD();
  if (picker->allowPickingImage()) {
    setTitle(ZVTZImagePickerResources::zvtz_localizedStringForKey("Photos"));
  } else if (picker->allowPickingVideo()) {
    setTitle(ZVTZImagePickerResources::zvtz_localizedStringForKey("Videos"));
  }
  // Runs on each appearance, so selections made in a grid are reflected when the user comes back.
  configTableView();
}

void ZVTZAlbumPickerController::configTableView() {
  auto picker = this->picker();
  if (picker == nullptr || !ZVTZImageManager::manager()->authorizationStatusAuthorized()) return;
  // Only the first load shows progress; later ones refresh a list that is already visible.
  if (isFirstAppear) picker->showProgressHUD();
  WeakRef<ZVTZAlbumPickerController> weak =
      std::static_pointer_cast<ZVTZAlbumPickerController>(shared_from_this());
  const bool video = picker->allowPickingVideo();
  const bool image = picker->allowPickingImage();
  // Read before the dispatch because showAlbums changes the flag on the main queue while the
  // background block may be running.
  const bool needFetchAssets = !isFirstAppear;
  // The block copies the three flags and a weak reference, so a page closed during the load is not
  // kept alive by it.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [=] {
    ZVTZImageManager::manager()->getAllAlbums_allowPickingImage_needFetchAssets_completion(
        video, image, needFetchAssets, [weak](std::vector<Ref<ZVTZAlbumModel>> albums) {
          dispatch_async(dispatch_get_main_queue(), [weak, albums] {
            if (auto me = weak.lock()) me->showAlbums(albums);
          });
        });
  });
}

void ZVTZAlbumPickerController::showAlbums(std::vector<Ref<ZVTZAlbumModel>> albums) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  // An empty result leaves isFirstAppear set, so the next appearance again starts with the light
  // load and its progress display.
  if (albums.empty()) {
    picker->hideProgressHUD();
    return;
  }
  albumArr = std::move(albums);
  // Albums from the light load only store the selection here; those that already have models are
  // counted at once.
  for (const auto& album : albumArr) album->setSelectedModels(picker->selectedModels);
  picker->hideProgressHUD();
  if (isFirstAppear) {
    // Cleared before the call: configTableView then asks for the assets, and the second result
    // does not start a third load.
    isFirstAppear = false;
    configTableView();
  }
  if (tableView_ != nullptr) {
    tableView_->reloadData();
    return;
  }
  // Reached once, after albumArr is filled; later results only reload this table.
  tableView_ =
      objc_new<UITableView>()->initWithFrame_style(view()->bounds(), UITableViewStylePlain);
  tableView_->setRowHeight(70);
  tableView_->setDataSource(shared_from_this());
  tableView_->setDelegate(shared_from_this());
  tableView_->registerClass_forCellReuseIdentifier(ZVTZAlbumCell::class_(), kAlbumCellIdentifier);
  view()->addSubview(tableView_);
}

long ZVTZAlbumPickerController::tableView_numberOfRowsInSection(Ref<UITableView>, long) {
  return static_cast<long>(albumArr.size());
}

Ref<UITableViewCell> ZVTZAlbumPickerController::tableView_cellForRowAtIndexPath(
    Ref<UITableView> table, Ref<NSIndexPath> path) {
  auto cell = std::dynamic_pointer_cast<ZVTZAlbumCell>(
      table->dequeueReusableCellWithIdentifier_forIndexPath(kAlbumCellIdentifier, path));
  // A missing path becomes row -1, which the range test below turns into an unfilled cell.
  const long row = path != nullptr ? path->row() : -1;
  if (cell == nullptr || row < 0 || row >= static_cast<long>(albumArr.size())) return cell;
  cell->setModel(albumArr[row]);
  cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
  return cell;
}

void ZVTZAlbumPickerController::tableView_didSelectRowAtIndexPath(Ref<UITableView> table,
                                                                  Ref<NSIndexPath> path) {
  const long row = path != nullptr ? path->row() : -1;
  auto picker = this->picker();
  if (picker == nullptr || row < 0 || row >= static_cast<long>(albumArr.size())) return;
  auto grid = objc_new<ZVTZPhotoPickerController>();
  grid->columnNumber = columnNumber;
  // The grid holds its own reference to the album, so a load that replaces albumArr later does not
  // take it away.
  grid->model = albumArr[row];
  picker->pushViewController_animated(grid, true);
  table->deselectRowAtIndexPath_animated(path, false);
}
