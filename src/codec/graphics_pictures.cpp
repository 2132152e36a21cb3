/*
 * Turns the game's graphics files into PNG pictures with a manifest, and brings edited pictures
 * back into copies of those files. Export collects one job per picture on the calling thread,
 * encodes the jobs on several threads and writes the manifest text last, so it names no picture
 * that failed. Import loads and converts the pictures first, then takes sheets and actor sets in
 * manifest order and stops at the first refusal. An actor set whose pictures kept their sizes is
 * patched in place; one resized picture makes the whole set be laid out anew, with its info file
 * rewritten to match.
 */
#include "codec/graphics_pictures.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "formats/actor_info.h"
#include "graphics/sheets.h"
#include "graphics/sprites.h"
#include "platform/parallel.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// Place lets no frame cross a multiple of this many bytes and refuses a frame that is longer.
constexpr int64_t kBlockBytes = 65535;
// What one frame picture costs of the export's budget: its pixels and its file, as the
// sprite export counts them.
constexpr int64_t kPictureFileCost = 1024;
// Four bytes for each pixel of an 8 by 8 cell, 256 in all. A frame of 4 x 4 cells thus costs 16 *
// 256 + 1024 = 5120 of the budget.
constexpr int64_t kCellPixelBytes = 8 * 8 * 4;
// The pictures of one import together may hold at most this many pixels.
constexpr int64_t kMaxImportPixels = int64_t{256} << 20;
// The pictures of one actor set together may hold at most this many bytes of frames.
constexpr int64_t kMaxImportFrameBytes = int64_t{64} * 1024 * 1024;

// The actor info as the reader reads it (its issues are the viewer's to show); null when it
// refuses the file.
std::unique_ptr<TImageInfo> ReadInfo(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes.data(), bytes.size());
  return LoadImageInfo(stream).value;
}

using TFrameKey = std::tuple<int32_t, uint16_t, uint16_t>;  // offset, width, height

// Both numbers count from 0, as the indexes in the manifest do.
std::string RowFrame(size_t row, size_t frame) {
  return "row " + std::to_string(row) + " frame " + std::to_string(frame);
}

// Counts records left without a picture for one reason, for one note.
struct TNoteCount {
  int64_t count = 0;
  std::string first;
  // Tests the count before raising it, so that only the first record's place is kept for the note.
  void Add(size_t row, size_t frame) {
    if (count++ == 0) first = RowFrame(row, frame);
  }
};

// "1 frame has no picture: it lies outside the file (row 3 frame 0)", or for more "N frames
// have no picture: they lie ... (the first: row 3 frame 0)".
void AddNote(TGraphicsExport& out, const std::string& file, const TNoteCount& count,
             const std::string& one, const std::string& many) {
  // A reason that never came up gives no note, so callers pass their counters without checking
  // them.
  if (count.count == 0) return;
  const bool single = count.count == 1;
  out.notes.push_back(
      {file, std::to_string(count.count) +
                 (single ? " frame has no picture: " + one + " (" + count.first
                         : " frames have no picture: " + many + " (the first: " + count.first) +
                 ")"});
}

// One picture of an export, decoded and encoded on its own (on any thread).
struct TPictureJob {
  std::string name;
  // Borrowed from the export's source, which has to stay alive and unchanged until the jobs have
  // run.
  const std::vector<uint8_t>* file = nullptr;
  bool sheet = false;
  TCellCoding coding = TCellCoding::Masked;
  int cells = 0;         // a sheet's
  int64_t position = 0;  // a frame's
  int width = 0;         // cells
  int height = 0;
};

// The PNG file of the job's picture; empty when it cannot be encoded.
std::vector<uint8_t> EncodeJob(const TPictureJob& job) {
  // A sheet is found by its coding and cell count, a frame by its byte position and its size in
  // cells; the job's other fields are unused for its kind.
  const TIndexedPicture picture =
      job.sheet ? CellSheetPicture(*job.file, job.coding, job.cells)
                : FramePicture(*job.file, job.position, job.width, job.height);
  std::vector<uint8_t> png;
  // ExportGraphics recognises a failed picture by its empty bytes, so nothing half written may
  // remain here.
  if (!EncodeGamePicture(picture, HasMask(job.coding), png)) png.clear();
  return png;
}

