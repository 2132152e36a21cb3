// The words for what the readers found: the viewer's boxes say what they have always said,
// the tool says it in its own lines.
#pragma once

#include <string>

#include "formats/load_issue.h"
#include "platform/input.h"

namespace vantor {

// The text of the viewer's box for the issue.
std::string IssueBoxText(const TLoadIssue& issue);

// What is wrong in plain words, for a line "vantor-tool: <file>: <words>".
std::string IssueWords(const TLoadIssue& issue);

// One box per issue, in order, each captioned `caption` (TDialogs::NotifyIssue, with the
// tool's words beside the box's).
void ShowIssues(TDialogs& dialogs, const std::string& caption, const TLoadIssues& issues);

}  // namespace vantor
