#include <cstdio>

int main() {
  std::fputs("wendrel-cli: no commands yet\n", stderr);
  return 1;
}
