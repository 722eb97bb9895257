#pragma once

#include <string>

#include "host/MVRAppContext.h"

// The system's one path boundary between pages and files. Pages name files by prefixed
// paths: "_www/" the application package (read-only), "_doc/" the application's private
// documents, "_documents/" shared documents and "_downloads/" shared downloads; also
// "file://" URLs, absolute paths, and paths relative to the calling page. Every conversion
// is canonicalised (".", "..", and the links of the deepest existing ancestor) and must land
// inside one of the application's roots, compared by whole path components; anything else
// converts to the empty text (nil).
class KJPathUtil {
 public:
  static constexpr const char* kWWWPrefix = "_www/";
  static constexpr const char* kDocPrefix = "_doc/";
  static constexpr const char* kDocumentsPrefix = "_documents/";
  static constexpr const char* kDownloadsPrefix = "_downloads/";

  // Page path -> system path; `basePath` is the calling frame's base URL (may be empty).
  static std::string h5Path2SysPath_basePath_context(const std::string& path,
                                                     const std::string& basePath,
                                                     const Ref<MVRAppContext>& context);
  // System path -> page path ("_doc/a.txt"); a path inside a root without a prefix answers
  // its absolute path, and a path outside every root the empty text.
  static std::string relativePath_withContext(const std::string& path,
                                              const Ref<MVRAppContext>& context);
  // A path inside the roots but not inside the package.
  static bool allowsWritePath_withContext(const std::string& path,
                                          const Ref<MVRAppContext>& context);
  // The canonical form of a system path if it lies inside the roots, else empty.
  static std::string confinedPath(const std::string& path, const Ref<MVRAppContext>& context);
  // Whether `path` is `root` or lies below it, by whole components (both canonical).
  static bool isInside(const std::string& path, const std::string& root);

  // Invented names are reserved the moment they are chosen: the name is created as an empty
  // file, exclusively, so two callers at once never get the same one. The owner writes beside
  // it and renames over it (AtomicFile::write), or removes it when it gives up.

  // A name "<prefix><milliseconds>[_n].<ext>" not yet used in `folder` (created when missing);
  // the reservation is kept when `create` is set and removed again otherwise. Answers the
  // full path, or empty when no file can be made there.
  static std::string uniqueFileNameWithPrefix_ext_inPath_create(const std::string& prefix,
                                                                const std::string& ext,
                                                                const std::string& folder,
                                                                bool create);
  // Reserves "<stem>.<ext>", or "<stem>_<n>.<ext>" when taken, in an existing `folder`.
  // Answers the full path, or empty when no file can be made there.
  static std::string reserveFileName_ext_inPath(const std::string& stem, const std::string& ext,
                                                const std::string& folder);
  // Lexical clean-up: ".", ".." and repeated separators.
  static std::string standardizingPath(const std::string& path);
  static bool isFile(const std::string& path);
  // The MIME type of the path's extension; empty for an extension it does not know.
  static std::string getMimeTypeFromPath(const std::string& path);
  static std::string runtimeDocumentPath(const Ref<MVRAppContext>& context);
  static std::string runtimeDownloadPath(const Ref<MVRAppContext>& context);

  // Creates the folder and its missing ancestors; answers whether it is a folder now.
  static bool ensureDirExist(const std::string& folder);
  // The naming rule for output files, from a page path. A folder (existing, or written with a
  // trailing "/") gets an invented name "<prefix><milliseconds>.<suffix>" inside it, made
  // unique with "_n" and reserved unless `allowSameName`; a file name keeps its name and gets
  // ".<suffix>" when it has no extension. Empty when the path does not convert. Where writing
  // is not allowed the name is only computed: nothing (no folder, no file) is created, and
  // the caller's write check refuses it. `reserved`, when given, tells whether a reservation
  // was made.
  static std::string absolutePath_prefix_suffix_allowSameName_context(
      const std::string& path, const std::string& prefix, const std::string& suffix,
      bool allowSameName, const Ref<MVRAppContext>& context, bool* reserved = nullptr);
  // A reserved name "<prefix><milliseconds>[_n].<suffix>" in the private documents.
  static std::string uniqueNameInAppDocHasPrefix_suffix_context(const std::string& prefix,
                                                                const std::string& suffix,
                                                                const Ref<MVRAppContext>& context);

  // The folder of a page address, with its trailing separator ("_www/a/b.html" -> "_www/a/");
  // empty for an address without a folder.
  static std::string getUpOneLevelUrl(const std::string& url);

  // An output file for a name the caller suggests, from a page path (`path`, else
  // `suggestedPath`): inside a folder (existing, or written with a trailing "/", created when
  // missing) the file is `suggestedFilename`, or "<prefix><milliseconds>.<suffix>" without
  // one; a path naming a file gives that file. An existing file is never reused: the name is
  // reserved (created empty, exclusively), as "<stem>_<n>.<ext>" when taken, for the caller to
  // write beside and rename over. Empty when the path does not convert, writing there is not
  // allowed, or the suggested name is not a plain file name.
  static std::string absolutePath_suggestedPath_suggestedFilename_prefix_suffix_context(
      const std::string& path, const std::string& suggestedPath,
      const std::string& suggestedFilename, const std::string& prefix, const std::string& suffix,
      const Ref<MVRAppContext>& context);
};
