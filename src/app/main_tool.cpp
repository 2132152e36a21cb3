#include <string>
#include <vector>

#include "app/tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return vantor::RunTool(args);
}
