// A question whose answer is a path: the dump, the incoming picture folder and the two output
// folders. A path dropped on a terminal or console window from a file manager arrives quoted
// and often with a blank after it; such an answer is taken for the path it names. On POSIX a
// leading "~" is the home folder, as in a shell.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace jotfeed {

// Prints `prompt` and reads a path answer (completed by Tab where the console offers it); then
// as pathThatPasses.
std::optional<std::string> askPath(Console& console, std::string_view prompt,
                                   const std::function<bool(const std::string&)>& passes);

// The path `answer` names, in the system's form (pathAsSystemUses), when it passes the
// question's test `passes`: the answer as it is; else, when it does not, the answer without its
// trailing blanks and then without one pair of enclosing quotes ("..." or '...'); else that
// with a leading "~" read as tildeFolder(). nullopt when none passes. An answer that passes as
// typed is never changed.
std::optional<std::string> pathThatPasses(std::string_view answer,
                                          const std::function<bool(const std::string&)>& passes);

// `answer` as a file manager's drop would have made it from a path: without its trailing
// blanks and then without one pair of enclosing quotes, both double or both single.
std::string withoutDropQuotes(std::string_view answer);

}  // namespace jotfeed
