#include "app/tool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/tool_commands.h"
#include "platform/path.h"

namespace vantor {

namespace {

struct TCommand {
  std::string_view name;
  int (*run)(const TToolContext&);
};

constexpr TCommand kCommands[] = {
    {"render", CmdRender},   {"info", CmdInfo},          {"actors", CmdActors},
    {"list", CmdList},       {"extract", CmdExtract},    {"scan", CmdScan},
    {"sprites", CmdSprites}, {"browse", CmdBrowse},      {"decode", CmdDecode},
    {"rle", CmdRle},         {"picture", CmdPicture},    {"pics-index", CmdPicsIndex},
    {"planes", CmdPlanes},   {"make-demo", CmdMakeDemo}, {"make-objects", CmdMakeObjects},
};

constexpr const char* kHelp =
    "usage: vantor-tool COMMAND [ARGS]\n"
    "\n"
    "  render LEVEL OUT.png [--zoom 1..4] [--mode 0..2] [--view COL,ROW]\n"
    "  render LEVEL OUT.png --whole [--mode 0..2]\n"
    "  info LEVEL                      the level report\n"
    "  actors FOLDER OUTDIR            dump the actor image table\n"
    "  list ARCHIVE                    name, offset and size of every entry\n"
    "  extract ARCHIVE DIR             extract every entry into DIR\n"
    "  scan TYPE [FOLDER]              where actor TYPE is placed in the extracted levels\n"
    "  sprites GRAPHICS INFO DIR       export every frame as Pix_<row>_<frame>.png\n"
    "  browse GRAPHICS INFO            the interactive sprite browser\n"
    "  decode FILE OUT.png --flags F [--width W] [--height H] [--start S]\n"
    "  rle pack|unpack IN OUT\n"
    "  rle unpack-bytes|unpack-words|unpack-word-stream IN OUT FLAG\n"
    "  picture pic|paged|rle-paged|interlaced4 IN OUT.png [W H]\n"
    "  picture sequential IN OUT.png FLAGS W H S D\n"
    "  picture four IN OUT.png FLAGS W H S\n"
    "  pics-index FILE\n"
    "  planes IN.png                   write SHADOW_END.RAW in the current folder\n"
    "  make-demo DIR                   write a demo game folder\n"
    "  --help | --version\n";

}  // namespace

int UsageError(const std::string& message) {
  std::fprintf(stderr, "vantor-tool: %s\n(see vantor-tool --help)\n", message.c_str());
  return 2;
}

int InputError(const std::string& message) {
  std::fprintf(stderr, "vantor-tool: %s\n", message.c_str());
  return 1;
}

bool ParseInt(const std::string& text, long long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  value = hex ? std::strtoll(text.c_str() + 2, &end, 16) : std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0' && end != text.c_str() + (hex ? 2 : 0);
}

int RunTool(const std::vector<std::string>& args, TWindowFactory makeWindows) {
  if (args.size() < 2) return UsageError("no command given");
  const std::string& name = args[1];
  if (name == "--help" || name == "-h") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("vantor-tool %s\n", VANTOR_VERSION);
    return 0;
  }
  for (const TCommand& command : kCommands) {
    if (command.name == name) {
      TToolContext ctx{std::vector<std::string>(args.begin() + 2, args.end()), ProgramFolder(),
                       std::move(makeWindows)};
      return command.run(ctx);
    }
  }
  return UsageError("unknown command '" + name + "'");
}

}  // namespace vantor
