// wx42: records a CONRAD weather station's value sets.
#include <cstdio>

int main() {
  std::puts("wx42: not built yet");
  return 0;
}
