/*
 * Supplies the storage tests with their raw material: temporary folders, hand-built keyed
 * archives, encrypted bytes and a way to make a database refuse new rows. An archive is built
 * bottom up. Each added object answers its index, later objects refer to it by that index, and
 * archive() finally wraps the object table around a chosen root. Nodes put into a plist container
 * belong to that container, which decides what has to be freed or copied here.
 */
#pragma once

#include <openssl/evp.h>
#include <plist/plist.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace storage_test {

// A fresh folder under the system's temporary folder, removed with its content.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvo-storage-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why the pattern is a modifiable string.
    // The path stays empty when no folder could be made.
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code error;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Takes ownership of the tree and frees it, so the caller must not use the root afterwards.
inline std::string serialize(plist_t root, bool binary) {
  char* raw = nullptr;
  uint32_t length = 0;
  if (binary) {
    plist_to_bin(root, &raw, &length);
  } else {
    plist_to_xml(root, &raw, &length);
  }
  // Copies by length because a binary plist contains NUL bytes. The library's buffer is released
  // separately right after.
  std::string bytes(raw, length);
  std::free(raw);
  plist_free(root);
  return bytes;
}

// Writes keyed archives the way an archiver lays them out: "$null" first, objects referring
// to each other by index, class descriptions as objects of their own.
class ArchiveBuilder {
 public:
  ArchiveBuilder() : objects_(plist_new_array()) {
    // Puts "$null" at index 0, the index keyed archives use for nil. The first object added by a
    // test therefore gets index 1.
    plist_array_append_item(objects_, plist_new_string("$null"));
  }
  ~ArchiveBuilder() { plist_free(objects_); }

  uint64_t text(const std::string& value) { return add(plist_new_string(value.c_str())); }
  // Negative values go in as their unsigned 64-bit pattern, so -1 is written as 2^64 - 1.
  uint64_t number(int64_t value) { return add(plist_new_uint(static_cast<uint64_t>(value))); }
  uint64_t mutableText(const std::string& value) {
    plist_t node = plist_new_dict();
    plist_dict_set_item(node, "NS.string", plist_new_string(value.c_str()));
    // The class description is appended before the object that refers to it. On a new builder the
    // description gets index 1 and the text index 2, which is the index returned.
    plist_dict_set_item(node, "$class", plist_new_uid(classNamed("NSMutableString")));
    return add(node);
  }
  // Entries are pairs of key index and value index, both taken from earlier calls on this builder.
  uint64_t dictionary(const std::vector<std::pair<uint64_t, uint64_t>>& entries,
                      const char* className = "NSMutableDictionary") {
    return add(dictionaryNode(entries, className));
  }
  // A slot filled later, so an object can refer to one that comes after it (or to itself).
  uint64_t reserve() { return add(plist_new_string("placeholder")); }
  // Replaces the placeholder without moving any other object, so indexes handed out earlier stay
  // valid. If reserve() answered 1, filling slot 1 with a value index of 1 gives a dictionary that
  // contains itself.
  void fillDictionary(uint64_t slot, const std::vector<std::pair<uint64_t, uint64_t>>& entries) {
    plist_array_set_item(objects_, dictionaryNode(entries, "NSDictionary"),
                         static_cast<uint32_t>(slot));
  }

  std::string archive(uint64_t root, const char* topKey = "root") {
    plist_t document = plist_new_dict();
    plist_dict_set_item(document, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(document, "$version", plist_new_uint(100000));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, topKey, plist_new_uid(root));
    plist_dict_set_item(document, "$top", top);
    // The document frees whatever is put into it, so it gets a copy. The builder keeps its own
    // table and can go on adding objects or write another archive.
    plist_dict_set_item(document, "$objects", plist_copy(objects_));
    return serialize(document, true);
  }

 private:
  uint64_t add(plist_t node) {
    plist_array_append_item(objects_, node);
    return plist_array_get_size(objects_) - 1;
  }
  plist_t dictionaryNode(const std::vector<std::pair<uint64_t, uint64_t>>& entries,
                         const char* className) {
    // Keys and values are parallel arrays: the entry at one position in the first belongs to the
    // same position in the second.
    plist_t keys = plist_new_array();
    plist_t values = plist_new_array();
    for (const auto& [key, value] : entries) {
      plist_array_append_item(keys, plist_new_uid(key));
      plist_array_append_item(values, plist_new_uid(value));
    }
    plist_t node = plist_new_dict();
    plist_dict_set_item(node, "NS.keys", keys);
    plist_dict_set_item(node, "NS.objects", values);
    plist_dict_set_item(node, "$class", plist_new_uid(classNamed(className)));
    return node;
  }
  // Appends a new description on every call, even for a class name used before, so object indexes
  // are not consecutive across dictionaries.
  uint64_t classNamed(const std::string& name) {
    plist_t description = plist_new_dict();
    plist_dict_set_item(description, "$classname", plist_new_string(name.c_str()));
    plist_t classes = plist_new_array();
    plist_array_append_item(classes, plist_new_string(name.c_str()));
    plist_array_append_item(classes, plist_new_string("NSObject"));
    plist_dict_set_item(description, "$classes", classes);
    return add(description);
  }

  plist_t objects_;
};

// The older host's cipher: AES-128, ECB, PKCS#7 padding, the key text as key bytes.
inline std::string encrypt(const std::string& plain, const std::string& key) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  // The key must hold at least 16 bytes, since AES-128 reads exactly that many from the pointer
  // and gets no length.
  EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr,
                     reinterpret_cast<const unsigned char*>(key.data()), nullptr);
  // Padding adds between 1 and 16 bytes, so this is always enough room: 5 bytes become 16, and 16
  // bytes become 32.
  std::string out(plain.size() + 16, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int last = 0;
  EVP_EncryptUpdate(context, bytes, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                    static_cast<int>(plain.size()));
  // Writes the padded last block behind the blocks already produced; the two counts together give
  // the real length.
  EVP_EncryptFinal_ex(context, bytes + written, &last);
  EVP_CIPHER_CTX_free(context);
  out.resize(static_cast<size_t>(written + last));
  return out;
}

// Makes every later write of new rows to the database fail, the way a full or broken disk
// would, from outside the store's own connection.
inline bool breakWrites(const std::string& databasePath) {
  sqlite3* db = nullptr;
  sqlite3_open(databasePath.c_str(), &db);
  // The table has to exist by now, otherwise the statement fails and the function answers false. A
  // trigger is part of the database's schema, so it outlives this connection and also applies to
  // the one the store holds open.
  const int status = sqlite3_exec(db,
                                  "CREATE TRIGGER refuse BEFORE INSERT ON kv_items"
                                  " BEGIN SELECT RAISE(ABORT, 'disk is broken'); END;",
                                  nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return status == SQLITE_OK;
}

}  // namespace storage_test
