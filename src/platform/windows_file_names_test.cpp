// Names as Windows compares them: a name in another case, also beyond ASCII, or with blanks
// and points after it, is the same name.
#include <windows.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/windows_text.h"
#include "support/temp_dir.h"

namespace jotfeed {
namespace {

TEST(FileNameKey, NamesWindowsTakesForOneShareTheirKey) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {"Photo.jpg", "photo.JPG", true},
      {"\xc3\x89t\xc3\xa9-1.jpg", "\xc3\xa9T\xc3\x89-1.jpg", true},  // "Été" and "éTÉ"
      {"\xce\xa3\xce\xbf\xcf\x86\xce\xaf\xce\xb1", "\xcf\x83\xce\x9f\xce\xa6\xce\x8a\xce\x91",
       true},                                                          // Greek, mixed cases
      {"\xd0\x96\xd1\x83\xd0\xba", "\xd0\xb6\xd0\xa3\xd0\x9a", true},  // Cyrillic
      {"\xc3\x9f.jpg", "SS.JPG", false},        // no fold changes a name's length
      {"photo-1.jpg. .", "PHOTO-1.JPG", true},  // blanks and points at the end go
      {"photo-1.jpg", "photo-2.jpg", false},
      {". photo", "photo", false},
      {"e.jpg", "\xc3\xa9.jpg", false},  // accents are not dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileNameKey(c.a) == fileNameKey(c.b), c.same) << c.a << " / " << c.b;
  }
  // A prefix of a name keeps being a prefix of its key: "Весна-1.jpg" takes the base "весна".
  EXPECT_TRUE(
      fileNameKey("\xc3\x89t\xc3\xa9-1.jpg").starts_with(fileNameKey("\xc3\xa9t\xc3\xa9-")));
  EXPECT_TRUE(fileNameKey("\xd0\x92\xd0\xb5\xd1\x81\xd0\xbd\xd0\xb0-1.jpg")
                  .starts_with(fileNameKey("\xd0\xb2\xd0\xb5\xd1\x81\xd0\xbd\xd0\xb0-")));
}

// Every character of the Basic Multilingual Plane has a key that Windows, comparing names
// without regard to case, takes for the same name.
TEST(FileNameKey, FoldsEveryCharacterAsWindowsComparesNames) {
  for (char32_t code = 0x20; code < 0x10000; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) {
      continue;
    }
    const wchar_t unit = static_cast<wchar_t>(code);
    const std::wstring key = toWide(fileNameKey(toUtf8(std::wstring(1, unit))));
    if (key.empty() || code == L' ' || code == L'.') {
      continue;  // blanks and points at the end of a name are no part of it
    }
    ASSERT_EQ(CompareStringOrdinal(&unit, 1, key.data(), static_cast<int>(key.size()), TRUE),
              CSTR_EQUAL)
        << "U+" << std::hex << static_cast<unsigned>(code);
  }
}

TEST(FileNameKey, TheKeyOfAListedNameIsTheKeyOfEveryNameThatFindsIt) {
  TempDir dir;
  makeDirs("month");
  const std::string listed = "\xc3\x89t\xc3\xa9-1.jpg";  // "Été-1.jpg"
  std::optional<NewFile> file = NewFile::create("month\\" + listed);
  ASSERT_TRUE(file);
  file->close();
  ASSERT_EQ(listFolder("month\\").size(), 1u);
  EXPECT_EQ(listFolder("month\\").front().name, listed);
  for (const std::string other :
       {"\xc3\xa9t\xc3\xa9-1.jpg", "\xc3\xa9T\xc3\x89-1.JPG", "\xc3\xa9t\xc3\xa9-1.jpg ."}) {
    EXPECT_TRUE(isPlainFile("month\\" + other)) << other;
    EXPECT_EQ(fileNameKey(other), fileNameKey(listed)) << other;
  }
}

TEST(PathAsSystemUses, DropsBlanksAndPointsAtTheEndOfTheLastNameOnly) {
  struct Case {
    std::string answer, used;
  };
  const Case cases[] = {
      {"feeds ", "feeds"},
      {"feeds. . ", "feeds"},
      {"C:\\out\\feeds.", "C:\\out\\feeds"},
      {"out\\.", "out\\."},
      {"out\\.. ", "out\\.."},
      {"..", ".."},
      {"a. b\\c", "a. b\\c"},
      {"C:.", "C:."},
      {"feeds\\ ", "feeds\\"},
      {"my diary.txt", "my diary.txt"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathAsSystemUses(c.answer), c.used) << '"' << c.answer << '"';
  }
}

}  // namespace
}  // namespace jotfeed
