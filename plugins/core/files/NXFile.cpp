/*
 * Carries out a page's file calls inside the directory roots that roots_ derives from the
 * application context. The usual path is: take the page's arguments, turn the path text into a
 * system path, ask roots_ whether it may be read or written, touch the disk, then answer the
 * callback id with an entry, a value or an error. The permission test has to stay ahead of the
 * first look at the disk. Digests, folder walks and document downloads run on background queues
 * and answer on the main thread. Each document pick keeps its state in an NXFilePick until one
 * answer is claimed.
 */
#include "plugins/core/files/NXFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include <cstring>

#include "host/KJFSUtil.h"
#include "host/KJPathUtil.h"
#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVLocalizable.h"
#include "host/image/H5CoreImageLoader.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NumberCast.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UTF8.h"
#include "platform/media/MediaAsset.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSString.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "plugins/core/files/NXDocument.h"
#include "plugins/core/files/NXFileDigest.h"
#include "plugins/core/files/NXFileEntry.h"
#include "plugins/core/files/NXFileError.h"
#include "plugins/core/files/NXFileInfoRecord.h"
#include "plugins/core/files/NXFileReader.h"
#include "plugins/core/files/NXFileWriter.h"

OBJC_IMPLEMENT(NXFile) {
  builder.action<&NXFile::requestFileSystem>("requestFileSystem:")
      .action<&NXFile::resolveLocalFileSystemURL>("resolveLocalFileSystemURL:")
      .action<&NXFile::convertLocalFileSystemURL>("convertLocalFileSystemURL:")
      .action<&NXFile::convertAbsoluteFileSystem>("convertAbsoluteFileSystem:")
      .action<&NXFile::getParent>("getParent:")
      .action<&NXFile::getFile>("getFile:")
      .action<&NXFile::getDirectory>("getDirectory:")
      .action<&NXFile::readEntries>("readEntries:")
      .action<&NXFile::copyTo>("copyTo:")
      .action<&NXFile::moveTo>("moveTo:")
      .action<&NXFile::remove>("remove:")
      .action<&NXFile::removeRecursively>("removeRecursively:")
      .action<&NXFile::getMetadata>("getMetadata:")
      .action<&NXFile::getFileMetadata>("getFileMetadata:")
      .action<&NXFile::readAsText>("readAsText:")
      .action<&NXFile::readAsDataURL>("readAsDataURL:")
      .action<&NXFile::readAsBase64>("readAsBase64:")
      .action<&NXFile::write>("write:")
      .action<&NXFile::writeAsBinary>("writeAsBinary:")
      .action<&NXFile::truncate>("truncate:")
      .action<&NXFile::getFileInfo>("getFileInfo:")
      .action<&NXFile::getImageInfo>("getImageInfo:")
      .action<&NXFile::getAudioInfo>("getAudioInfo:")
      .action<&NXFile::getVideoInfo>("getVideoInfo:")
      .action<&NXFile::chooseFile>("chooseFile:")
      .method<&NXFile::documentPicker_didPickDocumentAtURL>("documentPicker:didPickDocumentAtURL:")
      .method<&NXFile::documentPicker_didPickDocumentsAtURLs>(
          "documentPicker:didPickDocumentsAtURLs:")
      .method<&NXFile::documentPickerWasCancelled>("documentPickerWasCancelled:")
      .method<&NXFile::getFSTypeWithRPath>("getFSTypeWithRPath:")
      .method<&NXFile::getFSTypeWithAPath>("getFSTypeWithAPath:")
      .method<&NXFile::getFSTypeRoot>("getFSTypeRoot:")
      .method<&NXFile::getFSTypeName>("getFSTypeName:")
      .method<&NXFile::allowRead>("allowRead:")
      .method<&NXFile::allowWrite>("allowWrite:");
}

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Code = NXFileError::Code;
using Kind = NXFileTree::Kind;

namespace {
// Numbers of any JSON kind as a signed 64-bit value, saturating; other values are absent.
std::optional<std::int64_t> int64Of(const Json& value) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // Signed, unsigned and floating numbers are read apart so that each can be checked against the
  // signed range. An unsigned 18446744073709551615 is cut to 9223372036854775807 and does not wrap
  // to -1. NaN counts as absent, so the caller's default applies.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto unsignedValue = value.get<std::uint64_t>();
    return unsignedValue > static_cast<std::uint64_t>(kMax)
               ? kMax
               : static_cast<std::int64_t>(unsignedValue);
  }
  if (!value.is_number_float()) return std::nullopt;
  double number = value.get<double>();
  if (std::isnan(number)) return std::nullopt;
  return nx_saturate<std::int64_t>(number);
}

// A boolean, or a number that is not zero; anything else gives the fallback.
bool flagOf(const Json& value, bool fallback) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  return fallback;
}

// Joins as a path component: one separator, whatever either side brings.
std::string joinPath(std::string directory, std::string_view name) {
  while (!directory.empty() && directory.back() == '/') directory.pop_back();
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  // The slashes at the joint are already stripped: "docs/" and "/a.txt" give "docs/a.txt". An
  // empty name leaves a closing slash, and a directory of "/" gives "/a.txt".
  return directory + "/" + std::string(name);
}

bool hasURLScheme(std::string_view text) {
  auto colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<long>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// The path of "scheme://authority/path?query#fragment".
std::string urlPath(std::string_view url) {
  std::string_view rest = url.substr(url.find("://") + 3);
  auto slash = rest.find('/');
  if (slash == std::string_view::npos) return "";
  rest = rest.substr(slash);
  return std::string(rest.substr(0, rest.find_first_of("?#")));
}
}  // namespace

Ref<NSObject> NXFile::initWithWebView_withAppContxt(const Ref<NSObject>& webView,
                                                    const Ref<MVRAppContext>& appContext) {
  NXPlugin::initWithWebView_withAppContxt(webView, appContext);
  roots_.fill(appContext);
  return self();
}

void NXFile::onAppUpgradesNoClose() {
  // roots_ keeps what fill derived from the context earlier. After an upgrade it has to be filled
  // again, or the permission checks would go on with the earlier directories.
  roots_.fill(appContext());
}

