// The manual page and the bash completion of camera-cli, made from the
// command line's table (cli/commandline.h) at build time and installed with
// the program.
#pragma once

#include <string>

namespace cli {

// roff for man(1), section 1.
std::string manualPage();
// A bash script that completes camera-cli's options, commands, model names,
// the listed ports, folders and files.
std::string bashCompletion();

}  // namespace cli
