// A byte buffer in front of a std::ostream: the listing writes many small pieces per
// line, and handing each to the stream would cost more than the assembly itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>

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
    if (sink_ != nullptr && !buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kCapacity);
  }
  bool attached() const { return sink_ != nullptr; }

  // Room for `size` bytes (at most kMaxReserve) to be written and then committed; null
  // when detached.
  static constexpr std::size_t kMaxReserve = 256;
  char* reserve(std::size_t size) {
    if (sink_ == nullptr) return nullptr;
    if (size > kCapacity - used_) flush();
    return buffer_.get() + used_;
  }
  void commit(std::size_t size) { used_ += size; }

  void put(std::string_view text) {
    if (sink_ == nullptr) return;
    if (text.size() > kCapacity - used_) {
      flush();
      if (text.size() >= kCapacity) {
        sink_->write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
      }
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void put(char c) {
    if (char* p = reserve(1)) {
      *p = c;
      commit(1);
    }
  }
  void spaces(std::size_t count) {
    while (count > 0) {
      const std::size_t n = count < kMaxReserve ? count : kMaxReserve;
      char* p = reserve(n);
      if (p == nullptr) return;
      std::memset(p, ' ', n);
      commit(n);
      count -= n;
    }
  }
  void hex(std::int64_t value, int minDigits) {
    if (char* p = reserve(kMaxNumberText)) commit(writeHex(p, value, minDigits));
  }
  void decimal(std::int64_t value) {
    if (char* p = reserve(kMaxNumberText)) commit(writeDecimal(p, value));
  }
  // Text files end their lines in CR LF on every platform.
  void crlf() {
    if (char* p = reserve(2)) {
      p[0] = '\r';
      p[1] = '\n';
      commit(2);
    }
  }

  void flush() {
    if (sink_ == nullptr || used_ == 0) return;
    sink_->write(buffer_.get(), static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;
  std::ostream* sink_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace nimtor
