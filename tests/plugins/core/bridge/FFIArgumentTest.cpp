/*
 * Pins down how NXFFIArgument turns Objective-C type codes into sizes, alignments and libffi
 * types, and how a slot keeps one argument or return value in memory. The first tests use its
 * static functions on codes, structure strings and raw pointers. The later ones drive a slot in
 * the order its callers need: give it a type, fill it from a value, then read the bytes behind
 * storage(). Refusals show up as false, nullopt, a null type or -1, not as exceptions.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/objc/NSString.h"
#include "plugins/core/bridge/NXFFIArgument.h"

namespace {
using Json = nlohmann::ordered_json;
using Codes = std::vector<std::string>;

// Unknown codes, the terminating null character and a bare '{' share one answer: -1 for size and
// alignment, and no libffi type. 'v' differs, with size 1 but alignment -1, so the two numbers
// have to be checked separately.
TEST(BridgeFFIArgument, TypeCodeTables) {
  struct Row {
    char code;
    long size;
    long alignment;
    ffi_type* type;
  };
  const Row rows[] = {
      {'@', 8, 8, &ffi_type_pointer}, {'#', 8, 8, &ffi_type_pointer},
      {':', 8, 8, &ffi_type_pointer}, {'*', 8, 8, &ffi_type_pointer},
      {'^', 8, 8, &ffi_type_pointer}, {'c', 1, 1, &ffi_type_sint8},
      {'B', 1, 1, &ffi_type_sint8},   {'C', 1, 1, &ffi_type_uint8},
      {'s', 2, 2, &ffi_type_sint16},  {'S', 2, 2, &ffi_type_uint16},
      {'i', 4, 4, &ffi_type_sint32},  {'I', 4, 4, &ffi_type_uint32},
      {'l', 8, 8, &ffi_type_sint32},  {'L', 8, 8, &ffi_type_uint32},
      {'q', 8, 8, &ffi_type_sint64},  {'Q', 8, 8, &ffi_type_uint64},
      {'f', 4, 4, &ffi_type_float},   {'d', 8, 8, &ffi_type_double},
      {'v', 1, -1, &ffi_type_void},   {'{', -1, -1, nullptr},
      {'x', -1, -1, nullptr},         {'\0', -1, -1, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(1, row.code));
    EXPECT_EQ(NXFFIArgument::sizeOfTypeEncoding(row.code), row.size);
    EXPECT_EQ(NXFFIArgument::alignmentOfTypeEncoding(row.code), row.alignment);
    EXPECT_EQ(NXFFIArgument::ffi_typeForTypeEncoding(row.code), row.type);
  }
}

// Nested structures dissolve into one flat list of member codes, and a pointer becomes a single
// '^' whatever it points to. The size then comes from aligning each member in turn: in Outer, c
// sits at 0, s at 2, q at 8 and d at 16, which gives 24. Unbalanced braces give no list and size
// -1, even when the open brace belongs to a pointed-to structure.
TEST(BridgeFFIArgument, FlattensStructureEncodings) {
  struct Row {
    const char* encoding;
    std::optional<Codes> codes;
    long size;
  };
  const Row rows[] = {
      {"{CGRect={CGPoint=dd}{CGSize=dd}}", Codes{"d", "d", "d", "d"}, 32},
      {"{Pair=ci}", Codes{"c", "i"}, 8},
      {"{Outer=c{Inner=sq}d}", Codes{"c", "s", "q", "d"}, 24},
      {"{Node=i^{Node=i^v}d}", Codes{"i", "^", "d"}, 24},
      {"{Ptrs=^^i*c}", Codes{"^", "*", "c"}, 17},
      {"{Tail=dc}", Codes{"d", "c"}, 9},  // no padding after the last member
      {"{Open=dd", std::nullopt, -1},
      {"{Open={Inner=dd}", std::nullopt, -1},
      {"{Ptr=^{Loose=ii}", std::nullopt, -1},
      {"dd}", std::nullopt, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.encoding);
    EXPECT_EQ(NXFFIArgument::typeEncodingsFromStructureTypeEncoding(row.encoding), row.codes);
    EXPECT_EQ(NXFFIArgument::sizeOfStructure(row.encoding), row.size);
  }
}

TEST(BridgeFFIArgument, ParseStopsAtTheOutermostClose) {
  // The count covers both braces and the name: "{P=ii}" is six characters, so a caller can go on
  // reading at 'd'.
  std::size_t parsed = 0;
  auto codes =
      NXFFIArgument::typeEncodingsFromStructureTypeEncoding_parsedCount("{P=ii}dq", &parsed);
  EXPECT_EQ(codes, (Codes{"i", "i"}));
  EXPECT_EQ(parsed, 6u);
}

TEST(BridgeFFIArgument, PointerArithmeticByCode) {
  // The alignment of the block makes the results exact: from block + 1 the next 4-byte boundary is
  // block + 4 and the next 8-byte one is block + 8. A code whose alignment or size is -1 must
  // leave the pointer where it is.
  alignas(8) unsigned char block[32];
  void* odd = block + 1;
  EXPECT_EQ(NXFFIArgument::alignPtr_accordingToEncoding(odd, 'i'), block + 4);
  EXPECT_EQ(NXFFIArgument::alignPtr_accordingToEncoding(odd, 'd'), block + 8);
  EXPECT_EQ(NXFFIArgument::alignPtr_accordingToEncoding(odd, 'v'), odd);
  EXPECT_EQ(NXFFIArgument::advancePtr_accordingToEncoding(block, 's'), block + 2);
  EXPECT_EQ(NXFFIArgument::advancePtr_accordingToEncoding(block, 'x'), block);
}

TEST(BridgeFFIArgument, SlotsStoreValuesAtTheirWidth) {
  auto slot = objc_new<NXFFIArgument>();
  EXPECT_EQ(slot->ffi_type(), nullptr);
  // A structure needs its whole encoding, so the single code '{' is refused just like an unknown
  // one.
  EXPECT_FALSE(slot->setTypeEncoding('x'));
  EXPECT_FALSE(slot->setTypeEncoding('{'));

  ASSERT_TRUE(slot->setTypeEncoding('s'));
  EXPECT_EQ(slot->ffi_type(), &ffi_type_sint16);
  EXPECT_TRUE(slot->fromValue(Json(-12)));
  short shortValue = 0;
  // Copying exactly two bytes checks that the value was written at the width of 's', not as a
  // wider integer.
  std::memcpy(&shortValue, slot->storage(), sizeof shortValue);
  EXPECT_EQ(shortValue, -12);
  EXPECT_TRUE(slot->fromValue(Json(1e12)));  // saturates rather than wrapping
  std::memcpy(&shortValue, slot->storage(), sizeof shortValue);
  EXPECT_EQ(shortValue, 32767);
  EXPECT_FALSE(slot->fromValue(Json::array()));
  EXPECT_FALSE(slot->fromValue(Json("text")));

  ASSERT_TRUE(slot->setTypeEncoding('B'));
  EXPECT_TRUE(slot->fromValue(Json(true)));
  EXPECT_EQ(*static_cast<unsigned char*>(slot->storage()), 1);

  ASSERT_TRUE(slot->setTypeEncoding('*'));
  EXPECT_TRUE(slot->fromValue(Json("utf8 ✓")));
  EXPECT_STREQ(*static_cast<const char**>(slot->storage()), "utf8 ✓");

  ASSERT_TRUE(slot->setTypeEncoding('@'));
  auto text = NSString::make("held");
  EXPECT_TRUE(slot->fromValue(text));
  EXPECT_EQ(*static_cast<id*>(slot->storage()), text.get());
  // JSON null is a valid object argument and clears the slot, while a bare number is refused
  // because it is no object.
  EXPECT_TRUE(slot->fromValue(Json()));
  EXPECT_EQ(*static_cast<id*>(slot->storage()), nullptr);
  EXPECT_FALSE(slot->fromValue(Json(3)));

  ASSERT_TRUE(slot->setTypeEncoding(':'));
  EXPECT_TRUE(slot->fromValue(Json("takeInt:")));
  // An unregistered selector name still counts as a successful conversion, but what it stores is a
  // null selector.
  EXPECT_TRUE(slot->fromValue(Json("neverRegisteredSelectorName:")));
  EXPECT_EQ(*static_cast<SEL*>(slot->storage()), nullptr);
}

TEST(BridgeFFIArgument, PointerAndStructureSlots) {
  auto opaque = objc_new<NXFFIArgument>();
  opaque->setPointerTypeEncoding("^{OpaqueJSValue=}");
  EXPECT_EQ(opaque->ffi_type(), &ffi_type_pointer);
  // The pointed-to type decides what is accepted: a pointer to OpaqueJSValue takes a plain JSON
  // number, and "^i" refuses the same number.
  EXPECT_TRUE(opaque->fromValue(Json(1)));
  auto other = objc_new<NXFFIArgument>();
  other->setPointerTypeEncoding("^i");
  EXPECT_FALSE(other->fromValue(Json(1)));

  auto out = objc_new<NXFFIArgument>();
  out->setIsOutArgument(true);
  ASSERT_TRUE(out->setTypeEncoding('i'));
  // For an out argument storage() gives the address of the slot's own pointer field, so the field
  // can still be read after cleanUp() has set it to null.
  void* field = out->storage();
  EXPECT_NE(*static_cast<void**>(field), nullptr);  // the address of the pointer field
  out->cleanUp();
  EXPECT_EQ(*static_cast<void**>(field), nullptr);
}

// Storage must hold what libffi writes; the address sanitizer catches a short block.
TEST(BridgeFFIArgument, StorageHoldsWhatLibffiWrites) {
  auto structure = objc_new<NXFFIArgument>();
  structure->setStructureTypeEncoding("{Tail=dc}");
  EXPECT_EQ(structure->ffi_type(), nullptr);
  // The members end at byte 9, but alignment to 8 rounds the C structure up to 16, and a structure
  // return may write all of them.
  std::memset(structure->storage(), 0xAB, 16);  // the padded C size, beyond members + 4

  auto result = objc_new<NXFFIArgument>();
  // libffi widens small integer results to a full register, so a return slot for the one-byte 'c'
  // still needs eight bytes.
  result->setIsReturnValue(true);
  ASSERT_TRUE(result->setTypeEncoding('c'));
  std::memset(result->storage(), 0xFF, 8);  // a full register
}
}  // namespace
