// The floor under `vantor-tool --version`: a plain C++ program that prints one line.
#include <iostream>

int main() {
  std::cout << "vantor-tool 1.1.0" << std::endl;
  return 0;
}
