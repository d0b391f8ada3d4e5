/*
 * Entry point of the Windows test program and the helpers its test bodies use. wmain fills one
 * shared argument list before the tests run; the accessors read from it, and results leave as
 * "result key=value" lines on stdout.
 */
#include "wincase.h"

#include "serial/windowsapi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace wincase {

namespace {

std::vector<std::string> &arguments() {
  static std::vector<std::string> args;
  return args;
}

// The size counts the terminating null, so 1 means empty text and 0 a failed conversion; both give
// an empty string.
std::string toUtf8(const wchar_t *wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &out[0], size, nullptr, nullptr);
  out.pop_back();
  return out;
}

}  // namespace

const std::string &port() {
  static const std::string none;
  return arguments().empty() ? none : arguments().front();
}

// Index 0 is the argument after the port.
std::string arg(size_t index) { return index + 1 < arguments().size() ? arguments()[index + 1] : std::string(); }

// Base 0 reads "0x10" as 16 and "010" as 8.
int intArg(size_t index, int fallback) {
  std::string text = arg(index);
  return text.empty() ? fallback : std::stoi(text, nullptr, 0);
}

unsigned long long unsignedArg(size_t index, unsigned long long fallback) {
  std::string text = arg(index);
  return text.empty() ? fallback : std::stoull(text, nullptr, 0);
}

std::vector<uint8_t> bytesArg(size_t index) { return testsupport::hexTextBytes(arg(index)); }

void result(const std::string &key, const std::string &value) {
  std::printf("result %s=%s\n", key.c_str(), value.c_str());
  // Flushed so that the line survives a later crash.
  std::fflush(stdout);
}

void result(const std::string &key, long long value) { result(key, std::to_string(value)); }

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace wincase

// Wide arguments: the driver passes file paths with Chinese folder names,
// which narrow arguments would squeeze through the ANSI code page.
int wmain(int argc, wchar_t **argv) {
  // Must come first: it removes GoogleTest's own flags from argv, leaving the port at index 1.
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) wincase::arguments().push_back(wincase::toUtf8(argv[i]));
  return RUN_ALL_TESTS();
}
