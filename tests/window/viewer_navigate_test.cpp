// The pointer, the wheel, a resized window and zooming out in the real viewer: real pointer,
// button and wheel events and a resize sent through the X server, and after each action the
// screen is the tool's render of the state the view arithmetic gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "viewer_steps.h"

namespace vantor::wintest {
namespace {

class ViewerNavigate : public TViewerStepsTest {
 protected:
  // Runs the steps on a viewer of the demo's A3, 256 x 128 cells.
  void RunSteps(const std::vector<std::string>& options, const std::vector<TStep>& steps) {
    const std::string demo = MakeDemo();
    ASSERT_FALSE(HasFailure());
    TViewerStepsTest::RunSteps(options, demo + "/A3.MNI", steps);
  }

  // Presses `button` at (x0, y0), moves through `path` and releases it at the last point.
  void Drag(int button, int x0, int y0, const std::vector<std::pair<int, int>>& path) {
    Move(x0, y0);
    EXPECT_TRUE(x_->ButtonDown(button));
    for (const auto& [x, y] : path) {
      SleepFor(TMs(30));
      Move(x, y);
    }
    SleepFor(TMs(30));
    EXPECT_TRUE(x_->ButtonUp(button));
  }
  void WithKey(const std::string& key, const std::function<void()>& act) {
    EXPECT_TRUE(x_->KeyDown(key));
    SleepFor(TMs(30));
    act();
    SleepFor(TMs(30));
    EXPECT_TRUE(x_->KeyUp(key));
  }
};

TEST_F(ViewerNavigate, ResizeWheelAndDraggingGiveTheRendersFrame) {
  const std::vector<std::string> big = {"--size", "800,600"};
  auto at = [&](const std::string& view, const std::string& zoom = "1") {
    std::vector<std::string> options = big;
    options.insert(options.end(), {"--zoom", zoom, "--view", view});
    return options;
  };
  RunSteps(
      {},
      {
          {"start", nullptr, {}},
          // 100 x 75 cells: the origin can go to 156, 53.
          {"resized to 800 x 600", [&] { EXPECT_TRUE(x_->ResizeWindow(window_, 800, 600)); },
           at("0,0")},
          {"two notches down: 4 rows",
           [&] {
             Move(400, 300);
             EXPECT_TRUE(x_->Wheel(-2));
           },
           at("0,4")},
          {"Shift and a notch down: 2 columns",
           [&] { WithKey("Shift_L", [&] { EXPECT_TRUE(x_->Wheel(-1)); }); }, at("2,4")},
          {"the horizontal wheel right: 2 columns", [&] { EXPECT_TRUE(x_->Wheel(1, true)); },
           at("4,4")},
          {"dragged with the left button 48 left and 24 up",
           [&] {
             Drag(1, 400, 300, {{380, 290}, {352, 276}});
           },
           at("10,7")},
          {"dragged with the middle button back past where it started",
           [&] {
             Drag(2, 400, 300, {{450, 330}, {480, 340}});
           },
           at("0,2")},
          // c = 8 to 16 about (300, 200): 0 + 37 - 18, 2 + 25 - 12.
          {"Ctrl and a notch up about the pointer: zoom 2",
           [&] {
             Move(300, 200);
             WithKey("Control_L", [&] { EXPECT_TRUE(x_->Wheel(1)); });
           },
           at("19,15", "2")},
          // About the centre (400, 300): 19 + 25 - 50 and 15 + 18 - 37 clamp to 0.
          {"minus: zoom 1 about the centre", [&] { Press(window_, "minus"); }, at("0,0")},
          {"keypad minus: zoom 1/2", [&] { Press(window_, "KP_Subtract"); }, at("0,0", "1/2")},
          {"Ctrl and two notches down: zoom 1/8, the whole level",
           [&] { WithKey("Control_R", [&] { EXPECT_TRUE(x_->Wheel(-2)); }); }, at("0,0", "1/8")},
          {"Tab at 1/8: the actors as numbers", [&] { Press(window_, "Tab"); },
           [&] {
             std::vector<std::string> o = at("0,0", "1/8");
             o.insert(o.end(), {"--mode", "1"});
             return o;
           }()},
          {"Tab again: placeholders", [&] { Press(window_, "Tab"); },
           [&] {
             std::vector<std::string> o = at("0,0", "1/8");
             o.insert(o.end(), {"--mode", "2"});
             return o;
           }()},
          {"Tab again and plus: zoom 1/4",
           [&] {
             Press(window_, "Tab");
             SleepFor(TMs(40));
             EXPECT_TRUE(x_->PressChord({"Shift_L", "equal"}));
           },
           at("0,0", "1/4")},
          // About the centre: c 2 to 4, 0 + 200 - 100 = 100 (the largest, 256 - 200, is 56),
          // rows 0 + 150 - 75 clamp to the largest, 0.
          {"equals: zoom 1/2", [&] { Press(window_, "equal"); }, at("56,0", "1/2")},
          {"keypad plus: zoom 1", [&] { Press(window_, "KP_Add"); }, at("106,38")},
          {"smaller again: the origin kept",
           [&] { EXPECT_TRUE(x_->ResizeWindow(window_, 400, 300)); },
           {"--size", "400,300", "--view", "106,38"}},
      });
}

}  // namespace
}  // namespace vantor::wintest
