// The manual's lists of the "BW Logs" keys and the views' sections of
// BWQuen.ini (and the README's list of sections) follow the entries' rows.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "shell/menu_tables.h"

namespace bwq::shell {
namespace {

std::string Document(const char* path) {
  std::ifstream in(std::string(BWQ_SOURCE_DIR) + "/" + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether text holds word with no letter, digit or _ on either side.
bool HasWord(const std::string& text, std::string_view word) {
  auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || !part(text[at - 1])) && (end == text.size() || !part(text[end]))) return true;
  }
  return false;
}

TEST(EntriesManualTest, NamesEveryLogKeyDefaultFileAndLayoutSection) {
  const std::string manual = Document("man/bwquen35.1");
  ASSERT_FALSE(manual.empty());
  for (const LogEntry& e : LogsEntries) {
    SCOPED_TRACE(std::string(e.label));
    EXPECT_TRUE(HasWord(manual, e.key)) << e.key;
    EXPECT_TRUE(HasWord(manual, e.default_file)) << e.default_file;
  }
  for (const ViewEntry& e : ViewsEntries) {
    SCOPED_TRACE(std::string(e.label));
    EXPECT_TRUE(HasWord(manual, "[" + std::string(e.section) + "]")) << e.section;
  }
}

TEST(EntriesManualTest, TheReadmeNamesEveryLayoutSection) {
  const std::string readme = Document("README.md");
  ASSERT_FALSE(readme.empty());
  for (const ViewEntry& e : ViewsEntries) {
    SCOPED_TRACE(std::string(e.label));
    EXPECT_TRUE(HasWord(readme, "`[" + std::string(e.section) + "]`")) << e.section;
  }
}

}  // namespace
}  // namespace bwq::shell