std::string NXFile::errorMsgWithCode(long code) const {
  // Codes from kNotFound to kNotEmpty get a file message and all others go to the base class. A
  // new file code outside these two bounds would get the base class's text.
  if (code >= Code::kNotFound && code <= Code::kNotEmpty) return getErrorMeassge(code);
  return NXPlugin::errorMsgWithCode(code);
}

long NXFile::getFSTypeWithRPath(const std::string& pagePath) const {
  return NXFileRoots::getFSTypeWithRPath(pagePath);
}

long NXFile::getFSTypeWithAPath(const std::string& path) const {
  // This method, allowRead and allowWrite take a raw path, so it is confined to the application
  // first. The page actions below ask roots_ directly, because their paths have come through
  // systemPathOfText.
  return roots_.getFSTypeWithAPath(KJPathUtil::confinedPath(path, appContext()));
}

std::string NXFile::getFSTypeRoot(long type) const {
  return roots_.getFSTypeRoot(type);
}

std::string NXFile::getFSTypeName(long type) const {
  return NXFileRoots::getFSTypeName(type);
}

bool NXFile::allowRead(const std::string& path) const {
  return roots_.allowRead(KJPathUtil::confinedPath(path, appContext()));
}

bool NXFile::allowWrite(const std::string& path) const {
  return roots_.allowWrite(KJPathUtil::confinedPath(path, appContext()));
}

NXFile::Json NXFile::getDirectoryEntry_isDirectory(const std::string& path,
                                                   bool isDirectory) const {
  return NXFileEntry::record(path, isDirectory, remoteURLOf(path));
}

std::string NXFile::getErrorMeassge(long code) {
  return NXFileError::getErrorMeassge(code);
}

// ---- arguments and answers

const NXFile::Json& NXFile::argument(const Ref<NXMethod>& method, std::size_t index) {
  // Argument 0 of the method is the callback id and argument 1 the list of the page's own
  // arguments; index counts within that list. A missing one is a shared null, so callers test the
  // type and need no length check.
  static const Json absent;
  const Json& list = method->getArgumentAtIndex(1);
  return list.is_array() && index < list.size() ? list[index] : absent;
}

std::string NXFile::callbackIdOf(const Ref<NXMethod>& method) {
  return NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0));
}

// Anything but text gives an empty path, which the actions hand to the root checks like any other.
std::string NXFile::systemPath(const Json& value) const {
  return value.is_string() ? systemPathOfText(value.get<std::string>()) : std::string();
}

std::string NXFile::systemPathOfText(const std::string& text) const {
  auto frame = JSFrameContext();
  // Relative texts are resolved against the base URL of the page's frame; without a frame the base
  // is empty.
  std::string base = frame == nullptr ? std::string() : frame->baseURL();
  return KJPathUtil::h5Path2SysPath_basePath_context(text, base, appContext());
}

std::string NXFile::remoteURLOf(const std::string& path) const {
  return KJPathUtil::relativePath_withContext(path, appContext());
}

void NXFile::answerError(const std::string& callbackId, long code) const {
  sendResult(callbackId, MVRPluginResult::resultWithStatus_messageToErrorObject_withMessage(
                             MVRCommandStatus::ERROR, code, getErrorMeassge(code)));
}

void NXFile::answerEntry(const std::string& callbackId, const std::string& path,
                         bool isDirectory) const {
  toSucessCallback_withJSON(callbackId, getDirectoryEntry_isDirectory(path, isDirectory));
}

// ---- roots, paths and entries

void NXFile::requestFileSystem(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  // A missing or non-numeric type falls back to kWWW, while a number that has no root is answered
  // as a syntax error.
  const long type = static_cast<long>(int64Of(argument(method, 0)).value_or(NXFileRoots::kWWW));
  const std::string& root = roots_.getFSTypeRoot(type);
  if (root.empty()) return answerError(callbackId, Code::kSyntax);
  toSucessCallback_withJSON(callbackId, Json{{"name", getFSTypeName(type)},
                                             {"root", getDirectoryEntry_isDirectory(root, true)}});
}

// The system path a page URL names; answers 0, or the error code.
long NXFile::resolvedURLPath(const std::string& url, std::string& path) const {
  // Sorts the text by its start. One that begins with an underscore has to name a root, a file URL
  // goes to the conversion as it is, and other text is percent-decoded and, if it has a scheme,
  // cut down to its path. path holds a usable value just when the answer is 0.
  if (url.empty()) return Code::kEncoding;
  // For the test alone a slash is added, so that a root name written without one is recognised
  // too.
  if (url.front() == '_') {
    // Only the four root prefixes are page paths; the conversion would read any other text
    // relative to the page.
    if (getFSTypeWithRPath(url + "/") == 0) return Code::kEncoding;
  } else if (!url.starts_with("file://")) {
    // A text that cannot be decoded is used as it stands. Decoding comes before the scheme test,
    // so an escaped colon or slash counts there as well.
    std::string decoded = PercentEncoding::decode(url).value_or(url);
    std::string candidate = hasURLScheme(decoded) ? urlPath(decoded) : decoded;
    // An empty path or a single character such as "/" names no entry.
    if (candidate.size() < 2) return Code::kEncoding;
    path = systemPathOfText(candidate);
    return path.empty() ? long{Code::kNotReadable} : 0L;
  }
  path = systemPathOfText(url);
  return path.empty() ? long{Code::kNotReadable} : 0L;
}

void NXFile::resolveLocalFileSystemURL(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  std::string path;
  if (long code = resolvedURLPath(NXPluginParamHelper::getStringValue(argument(method, 0)), path))
    return answerError(callbackId, code);
  if (!roots_.allowRead(path)) return answerError(callbackId, Code::kNotReadable);
  const Kind kind = NXFileTree::kindOf(path);
  if (kind == Kind::missing) return answerError(callbackId, Code::kNotFound);
  Json entry = getDirectoryEntry_isDirectory(path, kind == Kind::directory);
  const long type = roots_.getFSTypeWithAPath(path);
  // The plain entry is extended by the file system that holds it: the type, its name and, when
  // that type has a root, the root's own entry.
  entry["type"] = type;
  entry["fsName"] = getFSTypeName(type);
  const std::string& root = roots_.getFSTypeRoot(type);
  if (!root.empty()) entry["fsRoot"] = getDirectoryEntry_isDirectory(root, true);
  toSucessCallback_withJSON(callbackId, entry);
}

