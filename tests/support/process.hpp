// Runs the real nimtor binary in a directory of its own and captures what it prints.
#pragma once

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace nimtor::test {

namespace fs = std::filesystem;

struct ProcessResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

inline std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh, empty directory under the system's temporary directory, removed on scope exit.
class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    const fs::path base = fs::temp_directory_path();
    do {
      path_ = base / ("nimtor-test-" + std::to_string(seed()));
    } while (fs::exists(path_));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(std::string_view name) const { return path_ / fs::path(std::string(name)); }

 private:
  fs::path path_;
};

inline std::string shellQuote(std::string_view arg) {
#ifdef _WIN32
  return "\"" + std::string(arg) + "\"";
#else
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

// Runs `program args...` with `dir` as the working directory. `prelude` is a shell
// command run first in the same shell (for instance to feed a named pipe).
inline ProcessResult runIn(const fs::path& dir, const std::string& program,
                           const std::vector<std::string>& args, const std::string& prelude = "") {
  const fs::path outFile = dir / ".stdout";
  const fs::path errFile = dir / ".stderr";
  std::string command = "cd " + shellQuote(dir.string()) + " && ";
  if (!prelude.empty()) command += prelude + " ";
  command += shellQuote(program);
  for (const std::string& arg : args) command += " " + shellQuote(arg);
  command += " > " + shellQuote(outFile.string()) + " 2> " + shellQuote(errFile.string());
  const int raw = std::system(command.c_str());
  ProcessResult result;
#ifdef _WIN32
  result.status = raw;
#else
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  result.out = readBytes(outFile);
  result.err = readBytes(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  return result;
}

inline ProcessResult runNimtor(const fs::path& dir, const std::vector<std::string>& args,
                               const std::string& prelude = "") {
  return runIn(dir, NIMTOR_BINARY, args, prelude);
}

// The banner and name lines every run with a source argument prints first.
inline std::string startLines(std::string_view source, std::string_view object) {
  return "KX9016 Glimra compiler v.0.8\nsource file " + std::string(source) +
         "\noutput code file " + std::string(object) + "\n";
}

// Standard error holds nothing but warnings about `file`, each as three lines: the
// message, the source line and the caret.
inline void expectOnlyWarnings(std::string_view err, std::string_view file) {
  std::size_t line = 0;
  for (std::size_t at = 0; at < err.size(); ++line) {
    const std::size_t end = err.find('\n', at);
    ASSERT_NE(end, std::string_view::npos) << "unterminated: " << err.substr(at);
    const std::string_view text = err.substr(at, end - at);
    if (line % 3 == 0) {
      EXPECT_EQ(text.substr(0, file.size() + 1), std::string(file) + ":") << text;
      EXPECT_NE(text.find(": warning: "), std::string_view::npos) << text;
    }
    at = end + 1;
  }
  EXPECT_EQ(line % 3, 0u) << err;
}

// The files of a directory and their bytes, to prove a run left them alone.
inline std::vector<std::pair<std::string, std::string>> snapshot(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).generic_string();
    if (entry.is_symlink()) {
      files.emplace_back(name, "-> " + fs::read_symlink(entry.path()).generic_string());
    } else if (entry.is_regular_file()) {
      files.emplace_back(name, readBytes(entry.path()));
    } else {
      files.emplace_back(name, "<other>");
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace nimtor::test
