#include "shell/views/print_list.h"

namespace bwq::shell::views {
namespace {

ListPrinter& Installed() {
  static ListPrinter printer;
  return printer;
}

}  // namespace

void SetListPrinter(ListPrinter printer) {
  Installed() = std::move(printer);
}

std::string PrintLines(const LineSource& next) {
  if (Installed()) return Installed()(next);
  return "no printer channel in this version";
}

}  // namespace bwq::shell::views
