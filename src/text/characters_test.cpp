/*
 * Checks how raw bytes are read as characters and rewritten as UTF-8 when a text may mix UTF-8
 * with Windows-1252. Tables of hand-picked byte strings pin the edges of readCharacter, asUtf8 and
 * isCutShortSequence. A randomised test then compares readCharacter with the decoder in namespace
 * literal, which serves as the plain definition. A failed comparison prints both characters
 * through the stream operator below.
 */
#include "text/characters.h"

#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/literal_characters.h"

namespace jotfeed {

// Lies outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup on
// TextCharacter. std::dec puts the stream back after the hexadecimal code, and int{} makes a
// length held in one byte print as a number: {U+e9, 2, UTF-8}.
std::ostream& operator<<(std::ostream& out, const TextCharacter& c) {
  return out << "{U+" << std::hex << static_cast<unsigned long>(c.code) << std::dec << ", "
             << int{c.length} << (c.isUtf8 ? ", UTF-8}" : ", Windows-1252}");
}

namespace {

using namespace std::literals;

TEST(ReadCharacter, ReadsWellFormedSequencesWholeAndAnyOtherByteAsWindows1252) {
  struct Case {
    std::string_view text;
    TextCharacter first;
  };
  const Case cases[] = {
      {"a", {U'a', 1, true}},
      {"\0"sv, {0, 1, true}},
      {"\x7F", {0x7F, 1, true}},
      // Two, three and four bytes, at the edges of each length
      {"\xC3\xA9", {0xE9, 2, true}},
      {"\xC2\x80", {0x80, 2, true}},
      {"\xDF\xBF", {0x7FF, 2, true}},
      {"\xE0\xA0\x80", {0x800, 3, true}},
      {"\xE6\x9D\xB1", {0x6771, 3, true}},
      {"\xED\x9F\xBF", {0xD7FF, 3, true}},
      {"\xEE\x80\x80", {0xE000, 3, true}},
      {"\xEF\xBF\xBF", {0xFFFF, 3, true}},
      {"\xF0\x90\x80\x80", {0x10000, 4, true}},
      {"\xF0\x9F\x98\x80", {0x1F600, 4, true}},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF, 4, true}},
      // Windows-1252: the named bytes 0x80 to 0x9F, the five unnamed ones, the upper half
      {"\x80", {0x20AC, 1, false}},
      {"\x9F", {0x178, 1, false}},
      {"\x81", {0x81, 1, false}},
      {"\x9D", {0x9D, 1, false}},
      {"\xE9", {0xE9, 1, false}},
      {"\xFF", {0xFF, 1, false}},
      // Longer forms than needed, surrogates, beyond U+10FFFF, bytes that start nothing
      {"\xC0\xAF", {0xC0, 1, false}},
      {"\xC1\xBF", {0xC1, 1, false}},
      {"\xE0\x9F\xBF", {0xE0, 1, false}},
      {"\xF0\x8F\xBF\xBF", {0xF0, 1, false}},
      {"\xED\xA0\x80", {0xED, 1, false}},
      {"\xF4\x90\x80\x80", {0xF4, 1, false}},
      {"\xF5\x80\x80\x80", {0xF5, 1, false}},
      {"\xA9\xA9", {0xA9, 1, false}},
      // Cut short, or broken by a byte that continues nothing
      {"\xC3", {0xC3, 1, false}},
      {"\xE6\x9D", {0xE6, 1, false}},
      {"\xF0\x9F\x98", {0xF0, 1, false}},
      {"\xE6\x9D"
       "a",
       {0xE6, 1, false}},
      {"\xF0\x9F\x98\xC3\xA9", {0xF0, 1, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readCharacter(c.text, 0), c.first) << "in \"" << c.text << '"';
  }
  // Reading starts where it is told to.
  EXPECT_EQ(readCharacter("ab\xC3\xA9", 2), (TextCharacter{0xE9, 2, true}));
  EXPECT_EQ(readCharacter("\xC3\xA9\xC3", 2), (TextCharacter{0xC3, 1, false}));
}

// Bytes drawn mostly from those that start, continue or break a sequence.
std::string randomBytes(std::mt19937& random, std::size_t length) {
  // The literal is split before "a" because a hex escape takes in every hex digit that follows it.
  const std::string_view often =
      "\xC2\xC3\xE0\xE6\xED\xEF\xF0\xF4\x80\x8F\x9F\xA0\xBF\xBE\x81"
      "a";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += random() % 2 == 0 ? often[random() % often.size()] : static_cast<char>(random());
  }
  return text;
}

