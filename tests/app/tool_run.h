// vantor-tool run inside the test's process, with what it prints captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/tool.h"

namespace vantor::fixtures {

struct TRun {
  int status = -1;
  std::string out;
  std::string err;
};

// `vantor-tool WORDS...` with its program data looked for in `programFolder` and every file
// it writes going through `writes`.
inline TRun ToolIn(const std::string& programFolder, std::vector<std::string> words,
                   const TWriteCalls& writes = SystemWriteCalls()) {
  words.insert(words.begin(), "vantor-tool");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  TRun run;
  run.status = RunTool(words, {}, programFolder, writes);
  run.out = ::testing::internal::GetCapturedStdout();
  run.err = ::testing::internal::GetCapturedStderr();
  return run;
}

// The same with the program data beside the test program.
inline TRun Tool(std::vector<std::string> words, const TWriteCalls& writes = SystemWriteCalls()) {
  return ToolIn(ProgramFolder(), std::move(words), writes);
}

}  // namespace vantor::fixtures
