// Golden files: outputs whose exact bytes are the behaviour, kept under tests/data. Run the
// tests with JOTFEED_REFRESH_GOLDENS=1 (scripts/refresh-goldens) to write the current outputs
// there instead of comparing; read the diff before committing it.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace jotfeed {

inline std::string testDataPath(const std::string& name) {
  return std::string(JOTFEED_SOURCE_DIR) + "/tests/data/" + name;
}

// Compares the file at `path` byte for byte with the golden file `name`.
inline void expectGolden(const std::string& path, const std::string& name) {
  const std::string actual = readFile(path);
  const char* refresh = std::getenv("JOTFEED_REFRESH_GOLDENS");
  if (refresh != nullptr && std::string(refresh) == "1") {
    writeFile(testDataPath(name), actual);
    return;
  }
  const std::string expected = readFile(testDataPath(name));
  EXPECT_TRUE(actual == expected) << path << " differs from tests/data/" << name
                                  << "\n--- expected ---\n"
                                  << expected << "\n--- actual ---\n"
                                  << actual;
}

}  // namespace jotfeed
