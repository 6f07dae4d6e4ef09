// The record editor of the board's data files, driven by a layout: a list of
// the records (number and key field), and a form per record in the
// command-screen style of the two editors, one lettered line per field and
// "Command ==> " under them.
//
// It runs in the console's current text window, in its colours, and leaves
// the window stack as it found it. Only the records on screen are read, so a
// key costs the same at the first record and at the last. Every change is
// written at once to its record only, under the record's lock (a record
// locked by another node: "Record in use by another node", nothing written).
#pragma once

#include <string_view>

#include "shell/views/formats/layout.h"

namespace bwq::shell::views {

struct EditorOptions {
  // The file has one record (node data, system data): its form at once.
  bool single_record = false;
  // The list and forms show; nothing is changed or added.
  bool read_only = false;
};

void RunRecordEditor(const layout::Layout& layout, const EditorOptions& options);

// Case-blind search of the key field from record `from` on, wrapping round
// to the records before it; -1 when no key holds text, or when Esc stopped
// the search through pass (when given). Reads in runs.
class RecordStore;
class LongPass;
long LocateKey(const RecordStore& store, std::string_view text, long from,
               LongPass* pass = nullptr);
// The record other than except whose key field is text, without regard to
// case, among those not marked deleted; -1 when none. Reads in runs.
long FindKey(const RecordStore& store, std::string_view text, long except);

}  // namespace bwq::shell::views