std::string NXFile::convertLocalFileSystemURL(Ref<NXMethod> method) {
  // This call and the next answer by their return value and have no callback id, so the page's
  // path is argument 0 itself. No argument gives an empty text, and a path that cannot be
  // converted gives null.
  if (method->arguments().empty()) return resultWithString("");
  const Json& page = method->getArgumentAtIndex(0);
  std::string path = systemPath(page);
  return path.empty() ? resultWithNull() : resultWithString(path);
}

std::string NXFile::convertAbsoluteFileSystem(Ref<NXMethod> method) {
  if (method->arguments().empty()) return resultWithString("");
  const Json& path = method->getArgumentAtIndex(0);
  std::string page = path.is_string() ? remoteURLOf(path.get<std::string>()) : std::string();
  return page.empty() ? resultWithNull() : resultWithString(page);
}

void NXFile::getParent(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  const std::string path = systemPath(argument(method, 0));
  // A root has no parent a page may see; the conversion already refused everything outside.
  if (!roots_.allowRead(path) || roots_.isRoot(path))
    return answerError(callbackId, Code::kNotReadable);
  const std::string parent = fs::path(path).parent_path().string();
  const Kind kind = NXFileTree::kindOf(parent);
  if (kind == Kind::missing) return answerError(callbackId, Code::kNotFound);
  answerEntry(callbackId, parent, kind == Kind::directory);
}

void NXFile::getFile(Ref<NXMethod> method) {
  getCommon_isDir(method, false);
}

void NXFile::getDirectory(Ref<NXMethod> method) {
  getCommon_isDir(method, true);
}

// Shared by getFile and getDirectory. An existing entry is answered as it is and needs read access
// alone; a missing one is made when create is set, which needs write access as well. exclusive
// turns an existing entry into an error.
void NXFile::getCommon_isDir(const Ref<NXMethod>& method, bool isDirectory) {
  const std::string callbackId = callbackIdOf(method);
  const std::string directory = NXPluginParamHelper::getStringValue(argument(method, 0));
  const std::string relative = NXPluginParamHelper::getStringValue(argument(method, 1));
  const Json& options = argument(method, 2);
  const bool create = options.is_object() && flagOf(options.value("create", Json()), false);
  const bool exclusive = options.is_object() && flagOf(options.value("exclusive", Json()), false);

  // A relative text that contains the directory's text is taken as the whole path. With the
  // directory "docs", "docs/a.txt" is used as it is, while "a.txt" becomes "docs/a.txt".
  const bool whole = !directory.empty() && relative.find(directory) != std::string::npos;
  const std::string path = systemPathOfText(whole ? relative : joinPath(directory, relative));
  // Before anything on disk is looked at: what lies outside is neither found nor missing.
  if (directory.empty() || !roots_.allowRead(path))
    return answerError(callbackId, Code::kNotReadable);
  const Kind kind = NXFileTree::kindOf(path);
  const bool exists = kind != Kind::missing;
  if (exists && !create && (kind == Kind::directory) != isDirectory)
    return answerError(callbackId, Code::kTypeMismatch);
  if (!exists && !create) return answerError(callbackId, Code::kNotFound);
  if (exists && exclusive) return answerError(callbackId, Code::kPathExists);
  if (exists) return answerEntry(callbackId, path, isDirectory);
  if (!roots_.allowWrite(path)) return answerError(callbackId, Code::kNoModification);
  createEntry(callbackId, path, isDirectory);
}

// Missing parent directories are created too. A failure is logged and answered as kCancel, and
// parents made before it stay on disk.
void NXFile::createEntry(const std::string& callbackId, const std::string& path, bool isDirectory) {
  std::error_code error;
  fs::create_directories(isDirectory ? fs::path(path) : fs::path(path).parent_path(), error);
  if (!error && !isDirectory) {
    // Opened without O_TRUNC or O_EXCL, so a file that appeared since the caller's check is
    // accepted and keeps its content. errno is read at once, before another call can change it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) error = std::error_code(errno, std::generic_category());
    if (fd >= 0) ::close(fd);
  }
  if (error) {
    std::fprintf(stderr, "error creating directory: %s\n", error.message().c_str());
    return answerError(callbackId, Code::kCancel);
  }
  answerEntry(callbackId, path, isDirectory);
}

bool NXFile::childIsDirectory(const std::string& path, Kind kind) const {
  if (kind != Kind::link) return kind == Kind::directory;
  // A link counts as what it points to only when that lies inside the roots too.
  std::string target = KJPathUtil::confinedPath(path, appContext());
  return roots_.allowRead(target) && NXFileTree::isDirectory(target);
}

void NXFile::readEntries(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  const std::string directory = systemPath(argument(method, 0));
  if (!roots_.allowRead(directory)) return answerError(callbackId, Code::kNotReadable);
  std::vector<NXFileTree::Child> children;
  // listChildren returns a failure, so a true result is the error case; the page is told kNotFound
  // whatever the cause.
  if (NXFileTree::listChildren(directory, children))
    return answerError(callbackId, Code::kNotFound);
  answerListing(callbackId, directory, children);
}

// Written as text: a listing can hold tens of thousands of records.
void NXFile::answerListing(const std::string& callbackId, const std::string& directory,
                           const std::vector<NXFileTree::Child>& children) const {
  std::string base = remoteURLOf(directory);
  // Child names are appended to base, so it needs a closing slash. An empty base stays empty and
  // does not turn into "/".
  if (!base.empty() && base.back() != '/') base += '/';
  std::string text = R"({"status":1,"message":[)";
  // An estimate that saves regrowing the text: 1000 children in a directory path of 50 characters
  // reserve 1000 * (2 * 50 + 128) = 228000 bytes. If the records need more, the text still grows.
  text.reserve(children.size() * (2 * directory.size() + 128));
  for (const NXFileTree::Child& child : children) {
    if (&child != &children.front()) text += ',';
    if (child.kind != Kind::link) {
      NXFileEntry::appendChildRecord(text, directory, child.name, child.kind == Kind::directory,
                                     base);
      continue;
    }
    // Links are rare: their kind and page path come from where they point.
    const std::string path = directory + "/" + child.name;
    NXFileEntry::appendRecord(text, path, childIsDirectory(path, child.kind), remoteURLOf(path));
  }
  text += R"(],"keepCallback":false})";
  toCallback_withReslut(callbackId, std::move(text));
}

