// JSON strings for the documents tools read: every text is valid UTF-8 JSON whatever
// bytes the source holds.
#pragma once

#include <string>
#include <string_view>

namespace nimtor {

// Appends `text` as a JSON string: quotes, backslashes and control characters escaped,
// valid UTF-8 kept, and each byte that is not part of valid UTF-8 as U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace nimtor
