/*
 * Reads operand tokens as numbers, times, decimals or variables, and warns when the text reads
 * differently from how it looks. The readers parse first, then note the operand in the line's
 * facts, and the number, time and decimal readers finish by handing the token and the length
 * consumed to a warning helper. The helpers never change the value that is returned. Tokens must
 * be views into ctx.line, because the comma check looks at the characters after the token's end.
 */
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
  // Needing after + 1 inside the line keeps both character reads in bounds; a comma that ends the
  // line gives none.
  if (after < ctx.line.data() || after + 1 >= lineEnd || after[0] != ',' || !isDigit(after[1]))
    return std::nullopt;
  const char* end = after + 1;
  while (end < lineEnd && isDigit(*end)) ++end;
  return std::string_view(after + 1, static_cast<std::size_t>(end - after - 1));
}

// The value of `token` read as the hexadecimal number it looks like ("0BEEFh"), if it
// is one that fits a word.
std::optional<std::int64_t> hexadecimalMeant(std::string_view token) {
  if (token.size() < 2 || (token.back() != 'h' && token.back() != 'H')) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : token.substr(0, token.size() - 1)) {
    const char u = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    const int digit = isDigit(u) ? u - '0' : (u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1);
    // Testing before the multiplication keeps value small however many digits follow. The last
    // digit can still push it over, as in "12345h", so the return tests again.
    if (digit < 0 || value > 0xFFFF) return std::nullopt;
    value = value * 16 + digit;
  }
  return value > 0xFFFF ? std::nullopt : std::optional<std::int64_t>(value);
}

// A B anywhere makes a number binary, however much of it looks hexadecimal.
void warnBinary(AssemblerContext& ctx, std::string_view token, std::size_t used,
                std::int32_t value) {
  // `used` counts the B itself and must be at least 1. For "0BEEFh" with `used` 2, digits is "0"
  // and "EEFh" is reported as ignored.
  const std::string_view digits = token.substr(0, used - 1);
  std::string text = quoted(token) + " reads as " + std::to_string(value) + ": the " +
                     std::string(1, token[used - 1]) + " makes it the binary number " +
                     (digits.empty() ? std::string("0 (no digit)") : std::string(digits)) +
                     " and " + quoted(token.substr(used)) + " is ignored";
  if (const std::optional<std::int64_t> meant = hexadecimalMeant(token))
    text += "; the hexadecimal " + std::string(token.substr(0, token.size() - 1)) + " is written " +
            std::to_string(*meant) + " in decimal";
  ctx.warn(token, std::move(text));
}

// Gives at most one warning, the first that applies: a 0x prefix, ignored text after the number,
// or a comma that splits a fraction.
void warnMisread(AssemblerContext& ctx, std::string_view token, std::size_t used) {
  const std::string_view read = token.substr(0, used);
  const std::string_view rest = token.substr(used);
  // "0x80" read up to its 0 leaves "x80" and is rewritten as "80h". A bare "0x" has no digits to
  // rewrite and falls to the ignored text case.
  if (read == "0" && rest.size() > 1 && (rest.front() == 'x' || rest.front() == 'X')) {
    // No B can stand among the digits: it would have made the token binary.
    const std::string written = std::string(rest.substr(1)) + "h";
    std::optional<Fix> fix;
    // The rewrite is offered as a fix only if it parses to its very end; otherwise the warning
    // goes out without one.
    if (parseNumber(written).length == written.size()) fix = Fix{token, written};
    ctx.warn(token,
             quoted(token) + " reads as 0: the language writes hexadecimal numbers with an " +
                 "h, as " + written,
             std::move(fix));
  } else if (!rest.empty()) {
    ctx.warn(token, quoted(token) + " reads as " + std::string(read) + ": " + quoted(rest) +
                        " is ignored");
  } else if (const std::optional<std::string_view> digits = commaDigits(ctx, token);
             digits && parseDecimal(token) && parseDecimal(token)->length == token.size()) {
    // warnTiming returns early on this flag, so a wait or ramp whose time was cut at the comma is
    // not also warned about its duration. For "0,25" the text suggests "0.25".
    ctx.numberSplit = true;
    ctx.warn(token, quoted(std::string(token) + "," + std::string(*digits)) +
                        " is two operands: the comma separates them; a fraction is written " +
                        std::string(token) + "." + std::string(*digits));
  }
}

}  // namespace

std::optional<unsigned> readVariable(AssemblerContext& ctx, std::string_view token) {
  const std::optional<unsigned> x = parseVariable(token);
  // A failed read is noted too, with value 0 and found false.
  if (OperandFact* fact = ctx.operand(OperandKind::Variable, token, x.value_or(0)))
    fact->found = x.has_value();
  if (!x)
    ctx.fail("wrong variable", token, quoted(token) + ": the variables are ra, rb, rc and rd");
  return x;
}

// Notes nothing on failure, so the caller can go on to read the same token as a number without a
// stray variable fact.
std::optional<unsigned> noteVariable(AssemblerContext& ctx, std::string_view token) {
  const std::optional<unsigned> x = parseVariable(token);
  if (x) ctx.operand(OperandKind::Variable, token, *x);
  return x;
}

ParsedNumber readNumber(AssemblerContext& ctx, std::string_view token) {
  const ParsedNumber n = parseNumber(token);
  if (OperandFact* fact = ctx.operand(OperandKind::Number, token, n.value, n.length))
    fact->found = n.value >= 0 && n.clean();
  // A negative or unclean result goes back without a misread warning; it is for the caller to
  // report, as encodeMuxSel does for a negative LED number.
  if (!ctx.warning() || n.value < 0 || !n.clean()) return n;
  // A binary number's reading ends at its B.
  if (const std::size_t used = n.length;
      used < token.size() && used > 0 && (token[used - 1] == 'b' || token[used - 1] == 'B')) {
    warnBinary(ctx, token, used, n.value);
  } else {
    warnMisread(ctx, token, used);
  }
  return n;
}

// A token that is no time leaves no fact and no message, which lets encodeRamp try it as a
// variable next.
std::optional<ParsedTime> readTime(AssemblerContext& ctx, std::string_view token) {
  const std::optional<ParsedTime> t = parseTime(token);
  if (!t) return t;
  if (OperandFact* fact = ctx.operand(OperandKind::Time, token, 0, t->length))
    fact->seconds = t->seconds;
  if (ctx.warning()) warnMisread(ctx, token, t->length);
  return t;
}

std::optional<std::int64_t> readDecimal(AssemblerContext& ctx, std::string_view token) {
  const std::optional<ParsedDecimal> n = parseDecimal(token);
  // Unlike readTime, this notes a failed read as well, with value and length 0; the message is
  // left to the caller, as in parseIncrement.
  if (OperandFact* fact = ctx.operand(OperandKind::Increment, token, n ? n->value : 0,
                                      n ? n->length : 0))
    fact->found = n.has_value();
  if (!n) return std::nullopt;
  if (ctx.warning()) warnMisread(ctx, token, n->length);
  return n->value;
}

}  // namespace nimtor
