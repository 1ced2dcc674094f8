#include "convert/text_edits.h"

#include <algorithm>

#include "convert/delimited_codes.h"
#include "platform/memory.h"

namespace jotfeed {

ScratchCopy::~ScratchCopy() {
  const std::size_t size = text_.capacity();
  std::string().swap(text_);
  releaseCopiesOf(size);
}

void replaceEveryInPlace(std::string& text, std::string_view old, std::string_view replacement,
                         ScratchCopy& room) {
  std::size_t at = old.empty() ? std::string::npos : text.find(old);
  if (at == std::string::npos) {
    return;
  }
  if (replacement.size() <= old.size()) {
    // The written part never overtakes the part still searched.
    const auto position = [&](std::size_t offset) {
      return text.begin() + static_cast<std::ptrdiff_t>(offset);
    };
    std::size_t write = at;
    std::size_t read = at;
    for (; at != std::string::npos; at = text.find(old, read)) {
      std::copy(position(read), position(at), position(write));
      write += at - read;
      std::copy(replacement.begin(), replacement.end(), position(write));
      write += replacement.size();
      read = at + old.size();
    }
    std::copy(position(read), text.end(), position(write));
    text.resize(write + text.size() - read);
    return;
  }
  std::size_t count = 0;
  for (std::size_t next = at; next != std::string::npos; next = text.find(old, next + old.size())) {
    ++count;
  }
  const std::size_t size = text.size() + count * (replacement.size() - old.size());
  std::string& scratch = room.text();
  if (scratch.capacity() < size) {
    // Let go first: growing would copy into room rounded up to twice the former.
    std::string().swap(scratch);
  }
  scratch.clear();
  scratch.reserve(size);
  std::size_t done = 0;
  for (; at != std::string::npos; at = text.find(old, done)) {
    scratch.append(text, done, at - done);
    scratch.append(replacement);
    done = at + old.size();
  }
  scratch.append(text, done);
  text.swap(scratch);
}

void removeEveryFrom(std::string& text, std::size_t from, std::string_view code) {
  std::size_t write = from;
  std::size_t read = from;
  for (std::size_t at = text.find(code, read); at != std::string::npos;
       at = text.find(code, read)) {
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(read),
              text.begin() + static_cast<std::ptrdiff_t>(at),
              text.begin() + static_cast<std::ptrdiff_t>(write));
    write += at - read;
    read = at + code.size();
  }
  if (read == write) {
    return;
  }
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(read), text.end(),
            text.begin() + static_cast<std::ptrdiff_t>(write));
  text.resize(text.size() - (read - write));
}

void removeDelimitedCodes(std::string& text, std::string_view opener, std::string_view closer,
                          std::size_t closerOffset) {
  // A turn looks at the text from its opener on, which is all the work when a text repeats a
  // few codes. Codes that differ in every copy would make it one look at the text per code:
  // past a budget of work in proportion to the text, an index of the codes does the rest.
  const std::size_t budget = 8 * text.size() + 65536;
  std::size_t spent = 0;
  std::size_t searchFrom = 0;
  for (std::size_t p = text.find(opener, searchFrom); p != std::string::npos;
       p = text.find(opener, searchFrom)) {
    spent += text.size() - p;
    if (spent > budget) {
      removeDelimitedCodesIndexed(text, opener, closer, closerOffset);
      return;
    }
    const std::size_t q = text.find(closer, p + closerOffset);
    if (q == std::string::npos) {
      return;
    }
    const std::string code = text.substr(p, q + closer.size() - p);
    removeEveryFrom(text, p, code);
    // The text before p held no opener and is unchanged; a new one can only reach across the
    // place where the code was cut out.
    searchFrom = p >= opener.size() - 1 ? p - (opener.size() - 1) : 0;
  }
}

}  // namespace jotfeed
