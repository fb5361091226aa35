// File names: whether two lead to one file, so that no output is ever written over an
// input or over another output (links are followed, also to a file not there yet), and
// the system's reason when a file failed.
#pragma once

#include <filesystem>
#include <system_error>

namespace nimtor {

// Where `path` leads once every symbolic link is followed, as far as the links go: a
// link to a file not there yet leads to where that file will be.
std::filesystem::path followLinks(const std::filesystem::path& path);

// True when `a` and `b` name one file (hard links included), or lead to one place where
// no file is yet.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The same, but only for a regular file or none yet: devices and pipes are written in
// place and may take several outputs (/dev/null), and a directory fails on its own.
bool sameRegularFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Why the last call of the C library failed, from errno; its message() is the system's
// text ("No space left on device"). A failure that left no reason counts as EIO.
std::error_code lastSystemError();

}  // namespace nimtor
