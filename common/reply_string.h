// Writing a text's reply form into room made ahead, for writers that build
// long replies without appending piece by piece.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvo {

// The most bytes the reply form of a text of that many bytes takes, quotes
// included: no byte is written as more than six.
constexpr std::size_t ReplyStringBound(std::size_t bytes) { return 6 * bytes + 2; }
// Writes what AppendReplyString appends at p, which has room for
// ReplyStringBound(text.size()) bytes; answers the place after it.
char* PutReplyString(char* p, std::string_view text);

}  // namespace orvo
