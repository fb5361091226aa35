// One source line: label definition, comment, mnemonic lookup and dispatch to its
// encoder. ";" opens a comment only as the first token of a line or right after a label.
#pragma once

#include <string_view>

#include "codegen/context.hpp"

namespace nimtor {

// Assembles `line` in the current pass. In the emitting pass ctx.cell comes out as the
// line's listing cell; ctx.errorMessage is the line's last message in either pass.
void assembleLine(AssemblerContext& ctx, std::string_view line);

}  // namespace nimtor
