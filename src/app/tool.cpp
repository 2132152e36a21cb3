/*
 * Holds the command table of vantor-tool and the code between the argument list and the exit
 * status. RunTool answers the help and version words itself, looks any other first word up in the
 * table, puts the remaining words into a context and passes it to RunToolCommand, which calls the
 * entry's function and turns an escaping exception into status 1. The help texts, the usage errors
 * and the lookup all read the same table, so they cannot disagree about a command. The reporting
 * functions print their message and, PrintIssues apart, return the matching exit status, so a
 * command can end with a single return of one of them.
 */
#include "app/tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string_view>

#include "app/load_issues.h"
#include "app/text_fill.h"
#include "app/tool_commands.h"
#include "app/version.h"
#include "formats/game_folder.h"
#include "platform/path.h"

namespace vantor {

namespace {

// Each command's usage, summary and help. A help paragraph says what the command reads,
// writes and prints, and gives the unit of every option and number it takes.
constexpr TToolCommand kCommands[] = {
    {"render",
     "render LEVEL OUT.png [--size W,H] [--zoom Z] [--mode 0..2] [--view COL,ROW] [VIEW...] "
     "[OVERLAY...]\n"
     "render LEVEL OUT.png --whole [--mode 0..2] [VIEW...] [OVERLAY...]",
     "the viewer's frame of a level as PNG",
     "Draws the frame the viewer shows for the level map LEVEL and writes it to OUT.png. "
     "--size is the window's size in pixels (default 640,480; 160,120 to 4096,4096); --zoom is "
     "the magnification, one of 1/8, 1/4, 1/2, 1, 2, 3 and 4 (default 1; F5 to F8 choose 1 to "
     "4, - and + step through them all); --mode is the "
     "display mode Tab cycles (0 actors as sprites, the default, 1 as type numbers, 2 as "
     "placeholder cells); --view is the view origin as the column and row, in cells of 8 x 8 "
     "pixels, of the top-left visible cell (default 0,0), clamped as the viewer clamps it. "
     "--whole draws the whole map at zoom 1 instead, MapWidth x 8 by MapHeight x 8 pixels. "
     "Each VIEW is one of: --backdrop the level's backdrop behind the map, as the key B draws "
     "it: repeated, and "
     "scrolled at half the map's speed from the view origin where the level's header says so "
     "(never with --whole), with solid tiles 0 to 9 left out; a backdrop file that is missing "
     "or too short leaves the clear colour; --attributes the marks of the tile attributes of "
     "TILEATTR.MNI over the level and its actors, as the key A draws them; without that file "
     "it is an error. "
     "Each OVERLAY, drawn over the level as the viewer draws it, is one of: --inspect X,Y the "
     "inspector line (the key I) for map cell X,Y, or --inspect none for the pointer outside "
     "the window; --highlight TYPE (0 to 65535) a frame around every actor of that type and "
     "its count, as a click on one of them gives; --grid the grid lines and the map's border "
     "(G); --keys the help panel (H), or --keys-page N its page N (from 1; the last when there "
     "are fewer) where the window is too small for it whole; --folder-end first|last the "
     "notice that PageUp or PageDown found no level further on, said in the band of --inspect "
     "or --highlight (without them the viewer says it in its caption). The "
     "graphics files are read from LEVEL's folder and objects.png from the program's folder "
     "(or, installed, from ../share/vantor beside it); the loader's messages go to standard "
     "error.",
     CmdRender},
    {"info", "info LEVEL", "the level report",
     "Prints the report the viewer shows on F1 for the level map LEVEL on standard output, then "
     "one line feed. The loader's messages go to standard error.",
     CmdInfo},
    {"at", "at LEVEL X Y", "what one cell holds",
     "Prints what cell X Y (column and row, in cells of 8 x 8 pixels from 0) of the level map "
     "LEVEL holds, one item a line: 'cell X Y'; 'word 0xWWWW', the cell word in hexadecimal; "
     "'tile solid F', 'tile masked F' or 'tile none', with the frame of the tile sheet; "
     "when the cell holds a tile, 'attr NAMES', the bits TILEATTR.MNI sets for it by name in "
     "bit order (floor, ceiling, wall-left, wall-right, slippery, front, slope, cling), 'attr "
     "none' when it sets none and 'attr unknown' when the game folder has no TILEATTR.MNI; "
     "'backdrop NAME', the backdrop file the level's header names, 'backdrop NAME not found' "
     "when the game folder lacks it or it is too short, or 'backdrop none' for a number the "
     "backdrop table has no name for; "
     "'actor T X Y' for each actor placed on the cell; then 'over T X Y' for each other actor "
     "whose picture in display mode 0 (its own image, else its placeholder cell) has a pixel "
     "drawn inside the cell at zoom 1; actors of type 304 and above count only where they are "
     "placed. Actors are listed in file order. The graphics files are read from LEVEL's "
     "folder, as render reads them. A cell outside the map is an error.",
     CmdAt},
    {"census", "census LEVEL", "the actor types a level places",
     "Prints one line per actor type that the level map LEVEL places, in ascending order: the "
     "type, the number of actors of that type and the first placement in file order as "
     "COLUMN,ROW in cells, tab-separated; then 'total' and the number of actors.",
     CmdCensus},
    {"actors", "actors FOLDER OUTDIR", "dump the actor image table",
     "Builds the actor image table from the graphics files in FOLDER, a folder or an archive "
     "(TILES.MNI, FONTS.MNI, "
     "ACTORS.MNI with ACTRINFO.MNI, PLAYERS.MNI with PLYRINFO.MNI) and writes into OUTDIR, "
     "made if needed, one RGBA PNG slot_NNN.png per filled slot (NNN the actor type, three "
     "digits) and manifest.tsv: per filled slot one line of slot, width, height, handle x and "
     "handle y, tab-separated, sizes and handles in pixels. FOLDER must hold at least one of "
     "the actor info files.",
     CmdActors},
    {"list", "list ARCHIVE", "name, offset and size of every entry",
     "Reads the directory of the packed archive ARCHIVE (STN or VOL) and prints one line per "
     "entry that extraction would write: its name, offset and size, tab-separated, offset and "
     "size in bytes. A file whose directory is not an archive's (a first offset that is not a "
     "positive multiple of 20 within the file, a name that is not printable ASCII, data "
     "outside the file) is refused as not an archive.",
     CmdList},
    {"extract", "extract ARCHIVE DIR", "extract every entry into DIR",
     "Writes every entry of the packed archive ARCHIVE into the folder DIR, made if needed, "
     "under its name and without asking; files of the same name are overwritten. Entries that "
     "cannot be written are counted on standard error and the exit status is 1. A file that "
     "list refuses as not an archive is refused the same way, and nothing is written.",
     CmdExtract},
    {"archive",
     "archive create OUT FILE...\n"
     "archive put ARCHIVE FILE...\n"
     "archive remove ARCHIVE NAME...\n"
     "archive rename ARCHIVE OLD NEW",
     "write archives the game reads",
     "create writes the new archive OUT of the FILEs in the order given, each under its file "
     "name in upper case. put replaces the entry of each FILE's name (ignoring case) where it "
     "stands, or appends the FILE after the last entry when the archive has none of that name. "
     "remove takes the entries NAME out, rename gives the entry OLD the name NEW (in upper "
     "case). Every archive they write is laid out as the game's own: 20-byte directory slots, "
     "as many as the archive had (200 for create), the entries in directory order followed by "
     "the slot that holds their count as its name, the other slots zero, and the data back to "
     "back from the end of the directory. So create of an archive's extracted files in the "
     "order list gives them rebuilds it byte for byte, and put of an unchanged file changes no "
     "byte. The whole new archive is written to a temporary file in the archive's folder and "
     "renamed over the old one. Refused with one line, the archive left as it was: a name that "
     "cannot be an entry's (empty, longer than 12 bytes, not printable ASCII, with /, \\ or :, "
     "dots only), a name given twice, a FILE or an entry that is not there, a directory with "
     "no slot left for the entries and the count ('is full (N slots)'), an entry whose data "
     "lie outside the archive, and a folder that cannot be written. A FILE may itself be a "
     "path through an archive.",
     CmdArchive,
     "vantor-tool archive put game/GAME.VOL work/A1.MNI\n"
     "vantor-tool archive rename game/GAME.VOL A1.MNI A12.MNI"},
    {"ls", "ls PATH", "every name a game folder or an archive resolves",
     "Prints one line for every name that the folder or archive PATH resolves, as the game's "
     "files are looked up: NAME, SIZE in bytes and SOURCE, tab-separated, SOURCE being . for a "
     "loose file or the file name of the archive that holds the entry. A name is looked up as "
     "the loose file of the folder (the exact name, else the one equal to it ignoring case), "
     "else as the entry of that name in the folder's archives, the STN archives before the "
     "VOL ones and each in name order ignoring case, the first match winning. The lines come "
     "in name order ignoring case, and a name that an earlier source holds is left out. Names "
     "are escaped as list escapes them.",
     CmdLs},
    {"scan", "scan TYPE [FOLDER]", "where actor TYPE is placed in the extracted levels",
     "Loads the levels A1.MNI to A11.MNI, B1 to B11, C1 to C11 and BONUS1 to BONUS11 from "
     "FOLDER, a folder or an archive (default: the folder extracted in the program's folder), "
     "each episode up to its "
     "first level that does not load, and prints one line for every placement of the actor "
     "type TYPE (a decimal or 0x-hexadecimal number) with the level and the position in cells. "
     "The loader's messages go to standard error.",
     CmdScan},
    {"sprites", "sprites GRAPHICS INFO DIR", "export every frame as Pix_<row>_<frame>.png",
     "Reads the actor info file INFO (ACTRINFO.MNI or PLYRINFO.MNI) and writes every frame it "
     "describes, decoded from the planar graphics file GRAPHICS (ACTORS.MNI or PLAYERS.MNI), "
     "as the RGBA PNG file Pix_<row>_<frame>.png into DIR, made if needed; row and frame count "
     "from 0. Frames that lie outside GRAPHICS are named on standard error and left out.",
     CmdSprites},
    {"graphics",
     "graphics export GAME OUTDIR\n"
     "graphics import INDIR GAME",
     "every picture of the game as PNG, and back",
     "export writes every graphics file of GAME (a game folder, its loose files before its "
     "archives' entries, or an archive) as pictures into the folder OUTDIR, made if needed: "
     "solid.png (TILES.MNI), masked.png (MASKTILE.MNI) and font.png "
     "(FONTS.MNI) as sheets of 8 x 8-pixel cells, 40 a row, cell k at x = 8 (k mod 40), "
     "y = 8 (k div 40) (the sheets tmx export writes); BDNAME.png, 320 x 144 pixels, for each "
     "backdrop BD*.MNI; and for every frame record of ACTRINFO.MNI and PLYRINFO.MNI the "
     "picture actors/RRR-FF.png or players/RRR-FF.png (row and frame from 0, 3 and 2 digits), "
     "8 x width by 8 x height pixels, records of one offset and size sharing one picture. "
     "Every picture is an 8-bit palette PNG: index c (0 to 15) is colour c, and in pictures "
     "with a mask index 16 + c is colour c transparent, so the colour under a mask is kept. "
     "graphics.json beside them records which file each sheet holds and, for each actor "
     "info file, its rows and their frame records (height, width, offset) in file order with "
     "the picture of each. A file that already holds the same bytes is left as it is; frames "
     "that have no picture (empty, or outside the graphics file) are named on standard "
     "error. import reads the pictures named in INDIR/graphics.json (palette, RGBA or grey "
     "PNGs; a pixel of alpha 128 or more must be one of the 16 colours, one below is "
     "transparent and keeps the number of its colour, or 0) and rebuilds each graphics file "
     "of GAME, writing only the files whose bytes change, each through a temporary file and "
     "a rename (a file in an archive is put into the archive). A frame picture of its recorded "
     "size is written back at its offset and "
     "every other byte stays; one of another size (a multiple of 8 pixels both ways) changes "
     "the record's width and height, and its graphics file is then laid out anew: frames in "
     "the order of the records, none across a boundary of the 65535-byte blocks, offsets as "
     "the reader counts them; the new records are written to INDIR/graphics.json too. A "
     "colour outside the 16, a transparent pixel in a picture without a mask, a sheet of the "
     "wrong size, a missing picture or a graphics.json that does not fit GAME is refused "
     "with one line naming the file (and the pixel), and nothing is written.",
     CmdGraphics,
     "vantor-tool graphics export game work\n"
     "(edit work/solid.png in an image editor and save it)\n"
     "vantor-tool graphics import work game"},
    {"browse", "browse GRAPHICS INFO", "the interactive sprite browser",
     "Opens the sprite browser in a window (it needs a display) on the planar graphics file "
     "GRAPHICS and its actor info file INFO: Up and Down step through the rows, Left and Right "
     "through the frames of a row, Escape or the close box ends it. Nothing is written.",
     CmdBrowse},
    {"decode", "decode FILE OUT.png --flags F [--width W] [--height H] [--start S]",
     "decode planar graphics into a PNG",
     "Decodes the game's row-interleaved planar graphics from FILE and writes the picture to "
     "OUT.png (RGBA). --flags (0 to 255) is the sum of 1 (a mask byte leads every group of 8 "
     "pixels), 2 (the mask is inverted: opaque where its bit is 0) and 4 (every pixel opaque); "
     "--width is the width in groups of 8 pixels, so W 2 gives 16 pixels (default 1); "
     "--height is the height in pixel rows (default: every whole row from the start to the "
     "end of FILE); --start is the byte offset in FILE of the first group (default 0). Numbers "
     "are decimal or 0x-hexadecimal.",
     CmdDecode},
    {"rle",
     "rle pack|unpack IN OUT\n"
     "rle unpack-bytes|unpack-words|unpack-word-stream IN OUT FLAG",
     "run-length coded files",
     "pack codes the file IN in packet coding into OUT (the decoded length in bytes first, "
     "as a 32-bit number); unpack decodes such a file. unpack-bytes decodes flag-byte coding, "
     "with FLAG the marker byte (0 to 255); unpack-words and unpack-word-stream decode "
     "flag-word coding, with FLAG the marker word (0 to 65535): unpack-words as the stream "
     "reader delivers it (a run count of 0 stands for 65536 words), unpack-word-stream as the "
     "file decoder writes it (a run count of 0 writes nothing). OUT gets the decoded bytes; a "
     "file that ends before its stated length is an error, and what was decoded is kept.",
     CmdRle},
    {"picture",
     "picture pic|paged|rle-paged|interlaced4 IN OUT.png [W H]\n"
     "picture sequential IN OUT.png FLAGS W H S D\n"
     "picture four IN OUT.png FLAGS W H S",
     "convert a planar picture into a PNG",
     "Converts the planar picture IN into OUT.png (RGBA). pic reads a PIC file (its size is in "
     "the file); paged reads four planes 8192 bytes apart, rle-paged the same inside a "
     "run-length coded file, interlaced4 a 4-colour picture with the even rows first; W is the "
     "width in bytes of one plane row (8 pixels a byte, 4 for 4-colour data; default 40, 80 "
     "for interlaced4) and H the height in rows (default 200). sequential reads the planes one "
     "after another from byte offset S, D bytes apart (-1 for S: from the start; -1 for D: the "
     "file's size over the number of planes); four reads 4-colour data from byte offset S. "
     "FLAGS (0 to 255) is the sum of 1 (a mask plane is stored), 2 (the mask is inverted) and "
     "4 (every pixel opaque).",
     CmdPicture},
    {"pics-index", "pics-index FILE", "the index of a picture container",
     "Reads the index of the picture container FILE and prints it on standard output: one "
     "NAME=VALUE line per header field (starts and plane starts in bytes), then one line per "
     "image and per sprite with its number, width and height as stored (for an image, bytes "
     "of one plane row and rows), offsets in bytes and its name as hexadecimal bytes.",
     CmdPicsIndex},
    {"planes", "planes IN.png", "a 16-colour picture to planes",
     "Reads the 16-colour picture IN.png, whose width must be a multiple of 8 pixels, and "
     "writes its four colour planes one after another (width / 8 x height bytes each) to "
     "SHADOW_END.RAW in the current folder.",
     CmdPlanes},
    {"make-demo", "make-demo DIR", "write a demo game folder",
     "Writes a complete demo game into the folder DIR, made if needed: levels, their graphics "
     "and actor info files, and an archive. Files of the same names are overwritten.",
     CmdMakeDemo},
    {"make-objects", "make-objects OUT.png", "write the actor placeholder sheet",
     "Writes the actor placeholder sheet, one cell of 8 x 8 pixels per actor type (304 in "
     "all), as the PNG file OUT.png; the viewer reads it as objects.png beside the program "
     "or in ../share/vantor beside the program's folder.",
     CmdMakeObjects},
    {"make-icon", "make-icon OUT.png|OUT.svg", "write the program's icon",
     "Writes the program's icon, a picture of 16 x 16 cells: as a scalable SVG document when "
     "OUT ends in .svg (in any case), else as a PNG file of 48 x 48 pixels. The viewer's window "
     "takes its icon from icon.png beside the program or in ../share/vantor beside the "
     "program's folder.",
     CmdMakeIcon},
    {"tmx",
     "tmx export LEVEL OUT.tmx\n"
     "tmx import IN.tmx|IN.tmj|IN.json OUT.MNI [--force]",
     "a level as a Tiled map, and back",
     "export writes the level map LEVEL as the Tiled map OUT.tmx (tiles of 8 x 8 pixels, one "
     "per cell): the tile layers solid and masked, the object layer actors (one object per "
     "actor, in file order, its type in the int property actor), the header as editable map "
     "properties (Backdrop, the backdrop's number 0 to 31; the bools Rain, BackdropScrollX "
     "and BackdropScrollY; Music, the music's number 0 to 31; AnimationType, 0 to 7), and in "
     "further map properties whatever the layers cannot show, so that nothing is lost. Beside "
     "OUT.tmx it writes the tilesets, each named by its kind and a short hash of its content: "
     "solid-HASH.tsx, masked-HASH.tsx and placeholders-HASH.tsx with a PNG each, and "
     "actors-HASH.tsx with one picture per actor type in the folder actors-HASH. Exports of "
     "one game share their tilesets and those of different games never overwrite each other, "
     "so maps of several games can share a folder; a tileset file that already holds the same "
     "bytes is left as it is. The graphics files are read from LEVEL's folder and objects.png "
     "as render reads it. OUT.tmx may not be LEVEL itself. import reads a Tiled map (TMX with "
     "CSV or base64 layer data, uncompressed or zlib, gzip or zstd compressed, or Tiled's "
     "JSON; tilesets embedded or in their files) and writes the level OUT.MNI: the cells from "
     "the two tile layers, the actors from the objects in their order at the nearest cell, "
     "the header and the rest from the map properties. A map that a level cannot hold (a "
     "flipped tile, a tile of another tileset, a cell painted in both layers, a missing layer "
     "or header property, a bit of the header given twice, an actor whose actor property "
     "differs from the picture it shows, an actors tileset whose picture sizes or handles are "
     "not those the map was exported with, a size or an actor count the level format cannot "
     "store) is refused with one line naming the layer and the cell or object, the property "
     "or the tileset, and nothing is written; pictures edited in an image editor are no "
     "change. The level is written anyway, with one warning line each, for an actor outside "
     "the map (levels hold such actors) and for a word no tile shows whose cell was "
     "repainted (the cell keeps what was painted). A map of an earlier export, with the "
     "header bytes whole in Backdrop and Music and read-only properties beside them, still "
     "imports; an edited read-only property is refused. OUT.MNI may be neither the map nor one of "
     "its tileset files, and must end in .MNI (in any case) unless --force is given.",
     CmdTmx,
     "vantor-tool tmx export game/A1.MNI work/A1.tmx\n"
     "tiled work/A1.tmx                      (edit the map, save it)\n"
     "vantor-tool tmx import work/A1.tmx game/A1.MNI"},
};

// Unlike the usages in the table, this line already carries "usage: " and the program's name, so
// it is printed as it stands and must not go through UsageLines.
constexpr std::string_view kToolUsage = "usage: vantor-tool COMMAND [ARGS]";

// Each line of `lines` after a prefix, `first` before the first line and `others` before the
// rest, each ended by a line feed.
std::string PrefixedLines(std::string_view lines, std::string_view first, std::string_view others) {
  // Builds the text line by line, cutting each line off the front of `lines`. With the two usages
  // of rle and the prefixes of UsageLines, the result is "usage: vantor-tool rle pack|unpack IN
  // OUT" and below it the unpack-bytes line, indented by seven spaces. Empty `lines` give an empty
  // text, without even a prefix.
  std::string text;
  std::string_view prefix = first;
  // The loop stops once nothing is left, so a line feed at the very end of `lines` adds no extra
  // line, while an empty line in the middle is kept as a prefix on its own.
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    text += prefix;
    // On the last line `end` is npos, and substr then takes everything that remains.
    text += lines.substr(0, end);
    text += '\n';
    // From the second line on the other prefix applies; setting it on every pass is harmless and
    // saves a first-line flag.
    prefix = others;
    // The npos case has to be told apart: npos + 1 wraps round to 0, so substr would return the
    // same line again and the loop would never end. When the line feed is the last character, end
    // + 1 equals the size, which substr accepts and answers with an empty view.
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
  }
  return text;
}

// The usage lines of a command, the first after "usage: ", the others aligned below it.
std::string UsageLines(const TToolCommand& command) {
  // Both prefixes are 19 characters long, seven spaces standing in for "usage: ", which is what
  // lines the commands up. Change one and the other must change with it.
  return PrefixedLines(command.usage, "usage: vantor-tool ", "       vantor-tool ");
}

// RunTool asks this of the first word and then, as the predicate of any_of, of every word after
// the command. The match is exact; the bare word help is not one of these and is handled on its
// own, because it may take a command's name.
bool IsHelpWord(std::string_view word) {
  return word == "--help" || word == "-h";
}

// Writes the text by its size rather than as a C string or a format, so percent signs in it have
// no special meaning.
int PrintTo(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  // stdio may hold the text in its buffer, so a full disk or a closed pipe can show up only when
  // it is flushed. Flushing here lets that failure become exit status 1; left to the end of the
  // program it would go unnoticed.
  return std::fflush(stream) == 0 ? 0 : 1;
}

// Shared by RunTool and RunHelp, so that "vantor-tool foo" and "vantor-tool help foo" give the
// same message and the same usage status, 2. The name is whatever was typed, so it goes through
// EscapedName before it is printed.
int UnknownCommand(const std::string& name) {
  std::fprintf(stderr, "vantor-tool: unknown command '%s'\n(vantor-tool --help lists them)\n",
               EscapedName(name).c_str());
  return 2;
}

// help [COMMAND]
int RunHelp(const std::vector<std::string>& words) {
  // help without a word prints the same list as --help.
  if (words.empty()) return PrintOut(ToolHelp());
  // A command is one word in the table and its subcommands share one help text, so "help tmx" is
  // answered while "help tmx export" is a usage error.
  if (words.size() > 1) {
    // The usage is spelled out here because help has no entry in the command table, which is where
    // UsageError would look for its usage lines.
    std::fputs("vantor-tool: help: takes at most one COMMAND\nusage: vantor-tool help [COMMAND]\n",
               stderr);
    return 2;
  }
  // The pointer leads into the static table, so there is nothing to free; null means that no
  // command has this name.
  const TToolCommand* command = FindToolCommand(words[0]);
  if (!command) return UnknownCommand(words[0]);
  return PrintOut(CommandHelp(*command));
}

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run. Its order is the
// order in which ToolHelp lists the commands.
std::span<const TToolCommand> ToolCommands() {
  return kCommands;
}

// Compares names exactly, case included, and returns the first match, so each name in the table
// has to be unique or the later entry could not be reached. The result is null for an unknown name
// and also for an empty one, since no entry has an empty name; UsageError relies on that. The
// words help, --help and --version are not found here either.
const TToolCommand* FindToolCommand(std::string_view name) {
  for (const TToolCommand& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Puts a command's help together from its table entry: the usage lines, an empty line, the help
// paragraph and, where there is one, the example. The usage and the example keep the line breaks
// written in the table; the help paragraph has none there and gets its lines from FillLines.
std::string CommandHelp(const TToolCommand& command) {
  std::string text = UsageLines(command) + "\n" + FillLines(command.help, 79);
  // Most entries leave the example out, and for those the heading must be left out too. The ones
  // that have it, such as tmx, show several command lines, each indented by two spaces.
  if (!command.example.empty()) {
    text += "\nFor example:\n" + PrefixedLines(command.example, "  ", "  ");
  }
  return text;
}

// Lists every command from the table, so a new entry appears here without further work. Each one
// gives its usage lines indented by two spaces and its summary by six: info becomes "  info LEVEL"
// followed by "      the level report".
std::string ToolHelp() {
  std::string text = std::string(kToolUsage) + "\n\n";
  for (const TToolCommand& command : kCommands) {
    text += PrefixedLines(command.usage, "  ", "  ");
    text += "      ";
    text += command.summary;
    text += '\n';
  }
  // These words are handled by RunTool and not by the table, so their lines are written by hand
  // and have to be kept in step with RunTool. The exit statuses named at the end are the ones the
  // reporting functions in this file return: 1 from InputError and Failure, 2 from UsageError and
  // UnknownCommand.
  text +=
      "  help [COMMAND]\n"
      "      this list, or one command's usage and what its options mean\n"
      "  --help | --version\n"
      "\n"
      "A game file's name is looked up as a loose file of its folder, then as an entry of\n"
      "the folder's archives (.STN before .VOL); a path passes through an archive as\n"
      "through a folder: game/GAME.STN/A1.MNI is the entry A1.MNI of game/GAME.STN.\n"
      "vantor-tool COMMAND --help and vantor-tool help COMMAND explain one command.\n"
      "Exit status: 0 done, 1 an input could not be used, 2 a usage error.\n";
  return text;
}

// The result is meant to be returned as the exit status: a command whose whole work is to print
// ends with 1 when its output could not be flushed.
int PrintOut(const std::string& text) {
  return PrintTo(stdout, text);
}

// Builds the whole message before printing it, the problem first and the usage below. For actors
// with a wrong number of words it reads "vantor-tool: actors: takes FOLDER OUTDIR" and then
// "usage: vantor-tool actors FOLDER OUTDIR". With an empty ctx.command both the command's name and
// the usage lines are left out.
int UsageError(const TToolContext& ctx, const std::string& problem) {
  std::string text = "vantor-tool: ";
  if (!ctx.command.empty()) text += ctx.command + ": ";
  text += problem + "\n";
  // Only the command's own usage lines are added, not its full help, so that the problem stays in
  // view. A name that is not in the table adds nothing.
  if (const TToolCommand* command = FindToolCommand(ctx.command)) text += UsageLines(*command);
  // The result of the print is dropped on purpose of the status: a usage error stays 2 even when
  // standard error cannot be written.
  PrintTo(stderr, text);
  return 2;
}

// The common form of a message about one file, with the path before the problem. CannotOpen,
// CannotWrite and CannotCreateFolder work out the problem's words and then end here, so all of
// them return 1.
int InputError(const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "vantor-tool: %s: %s\n", path.c_str(), problem.c_str());
  return 1;
}

// Prints one line per issue, in the order of the list, and nothing for an empty list.
void PrintIssues(const TLoadIssues& issues, const std::string& path) {
  for (const TLoadIssue& issue : issues) {
    // An issue that names no file of its own is put down to `path`, the level or folder being
    // loaded. The status InputError returns is ignored: issues are only reported here, and whether
    // the command goes on or fails is for its own code to decide.
    InputError(issue.file.empty() ? path : issue.file, IssueWords(issue));
  }
}

// For a problem that belongs to no single file, so the line has no path; ExceptionFailure ends
// here in all its cases.
int Failure(const std::string& problem) {
  std::fprintf(stderr, "vantor-tool: %s\n", problem.c_str());
  return 1;
}

int CannotOpen(const std::string& path) {
  // A path through an archive says which part is missing.
  const std::string problem = GamePathProblem(path);
  // GamePathProblem may have nothing to say about the path; the general words then keep the line
  // from ending in an empty reason.
  return InputError(path, problem.empty() ? "cannot be opened" : problem);
}

// Must be called straight after the write that failed. errno is copied before anything else
// because later library calls, even those made while the message is being put together, may change
// it, and the message would then give the wrong reason.
int CannotWrite(const std::string& path) {
  // The writers leave errno at the failed write's reason.
  const int error = errno;
  return InputError(path, FileWriteProblem(path, error));
}

// Takes the reason from CreateFolderProblem, which is given the path alone, and so does not read
// errno here as CannotWrite does. An empty answer falls back to general words.
int CannotCreateFolder(const std::string& path) {
  const std::string problem = CreateFolderProblem(path);
  return InputError(path, problem.empty() ? "cannot create the folder" : problem);
}

// Reads a whole text as a decimal number, with a sign if wanted, or as a hexadecimal one after 0x
// or 0X. "0x1F" gives 31 and "-5" gives -5, while "12px" and an empty text are refused. The range
// is not checked beyond what a long long holds, so a caller with limits has to test them. After a
// false result `value` must not be used: it may be untouched or hold the part read before the
// error.
bool ParseInt(const std::string& text, long long& value) {
  if (text.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an error left by an
  // earlier call would make a good number look bad.
  errno = 0;
  char* end = nullptr;
  // Needs at least one character after the prefix. A bare "0x" is therefore read as decimal, stops
  // at the x and is refused by the last test.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // The base is given explicitly instead of letting strtoll pick it, so leading zeros do not mean
  // octal: "010" is 10. For hexadecimal the parse starts behind the two prefix characters.
  value = hex ? std::strtoll(text.c_str() + 2, &end, 16) : std::strtoll(text.c_str(), &end, 10);
  // Three things have to hold: the number fitted (9223372036854775808 is one too large and sets
  // errno), the parse reached the end of the text, and it moved on from its starting point, which
  // strtoll does not do when it finds no digit.
  return errno == 0 && end && *end == '\0' && end != text.c_str() + (hex ? 2 : 0);
}

// The order of the tests decides what a word means. The words that belong to the tool itself come
// first, then the table lookup, then the help words behind a command; only when none of these has
// answered does the command run. Each path returns an exit status.
int RunTool(const std::vector<std::string>& args, TWindowFactory makeWindows,
            const std::string& programFolder, const TWriteCalls& writes) {
  // args[0] is the program's own name, so a command needs at least two entries. The iterator
  // args.begin() + 2 below also depends on this test.
  if (args.size() < 2) {
    std::fprintf(stderr, "vantor-tool: no command given\n%s\n(vantor-tool --help lists them)\n",
                 std::string(kToolUsage).c_str());
    return 2;
  }
  const std::string& name = args[1];
  // What follows the command's name, so a command's first argument is words[0]. With nothing after
  // the name the range is empty.
  const std::vector<std::string> words(args.begin() + 2, args.end());
  if (IsHelpWord(name)) return PrintOut(ToolHelp());
  if (name == "--version") return PrintOut(std::string("vantor-tool ") + kVersion + "\n");
  // Has to come before the lookup, which would report help as an unknown command.
  if (name == "help") return RunHelp(words);
  const TToolCommand* command = FindToolCommand(name);
  if (!command) return UnknownCommand(name);
  // A help word anywhere behind the command wins over running it: "render A1.MNI OUT.png -h"
  // prints the help and writes no picture. The scan comes after the lookup, so an unknown command
  // followed by --help is still reported as unknown, with status 2.
  if (std::any_of(words.begin(), words.end(), IsHelpWord)) {
    return PrintOut(CommandHelp(*command));
  }
  // The values follow the order of the context's fields. makeWindows is moved because it is not
  // used here again. For `writes` only the address is stored, so the context must not be kept
  // beyond this call.
  TToolContext ctx{words, programFolder, std::move(makeWindows), std::string(name), &writes};
  return RunToolCommand(*command, ctx);
}

// Takes the table entry and the context separately, so a caller can run a command with a context
// of its own without going through the argument words.
int RunToolCommand(const TToolCommand& command, const TToolContext& ctx) {
  // A command ends with its status, never with an exception: what ended it is one line.
  try {
    // The command's own status is passed on unchanged.
    return command.run(ctx);
  } catch (...) {
    // Has to be called from inside this handler, because ExceptionFailure finds out what was
    // thrown by throwing the current exception again.
    return ExceptionFailure(command.name);
  }
}

// Sorts the exception by type in one place, so that callers need only a single catch (...). Called
// with "render" for a std::bad_alloc, it prints "vantor-tool: render: out of memory".
int ExceptionFailure(std::string_view where) {
  // Built once for all three handlers; an empty `where` must not leave a lone ": " at the start of
  // the message.
  const std::string prefix = where.empty() ? std::string() : std::string(where) + ": ";
  try {
    // A throw without an operand raises again the exception being handled. If there is none, the
    // language ends the program through std::terminate, so this function may be called only while
    // a catch block is active.
    throw;
  } catch (const std::bad_alloc&) {
    // This handler must stand before the one for std::exception: bad_alloc derives from it, and
    // the first handler that fits is taken.
    return Failure(prefix + "out of memory");
  } catch (const std::exception& e) {
    // The text of what() can come from any library, so it goes through EscapedName before it is
    // printed.
    return Failure(prefix + "stopped by an internal error: " + EscapedName(e.what()));
  } catch (...) {
    // Catches what does not derive from std::exception, a thrown int for example, which carries no
    // text that could be shown.
    return Failure(prefix + "stopped by an internal error");
  }
}

}  // namespace vantor
