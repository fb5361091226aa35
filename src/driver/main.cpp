// nimtor: assembles engine programs into their .hex, .lst and .bin files.
#include <iostream>

#include "driver/run.hpp"

int main(int argc, char** argv) {
  return nimtor::runCommandLine({argv, static_cast<std::size_t>(argc)}, std::cin, std::cout,
                                std::cerr);
}
