// Reading an input whole: the size limit holds for files whose size is known and for
// pipes, whose size is only found by reading.
#include "driver/input_file.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/process.hpp"

namespace nimtor::test {
namespace {

TEST(InputFile, LimitOnFilesAndPipes) {
  struct Row {
    std::string_view name;
    std::size_t bytes;
    bool pipe;
    ReadFault fault;
  };
  constexpr Row kRows[] = {
      {"empty file", 0, false, ReadFault::None},
      {"file at the limit", 100'000, false, ReadFault::None},
      {"file one byte over", 100'001, false, ReadFault::TooLarge},
      {"pipe at the limit", 100'000, true, ReadFault::None},
      {"pipe one byte over", 100'001, true, ReadFault::TooLarge},
      {"pipe far over", 5'000'000, true, ReadFault::TooLarge},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    std::string bytes(r.bytes, 'x');
    if (!bytes.empty()) bytes.back() = 'y';
    writeBytes(dir / "data", bytes);
    fs::path input = dir / "data";
    if (r.pipe) {
      input = dir / "fifo";
      const std::string feed = "mkfifo " + shellQuote(input.string()) + " && (cat " +
                               shellQuote((dir / "data").string()) + " > " +
                               shellQuote(input.string()) + " 2>/dev/null &)";
      ASSERT_EQ(std::system(feed.c_str()), 0);
    }
    const InputFile file = readInputFile(input, 100'000);
    EXPECT_EQ(file.fault, r.fault);
    EXPECT_EQ(file.bytes, r.fault == ReadFault::None ? bytes : "");
    // The buffer stops at the limit and the one byte that shows an input is longer, where
    // doubling would take up to twice the limit.
    EXPECT_LE(file.bytes.capacity(), 100'001u);
  }
}

// A file of several megabytes is read into a buffer laid out for large pages: every
// byte still arrives where it belongs.
TEST(InputFile, LargeFileArrivesWhole) {
  TempDir dir;
  std::string bytes(5 * 1024 * 1024 + 3, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  writeBytes(dir / "large", bytes);
  const InputFile file = readInputFile(dir / "large", 16 * 1024 * 1024);
  EXPECT_EQ(file.fault, ReadFault::None);
  EXPECT_TRUE(file.bytes == bytes);
}

TEST(InputFile, MissingFileAndDirectoryCannotBeOpened) {
  TempDir dir;
  const InputFile missing = readInputFile(dir / "missing", 100);
  EXPECT_EQ(missing.fault, ReadFault::CannotOpen);
  EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
  const InputFile directory = readInputFile(dir.path(), 100);
  EXPECT_EQ(directory.fault, ReadFault::CannotOpen);
  EXPECT_EQ(directory.error, std::errc::is_a_directory);
}

}  // namespace
}  // namespace nimtor::test
