// The chip's program files, written from a finished program. Each writer writes the
// whole file to the stream it is given, which must be in binary mode: the line ends are
// part of the layout.
#pragma once

#include <ostream>

#include "output/program_format.hpp"

namespace nimtor {

void writeObjectFile(std::ostream& out, const Program& program);
void writeBinaryFile(std::ostream& out, const Program& program);

}  // namespace nimtor