// Gives each record of the info file a manifest entry, with or without a picture, because the
// import compares rows and records by index. Frames with the same offset and size share the
// picture named after the first of them. The pictures are only queued here; `jobs` keeps pointers
// into `set`.
void ExportActorSet(const TActorSetFiles& set, TGraphicsExport& out,
                    std::vector<TPictureJob>& jobs) {
  const std::unique_ptr<TImageInfo> info = ReadInfo(set.info.bytes);
  if (!info) {
    out.notes.push_back({set.info.name,
                         "is not a usable actor info file (its length is odd), so the frames "
                         "of " +
                             set.graphics.name + " are not exported"});
    // The set gets no manifest entry either, so an import of this manifest does not touch its
    // files.
    return;
  }
  const std::vector<uint8_t>& graphics = set.graphics.bytes;
  const int64_t size = static_cast<int64_t>(graphics.size());
  TManifestActors manifest{set.info.name, set.graphics.name, {}};
  // Holds only frames that got a job. A refused frame that comes up again is checked again and
  // counted again in its note.
  std::map<TFrameKey, std::string> pictures;
  // Lowered only by frames that are exported: after one frame proves too costly, a smaller one
  // further on can still fit.
  int64_t left = SpriteExportBudget(size);
  TNoteCount outside, tooLarge, overBudget;
  for (size_t r = 0; r < info->FImageEntries.size(); ++r) {
    std::vector<TManifestRecord>& row = manifest.rows.emplace_back();
    for (size_t f = 0; f < info->FImageEntries[r].size(); ++f) {
      const TVantorImageEntry& entry = info->FImageEntries[r][f];
      TManifestRecord& record = row.emplace_back();
      // Filled before the checks below, so a record without a picture still carries its size and
      // offset for the import to compare.
      record = {entry.FHeight, entry.FWidth, entry.FOffset, {}};
      if (entry.FWidth == 0 || entry.FHeight == 0) continue;
      const TFrameKey key{entry.FOffset, entry.FWidth, entry.FHeight};
      // Looked up before the budget is touched, so a shared picture is paid for once.
      if (const auto it = pictures.find(key); it != pictures.end()) {
        record.picture = it->second;
        continue;
      }
      const int64_t position = FramePosition(entry.FOffset);
      // Only the start is tested: a frame may begin at the very end of the file or run past it.
      // PatchInPlace uses the same test, so what passes here can be patched back.
      if (position < 0 || position > size) {
        outside.Add(r, f);
        continue;
      }
      if (!PixmapSizeAllowed(int64_t{entry.FWidth} * 8, int64_t{entry.FHeight} * 8)) {
        tooLarge.Add(r, f);
        continue;
      }
      // Multiplied in 64 bits, since two 16-bit sides times 256 bytes can exceed an int.
      const int64_t cost =
          int64_t{entry.FWidth} * entry.FHeight * kCellPixelBytes + kPictureFileCost;
      if (cost > left) {
        overBudget.Add(r, f);
        continue;
      }
      left -= cost;
      const std::string name =
          FramePictureName(set.folder, static_cast<int>(r), static_cast<int>(f));
      jobs.push_back({name, &set.graphics.bytes, false, TCellCoding::Masked, 0, position,
                      entry.FWidth, entry.FHeight});
      pictures.emplace(key, name);
      record.picture = name;
    }
  }
  AddNote(out, set.graphics.name, outside, "it lies outside the file", "they lie outside the file");
  AddNote(out, set.graphics.name, tooLarge, "it is larger than a picture may be",
          "they are larger than a picture may be");
  AddNote(out, set.graphics.name, overBudget,
          "together the frames need far more pixels than the file holds",
          "together the frames need far more pixels than the file holds");
  out.manifest.actorSets.push_back(std::move(manifest));
}

// ---- import ----------------------------------------------------------------------------

