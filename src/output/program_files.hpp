// The chip's program files, written from the finished image and segment table: the
// object file (12 rows of 16 hex bytes, CR LF, then "@ address name" per segment) and
// the binary file (three segment addresses in 8 bits, then 96 words in 16 bits, LF).
#pragma once

#include <ostream>

#include "codegen/context.hpp"

namespace nimtor {

void writeObjectFile(const AssemblerContext& ctx, std::ostream& out);
void writeBinaryFile(const AssemblerContext& ctx, std::ostream& out);

}  // namespace nimtor
