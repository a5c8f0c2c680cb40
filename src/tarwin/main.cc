// tarwin, the desktop front end of tarconv. Its window is not part of this version yet: the
// program says so and ends, so scripts see a failure rather than a silent success.
#include <cstdio>

int main() {
  std::fputs("tarwin: the desktop front end is not available in this version; use tarconv.\n",
             stderr);
  return 255;
}
