/*
 * Builds the answers text, so an empty list gives an empty string.
 */
#include "support/run_binary.h"

namespace jotfeed {

std::string answerLines(const std::vector<std::string>& answers) {
  std::string lines;
  for (const std::string& answer : answers) {
    lines += answer;
    lines += '\n';
  }
  return lines;
}

}  // namespace jotfeed
