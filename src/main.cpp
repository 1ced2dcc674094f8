// The jotfeed program: no arguments for its work; every setting is asked on the console.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "base/run_errors.h"
#include "driver/run_conversion.h"
#include "images/codec_image_library.h"
#include "images/thumbnail_queue.h"
#include "platform/file_system.h"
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

}  // namespace

int main(int argc, char** argv) {
  jotfeed::prepareStandardStreams();
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && (argument == "--help" || argument == "-h")) {
      printText(kUsage, stdout);
      return jotfeed::kExitNormal;
    }
    if (argc == 2 && argument == "--version") {
      printText("jotfeed " JOTFEED_VERSION "\r\n", stdout);
      return jotfeed::kExitNormal;
    }
    printText(kUsage, stderr);
    return jotfeed::kExitFailure;
  }
  jotfeed::tuneAllocatorForRun();
  jotfeed::letOversizedWritesFail();
  jotfeed::SystemConsole console;
  jotfeed::CodecImageLibrary images;
  const int threads = jotfeed::chooseThumbnailThreads(std::getenv("JOTFEED_THREADS"),
                                                      std::thread::hardware_concurrency());
  return jotfeed::runConversion(console, images, threads);
}
