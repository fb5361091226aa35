// The language server's wire: JSON-RPC messages framed by a Content-Length header. A
// reader never trusts the header: a body over the limit is read past and reported, a
// header it cannot read is skipped to the next blank line, so a bad client cannot make
// the server hold more than the limit or stop reading.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace nimtor::lsp {

enum class ReadStatus { Message, End, TooLarge, BadHeader };

struct ReadResult {
  ReadStatus status = ReadStatus::End;
  std::string body;         // the message, for ReadStatus::Message
  std::size_t declared = 0;  // the length a TooLarge header gave
};

class MessageReader {
 public:
  MessageReader(std::istream& in, std::size_t limit) : in_(in), limit_(limit) {}
  ReadResult next();

 private:
  std::istream& in_;
  std::size_t limit_;
};

void writeMessage(std::ostream& out, std::string_view body);

}  // namespace nimtor::lsp
