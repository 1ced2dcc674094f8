#include "platform/console_text.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_errors.h"

namespace jotfeed {
namespace {

TEST(ControlBytesShown, EveryControlByteAndOnlyThoseBecomeAQuestionMark) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"plain text, 100% ~", "plain text, 100% ~"},
      {"T\x1b]0;owned\x07", "T?]0;owned?"},
      {std::string("a\0b", 3), "a?b"},
      {"\r\n\t\x1f\x7f", "?????"},
      {"\x20\x7e\xa0\xc3\xa9\xff", "\x20\x7e\xa0\xc3\xa9\xff"},
      // C1 controls: as UTF-8 one "?" each, and a byte 0x80 to 0x9F that is no character's.
      {"a\xc2\x9b"
       "2Jb\xc2\x80\xc2\x9f\xc2\xa0",
       "a?2Jb??\xc2\xa0"},
      {"\x9b"
       "2J\x80\x9f\xa0",
       "?2J??\xa0"},
      {"\xe2\x82\xac\xe2\x82\x9b\xe2\x82", "\xe2\x82\xac\xe2\x82\x9b\xe2?"},
      {"\xc0\x9b\xe0\x80\x9b\xed\xa0\x80\xf4\x90\x80\x80", "\xc0?\xe0??\xed\xa0?\xf4???"},
      {"\xf0\x9f\x98\x80\xc2", "\xf0\x9f\x98\x80\xc2"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withControlBytesShown(c.text), c.shown);
    // Printed to a screen, lines and prompts show them so; to a file or pipe, byte for byte.
    EXPECT_EQ(printedLine(c.text, true), c.shown + "\r\n");
    EXPECT_EQ(printedPrompt(c.text, true), c.shown);
    EXPECT_EQ(printedLine(c.text, false), c.text + "\r\n");
    EXPECT_EQ(printedPrompt(c.text, false), c.text);
  }
}

// Input that arrives in the given chunks, as reads of a terminal or a pipe bring it.
ConsoleInput inputOf(std::vector<std::string> chunks) {
  auto next = std::make_shared<std::size_t>(0);
  return ConsoleInput([chunks = std::move(chunks), next](std::string& pending) {
    if (*next == chunks.size()) {
      return false;
    }
    pending += chunks[(*next)++];
    return true;
  });
}

TEST(ConsoleInputLines, LinesEndAtLfWhateverTheChunksAndALastLineNeedsNone) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"one\r\ntwo\n\nlast"}, {"one", "two", "", "last"}},
      {{"o", "ne\r", "\n", "tw", "o\r"}, {"one", "two"}},
      {{"a\rb\n\r\r\n"}, {"a\rb", "\r"}},
      {{"", "x\n"}, {"x"}},
  };
  for (const Case& c : cases) {
    ConsoleInput input = inputOf(c.chunks);
    for (const std::string& line : c.lines) {
      EXPECT_EQ(input.readLine(), line);
    }
    EXPECT_THROW(input.readLine(), RunFailure) << c.lines.size() << " lines";
  }
}

TEST(ConsoleInputLines, APipedKeyIsTheFirstByteOfItsLineAndEnterForAnEmptyOne) {
  ConsoleInput input = inputOf({"yes\r\n\nN\n\xc3\xa9\n"});
  for (const std::string key : {"y", "\r", "N", "\xc3"}) {
    EXPECT_EQ(input.readLineKey(), key);
  }
  EXPECT_THROW(input.readLineKey(), RunFailure);
}

TEST(ConsoleInputKeys, KeysTypedAheadComeOneByOneAsWholeSequences) {
  struct Case {
    std::string typed;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"yy\r", {"y", "y", "\r"}},
      {"\x1b[A\x1b[15~n", {"\x1b[A", "\x1b[15~", "n"}},
      {"\x1bOPy\x1bx\x1b", {"\x1bOP", "y", "\x1bx", "\x1b"}},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xc3y",
       {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xc3", "y"}},
      {"\x80\x1b[12", {"\x80", "\x1b[12"}},
      // Keys with Shift, Ctrl or Alt carry parameters in either form.
      {"\x1bO2Qy\x1b[1;2P\x1bO5A\x1bO", {"\x1bO2Q", "y", "\x1b[1;2P", "\x1bO5A", "\x1bO"}},
  };
  for (const Case& c : cases) {
    ConsoleInput input = inputOf({c.typed});
    ASSERT_TRUE(input.readMore());
    for (const std::string& key : c.keys) {
      EXPECT_EQ(input.takeKey(), key);
    }
    EXPECT_FALSE(input.hasPending()) << c.keys.size() << " keys";
  }
}

TEST(ConsoleInputKeys, KnowsWhenTheBytesEndInsideAnEscapeSequence) {
  struct Case {
    std::string typed;
    bool inside;
  };
  const Case cases[] = {{"\x1b", true},       {"y\x1b[", true},    {"\x1bO", true},
                        {"\x1b[1;2", true},   {"\x1bO2", true},    {"\x1b[A\x1b[1;", true},
                        {"\x1b[1;2P", false}, {"\x1bO2Q", false},  {"\x1bx", false},
                        {"\x1b[A", false},    {"\x1b[1\r", false}, {"y", false},
                        {"\x1b[\xc3", false}};
  for (const Case& c : cases) {
    ConsoleInput input = inputOf({c.typed});
    ASSERT_TRUE(input.readMore());
    EXPECT_EQ(input.endsInsideEscapeSequence(), c.inside) << testing::PrintToString(c.typed);
  }
}