const TGameFile* FindFile(const std::vector<TGameFile>& game, const std::string& name) {
  // Compares names exactly, case included, and returns the first match. The pointer is into
  // `game`, which must not change while it is in use.
  for (const TGameFile& file : game) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

// The result is false in each case, so a caller can fill the refusal and leave with one return
// statement. Refusals about the manifest pass an empty name.
bool Refuse(TImportRefusal& refusal, TImportRefusal::TWhere where, std::string name,
            std::string text) {
  refusal = {where, std::move(name), std::move(text)};
  return false;
}

// Used for pixels and for cells alike; the sentence around it names the unit.
std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Every picture a manifest names, read and turned into colour numbers on several threads
// before the import looks at them in the manifest's order.
class TLoadedPictures {
 public:
  // Gathers the distinct names first, because `loads_` must not grow while threads hold references
  // to its elements. Each item then writes its own element, and the pixel total is the one value
  // they share here. `source.Load` is called from several threads at once, so a picture source has
  // to allow that.
  TLoadedPictures(const TGraphicsManifest& manifest, TPictureSource& source, unsigned threads) {
    for (const TManifestSheet& sheet : manifest.sheets) Want(sheet.picture, HasMask(sheet.coding));
    for (const TManifestActors& set : manifest.actorSets) {
      for (const auto& row : set.rows) {
        for (const TManifestRecord& record : row) {
          if (!record.picture.empty()) Want(record.picture, true);
        }
      }
    }
    std::atomic<int64_t> pixels{0};
    ForEachItem(loads_.size(), threads == 0 ? DefaultWorkThreads() : threads,
                [this, &source, &pixels](unsigned, size_t i) { Load(source, loads_[i], pixels); });
  }

  // The picture `name` as colour numbers (once); false with the refusal.
  bool Take(const std::string& name, TIndexedPicture& picture, TImportRefusal& refusal) {
    // A name the constructor did not collect would make `at` throw, so ask only for pictures of
    // the same manifest.
    TLoad& load = loads_[index_.at(name)];
    if (!load.problem.empty()) {
      return Refuse(refusal, TImportRefusal::TWhere::Picture, name, load.problem);
    }
    // Moving avoids a copy of the pixels but leaves this entry without them, which is one reason
    // LoadPictures skips names it has already seen.
    picture = std::move(load.picture);
    return true;
  }

 private:
  struct TLoad {
    std::string name;
    bool masked = false;
    TIndexedPicture picture;
    std::string problem;
  };

  // The index stored is the one the new element is about to get. A repeated name inserts nothing,
  // so the picture is loaded once, with the mask setting of its first use.
  void Want(const std::string& name, bool masked) {
    if (index_.emplace(name, loads_.size()).second) loads_.push_back({name, masked, {}, {}});
  }

  // Failure is reported through `load.problem` alone; Take turns it into a refusal when the import
  // reaches that picture.
  static void Load(TPictureSource& source, TLoad& load, std::atomic<int64_t>& pixels) {
    const TPixmapPtr rgba = source.Load(load.name, load.problem);
    if (!rgba) {
      // An empty problem means success to Take, so a source that gave no reason needs a text here.
      if (load.problem.empty()) load.problem = "cannot be read";
      return;
    }
    const int64_t count = int64_t{rgba->Width()} * rgba->Height();
    // `fetch_add` returns the total before this picture, so adding `count` gives the total
    // including it. Pictures of 1024 x 1024 pixels fill the limit exactly with 256 of them, and
    // the next is refused. Which picture crosses the limit can depend on the order in which the
    // threads finish.
    if (pixels.fetch_add(count) + count > kMaxImportPixels) {
      load.problem = "takes the pictures of this import past " +
                     std::to_string(kMaxImportPixels >> 20) + " million pixels";
      return;
    }
    TPixelRefusal pixel;
    if (!PictureFromPixels(*rgba, load.masked, load.picture, pixel)) load.problem = pixel.Text();
  }

  std::vector<TLoad> loads_;
  std::map<std::string, size_t> index_;
};

// Works out the sheet's kind and cell count again from the file as it is now and requires both to
// match the manifest. Only then is the picture taken and its size compared with the layout for
// that many cells.
bool ImportSheet(const TManifestSheet& sheet, size_t index, const std::vector<TGameFile>& game,
                 TLoadedPictures& pictures, TGraphicsImport& out, TImportRefusal& refusal) {
  const TGameFile* file = FindFile(game, sheet.file);
  if (!file) return Refuse(refusal, TImportRefusal::TWhere::Game, sheet.file, "is not there");
  const std::optional<TManifestSheet> now =
      SheetOfFile(sheet.file, static_cast<int64_t>(file->bytes.size()));
  const std::string where = "sheets[" + std::to_string(index) + "]";
  // Covers both a name that is no sheet, or a file too short for one cell, and a coding other than
  // the manifest's.
  if (!now || now->coding != sheet.coding) {
    return Refuse(refusal, TImportRefusal::TWhere::Manifest, {},
                  where + " says " + sheet.file + " is a sheet of another kind than it is");
  }
  if (now->cells != sheet.cells) {
    return Refuse(refusal, TImportRefusal::TWhere::Manifest, {},
                  where + " says " + sheet.file + " holds " + std::to_string(sheet.cells) +
                      " cells, but it holds " + std::to_string(now->cells) + " now; export again");
  }
  TIndexedPicture picture;
  if (!pictures.Take(sheet.picture, picture, refusal)) return false;
  const int width = SheetWidth(sheet.cells);
  const int height = SheetHeight(sheet.cells);
  // Has to come before PutCellSheet, which is given the cell count and not the size expected of
  // the picture.
  if (picture.width != width || picture.height != height) {
    return Refuse(refusal, TImportRefusal::TWhere::Picture, sheet.picture,
                  "is " + Size(picture.width, picture.height) + " pixels, but a sheet of " +
                      std::to_string(sheet.cells) + " cells is " + Size(width, height));
  }
  // A copy of the game's file, so whatever the cells do not cover is kept, and the comparison
  // below can tell whether anything was edited.
  std::vector<uint8_t> bytes = file->bytes;
  PutCellSheet(picture, sheet.coding, sheet.cells, bytes);
  if (bytes != file->bytes) out.changed.push_back({sheet.file, std::move(bytes)});
  return true;
}

// One distinct frame picture of an actor set.
struct TFramePicture {
  std::string name;
  TManifestRecord first;  // the first record that uses it
  // The frame in the graphics file's form, made from the picture by FrameBytes.
  std::vector<uint8_t> bytes;
  uint16_t width = 0;  // cells, as the picture has them
  uint16_t height = 0;
  // Set by Place, so it has a meaning only when the set is laid out anew.
  int32_t newOffset = 0;
};

// Lowest byte first: 0x1234 in 2 bytes becomes 34 12. `bytes` may be at most 4, since a 32-bit
// value cannot be shifted by 32 or more.
void PutWord(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Imports one actor set through a single call of Run. It keeps references to the constructor's
// arguments, so they must outlive it, and its members are filled step by step in the order Run
// gives.
class TActorSetImport {
 public:
  TActorSetImport(const TManifestActors& set, size_t index, const std::vector<TGameFile>& game,
                  TLoadedPictures& source, TImportRefusal& refusal)
      : set_(set),
        where_("actors[" + std::to_string(index) + "]"),
        game_(game),
        source_(source),
        refusal_(refusal) {}

  // Finds both files, checks the records, loads the pictures and then picks one of two ways to
  // write them. `relaid` is changed only by the new layout, which `laidOut` announces.
  bool Run(TGraphicsImport& out, TManifestActors& relaid, bool& laidOut) {
    info_ = FindFile(game_, set_.info);
    graphics_ = FindFile(game_, set_.graphics);
    if (!info_) return Refuse(refusal_, TImportRefusal::TWhere::Game, set_.info, "is not there");
    if (!graphics_) {
      return Refuse(refusal_, TImportRefusal::TWhere::Game, set_.graphics, "is not there");
    }
    reader_ = ReadInfo(info_->bytes);
    if (!reader_) {
      return Refuse(refusal_, TImportRefusal::TWhere::Game, set_.info,
                    "is not a usable actor info file (its length is odd)");
    }
    // The records are checked first because the later steps use manifest row and frame numbers as
    // indexes into the info file's own tables.
    if (!RecordsMatch() || !LoadPictures()) return false;
    // Compares cells, not pixels: for a frame of 4 x 4 cells a 32 x 32 picture keeps the size,
    // while 40 x 32 makes it 5 x 4 and moves the whole set to a new layout.
    const bool resized = std::any_of(pictures_.begin(), pictures_.end(), [](const auto& p) {
      return p.width != p.first.width || p.height != p.first.height;
    });
    laidOut = resized;
    if (!resized) return PatchInPlace(out);
    return LayOutAnew(out, relaid);
  }

 private:
  // The manifest's records are the info file's, so its pictures are of these frames.
  bool RecordsMatch() {
    const auto& rows = reader_->FImageEntries;
    // The row count here and the frame count of each row below are compared before anything is
    // indexed by them.
    if (rows.size() != set_.rows.size()) {
      return Refuse(refusal_, TImportRefusal::TWhere::Manifest, {},
                    where_ + " has " + std::to_string(set_.rows.size()) + " rows, but " +
                        set_.info + " has " + std::to_string(rows.size()) + "; export again");
    }
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].size() != set_.rows[r].size()) {
        return Refuse(refusal_, TImportRefusal::TWhere::Manifest, {},
                      where_ + ".rows[" + std::to_string(r) + "] has " +
                          std::to_string(set_.rows[r].size()) + " frames, but that row of " +
                          set_.info + " has " + std::to_string(rows[r].size()) + "; export again");
      }
      for (size_t f = 0; f < rows[r].size(); ++f) {
        const TVantorImageEntry& e = rows[r][f];
        const TManifestRecord& m = set_.rows[r][f];
        // An exact match of size and offset ties the picture to its frame. If the info file
        // changed since the export, the edit could land in another frame's bytes.
        if (e.FHeight != m.height || e.FWidth != m.width || e.FOffset != m.offset) {
          return Refuse(refusal_, TImportRefusal::TWhere::Manifest, {},
                        where_ + ".rows[" + std::to_string(r) + "][" + std::to_string(f) + "] is " +
                            Size(m.width, m.height) + " cells at offset " +
                            std::to_string(m.offset) + ", but " + set_.info + " has " +
                            Size(e.FWidth, e.FHeight) + " at " + std::to_string(e.FOffset) +
                            "; export again");
        }
      }
    }
    return true;
  }

  // Fills `pictures_` with one entry per distinct name, in the order of first use, and converts
  // each to file bytes. Whether a size differs from the record's is left to Run; here it need only
  // be whole cells.
  bool LoadPictures() {
    std::map<std::string, size_t> seen;
    int64_t total = 0;
    for (const auto& row : set_.rows) {
      for (const TManifestRecord& record : row) {
        if (record.picture.empty() || seen.count(record.picture)) continue;
        seen.emplace(record.picture, pictures_.size());
        TFramePicture& frame = pictures_.emplace_back();
        frame.name = record.picture;
        frame.first = record;
        TIndexedPicture picture;
        if (!source_.Take(record.picture, picture, refusal_)) return false;
        // Width and height go into 16-bit fields of the info file, hence the limit of 65535 cells.
        // A picture 36 pixels wide is refused because 36 leaves 4 over when divided by 8.
        if (picture.width % 8 != 0 || picture.height % 8 != 0 || picture.width / 8 > 65535 ||
            picture.height / 8 > 65535) {
          return Refuse(refusal_, TImportRefusal::TWhere::Picture, record.picture,
                        "is " + Size(picture.width, picture.height) +
                            " pixels; a frame is a multiple of 8 pixels in both directions "
                            "(it was " +
                            Size(record.width * 8, record.height * 8) + ")");
        }
        frame.width = static_cast<uint16_t>(picture.width / 8);
        frame.height = static_cast<uint16_t>(picture.height / 8);
        frame.bytes = FrameBytes(picture);
        // Counts each distinct picture once, however many records use it.
        total += static_cast<int64_t>(frame.bytes.size());
        if (total > kMaxImportFrameBytes) {
          return Refuse(refusal_, TImportRefusal::TWhere::Picture, record.picture,
                        "takes the frames of " + set_.graphics + " past " +
                            std::to_string(kMaxImportFrameBytes >> 20) + " MiB");
        }
      }
    }
    return true;
  }

  // Writes every edited picture over the file at its frame's position. Where two pictures
  // share bytes (frames that overlap), an edit of one is taken when the other left those
  // bytes as they were; two edits of shared bytes that disagree are refused.
  bool PatchInPlace(TGraphicsImport& out) {
    const std::vector<uint8_t>& original = graphics_->bytes;
    const int64_t size = static_cast<int64_t>(original.size());
    struct TEdit {
      const TFramePicture* frame;
      int64_t start;
      int64_t end;
    };
    std::vector<TEdit> edits;
    for (const TFramePicture& frame : pictures_) {
      const int64_t position = FramePosition(frame.first.offset);
      // A matching info file says nothing about the graphics file, which may be shorter now than
      // it was at the export.
      if (position < 0 || position > size) {
        return Refuse(refusal_, TImportRefusal::TWhere::Manifest, {},
                      "the picture " + frame.name + " is of a frame at offset " +
                          std::to_string(frame.first.offset) + ", which lies outside " +
                          set_.graphics);
      }
      // The end may lie past the file's end; the missing bytes are then compared as 0.
      const int64_t end = position + static_cast<int64_t>(frame.bytes.size());
      // An unedited picture is dropped here, so it can neither conflict with an edit nor write old
      // bytes over one.
      if (Differs(original, frame, position, position, end)) {
        edits.push_back({&frame, position, end});
      }
    }
    // With the starts in order, two edits can overlap only from the start of the later one: [100,
    // 260) and [200, 360) share [200, 260).
    std::sort(edits.begin(), edits.end(),
              [](const TEdit& a, const TEdit& b) { return a.start < b.start; });
    for (size_t i = 0; i < edits.size(); ++i) {
      const TEdit& later = edits[i];
      // Checks against all earlier edits, not just the neighbour, since a long frame can reach
      // past several shorter ones.
      for (size_t j = 0; j < i; ++j) {
        const TEdit& earlier = edits[j];
        const int64_t from = later.start;
        const int64_t to = std::min(earlier.end, later.end);
        if (from >= to) continue;
        // Refused only if both pictures changed something in the shared range and their bytes
        // there are not the same. The whole range is compared, so edits of different bytes within
        // it are refused too. The later frame is read from its first byte because the range begins
        // where it starts.
        if (Differs(original, *earlier.frame, earlier.start, from, to) &&
            Differs(original, *later.frame, later.start, from, to) &&
            !std::equal(earlier.frame->bytes.begin() + (from - earlier.start),
                        earlier.frame->bytes.begin() + (to - earlier.start),
                        later.frame->bytes.begin())) {
          return Refuse(refusal_, TImportRefusal::TWhere::Picture, later.frame->name,
                        "shares bytes of " + set_.graphics + " with " + earlier.frame->name +
                            ", which was edited otherwise");
        }
      }
    }
    std::vector<uint8_t> bytes = original;
    for (const TEdit& edit : edits) {
      const std::vector<uint8_t>& value = edit.frame->bytes;
      for (size_t k = 0; k < value.size(); ++k) {
        const size_t p = static_cast<size_t>(edit.start) + k;
        // Compared with the original and not with `bytes`, so a frame's unedited byte does not
        // undo what an overlapping edit has just written.
        const uint8_t old = p < original.size() ? original[p] : 0;
        if (value[k] == old) continue;
        // The file grows only as far as a changed byte needs. With 100 bytes and a frame at 80
        // whose only nonzero byte past the end is at 105, it grows to 106 bytes, and zeros after
        // that are not stored.
        if (p >= bytes.size()) bytes.resize(p + 1, 0);
        bytes[p] = value[k];
      }
    }
    if (bytes != original) out.changed.push_back({set_.graphics, std::move(bytes)});
    return true;
  }

  // True when the frame's bytes (placed at `start`) differ from the file's in [from, to);
  // bytes past the file's end count as 0.
  static bool Differs(const std::vector<uint8_t>& original, const TFramePicture& frame,
                      int64_t start, int64_t from, int64_t to) {
    // The range has to lie within the frame's own bytes, since `p - start` is used as an index
    // without a check.
    for (int64_t p = from; p < to; ++p) {
      const uint8_t old =
          p < static_cast<int64_t>(original.size()) ? original[static_cast<size_t>(p)] : 0;
      if (frame.bytes[static_cast<size_t>(p - start)] != old) return true;
    }
    return false;
  }

  // Builds the graphics file from nothing in record order, placing each picture once, at the first
  // record that uses it. Bytes that belong to no record's picture are therefore not carried over.
  // Both files are handed to `out` only after the info file could be rewritten too, so a refusal
  // here leaves neither of them behind.
  bool LayOutAnew(TGraphicsImport& out, TManifestActors& relaid) {
    relaid = set_;
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < pictures_.size(); ++i) index.emplace(pictures_[i].name, i);
    std::vector<uint8_t> bytes;
    std::vector<bool> placed(pictures_.size(), false);
    for (size_t r = 0; r < relaid.rows.size(); ++r) {
      for (size_t f = 0; f < relaid.rows[r].size(); ++f) {
        TManifestRecord& record = relaid.rows[r][f];
        if (record.picture.empty()) {
          // The old bytes of such a frame are not copied, so going on would leave its record
          // pointing into a layout that no longer holds it.
          if (record.width != 0 && record.height != 0) {
            return Refuse(refusal_, TImportRefusal::TWhere::Manifest, {},
                          where_ + ".rows[" + std::to_string(r) + "][" + std::to_string(f) +
                              "] has no picture (it was not exported), so " + set_.graphics +
                              " cannot be laid out anew for the pictures of another size");
          }
          // An empty frame needs no bytes but still gets an offset the new file can have: the end
          // of what is laid out so far.
          const int32_t offset = FrameOffset(static_cast<int64_t>(bytes.size()));
          if (offset < 0) return TooLarge();
          record.offset = offset;
          continue;
        }
        TFramePicture& frame = pictures_[index.at(record.picture)];
        // Later records of the same picture take over the size and offset from its first placing.
        if (!placed[index.at(record.picture)]) {
          placed[index.at(record.picture)] = true;
          if (!Place(frame, bytes)) return false;
        }
        record.width = frame.width;
        record.height = frame.height;
        record.offset = frame.newOffset;
      }
    }
    std::vector<uint8_t> info = info_->bytes;
    if (!RewriteRecords(relaid, info)) return false;
    if (bytes != graphics_->bytes) out.changed.push_back({set_.graphics, std::move(bytes)});
    if (info != info_->bytes) out.changed.push_back({set_.info, std::move(info)});
    return true;
  }

  // Appends the frame where the block rule lets it start.
  bool Place(TFramePicture& frame, std::vector<uint8_t>& bytes) {
    const int64_t size = static_cast<int64_t>(frame.bytes.size());
    // Such a frame would cross a block boundary wherever it started.
    if (size > kBlockBytes) {
      return Refuse(refusal_, TImportRefusal::TWhere::Picture, frame.name,
                    "is a frame of " + Size(frame.width, frame.height) + " cells, " +
                        std::to_string(size) + " bytes, more than the " +
                        std::to_string(kBlockBytes) + " bytes of one block of " + set_.graphics);
    }
    int64_t position = static_cast<int64_t>(bytes.size());
    // A frame may end exactly on the boundary but not cross it. At position 65000 a frame of 600
    // bytes would end at 65600, so it moves to 65535, the start of the next block.
    if (position % kBlockBytes + size > kBlockBytes) {
      position = (position / kBlockBytes + 1) * kBlockBytes;
    }
    const int32_t offset = FrameOffset(position);
    // Both ends are tested: the start needs an offset the record can store, and the end may not
    // pass the highest position an offset can give.
    if (offset < 0 || position + size > FramePosition(INT32_MAX)) return TooLarge();
    // Fills the gap up to the block start with zeros; without a gap this changes nothing.
    bytes.resize(static_cast<size_t>(position), 0);
    bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
    frame.newOffset = offset;
    return true;
  }

  bool TooLarge() {
    return Refuse(refusal_, TImportRefusal::TWhere::Game, set_.graphics,
                  "would grow past the offsets an actor info file can give");
  }

  // Writes each record's height, width and offset where the info file holds it. Records of
  // rows that overlap share their bytes; two that would write them differently are refused.
  bool RewriteRecords(const TManifestActors& relaid, std::vector<uint8_t>& info) {
    // One flag per byte, not per record, because rows may overlap at an offset that is not a whole
    // record.
    std::vector<bool> written(info.size(), false);
    for (size_t r = 0; r < relaid.rows.size(); ++r) {
      // Row offsets count 2-byte words and a record takes 8 bytes: with a row offset of 10, frame
      // 3 starts at 2 * 10 + 8 * 3 = byte 44.
      const int64_t start = 2 * int64_t{reader_->FOffsets[r]};
      for (size_t f = 0; f < relaid.rows[r].size(); ++f) {
        const TManifestRecord& record = relaid.rows[r][f];
        const int64_t at = start + 8 * static_cast<int64_t>(f);
        std::vector<uint8_t> value;
        // Height comes before width in the file, then the offset in 4 bytes.
        PutWord(value, record.height, 2);
        PutWord(value, record.width, 2);
        PutWord(value, static_cast<uint32_t>(record.offset), 4);
        const bool inside = at + 8 <= static_cast<int64_t>(info.size());
        bool agrees = inside;
        // The first write of a byte is accepted, a later one only if it brings the same value. The
        // loop stops at the first disagreement with `info` partly rewritten, which does no harm
        // because LayOutAnew passes a copy and drops it on a refusal.
        for (size_t k = 0; agrees && k < value.size(); ++k) {
          const size_t p = static_cast<size_t>(at) + k;
          agrees = !written[p] || info[p] == value[k];
          info[p] = value[k];
          written[p] = true;
        }
        if (!agrees) {
          return Refuse(refusal_, TImportRefusal::TWhere::Game, set_.info,
                        "its " + RowFrame(r, f) +
                            (inside ? " overlaps another record" : " lies partly past its end") +
                            ", so it cannot be rewritten for the new layout");
        }
      }
    }
    return true;
  }

  const TManifestActors& set_;
  std::string where_;
  const std::vector<TGameFile>& game_;
  TLoadedPictures& source_;
  TImportRefusal& refusal_;
  // Both point into `game_` and are set by Run before the other steps use them.
  const TGameFile* info_ = nullptr;
  const TGameFile* graphics_ = nullptr;
  // Kept after the record check because RewriteRecords needs its row offsets.
  std::unique_ptr<TImageInfo> reader_;
  // Not to be added to after LoadPictures: the edits in PatchInPlace point at its elements.
  std::vector<TFramePicture> pictures_;
};

}  // namespace