// ---- copy and move

void NXFile::copyTo(Ref<NXMethod> method) {
  doCopyMove_isCopy(method, true);
}

void NXFile::moveTo(Ref<NXMethod> method) {
  doCopyMove_isCopy(method, false);
}

bool NXFile::canCopyMoveSrc_ToDestination(const std::string& source,
                                          const std::string& destination) {
  // Copying a directory into itself would make the copy part of its own source, so a destination
  // within the source is turned down.
  return !KJPathUtil::isInside(destination, source);
}

// The refusal before anything is touched, or 0.
long NXFile::copyMoveRefusal(const std::string& source, const std::string& target,
                             bool isCopy) const {
  // The later test overwrites code, so an unreadable source is reported as kNotReadable even when
  // writing is refused too. A move needs write access to the source as well, since it takes the
  // source away; a copy does not.
  long code = 0;
  if (!roots_.allowWrite(target) || (!isCopy && !roots_.allowWrite(source)))
    code = Code::kNoModification;
  if (!roots_.allowRead(source)) code = Code::kNotReadable;
  return code;
}

// Copy and move share the checks on arguments, access and kinds and then part. A copy refuses any
// existing target, while a move may take the place of an empty directory. Both answer with the
// entry at the target.
void NXFile::doCopyMove_isCopy(const Ref<NXMethod>& method, bool isCopy) {
  const std::string callbackId = callbackIdOf(method);
  const Json& sourceArg = argument(method, 0);
  const Json& directoryArg = argument(method, 1);
  const Json& nameArg = argument(method, 2);
  if (!sourceArg.is_string() || !directoryArg.is_string() || !nameArg.is_string())
    return answerError(callbackId, Code::kNotFound);
  const std::string source = systemPath(sourceArg);
  const std::string directory = systemPath(directoryArg);
  // The name is joined to the page's text and the whole is converted, so a name that contains ".."
  // goes through the same conversion and root check as any other path.
  const std::string target =
      systemPathOfText(joinPath(directoryArg.get<std::string>(), nameArg.get<std::string>()));
  if (long code = copyMoveRefusal(source, target, isCopy)) return answerError(callbackId, code);
  if (target == source) return answerError(callbackId, Code::kInvalidModification);

  const Kind sourceKind = NXFileTree::kindOf(source);
  const Kind targetKind = NXFileTree::kindOf(target);
  const bool sourceIsDirectory = sourceKind == Kind::directory;
  if (sourceKind == Kind::missing || !roots_.allowRead(directory) || !NXFileTree::exists(directory))
    return answerError(callbackId, Code::kNotFound);
  if (sourceIsDirectory && targetKind != Kind::missing && targetKind != Kind::directory)
    return answerError(callbackId, Code::kInvalidModification);

  NXFileError::Failure failure;
  if (isCopy) {
    if (targetKind != Kind::missing ||
        (sourceIsDirectory && !canCopyMoveSrc_ToDestination(source, target)))
      return answerError(callbackId, Code::kInvalidModification);
    failure = NXFileTree::copyItem(source, target);
  } else {
    // Onto a directory only when it is empty: rename replaces an empty one in one step. A
    // file onto a directory, or a directory into itself, is left for the system to refuse.
    const bool refusedBySystem =
        (!sourceIsDirectory && targetKind == Kind::directory) ||
        (sourceIsDirectory && !canCopyMoveSrc_ToDestination(source, target));
    // When the system is to refuse the move, the test for an empty target is skipped, and the
    // page's code comes from the failure that moveItem reports.
    if (!refusedBySystem && targetKind == Kind::directory && NXFileTree::hasChildren(target))
      return answerError(callbackId, Code::kInvalidModification);
    failure = NXFileTree::moveItem(source, target);
  }
  if (failure) return answerError(callbackId, NXFileError::codeForCopyMove(failure));
  answerEntry(callbackId, target, sourceIsDirectory);
}

// ---- removal

void NXFile::remove(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  const std::string path = systemPath(argument(method, 0));
  if (!roots_.allowWrite(path)) return answerError(callbackId, Code::kNoModification);
  const Kind kind = NXFileTree::kindOf(path);
  // This call takes single entries, so a directory with children gets a code of its own;
  // removeRecursively is the one for whole trees.
  if (kind == Kind::directory && NXFileTree::hasChildren(path))
    return answerError(callbackId, Code::kNotEmpty);
  if (kind == Kind::missing) return answerError(callbackId, Code::kNotFound);
  doRemove_callback(path, callbackId, false);
}

void NXFile::removeRecursively(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  const std::string path = systemPath(argument(method, 0));
  if (roots_.isWritableRoot(path)) {
    // A root is emptied, never removed: it stays for every later call.
    NXFileError::Failure failure = NXFileTree::emptyDirectory(path);
    // Done before a failure is answered, so that the root is put back after a partly failed
    // emptying too. An error of this step is dropped, as the emptying decides the answer.
    std::error_code ignored;
    fs::create_directories(path, ignored);
    if (failure) return answerError(callbackId, NXFileError::codeForRemove(failure));
    return toSucessCallback_withJSON(callbackId, Json());
  }
  if (!roots_.allowWrite(path)) return answerError(callbackId, Code::kNoModification);
  doRemove_callback(path, callbackId, true);
}

void NXFile::doRemove_callback(const std::string& path, const std::string& callbackId,
                               bool recursive) {
  NXFileError::Failure failure =
      recursive ? NXFileTree::removeTree(path) : NXFileTree::removeItem(path);
  if (failure) return answerError(callbackId, NXFileError::codeForRemove(failure));
  toSucessCallback_withJSON(callbackId, Json());
}

