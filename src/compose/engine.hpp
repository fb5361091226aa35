// One engine's program for a lane: what it maps and sets first, its play as loops (played
// `plays` times or for ever), and the map rows it reads. Mapping changes are tried both as
// direct statements (mux_sel, or mux_map_addr of a row) and as steps along a table of rows
// (mux_map_next and mux_map_prev), which repeat where the direct ones differ; the shorter
// program wins.
#pragma once

#include <vector>

#include "compose/fit.hpp"
#include "compose/tokens.hpp"

namespace nimtor::compose {

struct Engine {
  Outputs outputs = 0;         // every output it drives
  std::vector<Token> code;     // setup, then the plays, then the end
  std::vector<Outputs> rows;   // map rows in memory order, the table first
  std::int64_t words = 0;
};

Engine engineOf(const Lane& lane, int tolerance, bool exact, FitCache& cache);

}  // namespace nimtor::compose
