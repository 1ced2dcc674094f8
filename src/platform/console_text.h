// What both console layers do alike, whatever system they run on: the text a terminal or a
// console window is shown, and how input read ahead of the questions splits into answers and
// key presses. The system calls stay in posix_console.cpp and windows_console.cpp.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace jotfeed {

// What a terminal or console window is shown for `text`: every control byte (below 32, and
// 127) as "?", and every C1 control as one "?" (the UTF-8 sequences C2 80 to C2 9F, and a byte
// 0x80 to 0x9F that is not part of a well-formed UTF-8 sequence), so that no text from a dump
// or an answer can move the cursor, clear the screen or send the terminal a command.
std::string withControlBytesShown(std::string_view text);

// The bytes that print `text` as a line (CR LF after it) or as a prompt (nothing after it):
// with its control bytes shown when `onScreen` (a terminal or console window), else as it is.
std::string printedLine(std::string_view text, bool onScreen);
std::string printedPrompt(std::string_view text, bool onScreen);

// Input bytes read ahead of the questions. Answers are lines; keys are taken one by one from
// what a key press brought, so that keys typed ahead answer the next questions, one each.
class ConsoleInput {
 public:
  using Clock = std::chrono::steady_clock;

  // `readMore` appends the next bytes of input to its argument; false at the end of the input
  // or on an error. `now` tells when input arrives.
  explicit ConsoleInput(std::function<bool(std::string&)> readMore,
                        std::function<Clock::time_point()> now = Clock::now)
      : readMore_(std::move(readMore)), now_(std::move(now)) {}

  // The next line without its LF and a CR right before it. A last line without LF is still a
  // line; throws RunFailure when no line is left.
  std::string readLine();
  // A key answered by a line, as when the input is piped: the line's first byte, or CR for an
  // empty line.
  std::string readLineKey();
  // A key pressed on a terminal or console window: the first key of what is read ahead, after
  // `waitForKeys` has appended the next key presses (or thrown) when nothing is. Many people
  // press Enter after a key: one Enter (CR, LF or CR LF) that comes at once after a key other
  // than Enter belongs to that key and is passed over, before the next key or the next line
  // alike. At once is: already typed when the key was read, arriving within a second of the
  // key, or typed before the wait for it began (while the program was busy, so that it cannot
  // answer what was asked after it). An Enter that comes later is an answer of its own.
  std::string readKey(const std::function<void()>& waitForKeys);

  // The next byte, for a line editor that reads byte by byte; an Enter after a key is passed
  // over as readLine does. Nullopt at the end of the input.
  std::optional<char> readByte();

  // Reads more input into what is read ahead; false at the end of the input.
  bool readMore();
  // Keeps `bytes` as if they had been read, after what is read ahead already.
  void append(std::string_view bytes) { pending_ += bytes; }
  bool hasPending() const { return !pending_.empty(); }
  // True when what is read ahead ends inside an escape sequence: an ESC alone, or ESC "[" or
  // ESC "O" and parameter bytes without the final byte, as when a read brought only the start
  // of the bytes a key sends.
  bool endsInsideEscapeSequence() const;
  // The first key of what is read ahead (nothing when nothing is): an escape sequence (ESC "[" or
  // ESC "O", parameter bytes and the final byte; ESC and one byte), a character of several bytes (a
  // lead byte and its continuation bytes), or one byte. A sequence cut short ends where the bytes
  // end, or before a byte that cannot belong to it.
  std::string takeKey();

 private:
  // Passes over an Enter at the start of what is read ahead when it follows a key; the first
  // reads more input for that when nothing is read ahead.
  void passOverEnterAfterKey();
  // Passes over an Enter at the start of what is read ahead; only when it came at once after
  // the key unless `atOnce` says it did.
  void dropEnterAfterKey(bool atOnce);

  std::function<bool(std::string&)> readMore_;
  std::function<Clock::time_point()> now_;
  std::string pending_;
  Clock::time_point lastWaitBegan_;  // when the last read began to wait for input,
  Clock::time_point lastArrival_;    // and when it brought some
  bool enterBelongsToKey_ = false;   // the last thing taken was a key other than Enter, and
  Clock::time_point keyArrival_;     // the read that brought it came then
};

}  // namespace jotfeed
