#include "platform/path_question.h"

#include "platform/file_system.h"

namespace jotfeed {

std::optional<std::string> askPath(Console& console, std::string_view prompt,
                                   const std::function<bool(const std::string&)>& passes) {
  console.printPrompt(prompt);
  const std::string answer = pathAsSystemUses(console.readPathAnswer());
  if (passes(answer)) {
    return answer;
  }
  const std::string dropped = pathAsSystemUses(withoutDropQuotes(answer));
  if (dropped != answer && passes(dropped)) {
    return dropped;
  }
  return std::nullopt;
}

std::string withoutDropQuotes(std::string_view answer) {
  const std::size_t kept = answer.find_last_not_of(' ');
  answer = answer.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
  if (answer.size() >= 2 && answer.front() == answer.back() &&
      (answer.front() == '"' || answer.front() == '\'')) {
    answer = answer.substr(1, answer.size() - 2);
  }
  return std::string(answer);
}

}  // namespace jotfeed
