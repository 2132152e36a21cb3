/*
 * Every edit here works on a list of entries in memory and then rewrites the whole archive.
 * ReadOldArchive turns the directory into that list, the command changes the list, and
 * WriteNewArchive checks the layout and writes it through a file replacement. The list holds
 * names, ranges and raw stream pointers, not data, so the old archive and the inputs must stay
 * open until the write returns. A command returns at the first TArchiveProblem with text, and
 * nothing is written before its checks on names and entries have passed.
 */
#include "formats/archive_edit.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <utility>

#include "formats/archive.h"
#include "formats/game_folder.h"
#include "platform/path.h"

namespace vantor {

namespace {

// The archive an edit starts from: its slot count and its entries, whose data are read from
// `stream` as the new archive is written.
struct TOldArchive {
  // Owns the stream that `entries` point to, so this struct must outlive the write of the new
  // archive.
  TStreamPtr stream;
  // The first entry's offset divided by 20: 4000 gives 200 slots. It goes back into the new
  // archive unchanged.
  int slots = 0;
  std::vector<TArchiveWriteEntry> entries;
};

std::string Quoted(const std::string& name) {
  return "\"" + EscapedName(name) + "\"";
}

// Reads the archive at `path` for an edit; refuses one whose entries the rewrite could not
// carry over whole.
TArchiveProblem ReadOldArchive(const std::string& path, TOldArchive& old) {
  old.stream = OpenRead(path);
  if (!old.stream) return {path, FileOpenFailure(path)};
  TStream& stream = *old.stream;
  const int64_t size = stream.Size();
  const int32_t directoryBytes = ReadFileEntry(&stream)->Offset;
  // The first offset is the directory's length, so it must be a whole number of entries within the
  // file: 4000 passes in a file of 5000 bytes, 4010 does not. The slot count below relies on this.
  if (directoryBytes < kArchiveEntryBytes || directoryBytes % kArchiveEntryBytes != 0 ||
      directoryBytes > size) {
    return {path, "is not an archive"};
  }
  // The probe above has consumed the first entry, and the directory is to be read from slot 0.
  stream.Seek(0);
  const std::vector<TVantorFileEntry> directory = ReadArchiveDirectory(stream);
  old.slots = directoryBytes / kArchiveEntryBytes;
  for (size_t slot = 0; slot < directory.size(); ++slot) {
    const TVantorFileEntry& entry = directory[slot];
    // An empty slot between entries holds nothing: the rewrite closes the gap.
    if (entry.Name.empty() && entry.Size == 0) continue;
    const std::string where = "the data of entry " + Quoted(entry.Name) + " (" +
                              std::to_string(entry.Size) + " bytes at offset " +
                              std::to_string(entry.Offset) + ")";
    // The sum is taken in 64 bits: offset 2147483000 and size 1000 make 2147484000, more than an
    // int32_t holds, which could otherwise overflow and slip under `size`.
    if (entry.Offset < 0 || entry.Size < 0 || int64_t{entry.Offset} + entry.Size > size) {
      return {path, where + " lie outside the archive of " + std::to_string(size) + " bytes"};
    }
    // An entry of size 0 may have an offset inside the directory, because it has no bytes that
    // could overlap it.
    if (entry.Size > 0 && entry.Offset < directoryBytes) {
      return {path, where + " lie inside its directory"};
    }
    // An entry cannot be written without a name, and dropping this one would lose its data, so the
    // edit is refused. The slot number in the message counts from 0.
    if (entry.Name.empty()) {
      return {path, "slot " + std::to_string(slot) + " holds data but no name"};
    }
    old.entries.push_back({entry.Name, old.stream.get(), entry.Offset, entry.Size});
  }
  // Tested after the loop, so that a bad offset or size is reported with its entry and not just as
  // "is not an archive". What is left for this test includes names that are not printable.
  if (!IsPlausibleArchive(stream)) return {path, "is not an archive"};
  return {};
}

// The first entry named `name` ignoring ASCII case.
std::vector<TArchiveWriteEntry>::iterator FindEntry(std::vector<TArchiveWriteEntry>& entries,
                                                    const std::string& name) {
  // Gives end() when there is none. A second entry of the same name is not seen, so callers that
  // care about duplicates look for them themselves.
  return std::find_if(entries.begin(), entries.end(), [&name](const TArchiveWriteEntry& entry) {
    return CaseBlindEqual(entry.name, name);
  });
}

// Writes `entries` as the archive at `path` through a replacement.
TArchiveProblem WriteNewArchive(const std::string& path,
                                const std::vector<TArchiveWriteEntry>& entries, int slots,
                                const TWriteCalls& calls) {
  // Checked before the replacement is opened, so a layout that cannot be written never gets as far
  // as an output file.
  if (const std::string problem = ArchiveLayoutProblem(entries, slots); !problem.empty()) {
    return {path, problem};
  }
  const auto out = TFileReplacement::Open(path, calls);
  if (!out) {
    // Saved at once, since building the message may make calls that change errno.
    const int error = errno;
    return {path, FileWriteProblem(path, error)};
  }
  if (!WriteArchiveLayout(*out, entries, slots)) {
    const int error = errno;
    // Asked before Discard, together with errno. The layout was already accepted above, so a false
    // result without a failed output leaves only a source that ran short.
    const bool written = !out->Failed();
    out->Discard();
    // The output took every byte: an input gave fewer than it had when it was opened.
    if (written) return {path, "cannot be written: a file changed while it was read"};
    return {path, FileWriteProblem(path, error)};
  }
  // The old archive stays in place until this succeeds; a full write alone changes nothing at
  // `path`.
  if (!out->Commit()) {
    const int error = errno;
    return {path, FileWriteProblem(path, error)};
  }
  return {};
}

// The entries of `inputs`: their names checked, and no name twice.
TArchiveProblem InputEntries(const std::vector<TArchiveInput>& inputs,
                             std::vector<TArchiveWriteEntry>& out) {
  for (size_t k = 0; k < inputs.size(); ++k) {
    const TArchiveInput& input = inputs[k];
    if (const std::string problem = EntryNameProblem(input.name); !problem.empty()) {
      return {input.path,
              "cannot be an archive entry: its name " + Quoted(input.name) + " " + problem};
    }
    // Only earlier inputs are compared, so of x/A1.MNI and y/a1.mni the second is refused and the
    // message names the first. PutArchiveEntries relies on the names being distinct.
    for (size_t j = 0; j < k; ++j) {
      if (CaseBlindEqual(inputs[j].name, input.name)) {
        return {input.path, "has the entry name " + Quoted(input.name) + ", as " + inputs[j].path +
                                " has: each name may be given once"};
      }
    }
    // An input without a stream, or whose stream reports a negative size, becomes an entry of 0
    // bytes.
    const int64_t size = input.stream ? std::max<int64_t>(input.stream->Size(), 0) : 0;
    out.push_back({input.name, input.stream, 0, size});
  }
  return {};
}

// Refuses an input that is the archive being written.
TArchiveProblem RefuseArchiveAsInput(const std::string& archive,
                                     const std::vector<TArchiveInput>& inputs) {
  for (const TArchiveInput& input : inputs) {
    if (IsSameFile(input.path, archive)) {
      return {input.path, "is the archive being written; nothing was written"};
    }
  }
  return {};
}

// Opens every file of `paths` as an input; `streams` keeps them open.
TArchiveProblem OpenInputs(const std::vector<std::string>& paths, std::vector<TStreamPtr>& streams,
                           std::vector<TArchiveInput>& inputs) {
  for (const std::string& path : paths) {
    TStreamPtr stream = OpenGamePath(path);
    if (!stream) return {path, GamePathProblem(path)};
    // The raw pointer is taken before the stream moves into `streams`. It stays valid when that
    // vector grows, because only the owning pointers move, not the streams.
    inputs.push_back({path, EntryNameOf(path), stream.get()});
    streams.push_back(std::move(stream));
  }
  return {};
}

}  // namespace

std::string EntryNameOf(const std::string& path) {
  return UpperCase(ExtractFile(path));
}

TArchiveProblem CreateArchiveFile(const std::string& out, const std::vector<TArchiveInput>& inputs,
                                  const TWriteCalls& calls) {
  std::vector<TArchiveWriteEntry> entries;
  if (TArchiveProblem problem = InputEntries(inputs, entries)) return problem;
  // Done before the write, because the replacement would put the new archive in the place of one
  // of its own sources.
  for (const TArchiveInput& input : inputs) {
    if (IsSameFile(input.path, out)) {
      return {out, "is the same file as the input " + input.path + "; nothing was written"};
    }
  }
  return WriteNewArchive(out, entries, kGameArchiveSlots, calls);
}

TArchiveProblem PutArchiveEntries(const std::string& archive,
                                  const std::vector<TArchiveInput>& inputs,
                                  const TWriteCalls& calls) {
  std::vector<TArchiveWriteEntry> added;
  if (TArchiveProblem problem = InputEntries(inputs, added)) return problem;
  if (TArchiveProblem problem = RefuseArchiveAsInput(archive, inputs)) return problem;
  TOldArchive old;
  if (TArchiveProblem problem = ReadOldArchive(archive, old)) return problem;
  // For an archive of A, B, C, putting b and D gives A, B with the new bytes, C, D. No input can
  // replace another one, as InputEntries has refused repeated names.
  for (TArchiveWriteEntry& entry : added) {
    const auto found = FindEntry(old.entries, entry.name);
    if (found == old.entries.end()) {
      old.entries.push_back(std::move(entry));
    } else {
      // The entry keeps its slot and its name as the archive spells it.
      entry.name = found->name;
      *found = std::move(entry);
    }
  }
  return WriteNewArchive(archive, old.entries, old.slots, calls);
}

TArchiveProblem RemoveArchiveEntries(const std::string& archive,
                                     const std::vector<std::string>& names,
                                     const TWriteCalls& calls) {
  // A repeated name would otherwise be reported as missing on its second turn, after the first had
  // removed the entry.
  for (size_t k = 0; k < names.size(); ++k) {
    for (size_t j = 0; j < k; ++j) {
      if (CaseBlindEqual(names[j], names[k])) {
        return {archive, "the name " + Quoted(names[k]) + " is given twice"};
      }
    }
  }
  TOldArchive old;
  if (TArchiveProblem problem = ReadOldArchive(archive, old)) return problem;
  // Entries leave only the list in memory, so a name that is missing after others were found still
  // leaves the archive untouched.
  for (const std::string& name : names) {
    if (FindEntry(old.entries, name) == old.entries.end()) {
      return {archive, "holds no entry " + Quoted(name)};
    }
    // FindEntry shows only that there is one; this removes duplicates of it as well.
    std::erase_if(old.entries, [&name](const TArchiveWriteEntry& entry) {
      return CaseBlindEqual(entry.name, name);
    });
  }
  // The slot count is read from the first entry's offset, so an archive keeps one.
  if (old.entries.empty()) {
    return {archive, "would hold no entry, and an archive keeps at least one"};
  }
  return WriteNewArchive(archive, old.entries, old.slots, calls);
}

TArchiveProblem RenameArchiveEntry(const std::string& archive, const std::string& from,
                                   const std::string& to, const TWriteCalls& calls) {
  const std::string name = UpperCase(to);
  // The upper-case form is tested because it is what gets stored; the message quotes the name as
  // the caller gave it.
  if (const std::string problem = EntryNameProblem(name); !problem.empty()) {
    return {archive, Quoted(to) + " cannot be an entry name: it " + problem};
  }
  TOldArchive old;
  if (TArchiveProblem problem = ReadOldArchive(archive, old)) return problem;
  const auto found = FindEntry(old.entries, from);
  if (found == old.entries.end()) return {archive, "holds no entry " + Quoted(from)};
  for (auto it = old.entries.begin(); it != old.entries.end(); ++it) {
    // The entry itself is left out of the comparison, so a1.mni can be renamed to A1.MNI. A second
    // entry of the new name is refused, since a lookup would find just the first.
    if (it != found && CaseBlindEqual(it->name, name)) {
      return {archive, "already holds an entry " + Quoted(it->name)};
    }
  }
  // Only the name changes; the slot, the source and the range stay, and of duplicates of `from`
  // only the first is renamed.
  found->name = name;
  return WriteNewArchive(archive, old.entries, old.slots, calls);
}

TArchiveProblem CreateArchiveFromFiles(const std::string& out,
                                       const std::vector<std::string>& paths,
                                       const TWriteCalls& calls) {
  // Owns what `inputs` point to, so it has to live until CreateArchiveFile has returned.
  std::vector<TStreamPtr> streams;
  std::vector<TArchiveInput> inputs;
  if (TArchiveProblem problem = OpenInputs(paths, streams, inputs)) return problem;
  return CreateArchiveFile(out, inputs, calls);
}

TArchiveProblem PutFilesIntoArchive(const std::string& archive,
                                    const std::vector<std::string>& paths,
                                    const TWriteCalls& calls) {
  // Kept open until PutArchiveEntries returns, as the bytes are read only while the new archive is
  // written.
  std::vector<TStreamPtr> streams;
  std::vector<TArchiveInput> inputs;
  if (TArchiveProblem problem = OpenInputs(paths, streams, inputs)) return problem;
  return PutArchiveEntries(archive, inputs, calls);
}

}  // namespace vantor
