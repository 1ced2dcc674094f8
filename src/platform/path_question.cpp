/*
 * Tries a typed path in up to three readings, from least to most changed, and returns the first
 * that the caller's test accepts. Each reading goes through pathAsSystemUses first, so the form
 * tested is the form returned.
 */
#include "platform/path_question.h"

#include "platform/file_system.h"

namespace jotfeed {

namespace {

// `path` with a leading "~", alone or before "/", read as the home folder; empty when it has
// none or there is no home folder to read it as.
std::string withHomeFolder(std::string_view path) {
  if (path != "~" && !path.starts_with("~/")) {
    return {};
  }
  const std::string home = tildeFolder();
  if (home.empty()) {
    return {};
  }
  // Only the "~" is cut: with home "/home/u", "~/a" becomes "/home/u/a".
  return home + std::string(path.substr(1));
}

}  // namespace

std::optional<std::string> askPath(Console& console, std::string_view prompt,
                                   const std::function<bool(const std::string&)>& passes) {
  console.printPrompt(prompt);
  return pathThatPasses(console.readPathAnswer(), passes);
}

std::optional<std::string> pathThatPasses(std::string_view typed,
                                          const std::function<bool(const std::string&)>& passes) {
  const std::string answer = pathAsSystemUses(typed);
  if (passes(answer)) {
    return answer;
  }
  const std::string unquoted = withoutDropQuotes(answer);
  const std::string dropped = pathAsSystemUses(unquoted);
  // An answer that stripping left unchanged has already failed the test.
  if (dropped != answer && passes(dropped)) {
    return dropped;
  }
  // Built from the unquoted text, so a quoted "~/a" is expanded too.
  const std::string fromHome = pathAsSystemUses(withHomeFolder(unquoted));
  if (!fromHome.empty() && passes(fromHome)) {
    return fromHome;
  }
  return std::nullopt;
}

std::string withoutDropQuotes(std::string_view answer) {
  const std::size_t kept = answer.find_last_not_of(' ');
  answer = answer.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
  // At least two characters: front() needs one, and a lone quote would pair with itself.
  if (answer.size() >= 2 && answer.front() == answer.back() &&
      (answer.front() == '"' || answer.front() == '\'')) {
    answer = answer.substr(1, answer.size() - 2);
  }
  return std::string(answer);
}

}  // namespace jotfeed