// Ignores case and wants at least one character between the two parts, so "bd1.mni" passes and
// "BD.MNI" does not. The length test also keeps the subtraction below from wrapping.
bool IsBackdropName(std::string_view name) {
  const std::string upper = UpperCase(name);
  return upper.size() > 6 && upper.rfind("BD", 0) == 0 &&
         upper.compare(upper.size() - 4, 4, ".MNI") == 0;
}

std::optional<TManifestSheet> SheetOfFile(std::string_view name, int64_t size) {
  const std::string upper = UpperCase(name);
  for (const TSheetKind& kind : kTileSheets) {
    if (upper != kind.file) continue;
    int cells = kind.cells;
    // A kind without a fixed count holds as many whole cells as the file has, at most 65535; a
    // partial cell at the end is not counted and a negative size counts as 0.
    if (cells == 0) {
      cells = static_cast<int>(
          std::min<int64_t>(std::max<int64_t>(size, 0) / CellBytes(kind.coding), 65535));
    }
    // Not even one whole cell, so there is no sheet to export.
    if (cells == 0) return std::nullopt;
    return TManifestSheet{std::string(name), std::string(kind.picture), kind.coding, cells};
  }
  if (IsBackdropName(name)) {
    // The file keeps the spelling it was given, while the picture is named in upper case:
    // "bd1.mni" gives "BD1.png". The cell count is fixed and does not depend on `size`.
    return TManifestSheet{std::string(name), upper.substr(0, upper.size() - 4) + ".png",
                          TCellCoding::Solid, kBackdropCells};
  }
  return std::nullopt;
}

