#include <cstdio>

int main() {
  std::puts("bck: backup, restore, list and test archives of Vastor's table files.");
  return 0;
}
