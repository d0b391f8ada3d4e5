// camera-cli's texts for people (help, progress, messages, the summary, the
// JSON lines' error), each in Chinese with the English beside it, said in the
// language of the run: the camera layer's (camera::textLanguage()), chosen
// once at start by chooseLanguage.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "camera/operatortext.h"

namespace cli {

// zh or en, whichever the run speaks, with %1, %2, ... replaced by args.
std::string say(const char *zh, const char *en, std::initializer_list<std::string> args = {});

// A text of a table, in both languages.
struct Wording {
  const char *zh;
  const char *en;
  std::string text() const { return say(zh, en); }
  bool empty() const { return !*zh; }
};

// The language of the run: that of --lang LANG (or --lang=LANG) among args
// when it names one, else the system's (camera::systemLanguage); set for the
// camera layer's texts too. Runs before the command line is read, whose help
// is said in it; a --lang that names no language is refused there.
void chooseLanguage(const std::vector<std::string> &args);

}  // namespace cli
