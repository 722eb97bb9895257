/*
 * Translates fetch options into fields of a store query, leaving alone those the options don't
 * mention.
 */
#include "platform/photos/PHFetchOptions.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(PHFetchOptions) {}

bool PHFetchOptions::applyTo(const Ref<PHFetchOptions>& options, PHLibraryStore::Query& query) {
  if (options == nullptr) return true;
  if (options->predicate != nullptr) {
    // Returns before the query is touched; the caller must check the result.
    if (options->predicate->key() != "mediaType") return false;
    query.mediaType = options->predicate->value();
  }
  // Only the first descriptor counts; later ones are not consulted.
  if (!options->sortDescriptors.empty() && options->sortDescriptors.front() != nullptr &&
      options->sortDescriptors.front()->key() == "creationDate") {
    query.order = options->sortDescriptors.front()->ascending()
                      ? PHLibraryStore::Order::oldestFirst
                      : PHLibraryStore::Order::newestFirst;
  }
  return true;
}
