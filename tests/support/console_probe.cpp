// Drives the real console for the console tests. Each argument is one call: "key" waits for a
// key, "answer" reads an answer, "path" a path answer; each result is printed in hexadecimal
// ("K=79", "A=6162"), so that an echo of the typed bytes cannot be mistaken for it. "line=HEX" and
// "prompt=HEX" print the bytes given in hexadecimal as a line or a prompt. Exit status 2 after a
// failure.
#include <exception>
#include <string>
#include <string_view>

#include "platform/interruption.h"
#include "platform/posix_console.h"

namespace {

std::string hexText(std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    hex += kDigits[value >> 4];
    hex += kDigits[value & 15];
  }
  return hex;
}

std::string bytesOfHex(std::string_view hex) {
  const auto value = [](char digit) { return digit <= '9' ? digit - '0' : digit - 'a' + 10; };
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes += static_cast<char>(value(hex[at]) * 16 + value(hex[at + 1]));
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  jotfeed::watchForInterruptions();
  jotfeed::PosixConsole console;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string_view call = argv[i];
      if (call.starts_with("line=")) {
        console.printLine(bytesOfHex(call.substr(5)));
      } else if (call.starts_with("prompt=")) {
        console.printPrompt(bytesOfHex(call.substr(7)));
      } else if (call == "key") {
        console.printPrompt("K?");
        console.printLine("K=" + hexText(console.waitForKey()));
      } else if (call == "path") {
        console.printPrompt("P?");
        console.printLine("P=" + hexText(console.readPathAnswer()));
      } else {
        console.printPrompt("A?");
        console.printLine("A=" + hexText(console.readAnswer()));
      }
    }
  } catch (const std::exception&) {
    console.printLine("FAIL");
    return 2;
  }
  return 0;
}
