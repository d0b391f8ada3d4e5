// camera-cli as a whole: reads the command line, picks the ports, runs the
// command on each port on a thread of its own (or, with --watch, on each
// camera that appears), prints the results and returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace cli {

// args: the arguments after the program name, as UTF-8.
int runProgram(const std::vector<std::string> &args);

}  // namespace cli
