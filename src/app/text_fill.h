// Filling words into lines of a width, for the help texts of both programs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantor {

// `text`'s words (split at blanks) in lines of at most `width` letters, each line ended by a
// line feed; a longer word has a line of its own. Empty for a text without words.
std::string FillLines(std::string_view text, size_t width);

}  // namespace vantor
