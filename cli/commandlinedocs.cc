/*
 * Turns the command table into two texts, a roff manual page and a bash completion script. Each
 * builder makes its own CommandLine, takes the global options from its app and the commands in
 * table order, and writes into a string stream. The helpers give an option's names, tell whether
 * it takes a value, and split named options from positional ones. A new command or option
 * therefore shows up in both texts without a change here, unless its value needs a completion of
 * its own.
 */
#include "cli/commandlinedocs.h"

#include <sstream>

#include "cli/commandline.h"

namespace cli {

namespace {

// Text as roff shows it: backslashes and hyphens escaped, a leading dot or
// quote kept from being read as a request.
std::string roff(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // \& prints nothing but takes the first column, so .5 is shown as text. Only the start of the
  // whole text is guarded: a text with line breaks must not begin a later line with a dot or
  // quote.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// Short names come first, then long ones. The separator fits the use: ", " gives "-m, --model" for
// the manual, "|" gives "-m|--model" as a bash case pattern, and a space gives a compgen word
// list.
std::string namesOf(const CLI::Option &option, const char *separator) {
  std::string names;
  for (const std::string &s : option.get_snames()) names += (names.empty() ? "" : separator) + ("-" + s);
  for (const std::string &l : option.get_lnames()) names += (names.empty() ? "" : separator) + ("--" + l);
  return names;
}

// A flag has type size 0 in CLI11 and so gets no value name in the manual and no value completion.
bool takesValue(const CLI::Option &option) { return option.get_type_size() != 0 && !option.get_type_name().empty(); }

std::vector<const CLI::Option *> namedOptions(const CLI::App &app) {
  return app.get_options([](const CLI::Option *o) { return !o->get_positional(); });
}

// CLI11 returns these in the order they were added, which is their order on the command line;
// bashCompletion relies on that when it uses the index as the argument number.
std::vector<const CLI::Option *> positionals(const CLI::App &app) {
  return app.get_options([](const CLI::Option *o) { return o->get_positional(); });
}

void optionEntries(std::ostringstream &out, const CLI::App &app) {
  for (const CLI::Option *option : namedOptions(app)) {
    out << ".TP\n.B " << roff(namesOf(*option, ", "));
    if (takesValue(*option)) out << " \\fI" << roff(option->get_type_name()) << "\\fR";
    out << "\n" << roff(option->get_description()) << "\n";
  }
}

std::string joined(const std::vector<std::string> &words) {
  std::string text;
  for (const std::string &word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// What an option's value is completed with, by the name of its value.
std::string valueCompletion(const std::string &typeName) {
  // The port list is asked for when the user presses Tab, not when the script is made: the
  // installed program runs, and the first word of each line it prints is offered. Its error output
  // is dropped so that it does not land in the prompt.
  if (typeName == "PORT") return "COMPREPLY=($(compgen -W \"$(camera-cli ports 2>/dev/null | cut -d' ' -f1)\" -- \"$cur\"))";
  if (typeName == "MODEL") return "COMPREPLY=($(compgen -W \"" + joined(kModelWords) + "\" -- \"$cur\"))";
  if (typeName == "DIR") return "COMPREPLY=($(compgen -d -- \"$cur\"))";
  if (typeName == "FILE") return "COMPREPLY=($(compgen -f -- \"$cur\"))";
  // An empty reply offers nothing, so a value of any other kind is simply typed.
  return "COMPREPLY=()";
}

}  // namespace

std::string manualPage() {
  const CommandLine line;
  std::ostringstream out;
  out << ".TH CAMERA\\-CLI 1 \"\" \"camera\\-cli " << roff(kProgramVersion) << "\" \"Vontrel\"\n";
  // Chinese has no spaces to stretch: lines are left-aligned, not justified.
  out << ".ad l\n";
  out << ".SH 名称\ncamera\\-cli \\- " << roff(kProgramSummary.text()) << "\n";
  out << ".SH 用法\n.B camera\\-cli\n[选项] 命令 [参数]\n";
  out << ".SH 选项\n";
  optionEntries(out, line.app);
  out << ".SH 命令\n";
  for (const CommandLine::Named &named : line.commands) {
    out << ".TP\n.B " << roff(named.entry->name);
    for (const CLI::Option *argument : positionals(*named.app)) out << " \\fI" << roff(argument->get_name()) << "\\fR";
    out << "\n" << roff(named.entry->help.text()) << "\n";
    // The command's arguments and options are gathered apart first, because the indent pair .RS
    // and .RE is written only when there is something to put between them.
    std::ostringstream own;
    for (const CLI::Option *argument : positionals(*named.app))
      own << ".TP\n.I " << roff(argument->get_name()) << "\n" << roff(argument->get_description()) << "\n";
    for (const CLI::Option *option : namedOptions(*named.app)) {
      // Help is listed once among the global options and is not repeated under each command.
      if (option == named.app->get_help_ptr()) continue;
      own << ".TP\n.B " << roff(namesOf(*option, ", "));
      if (takesValue(*option)) own << " \\fI" << roff(option->get_type_name()) << "\\fR";
      own << "\n" << roff(option->get_description()) << "\n";
    }
    if (!own.str().empty()) out << ".RS\n" << own.str() << ".RE\n";
  }
  out << ".SH 示例\n";
  for (const Example &example : kExamples) {
    out << ".PP\n";
    if (!example.what.empty()) out << roff(example.what.text()) << "：\n";
    out << ".nf\n.B " << roff(example.commandLine) << "\n.fi\n";
  }
  out << ".SH 退出码\n多个端口时取各端口中最大的。\n";
  for (const ExitCode &exit : kExitCodes) out << ".TP\n.B " << exit.code << "\n" << roff(exit.meaning.text()) << "\n";
  return out.str();
}

std::string bashCompletion() {
  const CommandLine line;
  std::ostringstream out;
  std::vector<std::string> commands, global;
  for (const CommandLine::Named &named : line.commands) commands.push_back(named.entry->name);
  for (const CLI::Option *option : namedOptions(line.app)) global.push_back(namesOf(*option, " "));

  out << "# bash completion for camera-cli (made from its option table)\n";
  out << "_camera_cli() {\n";
  out << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n";
  out << "  local commands=\"" << joined(commands) << "\"\n";
  out << "  local options=\"" << joined(global) << "\"\n";
  out << "  case $prev in\n";
  // Global options go in before those of the commands. Bash takes the first pattern that matches,
  // so if two options share a name, the value kind of the earlier one decides the completion.
  std::vector<const CLI::Option *> valued;
  for (const CLI::Option *option : namedOptions(line.app))
    if (takesValue(*option)) valued.push_back(option);
  for (const CommandLine::Named &named : line.commands)
    for (const CLI::Option *option : namedOptions(*named.app))
      if (takesValue(*option)) valued.push_back(option);
  for (const CLI::Option *option : valued) {
    std::string pattern = namesOf(*option, "|");
    // The return ends the function even when nothing is offered; without it, the word after an
    // option such as "-m" would go on to be completed as a command or argument.
    out << "    " << pattern << ") " << valueCompletion(option->get_type_name()) << "; return;;\n";
  }
  out << "  esac\n";
  // The emitted loop looks at the words before the cursor: the first that is a command name sets
  // command, and later words without a leading hyphen raise argument. With one such word after the
  // command, argument is 1 and the second argument is completed.
  out << "  local i command= argument=0\n";
  out << "  for ((i = 1; i < COMP_CWORD; i++)); do\n";
  out << "    local word=${COMP_WORDS[i]}\n";
  out << "    if [[ -n $command ]]; then [[ $word == -* ]] || ((argument++)); continue; fi\n";
  // The spaces around both the list and the word make it match whole names only, so the beginning
  // of a command name is not taken for the command.
  out << "    case \" $commands \" in *\" $word \"*) command=$word;; esac\n";
  out << "  done\n";
  out << "  local own=\n";
  out << "  case $command in\n";
  for (const CommandLine::Named &named : line.commands) {
    std::vector<std::string> own;
    for (const CLI::Option *option : namedOptions(*named.app)) own.push_back(namesOf(*option, " "));
    out << "    " << named.entry->name << ") own=\"" << joined(own) << "\";;\n";
  }
  out << "  esac\n";
  out << "  if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W \"$options $own\" -- \"$cur\")); return; fi\n";
  out << "  if [[ -z $command ]]; then COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\")); return; fi\n";
  // The key is the command and the zero-based argument number. A command's first words are written
  // before its FILE entries, so they win if both stand for argument 0.
  out << "  case $command:$argument in\n";
  for (const CommandLine::Named &named : line.commands) {
    if (!named.entry->firstWords.empty())
      out << "    " << named.entry->name << ":0) COMPREPLY=($(compgen -W \"" << joined(named.entry->firstWords)
          << "\" -- \"$cur\"));;\n";
    const std::vector<const CLI::Option *> arguments = positionals(*named.app);
    for (size_t i = 0; i < arguments.size(); ++i)
      if (arguments[i]->get_name() == "FILE")
        out << "    " << named.entry->name << ":" << i << ") COMPREPLY=($(compgen -f -- \"$cur\"));;\n";
  }
  out << "    *) COMPREPLY=();;\n";
  out << "  esac\n";
  out << "}\n";
  out << "complete -F _camera_cli camera-cli\n";
  return out.str();
}

}  // namespace cli
