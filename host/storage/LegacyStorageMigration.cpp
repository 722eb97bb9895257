/*
 * Picks one legacy file, turns it into text pairs, writes them to the store and then deletes the
 * file. Two signals run through the steps: a non-zero code in the result stops the move and keeps
 * the file, while absent pairs mean unusable content, which skips the store and goes on to the
 * deletion. Both formats share readFile() and moveFile() and differ in how the pairs are extracted
 * in between.
 */
#include "host/storage/LegacyStorageMigration.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/storage/KeyedArchiveDecoder.h"
#include "host/storage/LegacyCipher.h"
#include "host/storage/PlistNode.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PlistLibrary.h"

LegacyStorageMigration::Result LegacyStorageMigration::migrate(MVRStorage& storage,
                                                               const std::string& dataPath,
                                                               std::string_view legacyKey) {
  const std::filesystem::path folder(dataPath);
  const std::string plistPath = (folder / kPropertyListName).string();
  const std::string archivePath = (folder / kArchiveName).string();
  std::error_code error;
  Result result;
  // The property list wins; the archive then waits for the next start.
  if (std::filesystem::exists(plistPath, error)) {
    result.file = plistPath;
    std::optional<std::string> bytes = readFile(plistPath, result);
    // Absent bytes alone do not decide: an oversized file also gives none but leaves the code at
    // 0, so it goes on to moveFile() and is deleted.
    if (result.code != 0) return result;
    return moveFile(storage, plistPath, bytes ? propertyListPairs(*bytes) : std::nullopt, result);
  }
  if (std::filesystem::exists(archivePath, error)) {
    result.file = archivePath;
    std::optional<std::string> bytes = readFile(archivePath, result);
    if (result.code != 0) return result;
    return moveFile(storage, archivePath, bytes ? archivePairs(*bytes, legacyKey) : std::nullopt,
                    result);
  }
  return result;
}

// An oversized file counts as unparseable (nullopt); one that exists but cannot be read
// may be readable later, so it is reported (code -1) and kept.
std::optional<std::string> LegacyStorageMigration::readFile(const std::string& path,
                                                            Result& result) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // The size is checked before reading, so an oversized file is not loaded into memory; exactly
  // 33554432 bytes still passes.
  if (!error && size > kMaxFileBytes) return std::nullopt;
  std::optional<std::string> bytes = error ? std::nullopt : AtomicFile::read(path);
  if (!bytes) {
    result.code = -1;
    result.message = "cannot read " + path;
  }
  return bytes;
}

LegacyStorageMigration::Result LegacyStorageMigration::moveFile(
    MVRStorage& storage, const std::string& path, const std::optional<MVRStorage::Pairs>& pairs,
    Result result) {
  // An empty list passes even with no database open, since setItems() then has nothing to write.
  if (pairs && !storage.setItems(*pairs)) {
    const MVRStorage::Error error = storage.lastError();
    result.code = error.code;
    result.message = error.message;
    return result;
  }
  result.stored = pairs ? pairs->size() : 0;
  std::error_code error;
  std::filesystem::remove(path, error);
  return result;
}

std::optional<MVRStorage::Pairs> LegacyStorageMigration::propertyListPairs(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxFileBytes) return std::nullopt;
  PlistNode::Owned root = PlistNode::parse(bytes);
  plist_t raw = root.get();
  if (!root || PlistLibrary::api().plist_get_node_type(raw) != PLIST_DICT) return std::nullopt;
  MVRStorage::Pairs pairs;
  plist_dict_iter iter = nullptr;
  PlistLibrary::api().plist_dict_new_iter(raw, &iter);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    PlistLibrary::api().plist_dict_next_item(raw, iter, &key, &value);
    // A null key marks the end. Otherwise the key is a heap copy that has to be freed on each
    // turn, whether or not its value was text.
    if (key == nullptr) break;
    if (std::optional<std::string> text = PlistNode::text(value)) pairs.emplace_back(key, *text);
    std::free(key);
  }
  std::free(iter);
  return pairs;
}

std::optional<MVRStorage::Pairs> LegacyStorageMigration::archivePairs(std::string_view bytes,
                                                                      std::string_view legacyKey) {
  std::optional<std::string> plain = LegacyCipher::decrypt(bytes, legacyKey);
  if (!plain) return std::nullopt;
  std::optional<nlohmann::ordered_json> root = KeyedArchiveDecoder::decode(*plain);
  // The root may also decode to a text or to null, neither of which has entries to move.
  if (!root || !root->is_object()) return std::nullopt;
  MVRStorage::Pairs pairs;
  for (const auto& [key, value] : root->items()) {
    // Nested dictionaries and nulls are left out: a root holding one text and one dictionary gives
    // one pair.
    if (value.is_string()) pairs.emplace_back(key, value.get<std::string>());
  }
  return pairs;
}