// Row 3 frame 1 gives "003-01.png" in the folder. The widths are minimums, so row 1000 is written
// in full, and two ints of any value fit the 32 characters.
std::string FramePictureName(std::string_view folder, int row, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%03d-%02d.png", row, frame);
  return std::string(folder) + "/" + name;
}

TGraphicsExport ExportGraphics(const TGraphicsSource& source, unsigned threads) {
  TGraphicsExport out;
  std::vector<TPictureJob> jobs;
  for (const auto& [sheet, file] : source.sheets) {
    // Sheets come first and then the frames of each set, and the exported files keep this order.
    jobs.push_back({sheet.picture, &file.bytes, true, sheet.coding, sheet.cells, 0, 0, 0});
    out.manifest.sheets.push_back(sheet);
  }
  // Done on one thread, since which frame names a shared picture and which still fits the budget
  // depend on record order.
  for (const TActorSetFiles& set : source.actorSets) ExportActorSet(set, out, jobs);
  // Sized beforehand so that each thread writes its own element and nothing is moved while they
  // work.
  out.files.resize(jobs.size());
  ForEachItem(jobs.size(), threads == 0 ? DefaultWorkThreads() : threads,
              [&jobs, &out](unsigned, size_t i) {
                out.files[i] = {jobs[i].name, EncodeJob(jobs[i])};
              });
  // A picture that could not be encoded (memory ran out) is left out and named.
  std::set<std::string> failed;
  // The names are gathered before the empty files are erased, because the manifest is corrected
  // from them.
  for (const TGameFile& file : out.files) {
    if (file.bytes.empty()) failed.insert(file.name);
  }
  if (!failed.empty()) {
    std::erase_if(out.files, [](const TGameFile& file) { return file.bytes.empty(); });
    // A sheet without its picture is dropped whole, whereas a frame record below only loses the
    // picture's name: the import needs the record count to match the info file.
    std::erase_if(out.manifest.sheets, [&failed](const TManifestSheet& sheet) {
      return failed.count(sheet.picture) > 0;
    });
    for (TManifestActors& set : out.manifest.actorSets) {
      for (auto& row : set.rows) {
        for (TManifestRecord& record : row) {
          if (failed.count(record.picture)) record.picture.clear();
        }
      }
    }
    for (const std::string& name : failed) {
      out.notes.push_back({kGraphicsManifestName, "the picture " + name + " could not be made"});
    }
  }
  // Written after the corrections above, so the pictures it names are those in `out.files`.
  const std::string text = WriteGraphicsManifest(out.manifest);
  out.files.push_back({kGraphicsManifestName, std::vector<uint8_t>(text.begin(), text.end())});
  return out;
}