// ---- metadata

void NXFile::getMetadata(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  const std::string path = systemPath(argument(method, 0));
  if (!roots_.allowRead(path)) return answerError(callbackId, Code::kNotReadable);
  const bool deep = flagOf(argument(method, 1), false);
  // The blocks hold a strong reference, so the plugin lives until the answer is sent. The digest
  // and media calls below hold weak ones and drop the answer instead.
  auto self = std::static_pointer_cast<NXFile>(shared_from_this());
  // A deep walk can be long: it runs off the main thread; the answer comes back to it.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [=] {
    // The walk fills the counters through references, and the inner block copies them once the
    // walk is done.
    std::int64_t directories = 0;
    std::int64_t files = 0;
    const std::int64_t size =
        KJFSUtil::folderSizeAtPath_deep_dirCount_fileCount(path, deep, directories, files);
    dispatch_async(dispatch_get_main_queue(), [=] {
      double modified = 0;
      // The date is read after the walk. If the entry has gone by then, the answer is an error and
      // the counted size is dropped.
      if (auto failure = NXFileTree::modificationDate(path, modified))
        return self->answerError(callbackId, NXFileError::codeForAttributes(failure));
      self->toSucessCallback_withJSON(callbackId, Json{{"lastModifiedDate", modified},
                                                       {"size", size},
                                                       {"directoryCount", directories},
                                                       {"fileCount", files}});
    });
  });
}

void NXFile::getFileMetadata(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  const Json& pathArg = argument(method, 0);
  if (!pathArg.is_string()) return;
  const std::string path = systemPath(pathArg);
  if (!roots_.allowRead(path)) return answerError(callbackId, Code::kNotReadable);
  struct stat info {};
  // stat follows links, so a link to a file reports that file's size and date. A directory is
  // answered as not found, because this call describes files.
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
    return answerError(callbackId, Code::kNotFound);
  // fullPath and name come from the page's own text and not from the system path, so the page gets
  // back the form it sent.
  const std::string& given = pathArg.get_ref<const std::string&>();
  // The date joins seconds and nanoseconds into milliseconds: 1 s and 500000000 ns give 1000 + 500
  // = 1500.
  toSucessCallback_withJSON(
      callbackId, Json{{"size", static_cast<std::uint64_t>(info.st_size)},
                       {"fullPath", given},
                       {"type", KJPathUtil::getMimeTypeFromPath(path)},
                       {"name", NXFileEntry::lastPathComponent(given)},
                       {"lastModifiedDate", static_cast<double>(info.st_mtim.tv_sec) * 1000.0 +
                                                static_cast<double>(info.st_mtim.tv_nsec) / 1e6}});
}

// ---- reading

void NXFile::readAsText(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  const std::string path = systemPath(argument(method, 0));
  if (!roots_.allowRead(path)) return answerError(callbackId, Code::kNotReadable);
  NXFileReader reader(path);
  if (reader.failure()) return answerError(callbackId, Code::kNotFound);
  // The range comes from arguments 2 and 3. Argument 1 is not read: the bytes are taken as UTF-8
  // whatever it holds.
  reader.selectRange(int64Of(argument(method, 2)), int64Of(argument(method, 3)));
  std::string text;
  if (reader.appendBytes(text)) return answerError(callbackId, Code::kNotFound);
  // Just the selected bytes are checked, so a range that cuts a multi-byte character in two ends
  // here as kEncoding even if the whole file is valid.
  if (!UTF8::isValid(text)) return answerError(callbackId, Code::kEncoding);
  toSucessCallback_withJSON(callbackId, std::move(text));
}

void NXFile::readAsDataURL(Ref<NXMethod> method) {
  readEncoded(method, true);
}

void NXFile::readAsBase64(Ref<NXMethod> method) {
  readEncoded(method, false);
}

void NXFile::readEncoded(const Ref<NXMethod>& method, bool asDataURL) {
  const std::string callbackId = callbackIdOf(method);
  const Json& pathArg = argument(method, 0);
  if (!pathArg.is_string()) return answerError(callbackId, Code::kSyntax);
  const std::string path = systemPath(pathArg);
  if (!roots_.allowRead(path)) return answerError(callbackId, Code::kNotReadable);
  const std::string mime = KJPathUtil::getMimeTypeFromPath(path);
  // A path without a MIME type is refused for plain Base64 too, although the type appears in data
  // URLs alone.
  if (mime.empty()) return answerError(callbackId, Code::kEncoding);
  NXFileReader reader(path);
  if (reader.failure()) return answerError(callbackId, Code::kNotFound);
  reader.selectRange(int64Of(argument(method, 1)), int64Of(argument(method, 2)));
  // The two calls differ in the prefix alone: a data URL names the MIME type, plain Base64 passes
  // an empty text.
  answerBase64(callbackId, reader, asDataURL ? "data:" + mime + ";base64," : std::string());
}

// The answer's text is built around the encoding as it streams in: the file's Base64 is held
// once, never beside a copy.
void NXFile::answerBase64(const std::string& callbackId, const NXFileReader& reader,
                          const std::string& prefix) const {
  static constexpr std::string_view kHead = R"({"status":1,"message":")";
  static constexpr std::string_view kTail = R"(","keepCallback":false})";
  std::string text;
  // Room for the encoding and for the fixed text around it is reserved in one go, so that
  // appending need not regrow a large buffer.
  reader.reserveBase64(text, kHead.size() + prefix.size() + kTail.size());
  text += kHead;
  text += prefix;  // host MIME names: plain ASCII, nothing to escape
  // A read that fails midway drops the half-built text and sends an error, so the page still gets
  // one answer.
  if (reader.appendBase64(text)) return answerError(callbackId, Code::kNotFound);
  text += kTail;
  toCallback_withReslut(callbackId, std::move(text));
}

// ---- writing

void NXFile::write(Ref<NXMethod> method) {
  writeCommon(method, false);
}

void NXFile::writeAsBinary(Ref<NXMethod> method) {
  writeCommon(method, true);
}

