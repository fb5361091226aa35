#include "api/lsp_api.hpp"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace nimtor::api {

PageLanguageServer::PageLanguageServer() : server_(NIMTOR_VERSION) {}

std::string PageLanguageServer::receive(std::string_view message) {
  std::vector<std::string> out;
  server_.receive(message, out);
  std::string array = "[";
  for (const std::string& m : out) (array += array.size() > 1 ? "," : "") += m;
  return array + "]";
}

}  // namespace nimtor::api

extern "C" {

std::uint8_t* nimtor_lsp(const char* message, std::size_t size) {
  static nimtor::api::PageLanguageServer server;
  const std::string answer = server.receive({message, size});
  // The block of c_api.h with one part: its count, its length, its bytes.
  const auto count = std::uint32_t{1};
  const auto length = static_cast<std::uint32_t>(answer.size());
  auto* block = static_cast<std::uint8_t*>(std::malloc(2 * sizeof(std::uint32_t) + answer.size()));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &count, sizeof count);
  std::memcpy(block + sizeof count, &length, sizeof length);
  if (!answer.empty()) std::memcpy(block + 2 * sizeof(std::uint32_t), answer.data(), answer.size());
  return block;
}
}
