#include "platform/posix_console.h"

#include <editline/readline.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/run_errors.h"
#include "platform/console_text.h"
#include "platform/interruption.h"

namespace jotfeed {

namespace {

// The terminal settings to put back when a key wait or an edited answer is interrupted or
// stopped, and the mode (key mode, or the line editor's) to take back when it goes on. Changed
// under terminalMutex, on the run's thread and on the interruption watcher's; read without it
// only by a signal handler, when the process has no watcher.
std::mutex terminalMutex;
struct termios savedTerminal;
struct termios modeInUse;
volatile std::sig_atomic_t terminalChanged = 0;

// Whether this process has the terminal: one in the background that changed the terminal's
// settings would be stopped for it, and must not change what the shell has set meanwhile.
// Async-signal-safe.
bool hasTerminal() {
  return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// Puts the terminal back as it was before the key wait or the edited answer now under way, if
// one is; async-signal-safe. In the background it is as the shell left it: the console put it
// back before the process stopped, and takes its mode back only in the foreground.
void restoreTerminal() {
  if (terminalChanged != 0) {
    if (hasTerminal()) {
      tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    }
    terminalChanged = 0;
  }
}

// Sets `mode` for a key wait or an edited answer, to be undone by restoreTerminal; `saved` is
// the terminal as it was. Under terminalMutex.
bool enterModeLocked(const struct termios& saved, const struct termios& mode) {
  savedTerminal = saved;
  modeInUse = mode;
  terminalChanged = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &modeInUse) != 0) {
    restoreTerminal();
    return false;
  }
  return true;
}

bool enterMode(const struct termios& saved, const struct termios& mode) {
  const std::lock_guard lock(terminalMutex);
  return enterModeLocked(saved, mode);
}

void leaveMode() {
  const std::lock_guard lock(terminalMutex);
  restoreTerminal();
}

void writeAll(std::string_view bytes) {
  const std::unique_lock held = holdConsoleOutput();
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t written = write(STDOUT_FILENO, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      throw RunFailure("console output failed");
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// One read of standard input, appended to `pending`; false at its end or on an error. The read
// waits for input first: a process continued in the background while it read the terminal
// would be stopped again at once by that read, before a kill that continued it could end it.
bool readMoreInput(std::string& pending) {
  char buffer[4096];
  for (;;) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, -1) < 0 && errno == EINTR) {
      continue;
    }
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    pending.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
}

// The rest of a key's escape sequence when a read brought only its start. A terminal sends a
// key's bytes at once, so what does not follow within a fifth of a second is no part of it (an
// ESC alone is the Esc key).
void readRestOfEscapeSequence(ConsoleInput& input, const struct termios& saved,
                              const struct termios& keyMode) {
  struct termios waitMode = keyMode;
  waitMode.c_cc[VMIN] = 0;
  waitMode.c_cc[VTIME] = 2;  // tenths of a second
  if (!enterMode(saved, waitMode)) {
    return;
  }
  while (input.endsInsideEscapeSequence() && input.readMore()) {
  }
}

// Key presses on a terminal: non-canonical, no echo, Enter arriving as CR. Everything that one
// read brings is kept, so that keys typed ahead answer the next questions.
void readTerminalKeys(ConsoleInput& input) {
  struct termios current;
  if (tcgetattr(STDIN_FILENO, &current) != 0) {
    throw RunFailure("cannot read the terminal settings");
  }
  struct termios keyMode = current;
  keyMode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keyMode.c_iflag &= static_cast<tcflag_t>(~ICRNL);
  keyMode.c_cc[VMIN] = 1;
  keyMode.c_cc[VTIME] = 0;
  if (!enterMode(current, keyMode)) {
    throw RunFailure("cannot set the terminal to key mode");
  }
  const bool got = input.readMore();
  if (got && input.endsInsideEscapeSequence()) {
    readRestOfEscapeSequence(input, current, keyMode);
  }
  leaveMode();
  if (!got) {
    throw RunFailure("console input ended");
  }
}

// The input the line editor reads from while it edits an answer.
ConsoleInput* editedInput = nullptr;

// What the line editor is given for the escape sequence a key sent: the arrows, Home, End and
// Delete in the one form it knows each by (terminals send Home and End in several), ESC and a
// character (Alt with a key) as it is, and nothing for any other sequence (function keys, keys
// with Shift or Ctrl), which the editor would otherwise put into the line in part.
std::string sequenceForEditor(std::string_view sequence) {
  if (sequence.size() <= 2 && (sequence.size() < 2 || (sequence[1] != '[' && sequence[1] != 'O'))) {
    return std::string(sequence);
  }
  const std::string_view body = sequence.substr(2);
  for (const std::string_view arrow : {"A", "B", "C", "D"}) {
    if (body == arrow) {
      return "\x1b[" + std::string(arrow);
    }
  }
  if (body == "H" || (sequence[1] == '[' && (body == "1~" || body == "7~"))) {
    return "\x1b[H";
  }
  if (body == "F" || (sequence[1] == '[' && (body == "4~" || body == "8~"))) {
    return "\x1b[F";
  }
  if (sequence[1] == '[' && body == "3~") {
    return "\x1b[3~";
  }
  return "";
}

// Reads the rest of an escape sequence after its ESC: "[" or "O", parameter bytes and the final
// byte; or one byte. What there is when the input ends first. A byte that cannot
// be part of the sequence (a control, as when keys were typed before the terminal left its line
// mode) ends it and goes to `after`, as does a sequence that runs on past any a terminal sends.
std::string readEscapeSequence(ConsoleInput& input, std::string& after) {
  constexpr std::size_t kLongestSequence = 16;
  std::string sequence = "\x1b";
  while (sequence.size() < kLongestSequence) {
    const std::optional<char> byte = input.readByte();
    if (!byte) {
      break;
    }
    const auto value = static_cast<unsigned char>(*byte);
    if (sequence.size() >= 2 && (value < 0x20 || value > 0x7e)) {
      after = *byte;
      break;
    }
    sequence += *byte;
    const bool ends = sequence.size() == 2 ? *byte != '[' && *byte != 'O' : value >= 0x40;
    if (ends) {
      break;
    }
  }
  return sequence;
}

// Bytes for the line editor read ahead: the rest of an escape sequence given to it.
std::string editorBytes;

// The next byte for the line editor: the bytes typed, with escape sequences as
// sequenceForEditor gives them. Nullopt at the end of the input.
std::optional<char> readEditorByte() {
  while (editorBytes.empty()) {
    const std::optional<char> byte = editedInput->readByte();
    if (!byte || *byte != '\x1b') {
      return byte;
    }
    std::string after;
    editorBytes = sequenceForEditor(readEscapeSequence(*editedInput, after));
    editorBytes += after;
  }
  const char byte = editorBytes.front();
  editorBytes.erase(0, 1);
  return byte;
}

// The console's lock while the line editor runs: the editor sets and resets the terminal's mode
// itself, so it runs under the lock, which it gives up only while it waits for a key. The
// interruption watcher then finds the terminal either in the editor's mode, which it knows how
// to undo, or as the console found it.
std::unique_lock<std::mutex>* editorLock = nullptr;

// How many calls of the interruption watcher wait for the console's lock. They go before the
// line editor, which gives the lock up only for a moment when keys are typed ahead.
std::atomic<int> watcherWaiting = 0;

std::unique_lock<std::mutex> lockForWatcher() {
  ++watcherWaiting;
  std::unique_lock lock(terminalMutex);
  --watcherWaiting;
  return lock;
}

// The next byte for the line editor, waited for without the console's lock.
std::optional<char> readEditorByteUnlocked() {
  editorLock->unlock();
  while (watcherWaiting > 0) {
    std::this_thread::yield();
  }
  const std::optional<char> byte = readEditorByte();
  editorLock->lock();
  return byte;
}

// The line editor's next character, decoded from the input in the locale's encoding; bytes
// that form no character are passed over. EOF at the end of the input.
int readEditedCharacter(std::FILE*) {
  std::mbstate_t state{};
  for (;;) {
    const std::optional<char> byte = readEditorByteUnlocked();
    if (!byte) {
      return EOF;
    }
    wchar_t character = 0;
    const std::size_t used = std::mbrtowc(&character, &*byte, 1, &state);
    if (used == static_cast<std::size_t>(-2)) {
      continue;
    }
    if (used == static_cast<std::size_t>(-1)) {
      state = std::mbstate_t{};
      continue;
    }
    return static_cast<int>(character);
  }
}

// The line editor holds characters of the locale's encoding, and would drop the bytes of a file
// name that form none (a name in another encoding). Such a byte travels through the editor as
// a character of the private use area, U+EF80 plus the byte's value less 0x80, where the
// terminal shows it as a character of no meaning and no effect; a path answer gets the byte
// back. Only where the locale's encoding is UTF-8 (elsewhere every byte is a character).
constexpr wchar_t kFirstStandIn = 0xef80;
bool editorHasStandIns = false;

std::string textForEditor(std::string_view bytes) {
  if (!editorHasStandIns) {
    return std::string(bytes);
  }
  std::string text;
  std::mbstate_t state{};
  std::size_t at = 0;
  while (at < bytes.size()) {
    wchar_t character = 0;
    const std::size_t used = std::mbrtowc(&character, bytes.data() + at, bytes.size() - at, &state);
    if (used == 0 || used > bytes.size() - at) {  // a byte 0, or no character
      state = std::mbstate_t{};
      const auto value = static_cast<unsigned char>(bytes[at]);
      if (value < 0x80) {
        text += bytes[at];
      } else {
        char standIn[MB_LEN_MAX];
        const std::size_t length =
            std::wcrtomb(standIn, static_cast<wchar_t>(kFirstStandIn + value - 0x80), &state);
        text.append(standIn, length);
      }
      ++at;
      continue;
    }
    text.append(bytes.substr(at, used));
    at += used;
  }
  return text;
}

std::string bytesFromEditor(std::string_view text) {
  if (!editorHasStandIns) {
    return std::string(text);
  }
  std::string bytes;
  std::mbstate_t state{};
  std::size_t at = 0;
  while (at < text.size()) {
    wchar_t character = 0;
    const std::size_t used = std::mbrtowc(&character, text.data() + at, text.size() - at, &state);
    if (used == 0 || used > text.size() - at) {
      state = std::mbstate_t{};
      bytes += text[at++];
      continue;
    }
    if (character >= kFirstStandIn && character < kFirstStandIn + 0x80) {
      bytes += static_cast<char>(character - kFirstStandIn + 0x80);
    } else {
      bytes.append(text.substr(at, used));
    }
    at += used;
  }
  return bytes;
}

// `bytes` cut back to its longest start that does not end inside a character of several bytes.
std::string wholeCharactersOf(std::string_view bytes) {
  std::size_t end = 0;
  std::mbstate_t state{};
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t used = std::mbrtowc(nullptr, bytes.data() + at, bytes.size() - at, &state);
    if (used == static_cast<std::size_t>(-2)) {
      break;  // cut off at the end
    }
    at += used == 0 || used == static_cast<std::size_t>(-1) ? 1 : used;
    if (used == static_cast<std::size_t>(-1)) {
      state = std::mbstate_t{};
    }
    end = at;
  }
  return std::string(bytes.substr(0, end));
}

