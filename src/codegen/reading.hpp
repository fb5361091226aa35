// Operands read with the warnings a number deserves when it does not read as written:
// 0x80 (a decimal 0 with text after it), 0,25 (two operands), 10abc (text ignored).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codegen/context.hpp"
#include "runtime/text.hpp"
#include "source/operands.hpp"

namespace nimtor {

// Each reader also notes the operand in the line's facts.
ParsedNumber readNumber(AssemblerContext& ctx, std::string_view token);
std::optional<ParsedTime> readTime(AssemblerContext& ctx, std::string_view token);
std::optional<std::int64_t> readDecimal(AssemblerContext& ctx, std::string_view token);

// The variable `token` names, or none with "wrong variable".
std::optional<unsigned> readVariable(AssemblerContext& ctx, std::string_view token);
// The variable `token` names, if it names one, without a message: where a number may
// stand instead.
std::optional<unsigned> noteVariable(AssemblerContext& ctx, std::string_view token);

}  // namespace nimtor
