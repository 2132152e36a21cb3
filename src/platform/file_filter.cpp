/*
 * Parses a dialog filter by splitting on ";", then the first ":", then ",", and builds case-blind
 * shell patterns from single extensions.
 */
#include "platform/file_filter.h"

namespace vantor {

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // The "<=" gives one last empty piece after a trailing separator: "a," yields "a" and "", and
  // empty text yields one empty piece.
  while (start <= text.size()) {
    const size_t end = text.find(separator, start);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    pieces.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return pieces;
}

}  // namespace

std::vector<TFileFilterGroup> ParseFileFilter(std::string_view filter) {
  std::vector<TFileFilterGroup> groups;
  for (const std::string_view group : Split(filter, ';')) {
    if (group.empty()) continue;
    const size_t colon = group.find(':');
    TFileFilterGroup g;
    g.label = std::string(group.substr(0, colon));
    bool everything = colon == std::string_view::npos;
    if (!everything) {
      for (const std::string_view ext : Split(group.substr(colon + 1), ',')) {
        if (ext == "*") everything = true;
        if (!ext.empty()) g.extensions.emplace_back(ext);
      }
      if (g.extensions.empty()) everything = true;
    }
    // A "*" wins over named extensions: "All:txt,*" ends with an empty list, as do "All" and
    // "All:".
    if (everything) g.extensions.clear();
    groups.push_back(std::move(g));
  }
  return groups;
}

std::string ExtensionPattern(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // Letters differ between the two forms and become a pair, while digits do not: "m4" gives
    // "*.[mM]4".
    if (lower != upper) {
      pattern += {'[', lower, upper, ']'};
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      // A one-character bracket makes the character literal, so "*" becomes "[*]".
      pattern += {'[', c, ']'};
    } else {
      pattern += c;
    }
  }
  return pattern;
}

}  // namespace vantor
