// A byte buffer in front of a std::ostream: the listing writes many small pieces per
// line, and handing each to the stream would cost more than the assembly itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>
#include <vector>

#include "runtime/text.hpp"

namespace nimtor {

class OutputBuffer {
 public:
  OutputBuffer() = default;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer() { flush(); }

  // Sends everything that follows to `sink`, after what is buffered went to the old one.
  void attach(std::ostream* sink) {
    flush();
    sink_ = sink;
    if (sink_ != nullptr) buffer_.resize(kCapacity);
  }
  bool attached() const { return sink_ != nullptr; }

  void put(std::string_view text) {
    if (sink_ == nullptr) return;
    if (text.size() > kCapacity - used_) {
      flush();
      if (text.size() >= kCapacity) {
        sink_->write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
      }
    }
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void put(char c) { put(std::string_view(&c, 1)); }
  void spaces(std::size_t count) {
    static constexpr std::string_view kSpaces = "                ";
    for (; count > kSpaces.size(); count -= kSpaces.size()) put(kSpaces);
    put(kSpaces.substr(0, count));
  }
  void hex(std::int64_t value, int minDigits) {
    char text[kMaxNumberText];
    put(std::string_view(text, writeHex(text, value, minDigits)));
  }
  void decimal(std::int64_t value) {
    char text[kMaxNumberText];
    put(std::string_view(text, writeDecimal(text, value)));
  }
  // Text files end their lines in CR LF on every platform.
  void crlf() { put("\r\n"); }

  void flush() {
    if (sink_ == nullptr || used_ == 0) return;
    sink_->write(buffer_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;
  std::ostream* sink_ = nullptr;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace nimtor