TEST(ConsoleInputKeys, WhatKeysLeaveBeginsTheNextAnswer) {
  ConsoleInput input = inputOf({"nfeeds", "\r\n", "out\n"});
  ASSERT_TRUE(input.readMore());
  EXPECT_EQ(input.takeKey(), "n");
  EXPECT_EQ(input.readLine(), "feeds");
  EXPECT_EQ(input.readLine(), "out");
}

// Keys and lines read from a terminal, each chunk being what one wait or read brings:
// "k" reads a key, "l" a line.
TEST(ConsoleInputKeys, OneEnterTypedRightAfterAKeyBelongsToIt) {
  struct Case {
    std::vector<std::string> chunks;
    std::string calls;
    std::vector<std::string> results;
  };
  const Case cases[] = {
      {{"y\ry\r"}, "kk", {"y", "y"}},
      {{"y", "\r", "y", "\r", "n"}, "kkk", {"y", "y", "n"}},
      {{"\r", "\r"}, "kk", {"\r", "\r"}},
      {{"yy\r\r"}, "kkk", {"y", "y", "\r"}},
      {{"y\r\n\r"}, "kk", {"y", "\r"}},
      {{"\x1b[A", "\r", "x"}, "kk", {"\x1b[A", "x"}},
      {{"y", "\rpics\r\n"}, "kl", {"y", "pics"}},
      {{"y", "\n", "pics\n"}, "kl", {"y", "pics"}},
      {{"ypics\n"}, "kl", {"y", "pics"}},
      {{"\r", "\n"}, "kl", {"\r", ""}},
      {{"y", "a\n", "\n"}, "kll", {"y", "a", ""}},
  };
  for (const Case& c : cases) {
    ConsoleInput input = inputOf(c.chunks);
    const auto waitForKeys = [&] {
      if (!input.readMore()) {
        throw RunFailure("console input ended");
      }
    };
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      const std::string got = c.calls[i] == 'k' ? input.readKey(waitForKeys) : input.readLine();
      EXPECT_EQ(got, c.results[i]) << "call " << i << " of \"" << c.calls << '"';
    }
  }
}

// Input that arrives as typed on a terminal: each chunk comes `after` the read for it began,
// as a clock of its own tells.
struct TimedChunk {
  std::string bytes;
  std::chrono::milliseconds after{0};
};

// "k" reads a key, "l" a line, and "b" is the program busy for five seconds, asking nothing.
TEST(ConsoleInputKeys, AnEnterThatComesLaterIsAnAnswerOfItsOwn) {
  using std::chrono::milliseconds;
  struct Case {
    std::vector<TimedChunk> chunks;
    std::string calls;
    std::vector<std::string> results;
  };
  const Case cases[] = {
      // Within a second of the key, the Enter belongs to it; later it answers the next key.
      {{{"y"}, {"\r", milliseconds(900)}, {"n", milliseconds(3000)}}, "kk", {"y", "n"}},
      {{{"y"}, {"\r", milliseconds(2000)}}, "kk", {"y", "\r"}},
      {{{"y"}, {"\r", milliseconds(1200)}}, "kl", {"y", ""}},
      {{{"y"}, {"\r", milliseconds(2000)}, {"\r", milliseconds(300)}}, "kkk", {"y", "\r", "\r"}},
      // Typed with the key, or while the program was busy, however long ago.
      {{{"y\r", milliseconds(5000)}, {"n", milliseconds(5000)}}, "kk", {"y", "n"}},
      {{{"y"}, {"\r"}, {"n", milliseconds(5000)}}, "kbk", {"y", "n"}},
      {{{"y"}, {"\r"}, {"x\n"}}, "kbl", {"y", "x"}},
      {{{"y"}, {"\r", milliseconds(400)}}, "kbk", {"y", "\r"}},
  };
  for (const Case& c : cases) {
    auto now = std::make_shared<ConsoleInput::Clock::time_point>();
    auto next = std::make_shared<std::size_t>(0);
    ConsoleInput input(
        [chunks = c.chunks, next, now](std::string& pending) {
          if (*next == chunks.size()) {
            return false;
          }
          *now += chunks[*next].after;
          pending += chunks[(*next)++].bytes;
          return true;
        },
        [now] { return *now; });
    const auto waitForKeys = [&] {
      if (!input.readMore()) {
        throw RunFailure("console input ended");
      }
    };
    std::vector<std::string> results;
    for (const char call : c.calls) {
      if (call == 'b') {
        *now += std::chrono::seconds(5);
      } else {
        results.push_back(call == 'k' ? input.readKey(waitForKeys) : input.readLine());
      }
    }
    EXPECT_EQ(results, c.results) << "calls \"" << c.calls << "\", case " << (&c - cases);
  }
}

}  // namespace
}  // namespace jotfeed
