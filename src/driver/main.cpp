// nimtor: assembles engine programs into their .hex, .lst and .bin files.
#include <iostream>

#include "driver/run.hpp"

int main(int argc, char** argv) {
  // Standard error is buffered, as one write per warning cost more than the assembly, and
  // flushed before anything goes to standard output, so the two keep their order.
  std::ios::sync_with_stdio(false);
  std::cerr.unsetf(std::ios::unitbuf);
  std::cerr.tie(nullptr);  // the console lines are flushed as they are written
  std::cout.tie(&std::cerr);
  const int status = nimtor::runCommandLine({argv, static_cast<std::size_t>(argc)}, std::cin,
                                            std::cout, std::cerr);
  std::cerr.flush();
  return status;
}
