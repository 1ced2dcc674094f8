// The jotfeed program: no arguments for its work; every setting is asked on the console.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

#include "base/run_errors.h"
#include "codecs/codec_image_library.h"
#include "driver/run_conversion.h"
#include "images/thumbnail_queue.h"
#include "platform/console_text.h"
#include "platform/file_system.h"
#include "platform/interruption.h"
#include "platform/memory.h"
#include "platform/system_console.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: jotfeed [-h | --help | --version]\r\n"
    "\r\n"
    "Converts a diary dump saved from the OKU diary site into RSS 2.0 feed files, and copies\r\n"
    "each entry's pictures under readable names into year/month folders with a JPEG thumbnail\r\n"
    "beside each.\r\n"
    "\r\n"
    "Started without arguments it asks its questions on the console, one after the other:\r\n"
    "the dump, the incoming picture folder, the output folders, the date range, the picture\r\n"
    "prefix, the thumbnail size and the yes/no switches. Answers may be piped from a file,\r\n"
    "one line per answer, keys included, in the order they are asked.\r\n"
    "\r\n"
    "Exit status: 0 after a normal end, 1 after an \"Error: \" line, 2 after an unexpected\r\n"
    "failure or a wrong argument.\r\n";

void printText(std::string_view text, std::FILE* stream) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The argument to name when the arguments are not one the program knows: the first it does
// not know, or the second of two it knows.
std::string_view unexpectedArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!jotfeed::asksForUsage(argument) && argument != "--version") {
      return argument;
    }
  }
  return argv[2];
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

}  // namespace

int main(int argc, char** argv) {
  jotfeed::prepareStandardStreams();
  if (argc == 2 && jotfeed::asksForUsage(argv[1])) {
    printText(kUsage, stdout);
    return jotfeed::kExitNormal;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    printText("jotfeed " JOTFEED_VERSION "\r\n", stdout);
    return jotfeed::kExitNormal;
  }
  if (argc > 1) {
    const bool toScreen = jotfeed::errorsGoToScreen();
    const std::string quoted = "'" + std::string(unexpectedArgument(argc, argv)) + "'";
    printText(jotfeed::printedLine("jotfeed: unexpected argument " + quoted, toScreen), stderr);
    printText("jotfeed takes no file names: it asks its questions on the console.\r\n\r\n", stderr);
    printText(kUsage, stderr);
    return jotfeed::kExitFailure;
  }
  jotfeed::watchForInterruptions();
  jotfeed::tuneAllocatorForRun();
  jotfeed::letOversizedWritesFail();
  jotfeed::SystemConsole console;
  jotfeed::CodecImageLibrary images;
  const int threads = jotfeed::chooseThumbnailThreads(std::getenv("JOTFEED_THREADS"),
                                                      std::thread::hardware_concurrency());
  const bool windowOfItsOwn = jotfeed::hasConsoleWindowOfItsOwn();
  const int status = jotfeed::runConversion(console, images, threads);
  if (windowOfItsOwn) {
    keepWindowUntilKeyPressed(console);
  }
  return status;
}
