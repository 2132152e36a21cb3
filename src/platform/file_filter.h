// The filter string of the open-file dialog: "Label:EXT,EXT;Label:EXT", groups in the order
// the dialog offers them, extensions without dots, matched without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

struct TFileFilterGroup {
  std::string label;
  // Empty: the group shows every file.
  std::vector<std::string> extensions;
  bool operator==(const TFileFilterGroup&) const = default;
};

// The groups in order. Empty groups and empty extensions are skipped; a group without ":"
// is a label that shows every file, and so is an extension "*".
std::vector<TFileFilterGroup> ParseFileFilter(std::string_view filter);

// A shell pattern for names ending in "." and `extension`, ASCII letters matching in either
// case and pattern characters taken literally: "Mni" gives "*.[mM][nN][iI]".
std::string ExtensionPattern(std::string_view extension);

}  // namespace vantor