TEST(ReadCharacter, AnyBytesReadAsThePlainDefinitionReadsThem) {
  // The fixed seed gives the same 50000 texts on each run, so a failure can be repeated. Lengths
  // run from 1 to 6: text[0] exists, and the longest sequence, four bytes, can have others behind
  // it.
  std::mt19937 random(20261218);
  for (int iteration = 0; iteration < 50000; ++iteration) {
    const std::string text = randomBytes(random, 1 + random() % 6);
    const literal::Utf8Character sequence = literal::utf8CharacterAt(text);
    const auto lead = static_cast<unsigned char>(text[0]);
    TextCharacter expected{lead, 1, true};
    if (lead > 127) {
      // A length of 0 from the plain decoder means that no well-formed sequence starts here, so
      // the lead byte alone is expected, as Windows-1252.
      expected =
          sequence.length != 0
              ? TextCharacter{sequence.code, static_cast<std::uint8_t>(sequence.length), true}
              : TextCharacter{literal::windows1252Character(lead), 1, false};
      if (sequence.length == 0 && expected.code == 0) {
        expected.code = lead;  // the plain table says 0 for a byte it leaves unnamed
      }
    }
    ASSERT_EQ(readCharacter(text, 0), expected) << "in \"" << text << '"';
  }
}

TEST(AsUtf8, KeepsUtf8AndWritesOtherBytesAsTheirWindows1252Letters) {
  struct Case {
    std::string_view text, utf8;
  };
  // In the row "\xC3 " the space continues nothing, so 0xC3 is taken as U+00C3 and written as C3
  // 83. The row with the empty result holds U+0085, the five unnamed bytes, U+FFFE and U+FFFF,
  // which are dropped, while tab, CR and LF stay.
  const Case cases[] = {
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"Caf\xE9", "Caf\xC3\xA9"},
      {"\xE6\x9D\xB1\xF0\x9F\x98\x80", "\xE6\x9D\xB1\xF0\x9F\x98\x80"},
      {"\xC3 ", "\xC3\x83 "},
      {"a&b\x80", "a&b\xE2\x82\xAC"},
      {"Z\xFCrich \xC3\xA9t\xE9", "Z\xC3\xBCrich \xC3\xA9t\xC3\xA9"},
      {"\xC2\x85\x81\x8D\x8F\x90\x9D\xEF\xBF\xBE\xEF\xBF\xBF", ""},
      {"tab\tand\r\n", "tab\tand\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asUtf8(c.text), c.utf8) << "in \"" << c.text << '"';
  }
}

TEST(IsCutShortSequence, OnlyTheBeginningOfAWellFormedSequence) {
  struct Case {
    std::string_view text;
    bool cut;
  };
  // 0xE9 alone counts as cut because it can open a three-byte sequence. "\xE0\x80" does not: after
  // 0xE0 the second byte must be at least 0xA0, so no further byte could complete it.
  const Case cases[] = {
      {"\xC3", true},      {"\xE9", true},      {"\xE6\x9D", true}, {"\xF0\x9F\x98", true},
      {"\xC3\xA9", false}, {"a", false},        {"\xA9", false},    {"\xE0\x80", false},
      {"\xED\xA0", false}, {"\xF4\x90", false}, {"\xC0", false},    {"\xE6?", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isCutShortSequence(c.text), c.cut) << "in \"" << c.text << '"';
  }
}

}  // namespace
}  // namespace jotfeed