// On a refusal `out` may already hold changes from sheets or sets handled earlier, so its contents
// count only when the result is true.
bool ImportGraphics(const TGraphicsManifest& manifest, const std::vector<TGameFile>& game,
                    TPictureSource& source, TGraphicsImport& out, TImportRefusal& refusal,
                    unsigned threads) {
  out = {};
  // Loads everything before the first check, but a picture's problem is reported only when its
  // turn comes in the loops below.
  TLoadedPictures pictures(manifest, source, threads);
  for (size_t i = 0; i < manifest.sheets.size(); ++i) {
    if (!ImportSheet(manifest.sheets[i], i, game, pictures, out, refusal)) return false;
  }
  // Starts as a copy so that sets patched in place keep their entries beside those that were laid
  // out anew.
  TGraphicsManifest relaid = manifest;
  bool anyLaidOut = false;
  for (size_t i = 0; i < manifest.actorSets.size(); ++i) {
    bool laidOut = false;
    TActorSetImport set(manifest.actorSets[i], i, game, pictures, refusal);
    if (!set.Run(out, relaid.actorSets[i], laidOut)) return false;
    anyLaidOut = anyLaidOut || laidOut;
  }
  // Set only when some set's offsets or sizes were rewritten; otherwise the manifest given still
  // describes the files.
  if (anyLaidOut) out.relaidOut = std::move(relaid);
  return true;
}

}  // namespace vantor
