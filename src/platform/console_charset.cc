// Which character set the person's terminal shows (see console.h).
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string>

#include "platform/console.h"

namespace zor {

bool console_shows_utf8() {
  static int answer = -1;
  if (answer < 0) {
    // The locale of the environment (LC_ALL, LC_CTYPE, LANG) names the terminal's character set.
    // The program's own locale stays "C", so character classes elsewhere do not change.
    const char* current = setlocale(LC_CTYPE, nullptr);
    std::string saved = current ? current : "C";
    answer = 0;
    if (setlocale(LC_CTYPE, "") != nullptr) {
      const char* codeset = nl_langinfo(CODESET);
      answer = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    }
    setlocale(LC_CTYPE, saved.c_str());
  }
  return answer == 1;
}

}  // namespace zor
