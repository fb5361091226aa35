// Fuzz target: the operand parsers against small reference readers built on the C
// library's own conversions, with the documented ranges and messages; and the tokenizer,
// which scans a word at a time, against a plain split of the same bytes as a line.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "source/operands.hpp"
#include "source/tokenizer.hpp"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant violated: %s\n", what);
  std::abort();
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

struct Reading {
  std::int64_t value;
  std::string_view message;
};

// The literal as a reader of the language would take it: binary up to the first B,
// otherwise hexadecimal or decimal scanned by strtoll, then the 65535 clamp.
Reading referenceNumber(std::string_view token) {
  std::string text(token.size(), '\0');
  for (std::size_t i = 0; i < token.size(); ++i) text[i] = upper(token[i]);
  std::int64_t value = 0;
  if (const std::size_t b = text.find('B'); b != std::string::npos) {
    std::uint32_t bitsRead = 0;
    for (std::size_t i = 0; i < b; ++i) {
      if (text[i] != '0' && text[i] != '1') return {-1, "wrong bin format"};
      bitsRead = bitsRead << 1 | static_cast<std::uint32_t>(text[i] - '0');
    }
    value = static_cast<std::int32_t>(bitsRead);
  } else {
    const bool hex = text.find('H') != std::string::npos;
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    if (end == text.c_str()) return {-1, hex ? "wrong hex format" : "wrong dec format"};
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(read));
  }
  if (value > 65535) return {65535, "too big number"};
  return {value, ""};
}

// The longest decimal floating-point text at the start (after space and sign), and where
// it ends in the token.
std::string decimalFloatText(std::string_view token, std::size_t& end) {
  std::size_t i = 0;
  while (i < token.size() && std::strchr(" \t\n\v\f\r", token[i]) != nullptr && token[i] != 0) ++i;
  std::string text;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) text += token[i++];
  const auto digits = [&] {
    std::size_t n = 0;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') text += token[i++], ++n;
    return n;
  };
  std::size_t mantissa = digits();
  if (i < token.size() && token[i] == '.') {
    text += token[i++];
    mantissa += digits();
  }
  end = i;
  if (mantissa == 0) return "";
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    const std::size_t mark = text.size();
    const std::size_t resume = i;
    text += token[i++];
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) text += token[i++];
    if (digits() == 0) {
      text.resize(mark);
      i = resume;
    }
  }
  end = i;
  return text;
}

void checkNumber(std::string_view token) {
  const nimtor::ParsedNumber parsed = nimtor::parseNumber(token);
  const std::int32_t value = parsed.value;
  check(value <= 65535, "parseNumber above 65535");
  const std::string_view m = parsed.fault;
  check(m.empty() || m == "wrong bin format" || m == "wrong hex format" ||
            m == "wrong dec format" || m == "too big number",
        "parseNumber: undocumented message");
  if (m == "too big number") check(value == 65535, "clamp without 65535");
  if (!m.empty() && m != "too big number") check(value == -1, "format message without -1");
  const Reading expected = referenceNumber(token);
  check(value == expected.value, "parseNumber value differs from the reference");
  check(m == expected.message, "parseNumber message differs from the reference");
}

void checkVariable(std::string_view token) {
  const std::optional<unsigned> x = nimtor::parseVariable(token);
  const int v = x ? static_cast<int>(*x) : -1;
  static constexpr std::string_view kNames[] = {"ra", "rb", "rc", "rd"};
  int expected = -1;
  for (int i = 0; i < 4; ++i)
    if (token == kNames[i]) expected = i;
  check(v == expected, "parseVariable");
}

void checkTime(std::string_view token) {
  const std::optional<nimtor::ParsedTime> parsed = nimtor::parseTime(token);
  std::size_t end = 0;
  const std::string text = decimalFloatText(token, end);
  check(parsed.has_value() == !text.empty(), "parseTime: number found or not");
  if (!parsed) return;
  check(parsed->length == end, "parseTime: length read");
  const std::optional<float> t = parsed->seconds;
  errno = 0;
  const float expected = std::strtof(text.c_str(), nullptr);
  const bool underflow = errno == ERANGE && std::fabs(expected) < FLT_MIN;
  if (underflow) {
    // Too small for a normal float: either reading is at most the smallest normal.
    check(std::fabs(*t) < FLT_MIN, "parseTime: underflow");
  } else {
    check(std::memcmp(&*t, &expected, sizeof expected) == 0, "parseTime value");
  }
}

void checkDecimal(std::string_view token) {
  const std::optional<nimtor::ParsedDecimal> d = nimtor::parseDecimal(token);
  const std::string text(token);
  char* end = nullptr;
  const long long expected = std::strtoll(text.c_str(), &end, 10);
  const bool any = end != text.c_str();
  check(d.has_value() == any, "parseDecimal: number found or not");
  if (!d) return;
  check(d->value == expected, "parseDecimal value");
  check(d->length == static_cast<std::size_t>(end - text.c_str()), "parseDecimal: length read");
}

// Every token is the exact run of bytes between delimiters, as a view into the line.
void checkTokens(std::string_view line) {
  nimtor::Tokenizer tokens(line);
  std::size_t at = 0;
  const auto isDelimiter = [](char c) { return c == ',' || c == ' ' || c == '\t'; };
  for (;;) {
    while (at < line.size() && isDelimiter(line[at])) ++at;
    const std::optional<std::string_view> token = tokens.next();
    if (at == line.size()) {
      check(!token, "tokenizer: a token after the last one");
      check(!tokens.next(), "tokenizer: a token after the end");
      return;
    }
    std::size_t stop = at;
    while (stop < line.size() && !isDelimiter(line[stop])) ++stop;
    check(token.has_value(), "tokenizer: a token missed");
    check(token->data() == line.data() + at && token->size() == stop - at, "tokenizer: token");
    at = stop;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  checkNumber(token);
  checkVariable(token);
  checkTime(token);
  checkDecimal(token);
  checkTokens(token);
  return 0;
}