bool isFolder(const std::string& path) {
  struct stat status;
  if (path.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    return home != nullptr && stat((home + path.substr(1)).c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode);
  }
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

char* copyForEditor(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) {
    std::memcpy(copy, text.c_str(), text.size() + 1);
  }
  return copy;
}

// File names completed by Tab: the whole answer is one path, blanks included. A name is put in
// as it is, without escapes, with its own bytes, and a folder with "/" after it, so that the
// next Tab goes on inside it. The editor puts in the first entry of what this returns (the one
// name, or what all names begin with) and lists the others on a second Tab: they are shown
// with their control bytes as "?", since a name can hold anything but "/" and byte 0.
char** completeFileName(const char* text, int, int) {
  rl_attempted_completion_over = 1;
  const std::string typed = bytesFromEditor(text);
  std::vector<std::string> names;
  for (int state = 0;; ++state) {
    char* name = rl_filename_completion_function(typed.c_str(), state);
    if (name == nullptr) {
      break;
    }
    names.emplace_back(name);
    std::free(name);
  }
  if (names.empty()) {
    return nullptr;
  }
  std::string common = names.front();
  for (const std::string& name : names) {
    std::size_t same = 0;
    while (same < common.size() && same < name.size() && common[same] == name[same]) {
      ++same;
    }
    common.resize(same);
  }
  char** matches = static_cast<char**>(std::calloc(names.size() + 2, sizeof(char*)));
  if (matches == nullptr) {
    return nullptr;
  }
  if (names.size() == 1) {
    matches[0] = copyForEditor(textForEditor(isFolder(common) ? common + "/" : common));
    return matches;
  }
  matches[0] = copyForEditor(textForEditor(wholeCharactersOf(common)));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::size_t slash = name.find_last_of('/', name.size() - 1);
    const std::string shown = slash == std::string::npos ? name : name.substr(slash + 1);
    matches[i + 1] = copyForEditor(withControlBytesShown(shown) + (isFolder(name) ? "/" : ""));
  }
  return matches;
}

