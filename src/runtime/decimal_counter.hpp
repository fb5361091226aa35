// The decimal text of a number that mostly grows by one: every listing row starts with
// its line number, and stepping the digits is cheaper than formatting them anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/text.hpp"

namespace nimtor {

class DecimalCounter {
 public:
  // The text of `value`, stepping the previous text when `value` is one more.
  std::string_view text(std::int64_t value) {
    if (value != value_ + 1 || value <= 0 || !step()) {
      begin_ = kMaxNumberText - writeDecimal(digits_, value);
      // writeDecimal wrote at the front; keep the digits right-aligned for stepping.
      for (std::size_t i = kMaxNumberText; i-- > begin_;) digits_[i] = digits_[i - begin_];
    }
    value_ = value;
    return std::string_view(digits_ + begin_, kMaxNumberText - begin_);
  }

 private:
  // Adds one to the digits in place; false when the text does not hold a positive number.
  bool step() {
    if (value_ <= 0) return false;
    for (std::size_t i = kMaxNumberText; i-- > begin_;) {
      if (digits_[i] != '9') {
        ++digits_[i];
        return true;
      }
      digits_[i] = '0';
    }
    if (begin_ == 0) return false;
    digits_[--begin_] = '1';
    return true;
  }

  char digits_[kMaxNumberText] = {};
  std::size_t begin_ = kMaxNumberText;
  std::int64_t value_ = -1;
};

}  // namespace nimtor
