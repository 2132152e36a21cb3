// A level inside an archive in the real viewer: the viewer started on GAME.STN/A1.MNI in a
// folder that holds no loose game file shows what `vantor-tool render` draws for that path,
// and PageDown and PageUp step through the archive's levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/path.h"
#include "viewer_steps.h"

namespace vantor::wintest {
namespace {

using ViewerArchive = TViewerStepsTest;

TEST_F(ViewerArchive, ALevelInsideAnArchiveIsTheRenderAndPageDownStepsThroughTheArchive) {
  const std::string demo = MakeDemo();
  ASSERT_FALSE(HasFailure());
  const std::string packed = WorkDir() + "/packed";
  std::filesystem::create_directories(packed);
  // Every game file of the demo, the levels last and in reverse order: stepping follows the
  // names, not the directory.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(demo)) {
    const std::string name = entry.path().filename().string();
    if (UpperCase(ExtractExt(name)) == "MNI") files.push_back(name);
  }
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    const bool la = a.size() == 6 && a[0] == 'A' && a[1] >= '0' && a[1] <= '9';
    const bool lb = b.size() == 6 && b[0] == 'A' && b[1] >= '0' && b[1] <= '9';
    return la != lb ? lb : (la ? a > b : a < b);
  });
  ASSERT_EQ(files.back(), "A1.MNI");
  std::vector<std::string> args = {"archive", "create", packed + "/GAME.STN"};
  for (const std::string& name : files) args.push_back(JoinPath(demo, name));
  std::string output;
  ASSERT_EQ(RunTool(args, &output), 0) << output;

  const auto key = [this](const std::string& name) {
    return [this, name] { EXPECT_TRUE(x_->PressKey(name, kShortPress)) << name; };
  };
  RunSteps(
      {}, packed + "/GAME.STN/A1.MNI",
      {
          {"start", nullptr, {}},
          {"PageDown: A2", key("Next"), {}, "A2.MNI"},
          {"PageDown: A3", key("Next"), {}, "A3.MNI"},
          {"PageDown at the last level", key("Next"), {}, "A3.MNI", "last level of the folder"},
          {"PageUp: A2", key("Prior"), {}, "A2.MNI"},
      });
}

}  // namespace
}  // namespace vantor::wintest
