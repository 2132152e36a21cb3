/*
 * Breaks a text into lines in one greedy pass: a word joins the current line while it fits, else
 * it starts the next.
 */
#include "app/text_fill.h"

namespace vantor {

std::string FillLines(std::string_view text, size_t width) {
  std::string out;
  size_t lineLength = 0;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find(' ', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(from, end - from);
    from = end + 1;
    if (word.empty()) continue;
    // The 1 is the blank before the word: at width 10, "hello" takes "worl" (5 + 1 + 4) but not
    // "world".
    if (lineLength > 0 && lineLength + 1 + word.size() > width) {
      out += '\n';
      lineLength = 0;
    }
    if (lineLength > 0) {
      out += ' ';
      ++lineLength;
    }
    out += word;
    lineLength += word.size();
  }
  if (lineLength > 0) out += '\n';
  return out;
}

}  // namespace vantor
