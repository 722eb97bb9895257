/*
 * Builds the record that describes a file or folder, either as a JSON object or as JSON text
 * appended to the caller's string. The text writers spell out the same keys in the same order as
 * the object form, so a change to one has to be made in the others. Strings that need no escaping
 * are copied straight between quotes; the rest go through the JSON serialiser.
 */
#include "plugins/core/files/NXFileEntry.h"

#include <algorithm>

namespace {
// Accepts only printable ASCII without a quote or backslash. Bytes of 0x80 and above fail whether
// char is signed (negative, below 0x20) or unsigned (above 0x7F).
bool plain(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
}

const char* flag(bool value) {
  return value ? "true" : "false";
}
}  // namespace

// Trailing slashes are dropped first: "/a/b//" gives "b". The root stays "/", and a path without a
// slash is returned whole.
std::string NXFileEntry::lastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos || path.size() == 1) return std::string(path);
  return std::string(path.substr(slash + 1));
}

NXFileEntry::Json NXFileEntry::record(const std::string& path, bool isDirectory,
                                      const std::string& remoteURL) {
  return Json{{"isFile", !isDirectory},
              {"isDirectory", isDirectory},
              {"fullPath", isDirectory ? path + "/" : path},
              {"remoteURL", remoteURL},
              {"name", lastPathComponent(path)}};
}

void NXFileEntry::appendJSONString(std::string& out, std::string_view text) {
  if (!plain(text)) {
    // Escapes and repair of invalid UTF-8 follow the serialiser of every other answer.
    out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

void NXFileEntry::appendJSONParts(std::string& out, std::initializer_list<std::string_view> parts) {
  // One part that needs escaping sends the whole string to the serialiser. Joining comes first so
  // that the result has one pair of quotes and a UTF-8 sequence split across parts is not taken
  // for invalid.
  if (!std::all_of(parts.begin(), parts.end(), plain)) {
    std::string joined;
    for (std::string_view part : parts) joined += part;
    return appendJSONString(out, joined);
  }
  out += '"';
  for (std::string_view part : parts) out += part;
  out += '"';
}

void NXFileEntry::appendChildRecord(std::string& out, std::string_view directory,
                                    std::string_view name, bool isDirectory,
                                    std::string_view remoteFolder) {
  out += "{\"isFile\":";
  out += flag(!isDirectory);
  out += ",\"isDirectory\":";
  out += flag(isDirectory);
  out += ",\"fullPath\":";
  // Folder "sub" in "/d" gives "/d/sub/", a file "a" gives "/d/a".
  appendJSONParts(out, {directory, "/", name, isDirectory ? "/" : ""});
  out += ",\"remoteURL\":";
  if (remoteFolder.empty()) {
    out += "\"\"";
  } else {
    appendJSONParts(out, {remoteFolder, name});
  }
  out += ",\"name\":";
  appendJSONString(out, name);
  out += '}';
}

void NXFileEntry::appendRecord(std::string& out, const std::string& path, bool isDirectory,
                               const std::string& remoteURL) {
  out += "{\"isFile\":";
  out += flag(!isDirectory);
  out += ",\"isDirectory\":";
  out += flag(isDirectory);
  out += ",\"fullPath\":";
  appendJSONString(out, isDirectory ? path + "/" : path);
  out += ",\"remoteURL\":";
  appendJSONString(out, remoteURL);
  out += ",\"name\":";
  appendJSONString(out, lastPathComponent(path));
  out += '}';
}