// Readies the line editor for this process: it reads through readEditedCharacter, leaves the
// signals to the interruption watcher, keeps no history and reads characters in the
// terminal's encoding (UTF-8 where the locale names none).
void prepareLineEditor() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  rl_readline_name = "jotfeed";
  rl_getc_function = readEditedCharacter;
  rl_catch_signals = 0;
  rl_catch_sigwinch = 0;
  rl_completion_append_character = '\0';
  rl_basic_word_break_characters = "";
  rl_completer_quote_characters = "";
  rl_attempted_completion_function = completeFileName;
  // Set up now, while the terminal still echoes: an editor first started with echo off would
  // turn editing off for good, and each answer switches echo off before the prompt.
  rl_initialize();
  char standIn[MB_LEN_MAX];
  std::mbstate_t state{};
  editorHasStandIns = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 &&
                      std::wcrtomb(standIn, kFirstStandIn, &state) != static_cast<std::size_t>(-1);
}

// One answer typed with the line editor after `prompt`, which the editor prints and redraws.
// The terminal is put back as it was afterwards, also when a signal ends the process meanwhile.
std::string readEditedLine(ConsoleInput& input, const std::string& prompt, bool completesNames) {
  struct termios current;
  if (tcgetattr(STDIN_FILENO, &current) != 0) {
    throw RunFailure("cannot read the terminal settings");
  }
  // The editor prints the prompt before it takes the terminal out of line mode; keys typed
  // in between would be echoed and edited by the terminal itself ("^[[D" on the screen, an
  // erase already done). So line mode and echo end here, before the prompt is printed.
  struct termios editMode = current;
  editMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  editMode.c_cc[VMIN] = 1;
  editMode.c_cc[VTIME] = 0;
  std::unique_lock lock(terminalMutex);
  if (!enterModeLocked(current, editMode)) {
    throw RunFailure("cannot set the terminal mode");
  }
  editedInput = &input;
  editorLock = &lock;
  rl_inhibit_completion = completesNames ? 0 : 1;
  const std::unique_ptr<char, decltype(&std::free)> line(readline(prompt.c_str()), &std::free);
  editorLock = nullptr;
  editedInput = nullptr;
  restoreTerminal();
  if (!line) {
    throw RunFailure("console input ended");
  }
  return completesNames ? bytesFromEditor(line.get()) : std::string(line.get());
}

}  // namespace

