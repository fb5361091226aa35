#include "codegen/reading.hpp"

namespace nimtor {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// What follows `token` in the line when it is a comma and a digit: "0,25" is the
// operands 0 and 25, and the digits after the comma are returned.
std::optional<std::string_view> commaDigits(const AssemblerContext& ctx, std::string_view token) {
  const char* lineEnd = ctx.line.data() + ctx.line.size();
  const char* after = token.data() + token.size();
  if (after < ctx.line.data() || after + 1 >= lineEnd || after[0] != ',' || !isDigit(after[1]))
    return std::nullopt;
  const char* end = after + 1;
  while (end < lineEnd && isDigit(*end)) ++end;
  return std::string_view(after + 1, static_cast<std::size_t>(end - after - 1));
}

void warnMisread(AssemblerContext& ctx, std::string_view token, std::size_t used) {
  const std::string_view read = token.substr(0, used);
  const std::string_view rest = token.substr(used);
  if (read == "0" && rest.size() > 1 && (rest.front() == 'x' || rest.front() == 'X')) {
    ctx.warn(token, quoted(token) +
                        " reads as 0: the language writes hexadecimal numbers with an " + "h, as " +
                        std::string(rest.substr(1)) + "h");
  } else if (!rest.empty()) {
    ctx.warn(token, quoted(token) + " reads as " + std::string(read) + ": " + quoted(rest) +
                        " is ignored");
  } else if (const std::optional<std::string_view> digits = commaDigits(ctx, token);
             digits && decimalLength(token) == token.size()) {
    ctx.warn(token, quoted(std::string(token) + "," + std::string(*digits)) +
                        " is two operands: the comma separates them; a fraction is written " +
                        std::string(token) + "." + std::string(*digits));
  }
}

}  // namespace

std::optional<unsigned> readVariable(AssemblerContext& ctx, std::string_view token) {
  const std::optional<unsigned> x = parseVariable(token);
  if (!x)
    ctx.fail("wrong variable", token, quoted(token) + ": the variables are ra, rb, rc and rd");
  return x;
}

ParsedNumber readNumber(AssemblerContext& ctx, std::string_view token) {
  const ParsedNumber n = parseNumber(token);
  if (ctx.warning() && n.value >= 0 && n.clean()) warnMisread(ctx, token, numberLength(token));
  return n;
}

std::optional<float> readTime(AssemblerContext& ctx, std::string_view token) {
  const std::optional<float> t = parseTime(token);
  if (ctx.warning() && t) warnMisread(ctx, token, timeLength(token));
  return t;
}

std::optional<std::int64_t> readDecimal(AssemblerContext& ctx, std::string_view token) {
  const std::optional<std::int64_t> n = parseDecimal(token);
  if (ctx.warning() && n) warnMisread(ctx, token, decimalLength(token));
  return n;
}

}  // namespace nimtor
