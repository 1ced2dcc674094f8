// Reads one dump into the entry table and prints how many entries it held, so that a script
// can time the intake as a whole process and measure its peak memory.
#include <cstdio>
#include <exception>

#include "intake/diary_dump.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: intake_once DUMP\n", stderr);
    return 2;
  }
  try {
    int lastEntryNumber = 0;
    const jotfeed::EntryTable table = jotfeed::readDiaryFile(argv[1], lastEntryNumber);
    std::printf("%d\n", table.entryCount);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "intake failed: %s\n", failure.what());
    return 1;
  }
  return 0;
}
