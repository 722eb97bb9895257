/*
 * Measures nesting depth and, for binary lists, the size of the fully expanded tree, without
 * building either. Input that begins with the binary magic is followed through its trailer, offset
 * table and object references; anything else is scanned as XML tags with one depth counter. The
 * binary walk starts from readTrailer, because later reads rely on the widths and table bounds
 * checked there. From the top object, references lead to children on a heap-held stack, and each
 * finished child's measure is folded into its parent's.
 */
#include "platform/foundation/PropertyListBounds.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == ':' || c == '.';
}

// The position just past `terminator` from `from`; npos when it never comes.
std::size_t skipPast(std::string_view text, std::size_t from, std::string_view terminator) {
  const std::size_t found = text.find(terminator, from);
  // Npos is handed on unchanged: adding the terminator's length to it would wrap round to a small,
  // valid-looking position.
  return found == std::string_view::npos ? found : found + terminator.size();
}

// Big-endian unsigned integer of `width` (1...8) bytes.
uint64_t readUnsigned(std::string_view bytes, std::size_t at, std::size_t width) {
  // No bounds check here: callers first establish that all `width` bytes exist. The bytes 01 02
  // give 1 * 256 + 2 = 258.
  uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i)
    value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

struct Trailer {
  std::size_t offsetSize = 0;
  std::size_t refSize = 0;
  uint64_t objectCount = 0;
  uint64_t topObject = 0;
  uint64_t tableOffset = 0;
};

std::optional<Trailer> readTrailer(std::string_view bytes) {
  // Also keeps the subtraction below from wrapping on short input.
  if (bytes.size() < kBinaryMagic.size() + kTrailerSize) return std::nullopt;
  const std::size_t at = bytes.size() - kTrailerSize;
  Trailer trailer{static_cast<uint8_t>(bytes[at + 6]), static_cast<uint8_t>(bytes[at + 7]),
                  readUnsigned(bytes, at + 8, 8), readUnsigned(bytes, at + 16, 8),
                  readUnsigned(bytes, at + 24, 8)};
  // Eight bytes is what a uint64_t holds, and zero must go because both widths are used as
  // divisors.
  const auto widthOk = [](std::size_t width) { return width >= 1 && width <= 8; };
  if (!widthOk(trailer.offsetSize) || !widthOk(trailer.refSize)) return std::nullopt;
  if (trailer.objectCount == 0 || trailer.topObject >= trailer.objectCount) return std::nullopt;
  // Dividing avoids the overflow that objectCount * offsetSize could have. With 100 bytes between
  // table and trailer and 2-byte offsets, at most 50 objects pass, so the file's size also limits
  // the vector binaryWithin allocates per object.
  if (trailer.tableOffset > at ||
      (at - trailer.tableOffset) / trailer.offsetSize < trailer.objectCount) {
    return std::nullopt;
  }
  return trailer;
}

struct Refs {
  // Tells an empty container, which still adds a level, from a scalar, which has no references
  // either.
  bool container = false;
  std::vector<uint64_t> objects;
};

// The objects a binary list's object refers to: refs of arrays and sets, keys and values of
// dictionaries; none for scalars. Nullopt when the refs run outside the object area.
class BinaryObjects {
 public:
  BinaryObjects(std::string_view bytes, const Trailer& trailer)
      : bytes_(bytes), trailer_(trailer) {}

  // `object` must be below objectCount, or the offset table is read out of range; readTrailer
  // checks this for the top object and the loop below for every reference.
  std::optional<Refs> refsOf(uint64_t object) const {
    const uint64_t offset = readUnsigned(
        bytes_, trailer_.tableOffset + object * trailer_.offsetSize, trailer_.offsetSize);
    if (offset >= trailer_.tableOffset) return std::nullopt;
    const uint8_t marker = static_cast<uint8_t>(bytes_[offset]);
    // The high half of the marker is the type, the low half the count: 0xD2 is a dictionary of two
    // pairs, so four references follow.
    const uint8_t type = marker >> 4;
    if (type != 0xA && type != 0xC && type != 0xD) return Refs{};
    uint64_t count = marker & 0x0F;
    uint64_t at = offset + 1;
    // A low half of 15 means the count follows as an integer object whose own low half is the
    // power of two of its width. After 0xAF, the bytes 11 01 00 give width 2 and count 256.
    if (count == 0x0F) {
      if (at >= trailer_.tableOffset) return std::nullopt;
      const uint8_t intMarker = static_cast<uint8_t>(bytes_[at]);
      const std::size_t width = std::size_t{1} << (intMarker & 0x0F);
      if ((intMarker >> 4) != 0x1 || width > 8 || at + 1 + width > trailer_.tableOffset) {
        return std::nullopt;
      }
      count = readUnsigned(bytes_, at + 1, width);
      at += 1 + width;
    }
    const uint64_t room = (trailer_.tableOffset - at) / trailer_.refSize;
    const uint64_t refs = type == 0xD ? count * 2 : count;
    // `count` is tested as well because doubling can wrap: 2^63 pairs would become 0 references
    // and seem to fit.
    if (count > room || refs > room) return std::nullopt;
    Refs list{true, {}};
    list.objects.reserve(refs);
    for (uint64_t i = 0; i < refs; ++i) {
      const uint64_t ref = readUnsigned(bytes_, at + i * trailer_.refSize, trailer_.refSize);
      if (ref >= trailer_.objectCount) return std::nullopt;
      list.objects.push_back(ref);
    }
    return list;
  }

