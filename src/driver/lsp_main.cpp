// nimtor-lsp: the language server for engine programs, on standard input and output. It
// reads messages until the client says exit or closes the stream; nothing it reads can
// stop it otherwise.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/usage.hpp"
#include "lsp/server.hpp"
#include "lsp/transport.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: nimtor-lsp [--stdio]\n"
    "The language server for KX9016 engine programs: an editor starts it and talks to it\n"
    "on standard input and output (the Language Server Protocol, JSON-RPC). It shows\n"
    "nimtor's errors and warnings as you type, what each statement does and how long each\n"
    "time really is, and finds, renames and completes labels.\n"
    "\n"
    "  --stdio        talk on standard input and output (the only way; accepted for\n"
    "                 editors that pass it)\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 after shutdown and exit, 1 when the client went away without them,\n"
    "2 for a bad command line.\n";

}  // namespace

// Settles the arguments first, then answers one message at a time: the reader yields a message,
// the server adds its replies to `out`, and they are written in that order before the next read.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage << std::flush;
      return 0;
    }
    if (arg == "-V" || arg == "--version") {
      std::cout << "nimtor-lsp " NIMTOR_VERSION "\n" << std::flush;
      return 0;
    }
    if (arg != "--stdio") {
      std::cerr << "nimtor-lsp: "
                << nimtor::unknownOption(arg, arg, {"--stdio", "--help", "--version"})
                << " (try --help)\n";
      return 2;
    }
  }
  // This has to come before any input or output on the standard streams to have a defined effect.
  // The option loop above prints only on paths that return.
  std::ios::sync_with_stdio(false);
  nimtor::lsp::Server server(NIMTOR_VERSION);
  nimtor::lsp::MessageReader reader(std::cin, nimtor::lsp::kLargestMessage);
  std::vector<std::string> out;
  // Tested before each read, so that after the client's exit message the server does not wait for
  // input that may never come.
  while (!server.exited()) {
    // The vector is reused, and replies left in it would be sent again.
    out.clear();
    const nimtor::lsp::ReadResult message = reader.next();
    if (message.status == nimtor::lsp::ReadStatus::End) break;
    if (message.status == nimtor::lsp::ReadStatus::Message) {
      server.receive(message.body, out);
    } else if (message.status == nimtor::lsp::ReadStatus::TooLarge) {
      // A message that cannot be taken is handed to the server as a description, and the loop goes
      // on to the next one.
      server.unreadable("a message of " + std::to_string(message.declared) +
                            " bytes is larger than the server reads",
                        out);
    } else {
      server.unreadable("a message header that is not Content-Length: N", out);
    }
    for (const std::string& m : out) nimtor::lsp::writeMessage(std::cout, m);
    // With the output broken no reply can reach the client, so the run ends as if the client had
    // gone away.
    if (!std::cout) return 1;
  }
  // A stream that closed before the exit message leaves exited() false and gives 1.
  return server.exited() ? server.exitCode() : 1;
}
