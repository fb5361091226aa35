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
    used_ = 0;  // what was collected
    sink_ = sink;
    collecting_ = false;
    if (sink_ != nullptr) makeRoom(kCapacity);
  }
  bool attached() const { return sink_ != nullptr || collecting_; }

  // Keeps everything that follows in memory, in a buffer that grows as needed, until
  // collected() is read and clear() starts over; the memory stays for the next use.
  void collect(std::size_t expected) {
    attach(nullptr);
    collecting_ = true;
    makeRoom(expected);
  }
  std::string_view collected() const { return {buffer_.get(), used_}; }
  void clear() { used_ = 0; }

  // Room for `size` bytes (at most kMaxReserve) to be written and then committed; null
  // when detached.
  static constexpr std::size_t kMaxReserve = 256;
  char* reserve(std::size_t size) {
    if (!attached()) return nullptr;
    if (size > capacity_ - used_) {
      if (collecting_) {
        makeRoom(2 * (used_ + size));
      } else {
        flush();
      }
    }
    return buffer_.get() + used_;
  }
  void commit(std::size_t size) { used_ += size; }

  void put(std::string_view text) {
    if (!attached()) return;
    if (text.size() > capacity_ - used_) {
      if (collecting_) {
        makeRoom(2 * (used_ + text.size()));
      } else {
        flush();
        if (text.size() >= capacity_) {
          sink_->write(text.data(), static_cast<std::streamsize>(text.size()));
          return;
        }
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

  // A buffer of at least `capacity` bytes, keeping what is in it.
  void makeRoom(std::size_t capacity) {
    if (capacity <= capacity_) return;
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (used_ > 0) std::memcpy(larger.get(), buffer_.get(), used_);
    buffer_ = std::move(larger);
    capacity_ = capacity;
  }

  std::ostream* sink_ = nullptr;
  bool collecting_ = false;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

}  // namespace nimtor
