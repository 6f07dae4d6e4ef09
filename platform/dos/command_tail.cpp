/*
 * Splits a command tail into words at blanks and tabs outside quotes; the quotes themselves are
 * dropped, so a"b c"d gives the one word ab cd, and an unclosed quote runs to the end.
 */
#include "platform/dos/command_tail.h"

namespace bwq::dos {

std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (char c : tail) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;  // "" makes a word even when nothing is inside
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace bwq::dos
