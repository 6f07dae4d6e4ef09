/*
 * Builds the --help text by appending a fixed block of options and environment variables, then the
 * manual's name, to the caller's opening words.
 */
#include "screen/editor_usage.h"

namespace bwq::editor {

std::string EditorUsage(std::string_view what_it_does, std::string_view name) {
  std::string text(what_it_does);
  // No separator is added, so what_it_does must bring its own line end, or the first option joins
  // its last line.
  text +=
      "  --help     show this text and end\n"
      "  --version  show the version and end\n"
      "\n"
      "Environment:\n"
      "  BWQ_DRIVES  DOS drive letters on host directories, e.g. 'C=/srv/bbs'\n"
      "              (else [drives] of BWQuen.ini in the current directory)\n"
      "  NO_COLOR    when set, the monochrome screen\n"
      "  TERM        the terminal type (at least 80 columns and 24 lines)\n"
      "\n"
      "The manual: man ";
  text += name;
  text += "\n";
  return text;
}

}  // namespace bwq::editor
