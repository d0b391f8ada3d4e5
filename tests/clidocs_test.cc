// camera-cli's manual page and bash completion, made from its option table:
// every option and command is in both, the exit codes are in the manual, and
// the completion, run by bash, completes what a station engineer types.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commandline.h"
#include "cli/commandlinedocs.h"

namespace {

// Escapes each hyphen for roff, so "--port" becomes "\-\-port"; all other characters pass through
// unchanged, and searches in the manual need this form.
std::string roffed(std::string text) {
  std::string out;
  for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

// Reads the names from the option table itself, so an added option or command is checked without
// editing this test. A name that several commands share is listed once for each, which only
// repeats the check.
std::vector<std::string> everyName() {
  const cli::CommandLine line;
  std::vector<std::string> names;
  auto add = [&names](const CLI::App &app) {
    for (const CLI::Option *option : app.get_options()) {
      for (const std::string &l : option->get_lnames()) names.push_back("--" + l);
      for (const std::string &s : option->get_snames()) names.push_back("-" + s);
    }
  };
  add(line.app);
  for (const cli::CommandLine::Named &named : line.commands) {
    names.push_back(named.entry->name);
    add(*named.app);
  }
  return names;
}

// Whether a bold entry line (".B -p, --port \fIPORT\fR") names it.
bool boldEntry(const std::string &manual, const std::string &name) {
  std::istringstream lines(manual);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".B ", 0) != 0) continue;
    std::istringstream words(line.substr(3));
    // Whole words are compared, so "-p" is not found inside "--port"; a comma may follow because
    // an entry lists its names as "-p, --port".
    for (std::string word; words >> word;)
      if (word == name || word == name + ",") return true;
  }
  return false;
}

TEST(CliDocs, EveryOptionAndCommandIsInTheManualAndTheCompletion) {
  const std::string manual = cli::manualPage(), completion = cli::bashCompletion();
  for (const std::string &name : everyName()) {
    EXPECT_TRUE(boldEntry(manual, roffed(name))) << name;
    EXPECT_NE(completion.find(name), std::string::npos) << name;
  }
  EXPECT_NE(manual.find(".SH 退出码"), std::string::npos);
  // The meaning must stand on the line right after its bold code.
  for (const cli::ExitCode &exit : cli::kExitCodes)
    EXPECT_NE(manual.find(".B " + std::to_string(exit.code) + "\n" + roffed(exit.meaning.text())), std::string::npos)
        << exit.code;
  EXPECT_EQ(manual.rfind(".TH CAMERA\\-CLI 1 ", 0), 0u);
}

// What bash offers for the words typed so far (the last one being completed).
std::string offered(const std::string &script, const std::string &typed) {
  // The outer single quotes keep the shell that popen starts from expanding the bash variables, so
  // neither argument may hold a single quote. An array drops a trailing space, hence the added
  // empty word: "camera-cli door " gives three words and COMP_CWORD 2, the word after "door".
  const std::string command = "bash --norc -c 'source " + script + "; COMP_WORDS=(" + typed +
                              "); [[ \"" + typed + "\" == *\" \" ]] && COMP_WORDS+=(\"\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                              "_camera_cli; echo \"${COMPREPLY[*]}\"'";
  std::FILE *pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  if (pipe) pclose(pipe);
  // Drops the newline from echo, so no candidates gives an empty string.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(CliDocs, BashCompletesOptionsCommandsAndTheirWords) {
  const std::string script = "camera-cli.bash";
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before bash sources it.
  std::ofstream(script) << cli::bashCompletion();
  // Candidates are joined by spaces and compared as one string, so their order counts too.
  const std::pair<std::string, std::string> rows[] = {
      {"camera-cli --js", "--json"},
      {"camera-cli --all-ports up", "upload"},
      {"camera-cli -m dx", "dx dx-dt"},
      {"camera-cli --json upload f", "firmware"},
      {"camera-cli door ", "open close"},
      {"camera-cli delete a", "all"},
      {"camera-cli sn --s", "--set"},
      {"camera-cli upload --na", "--name"},
      {"camera-cli results ", "sync"},
      {"camera-cli results --f", "--failed"},
      {"camera-cli -p /dev/ttyUSB0 ", "ports heartbeat info get set sn door reboot reset take pictures fetch delete upload test results"},
      {"camera-cli test --pl", "--plan"},
  };
  for (const auto &[typed, expected] : rows) EXPECT_EQ(offered(script, typed), expected) << typed;
}

}  // namespace