void restoreTerminalForGood() {
  lockForWatcher().release();  // never unlocked: the process ends with the terminal as it was
  restoreTerminal();
}

void restoreTerminalInSignalHandler() {
  restoreTerminal();
}

void stopWithTerminalRestored(const std::function<void()>& stop) {
  const std::unique_lock lock = lockForWatcher();
  const bool changed = terminalChanged != 0;
  if (changed) {
    // The line editor may have set a mode of its own since: that is the one to take back.
    tcgetattr(STDIN_FILENO, &modeInUse);
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  }
  stop();
  if (changed && hasTerminal()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &modeInUse);
  }
}

void takeBackTerminalMode() {
  const std::unique_lock lock = lockForWatcher();
  if (terminalChanged != 0 && hasTerminal()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &modeInUse);
  }
}

bool asksForUsage(std::string_view argument) {
  return argument == "-h" || argument == "--help";
}

bool isOption(std::string_view argument) {
  return argument.starts_with('-');
}

// A terminal outlives the programs run in it.
bool hasConsoleWindowOfItsOwn() {
  return false;
}

bool errorsGoToScreen() {
  return isatty(STDERR_FILENO) != 0;
}

// Standard streams carry bytes unchanged on POSIX.
void prepareStandardStreams() {}

PosixConsole::PosixConsole()
    : toTerminal_(isatty(STDOUT_FILENO) != 0),
      edits_(toTerminal_ && isatty(STDIN_FILENO) != 0),
      input_(readMoreInput) {
  if (edits_) {
    prepareLineEditor();
  }
  // A closed reader must show as a failed write, not end the process.
  signal(SIGPIPE, SIG_IGN);
}

PosixConsole::~PosixConsole() {
  leaveMode();
}

void PosixConsole::printLine(std::string_view text) {
  writeAll(takeHeldPrompt() + printedLine(text, toTerminal_));
}

void PosixConsole::printPrompt(std::string_view text) {
  // The line editor prints the prompt itself, as it must know it to redraw the line.
  if (edits_) {
    heldPrompt_ += printedPrompt(text, toTerminal_);
    return;
  }
  writeAll(printedPrompt(text, toTerminal_));
}

std::string PosixConsole::readAnswer() {
  return readLine(false);
}

std::string PosixConsole::readPathAnswer() {
  return readLine(true);
}

std::string PosixConsole::readLine(bool completesNames) {
  if (edits_) {
    return readEditedLine(input_, takeHeldPrompt(), completesNames);
  }
  return input_.readLine();
}

std::string PosixConsole::takeHeldPrompt() {
  std::string prompt;
  prompt.swap(heldPrompt_);
  return prompt;
}

std::string PosixConsole::waitForKey() {
  writeAll(takeHeldPrompt());
  if (isatty(STDIN_FILENO)) {
    return input_.readKey([this] { readTerminalKeys(input_); });
  }
  return input_.readLineKey();
}

}  // namespace jotfeed
