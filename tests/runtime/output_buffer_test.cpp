/*
 * Feeds an OutputBuffer numbered pieces through put, hex, spaces and crlf, and compares what comes
 * out with the same text built by hand. The three tests cover its states: attached to a stream,
 * detached, and collecting in memory.
 */
#include "runtime/output_buffer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace nimtor {
namespace {

// Writes `count` numbered pieces through every way the buffer offers.
std::string writePieces(OutputBuffer& out, int count) {
  std::string expected;
  for (int i = 0; i < count; ++i) {
    const std::string text = "piece " + std::to_string(i) + " ";
    out.put(text);
    out.hex(i, 4);
    out.spaces(3);
    out.crlf();
    char hex[16];
    // Four digits hold each i used here: the largest, 19,999, is 4E1F.
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(i));
    expected += text + hex + "   \r\n";
  }
  return expected;
}

TEST(OutputBuffer, SinkGetsEverythingInOrderAcrossFlushes) {
  std::ostringstream sink;
  std::string expected;
  {
    // The inner scope destroys the buffer before the sink is read, so text it still holds must go
    // out in its destructor.
    OutputBuffer out;
    out.attach(&sink);
    expected = writePieces(out, 20'000);  // several times the buffer
    const std::string large(200'000, 'L');
    out.put(large);
    expected += large;
  }
  EXPECT_TRUE(sink.str() == expected);
}

TEST(OutputBuffer, DetachedWritesNothing) {
  OutputBuffer out;
  writePieces(out, 10);
  EXPECT_FALSE(out.attached());
  EXPECT_EQ(out.collected(), "");
}

TEST(OutputBuffer, CollectsBeyondWhatWasExpectedAndStartsOverWhenCleared) {
  OutputBuffer out;
  // The 16 is far below the text to come: piece 0 alone takes 17 characters.
  out.collect(16);
  std::string expected = writePieces(out, 5'000);
  const std::string large(100'000, 'L');
  out.put(large);
  expected += large;
  EXPECT_TRUE(out.collected() == expected);

  out.clear();
  EXPECT_EQ(out.collected(), "");
  const std::string again = writePieces(out, 3);
  EXPECT_EQ(out.collected(), again);

  // Collected text never reaches a sink attached afterwards.
  std::ostringstream sink;
  out.attach(&sink);
  out.put("after");
  out.flush();
  EXPECT_EQ(sink.str(), "after");
}

}  // namespace
}  // namespace nimtor