 private:
  std::string_view bytes_;
  Trailer trailer_;
};

}  // namespace

bool PropertyListBounds::within(std::string_view bytes, std::size_t maxDepth,
                                std::size_t maxNodes) {
  if (bytes.starts_with(kBinaryMagic)) return binaryWithin(bytes, maxDepth, maxNodes);
  return xmlWithin(bytes, maxDepth);
}

bool PropertyListBounds::xmlWithin(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  std::size_t at = text.find('<');
  while (at != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    std::size_t next = at + 1;
    if (rest.starts_with("<!--")) {
      next = skipPast(text, at + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      next = skipPast(text, at + 9, "]]>");
    } else if (rest.starts_with("<!") || rest.starts_with("<?")) {
      next = skipPast(text, at + 2, ">");
    } else {
      const bool closing = rest.starts_with("</");
      // Skips "<" or "</", so both forms of a tag yield the same name.
      std::size_t nameEnd = at + (closing ? 2 : 1);
      const std::size_t nameStart = nameEnd;
      while (nameEnd < text.size() && isNameChar(text[nameEnd])) ++nameEnd;
      const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
      next = skipPast(text, nameEnd, ">");
      const bool container = name == "array" || name == "dict";
      const bool selfClosing = next != std::string_view::npos && text[next - 2] == '/';
      // Self-closing containers leave the depth alone. With a maxDepth of 2, a third nested open
      // tag raises depth to 3 and fails.
      if (container && closing) {
        if (depth == 0) return false;
        --depth;
      } else if (container && !selfClosing && ++depth > maxDepth) {
        return false;
      }
    }
    // An unterminated construct ends the scan, leaving the verdict to the levels counted so far.
    if (next == std::string_view::npos) break;
    at = text.find('<', next);
  }
  return true;
}

// Depth and expanded size of every object reachable from the top, walked with an explicit
// stack and remembered per object, so shared objects are measured once and cycles fail.
bool PropertyListBounds::binaryWithin(std::string_view bytes, std::size_t maxDepth,
                                      std::size_t maxNodes) {
  const std::optional<Trailer> trailer = readTrailer(bytes);
  if (!trailer) return true;  // libplist refuses it
  const BinaryObjects objects(bytes, *trailer);
  enum class State : uint8_t { unseen, open, done };
  struct Measure {
    State state = State::unseen;
    // Containers on the longest path down, this object included once it is done: 0 for a scalar, 1
    // for an array of scalars.
    std::size_t depth = 0;
    std::size_t nodes = 1;
  };
  struct Frame {
    uint64_t object;
    Refs refs;
    std::size_t next = 0;
  };
  std::vector<Measure> measures(trailer->objectCount);
  std::vector<Frame> stack;
  // Reads an object's references and puts it on the stack; false when they are malformed or the
  // path is too long.
  const auto open = [&](uint64_t object) {
    std::optional<Refs> refs = objects.refsOf(object);
    if (!refs) return false;
    measures[object].state = State::open;
    stack.push_back(Frame{object, std::move(*refs)});
    // The extra frame is for a scalar inside the deepest permitted container.
    return stack.size() <= maxDepth + 1;
  };
  if (!open(trailer->topObject)) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    Measure& measure = measures[frame.object];
    if (frame.next == frame.refs.objects.size()) {
      measure.state = State::done;
      if (frame.refs.container) ++measure.depth;
      stack.pop_back();
      continue;
    }
    const uint64_t child = frame.refs.objects[frame.next++];
    const Measure& seen = measures[child];
    // An open child is still on the current path, so the reference closes a cycle.
    if (seen.state == State::open) return false;
    if (seen.state == State::unseen) {
      // Stepping back makes the parent meet this child again once it is done, and only then add
      // its measure. It must happen before open, whose push_back can move the frames and leave
      // `frame` dangling.
      --frame.next;  // measured when it is done
      if (!open(child)) return false;
      continue;
    }
    measure.depth = std::max(measure.depth, seen.depth);
    // Added once per reference, as the tree would copy it: an array naming one 10-node object
    // three times counts 31. Checking after each addition stops repeated doubling before the sum
    // can grow far past the limit.
    measure.nodes += seen.nodes;
    if (measure.nodes > maxNodes) return false;
  }
  return measures[trailer->topObject].depth <= maxDepth;
}