// Arguments are checked before access: data that is not text or not valid Base64 gives
// kTypeMismatch, then a path that is not text gives kNotFound. A missing or non-numeric position
// counts as 0.
void NXFile::writeCommon(const Ref<NXMethod>& method, bool isBase64) {
  const std::string callbackId = callbackIdOf(method);
  const Json& dataArg = argument(method, 1);
  if (!dataArg.is_string()) return answerError(callbackId, Code::kTypeMismatch);
  std::optional<std::string> decoded;
  if (isBase64) {
    decoded = Base64::decode(dataArg.get_ref<const std::string&>());
    if (!decoded) return answerError(callbackId, Code::kTypeMismatch);
  }
  const std::int64_t position = int64Of(argument(method, 2)).value_or(0);
  const Json& pathArg = argument(method, 0);
  if (!pathArg.is_string()) return answerError(callbackId, Code::kNotFound);
  const std::string path = systemPath(pathArg);
  if (!roots_.allowWrite(path)) return answerError(callbackId, Code::kNoModification);
  // The view points into decoded or into the argument itself, which avoids a copy of the data.
  // Both outlive the call, as the write is finished before it returns.
  writeToFile_withData_pos_callback(
      path, decoded ? std::string_view(*decoded) : dataArg.get_ref<const std::string&>(), position,
      callbackId);
}

void NXFile::writeToFile_withData_pos_callback(const std::string& path, std::string_view data,
                                               std::int64_t position,
                                               const std::string& callbackId) {
  if (NXFileWriter::writeAt(path, data, position))
    return answerError(callbackId, Code::kInvalidModification);
  // Answers a count of bytes, not of characters: the Base64 text "aGk=" counts 2, and so does a
  // single "é" sent as text.
  sendResult(callbackId, MVRPluginResult::resultWithStatus_messageAsInt(
                             MVRCommandStatus::OK, static_cast<long>(data.size())));
}

void NXFile::truncate(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  const std::string path = systemPath(argument(method, 0));
  if (!roots_.allowWrite(path)) return answerError(callbackId, Code::kNoModification);
  const std::int64_t size = int64Of(argument(method, 1)).value_or(0);
  const std::int64_t position = int64Of(argument(method, 2)).value_or(0);
  // A missing size or position counts as 0. truncateInPlace sets offset, and that is the number
  // the page gets back.
  std::int64_t offset = 0;
  if (auto failure = NXFileWriter::truncateInPlace(path, size, position, offset)) {
    return answerError(callbackId,
                       failure.errnum == ENOENT ? Code::kNotFound : Code::kInvalidModification);
  }
  sendResult(callbackId,
             MVRPluginResult::resultWithStatus_messageAsInt(MVRCommandStatus::OK, offset));
}

// ---- file information

namespace {

// The file system's refusal of a path the read rule keeps out: no permission, whatever is
// (or is not) there.
Ref<NSError> readRefusal() {
  return NSError::errorWithDomain("NSCocoaErrorDomain", NXFileError::kReadNoPermission,
                                  "You don't have permission to read the file.");
}

// The code is translated from errno to the Foundation numbers, while the text is the system's own
// description of errno.
Ref<NSError> attributeError(int errnum) {
  return NSError::errorWithDomain("NSCocoaErrorDomain",
                                  NXFileError::foundationCode(NXFileError::Failure{errnum, false}),
                                  std::strerror(errnum));
}

// The document types the picker offers, in the device's order.
const std::vector<std::string>& documentTypes() {
  static const std::vector<std::string> types{"public.content",
                                              "public.text",
                                              "public.source-code",
                                              "public.image",
                                              "public.xml",
                                              "public.data",
                                              "public.audiovisual-content",
                                              "com.adobe.pdf",
                                              "com.apple.keynote.key",
                                              "com.microsoft.word.doc",
                                              "com.microsoft.excel.xls",
                                              "com.microsoft.powerpoint.ppt"};
  return types;
}

// Enough bytes for every format signature zv_imageFormat reads.
constexpr std::size_t kImageSignatureBytes = 16;

// Reads in two steps: a few bytes to recognise the format, then the whole file. A file that cannot
// be read, is empty or has no known signature gives nothing.
std::optional<ImageBytes> imageFileBytes(const std::string& path) {
  std::optional<std::string> head;
  {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes(kImageSignatureBytes, '\0');
    // A directory can be opened for reading, but read fails on it and ends here. A file of 5 bytes
    // gives a count of 5, and the buffer is cut to that, so padding zeros are not taken for
    // content.
    const ssize_t count = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (count <= 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(count));
    head = std::move(bytes);
  }
  // Only a file that starts like an image is read whole: a page may name any large file.
  if (zv_imageFormat(ImageBytes(head->begin(), head->end())) == ZVImageFormatUndefined) {
    return std::nullopt;
  }
  std::optional<std::string> whole = AtomicFile::read(path);
  if (!whole) return std::nullopt;
  return ImageBytes(whole->begin(), whole->end());
}

}  // namespace

void NXFile::getFileInfo(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  // Argument 1 is an options dictionary here and not a list, so it is read directly and not
  // through argument.
  const Json& options = method->getArgumentAtIndex(1);
  const std::string pagePath =
      NXPluginParamHelper::getStringValueInDict_forKey(options, "filePath");
  const bool sha1 = NXFileDigest::selectsSha1(
      NXPluginParamHelper::getStringValueInDict_forKey(options, "digestAlgorithm"));
  const std::string path = pagePath.empty() ? std::string() : systemPathOfText(pagePath);
  if (!roots_.allowRead(path)) return toErrorCallback_withNSError(callbackId, readRefusal());
  answerFileInfo(callbackId, path, sha1);
}

