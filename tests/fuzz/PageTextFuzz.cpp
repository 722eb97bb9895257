// Page bytes through the text extraction, read whole and read while arriving in three parts
// cut where the input's first two bytes say: both readings must give the same document.
#include <string>
#include <string_view>

#include "host/MVRHTMLDocument.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {
// Past the bytes a meta declaration is looked for in, so that reading while arriving begins.
const std::string kLead = "<p>" + std::string(1100, 'x') + "</p>";

bool same(const std::optional<MVRHTMLDocument>& a, const std::optional<MVRHTMLDocument>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->text() == b->text() && a->title() == b->title() &&
                a->styleSheets() == b->styleSheets());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string page = kLead + std::string(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t first = kLead.size() - 100 + data[0] * (page.size() - kLead.size() + 100) / 256;
  const std::size_t second = first + data[1] * (page.size() - first) / 256;
  const auto whole = MVRHTMLDocument::fromBytes(page, "text/html", "");
  MVRHTMLDocument partial;
  partial.readArrived(std::string_view(page).substr(0, first), "text/html", "", 0);
  partial.readArrived(std::string_view(page).substr(0, second), "text/html", "", page.size());
  if (!same(whole, MVRHTMLDocument::fromBytes(page, "text/html", "", std::move(partial))))
    fuzzFail("a page read while arriving differs from the page read whole");
  return 0;
}
