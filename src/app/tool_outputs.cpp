// The commands' shared rules for what they write: no output may be one of the inputs, and a
// command that writes many files says how far it got.
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/tool_commands.h"
#include "platform/path.h"

namespace vantor {

int CannotWriteAfter(const std::string& path, int written) {
  // The writers leave errno at the failed write's reason.
  const int error = errno;
  return InputError(path, FileWriteProblem(path, error) + "; stopped there after writing " +
                              std::to_string(written) + (written == 1 ? " file" : " files"));
}

int RefuseInputAsOutput(const std::vector<std::string>& outputs,
                        const std::vector<std::string>& inputs) {
  // Each input is looked up once (links followed, as IsSameFile does); an output that does
  // not exist yet is none of them.
  struct TInput {
    const std::string* path;
    dev_t device;
    ino_t inode;
  };
  std::vector<TInput> found;
  for (const std::string& input : inputs) {
    struct stat st {};
    if (!input.empty() && ::stat(input.c_str(), &st) == 0) {
      found.push_back({&input, st.st_dev, st.st_ino});
    }
  }
  if (found.empty()) return 0;
  for (const std::string& output : outputs) {
    struct stat st {};
    if (output.empty() || ::stat(output.c_str(), &st) != 0) continue;
    for (const TInput& input : found) {
      if (input.device == st.st_dev && input.inode == st.st_ino) {
        return InputError(output,
                          "is the same file as the input " + *input.path + "; nothing was written");
      }
    }
  }
  return 0;
}

}  // namespace vantor