void NXFile::answerFileInfo(const std::string& callbackId, const std::string& path, bool sha1) {
  struct stat info {};
  // The attributes are read before the digest is queued, so a missing file is answered at once
  // with the system's error. The size sent later is the one found here.
  if (::stat(path.c_str(), &info) != 0) {
    return toErrorCallback_withNSError(callbackId, attributeError(errno));
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // The background work holds the plugin weakly: if it is gone when the digest is ready, no answer
  // is sent.
  WeakRef<NXFile> weak = std::static_pointer_cast<NXFile>(shared_from_this());
  MVRCore::runInBackgroudConcurrent([weak, callbackId, path, sha1, size] {
    auto digest =
        sha1 ? NXFileDigest::fileSha1HashWithPath(path) : NXFileDigest::fileMD5HashWithPath(path);
    MVRCore::runInMainThread([weak, callbackId, size, digest = std::move(digest)] {
      auto self = weak.lock();
      if (self == nullptr) return;
      // The attributes were read, but the bytes were not: a folder, or a file gone since.
      if (!digest) return self->toErrorCallback_withCode(callbackId, -1);
      self->toSucessCallback_withJSON(callbackId, NXFileInfoRecord::digest(*digest, size));
    });
  });
}

// A source that starts with "http" is downloaded, and anything else is a local path. The save path
// is checked before the download starts; it stays empty when the page names none.
void NXFile::getImageInfo(Ref<NXMethod> method) {
  const std::string callbackId = callbackIdOf(method);
  const std::string source = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(1));
  if (!source.starts_with("http")) return getLocalImageInfo(callbackId, source);
  const Json& target = method->getArgumentAtIndex(2);
  std::string savePath;
  if (target.is_string() && !target.get_ref<const std::string&>().empty()) {
    savePath = systemPathOfText(target.get<std::string>());
    if (!KJPathUtil::allowsWritePath_withContext(savePath, appContext())) {
      return toErrorCallback_withCode(callbackId, -1);
    }
  }
  // The loader reports back through the two delegate methods below. The callback id travels in the
  // user info under "cbId", so several downloads can run side by side without a shared member.
  MVRCore::Instance()->imageLoader()->loadImage_savePath_delegate_withUserInfo(
      source, savePath, self(), Json{{"cbId", callbackId}});
}

void NXFile::getLocalImageInfo(const std::string& callbackId, const std::string& source) {
  const std::string path = source.empty() ? std::string() : systemPathOfText(source);
  std::optional<ImageBytes> bytes;
  if (roots_.allowRead(path)) bytes = imageFileBytes(path);
  // The format is read first, because the next line moves the bytes away. With no bytes the image
  // is null, so a refused path and a file that is no image end in the same error.
  const long format = bytes ? zv_imageFormat(*bytes) : ZVImageFormatUndefined;
  Ref<UIImage> image = bytes ? UIImage::imageWithData(std::move(*bytes)) : nullptr;
  callGetImageInfoCallback_image_imagePath_imageType(callbackId, image, path, format);
}

void NXFile::imageLoaded_imagePath_type_userInfo(const ImageBytes& image,
                                                 const std::string& imagePath, long type,
                                                 const Json& userInfo) {
  const std::string callbackId = NXPluginParamHelper::getStringValueInDict_forKey(userInfo, "cbId");
  callGetImageInfoCallback_image_imagePath_imageType(callbackId, UIImage::imageWithData(image),
                                                     imagePath, type);
}

void NXFile::imageloadError_userInfo(const std::string&, const Json& userInfo) {
  const std::string callbackId = NXPluginParamHelper::getStringValueInDict_forKey(userInfo, "cbId");
  toErrorCallback_withCode_withMessage(
      callbackId, -1, ZVLocalizable::devLocalizedStringForKey("Failed to download image"));
}

void NXFile::callGetImageInfoCallback_image_imagePath_imageType(const std::string& callbackId,
                                                                const Ref<UIImage>& image,
                                                                const std::string& imagePath,
                                                                long imageType) const {
  // Local reads and downloads both end here, and a null image stands for a failure in either, such
  // as bytes that do not decode.
  if (image == nullptr) {
    return toErrorCallback_withCode_withMessage(
        callbackId, -1,
        ZVLocalizable::devLocalizedStringForKey("Failed to read picture information"));
  }
  toSucessCallback_withJSON_keepCallback(
      callbackId, NXFileInfoRecord::image(*image, imagePath, static_cast<ZVImageFormat>(imageType)),
      false);
}

void NXFile::getAudioInfo(Ref<NXMethod> method) {
  getMediaInfo(method);
}

void NXFile::getVideoInfo(Ref<NXMethod> method) {
  getMediaInfo(method);
}

void NXFile::getMediaInfo(const Ref<NXMethod>& method) {
  const std::string callbackId = callbackIdOf(method);
  const std::string pagePath =
      NXPluginParamHelper::getStringValueInDict_forKey(method->getArgumentAtIndex(1), "filePath");
  std::string path = pagePath.empty() ? std::string() : systemPathOfText(pagePath);
  // A refused path is no file: the load fails as for a missing one.
  if (!roots_.allowRead(path)) path.clear();
  WeakRef<NXFile> weak = std::static_pointer_cast<NXFile>(shared_from_this());
  getMeidaFileInfoWithPath_complete(
      path, [weak, callbackId](const Json* record, const MediaError& error) {
        // record may point to a value that ends with this callback, so it is copied before the
        // jump to the main thread. The shared pointer lets the block be copied without copying the
        // record again.
        auto answer = std::make_shared<const Json>(record == nullptr ? Json() : *record);
        MVRCore::runInMainThread([weak, callbackId, answer, failed = record == nullptr, error] {
          auto self = weak.lock();
          if (self == nullptr) return;
          if (!failed) return self->toSucessCallback_withJSON(callbackId, *answer);
          // -4 stands for a file that was not found and -5 for any other load failure.
          const long code = error.code == MediaErrorCode::fileNotFound ? -4 : -5;
          self->toErrorCallback_withSDKError_withMessage(callbackId, code, error.message);
        });
      });
}

void NXFile::getMeidaFileInfoWithPath_complete(const std::string& path,
                                               MediaInfoComplete complete) {
  auto asset = MediaAsset::URLAssetWithPath(path);
  // The handler holds asset, so it lives until the values are loaded. duration alone decides
  // between success and failure; the state of the other two keys is not asked for.
  asset->loadValuesAsynchronouslyForKeys_completionHandler(
      {"availableMetadataFormats", "duration", "tracks"}, [asset, path, complete] {
        MediaError error;
        if (asset->statusOfValueForKey_error("duration", &error) != MediaAsset::KeyStatus::loaded) {
          return complete(nullptr, error);
        }
        const Json record = NXFileInfoRecord::media(*asset, path);
        complete(&record, error);
      });
}

