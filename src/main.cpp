// The jotfeed program: every setting is asked on the console; the one argument it takes is the
// diary dump, as a file dropped on the program's icon gives it.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/run_errors.h"
#include "codecs/codec_image_library.h"
#include "driver/command_line.h"
#include "driver/run_conversion.h"
#include "images/thumbnail_queue.h"
#include "platform/console_text.h"
#include "platform/file_system.h"
#include "platform/interruption.h"
#include "platform/memory.h"
#include "platform/system_console.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: jotfeed [DUMP]\r\n"
    "       jotfeed -h | --help | --version\r\n"
    "\r\n"
    "Converts a diary dump saved from the OKU diary site into RSS 2.0 feed files, and copies\r\n"
    "each entry's pictures under readable names into year/month folders with a JPEG thumbnail\r\n"
    "beside each.\r\n"
    "\r\n"
    "It asks its questions on the console, one after the other: the dump, the incoming picture\r\n"
    "folder, the output folders, the date range, the picture prefix, the thumbnail size and the\r\n"
    "yes/no switches. The dump may be named as the one argument (or dropped on the program's\r\n"
    "icon); the questions then start at the incoming picture folder. Answers may be piped from\r\n"
    "a file, one line per answer, keys included, in the order they are asked. On a terminal an\r\n"
    "answer that fails is asked for again.\r\n"
    "\r\n"
    "Exit status: 0 after a normal end, 1 after an \"Error: \" line, 2 after an unexpected\r\n"
    "failure or a wrong argument.\r\n";

// False when the text could not be written whole.
bool printText(std::string_view text, std::FILE* stream) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

// Answers arguments that ask for something other than a run; returns the exit status.
int answerArguments(const jotfeed::CommandLine& line) {
  using Action = jotfeed::CommandLine::Action;
  if (line.action == Action::kUsage || line.action == Action::kVersion) {
    const bool printed = line.action == Action::kUsage
                             ? printText(kUsage, stdout)
                             : printText("jotfeed " JOTFEED_VERSION "\r\n", stdout);
    return printed ? jotfeed::kExitNormal : jotfeed::kExitFailure;
  }
  const bool toScreen = jotfeed::errorsGoToScreen();
  printText(jotfeed::printedLine(line.complaint, toScreen) + "\r\n", stderr);
  printText(kUsage, stderr);
  return jotfeed::kExitFailure;
}

// A console window opened for this program alone would close before anyone could read how the
// run ended; it stays until a key is pressed.
void keepWindowUntilKeyPressed(jotfeed::Console& console) {
  try {
    console.printLine("");
    console.printLine("Press any key to close this window.");
    console.waitForKey();
  } catch (const std::exception&) {
    // Nothing left to wait for: the console has gone.
  }
}

int runProgram(const std::optional<std::string>& dumpPath, jotfeed::Console& console) {
  jotfeed::CodecImageLibrary images;
  const char* const threadSetting = std::getenv("JOTFEED_THREADS");
  const int threads =
      jotfeed::chooseThumbnailThreads(threadSetting, std::thread::hardware_concurrency());
  const std::string notice = jotfeed::threadSettingNotice(threadSetting, threads);
  if (!notice.empty()) {
    printText(jotfeed::printedLine(notice, jotfeed::errorsGoToScreen()), stderr);
  }
  return jotfeed::runConversion(console, images, threads, dumpPath);
}

}  // namespace

int main(int argc, char** argv) {
  jotfeed::prepareStandardStreams();
  const jotfeed::CommandLine line =
      jotfeed::readCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
  const bool windowOfItsOwn = jotfeed::hasConsoleWindowOfItsOwn();
  if (line.action != jotfeed::CommandLine::Action::kRun) {
    const int status = answerArguments(line);
    if (windowOfItsOwn) {
      jotfeed::SystemConsole console;
      keepWindowUntilKeyPressed(console);
    }
    return status;
  }
  jotfeed::watchForInterruptions();
  jotfeed::tuneAllocatorForRun();
  jotfeed::letOversizedWritesFail();
  jotfeed::SystemConsole console;
  const int status = runProgram(line.dumpPath, console);
  jotfeed::markRunOver(status);
  if (windowOfItsOwn) {
    keepWindowUntilKeyPressed(console);
  }
  return status;
}
