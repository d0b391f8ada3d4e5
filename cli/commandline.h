// camera-cli's command line as one table: every option and command with its
// help, as CLI11 reads it. The help, the manual page and the bash completion
// are all made from this table, so none of them is written twice.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/wording.h"

namespace cli {

// The command line as CLI11 reads it: every value still text, checked afterwards
// with the operator-input rules and messages in the language of the run.
struct Raw {
  std::vector<std::string> ports, usb;
  bool allPorts = false, watch = false, json = false, yes = false, quiet = false, verbose = false, version = false,
       noSn = false;
  std::string baud, address, model = "pell", output, trace, profile;
  std::string property;
  std::vector<std::string> values;
  std::string sn;
  bool snSet = false;
  bool wait = false;
  bool rawIds = false;  // get, set --raw
  std::string door, id, uploadKind, file, name;
  bool nameGiven = false;
  std::string plan, junit, operatorName;
  bool modelGiven = false;
  bool baudGiven = false, addressGiven = false;
  std::string language;  // --lang; already applied by chooseLanguage
  std::string db, resultsAction, resultsSn, resultsDay;
  bool resultsFailed = false, csv = false;
};

struct CommandEntry {
  const char *name;
  Command command;
  Wording help;
  // The words its first argument may be, for the completion; empty: any.
  std::vector<std::string> firstWords;
};

struct Example {
  const char *commandLine;
  Wording what;  // empty: the command line says it
};

struct ExitCode {
  int code;
  Wording meaning;
};

extern const std::vector<CommandEntry> kCommands;
extern const std::vector<Example> kExamples;
extern const std::vector<ExitCode> kExitCodes;
// The names -m takes, in model-code order.
extern const std::vector<std::string> kModelWords;
extern const Wording kProgramSummary;
extern const char kProgramVersion[];  // the project version

// Built whole at construction; the options write into raw.
class CommandLine {
 public:
  CommandLine();
  CommandLine(const CommandLine &) = delete;
  CommandLine &operator=(const CommandLine &) = delete;

  struct Named {
    CLI::App *app;
    const CommandEntry *entry;
  };
  Raw raw;
  CLI::App app;
  std::vector<Named> commands;  // in kCommands' order
  CLI::Option *baud = nullptr;
  CLI::Option *address = nullptr;
  CLI::Option *model = nullptr;
};

}  // namespace cli