// ---- document pick

void NXFile::chooseFile(Ref<NXMethod> method) {
  chooseFileCBID_ = callbackIdOf(method);
  if (!NXDocument::iCloudEnable()) return answerError(chooseFileCBID_, Code::kNotAuthorized);
  const Json& options = method->getArgumentAtIndex(1);
  const bool multiple =
      NXPluginParamHelper::getBoolValueInDict_forKey_defalut(options, "multiple", false);
  chooseFileSaveFileName_ =
      NXPluginParamHelper::getStringValueInDict_forKey(options, g_mvr_string_filename);
  Ref<UIViewController> presenter = UIViewController::currentShowingViewController();
  if (presenter == nullptr) return answerError(chooseFileCBID_, Code::kExecution);

  auto picker = objc_new<UIDocumentPickerViewController>()->initWithDocumentTypes_inMode(
      documentTypes(), UIDocumentPickerModeOpen);
  picker->setAllowsMultipleSelection(multiple);
  picker->setDelegate(self());
  // The list holds its pickers weakly. Entries whose picker is gone are dropped here, so they do
  // not pile up from call to call.
  std::erase_if(picks_, [](const auto& entry) { return entry.first.expired(); });
  // Each pick gets its own callback id and file name, so opening a second picker does not change
  // where the first one answers. The two members just hold the values of the latest call.
  picks_.emplace_back(picker,
                      std::make_shared<NXFilePick>(chooseFileCBID_, chooseFileSaveFileName_));
  presenter->presentViewController_animated_completion(picker, true, nullptr);
}

// Finds the pick that belongs to a picker and takes it off the list, so a second delegate call for
// the same picker finds nothing and is ignored.
std::shared_ptr<NXFilePick> NXFile::takePick(const Ref<UIDocumentPickerViewController>& picker) {
  for (auto it = picks_.begin(); it != picks_.end(); ++it) {
    // The null test is needed because lock gives null for a picker that is gone, and a null
    // argument would otherwise match such an entry.
    if (picker == nullptr || it->first.lock() != picker) continue;
    auto pick = it->second;
    picks_.erase(it);
    return pick;
  }
  return nullptr;
}

void NXFile::documentPicker_didPickDocumentAtURL(Ref<UIDocumentPickerViewController> picker,
                                                 Ref<NSObject> url) {
  auto pick = takePick(picker);
  if (pick == nullptr) return;
  _downloadDocumentFileWithURLs(url == nullptr ? nullptr : NSArray::arrayWithObjects({url}), pick);
}

void NXFile::documentPicker_didPickDocumentsAtURLs(Ref<UIDocumentPickerViewController> picker,
                                                   Ref<NSArray> urls) {
  auto pick = takePick(picker);
  if (pick == nullptr) return;
  _downloadDocumentFileWithURLs(urls, pick);
}

void NXFile::documentPickerWasCancelled(Ref<UIDocumentPickerViewController> picker) {
  auto pick = takePick(picker);
  if (pick == nullptr || !pick->claimAnswer()) return;
  answerError(pick->callbackId(), Code::kCancel);
}

// Every answer to a pick goes through claimAnswer first, so several failing documents lead to a
// single error. It is posted to the main thread, since copyDocument can fail on a background
// queue.
void NXFile::failPick(const std::shared_ptr<NXFilePick>& pick) const {
  if (!pick->claimAnswer()) return;
  auto self = std::static_pointer_cast<const NXFile>(shared_from_this());
  dispatch_async(dispatch_get_main_queue(),
                 [self, pick] { self->answerError(pick->callbackId(), Code::kExecution); });
}

void NXFile::_downloadDocumentFileWithURLs(const Ref<NSArray>& urls,
                                           const std::shared_ptr<NXFilePick>& pick) {
  std::vector<std::string> texts;
  if (urls != nullptr) {
    for (const Ref<NSObject>& url : urls->objects()) texts.push_back(NSString::textOf(url.get()));
  }
  if (texts.empty()) return failPick(pick);
  // The urls are registered before a download starts, as the loop and the later commit refer to a
  // document by its index.
  pick->expect(texts);
  WeakRef<NXFile> weak = std::static_pointer_cast<NXFile>(shared_from_this());
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, pick] {
    for (std::size_t index = 0; index < pick->urls().size(); ++index) {
      NXDocument::downloadWithDocumentURL_callback(
          pick->urls()[index], [weak, index, pick](const std::optional<std::string>& data) {
            auto self = weak.lock();
            // Once the pick is answered, for instance because another document failed, the
            // downloads that are still coming in are dropped.
            if (self == nullptr || pick->isAnswered()) return;
            if (!data) return self->failPick(pick);
            // The callback runs on the main thread, so the writing moves to a background queue.
            // publicDownloads is evaluated here, before the move, and bytes is a copy because data
            // is just a reference.
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                           [self, index, pick, bytes = *data, folder = self->publicDownloads()] {
                             self->copyDocument(index, bytes, folder, pick);
                           });
          });
    }
  });
}

// Runs once per document, possibly for several at the same time, and the pick joins the results.
// An outcome with neither a failure nor files sends nothing; the one that carries the files sends
// the list.
void NXFile::copyDocument(std::size_t index, std::string bytes, const std::string& folder,
                          const std::shared_ptr<NXFilePick>& pick) const {
  if (pick->isAnswered()) return;
  NXFilePick::Outcome outcome = pick->commit(index, std::move(bytes), folder);
  if (outcome.failed) return failPick(pick);
  // files is tested first, so an outcome without them does not use up the single claim.
  if (!outcome.files || !pick->claimAnswer()) return;
  auto self = std::static_pointer_cast<const NXFile>(shared_from_this());
  dispatch_async(dispatch_get_main_queue(), [self, pick, files = std::move(*outcome.files)] {
    self->toSucessCallback_withJSON(pick->callbackId(), Json{{"files", files}});
  });
}
