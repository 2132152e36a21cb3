// The manual pages list what the programs offer: every command of the tool's table with each of
// its usage forms, and every key and pointer action of the viewer's action table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions.h"
#include "app/tool_commands.h"
#include "platform/stream.h"

namespace vantor {
namespace {

// The words of a request line after its name; "double quotes" hold spaces.
std::vector<std::string> RequestArguments(std::string_view rest) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i == rest.size()) break;
    std::string arg;
    if (rest[i] == '"') {
      for (++i; i < rest.size() && rest[i] != '"'; ++i) arg += rest[i];
      ++i;
    } else {
      for (; i < rest.size() && rest[i] != ' '; ++i) arg += rest[i];
    }
    args.push_back(arg);
  }
  return args;
}

// A line of the page as a reader sees it: font requests and escapes resolved.
std::string Plain(std::string_view line) {
  std::string text(line);
  if (line.size() > 1 && line[0] == '.') {
    const size_t space = line.find(' ');
    const std::string name(line.substr(1, space == std::string_view::npos ? space : space - 1));
    const std::vector<std::string> args = space == std::string_view::npos
                                              ? std::vector<std::string>{}
                                              : RequestArguments(line.substr(space + 1));
    // .B and .I set their words in one font; .BR, .IR and the like alternate two fonts and
    // join their words without spaces.
    const bool alternating =
        name.size() == 2 && std::string_view("BIR").find(name[0]) != std::string_view::npos;
    text.clear();
    for (size_t k = 0; k < args.size(); ++k) {
      if (k > 0 && !alternating) text += ' ';
      text += args[k];
    }
  }
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char e = text[++i];
    if (e == 'f') {
      if (i + 1 < text.size() && text[i + 1] == '(') i += 2;  // \f(XY
      ++i;                                                    // \fX
    } else if (e == '-') {
      out += '-';
    } else if (e == 'e') {
      out += '\\';
    } else if (e == ' ') {
      out += ' ';
    } else if (e != '&') {
      out += '\\';
      out += e;
    }
  }
  return out;
}

// One item of a section: the tag lines of a .TP (and of the .TQ after it), then its text.
struct TItem {
  std::vector<std::string> tags;
  std::string text;
};

// The items of every section of the page, by the section's name.
std::map<std::string, std::vector<TItem>> PageItems(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
  const std::string page(bytes.begin(), bytes.end());
  std::map<std::string, std::vector<TItem>> sections;
  std::string section;
  bool tagNext = false;
  size_t from = 0;
  while (from < page.size()) {
    size_t end = page.find('\n', from);
    if (end == std::string::npos) end = page.size();
    const std::string_view line(page.data() + from, end - from);
    from = end + 1;
    if (line.starts_with(".SH")) {
      section = Plain(line);
      tagNext = false;
    } else if (line == ".TP" || line == ".TQ") {
      if (line == ".TP") sections[section].emplace_back();
      tagNext = true;
    } else if (line.starts_with(".\\\"") || sections[section].empty()) {
      continue;
    } else if (tagNext) {
      sections[section].back().tags.push_back(Plain(line));
      tagNext = false;
    } else if (line != ".PP" && line != ".br") {
      sections[section].back().text += Plain(line) + "\n";
    }
  }
  return sections;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t end = std::min(text.find('\n', from), text.size());
    lines.emplace_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

std::string FirstWord(std::string_view text) {
  return std::string(text.substr(0, text.find(' ')));
}

TEST(ManualPages, TheToolsPageHasEveryCommandWithEachOfItsUsageForms) {
  const auto sections = PageItems(VANTOR_SOURCE_DIR "/man/vantor-tool.1");
  ASSERT_TRUE(sections.count("COMMANDS"));
  const std::vector<TItem>& items = sections.at("COMMANDS");
  for (const TToolCommand& command : ToolCommands()) {
    const std::string name(command.name);
    const auto item = std::find_if(items.begin(), items.end(), [&](const TItem& i) {
      return !i.tags.empty() && FirstWord(i.tags[0]) == name;
    });
    if (item == items.end()) {
      ADD_FAILURE() << "vantor-tool.1 has no item for the command " << name;
      continue;
    }
    for (const std::string& usage : Lines(command.usage)) {
      const bool listed =
          std::find(item->tags.begin(), item->tags.end(), usage) != item->tags.end();
      EXPECT_TRUE(listed) << "the item of " << name << " in vantor-tool.1 lacks the usage line\n  "
                          << usage;
    }
    EXPECT_FALSE(item->text.empty()) << name << " is not explained";
  }
  // Nothing is described that the tool does not have.
  for (const TItem& item : items) {
    ASSERT_FALSE(item.tags.empty());
    const std::string word = FirstWord(item.tags[0]);
    EXPECT_TRUE(FindToolCommand(word) || word == "help" || word == "--help" || word == "--version")
        << "vantor-tool.1 describes '" << word << "', which the tool does not have";
  }
}

TEST(ManualPages, TheViewersPageHasEveryKeyAndPointerActionOfTheHelpPanel) {
  const auto sections = PageItems(VANTOR_SOURCE_DIR "/man/vantor-viewer.1");
  ASSERT_TRUE(sections.count("KEYS AND POINTER"));
  const std::vector<TItem>& items = sections.at("KEYS AND POINTER");
  std::vector<std::string> tags;
  for (const TItem& item : items) {
    ASSERT_EQ(item.tags.size(), 1u);
    EXPECT_FALSE(item.text.empty()) << item.tags[0] << " is not explained";
    tags.push_back(item.tags[0]);
  }
  std::vector<std::string> actions;
  for (const THelpLine& line : HelpLines()) actions.emplace_back(line.action);
  // The same actions in the same order: one that is missing, and one that is no longer there.
  EXPECT_EQ(tags, actions);
}

// The section is the action table's, as ManualKeys prints it, byte for byte: a key added,
// dropped or described anew in the table shows here until the page says the same.
TEST(ManualPages, TheViewersKeySectionIsPrintedFromTheActionTable) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(VANTOR_SOURCE_DIR "/man/vantor-viewer.1", bytes));
  const std::string page(bytes.begin(), bytes.end());
  const std::string heading = ".SH KEYS AND POINTER\n";
  const size_t from = page.find(heading);
  ASSERT_NE(from, std::string::npos);
  const size_t begin = from + heading.size();
  const size_t end = page.find("\n.SH ", begin);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(page.substr(begin, end + 1 - begin), ManualKeys())
      << "man/vantor-viewer.1's KEYS AND POINTER section should read:\n"
      << ManualKeys();
}

}  // namespace
}  // namespace vantor
