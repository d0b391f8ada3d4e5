/*
 * Passes the program's texts and its choice of language on to the camera layer, which holds the
 * language for both.
 */
#include "cli/wording.h"

namespace cli {

std::string say(const char *zh, const char *en, std::initializer_list<std::string> args) {
  return camera::bilingual(zh, en, args);
}

void chooseLanguage(const std::vector<std::string> &args) {
  camera::Language language = camera::systemLanguage();
  // The last --lang that names a language wins; unknown names leave the earlier choice standing.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string word;
    if (args[i] == "--lang" && i + 1 < args.size())
      word = args[i + 1];
    else if (args[i].rfind("--lang=", 0) == 0)
      word = args[i].substr(7);
    else
      continue;
    if (const auto named = camera::languageNamed(word)) language = *named;
  }
  camera::setTextLanguage(language);
}

}  // namespace cli
