// Packing a data file: the records marked deleted go, the others are kept in
// their order, the header as it was.
//
// The kept records are written to a new file beside the old one, ours alone
// (unnamed until the end where the file system allows, else created as
// NAME.$$$ with no link followed), which is flushed to the disk; the old
// file then becomes NAME.BAK as well (a second name of it, or a copy where
// the file system has no hard links), put over the old backup by a rename
// so that a backup is there at every moment, and the new file is renamed
// over the old name. The old name always names a whole file: before the
// rename the old one, after it the new one. A failure at any step removes
// the new file and leaves the old one as it was. The whole file is locked
// meanwhile, so a pack never starts while a node holds a record, and no
// node starts a change while it runs.
#pragma once

#include <functional>
#include <string>

#include "shell/views/long_pass.h"
#include "shell/views/record_store.h"

namespace bwq::shell::views {

enum class PackStep { kLock, kCreate, kWrite, kSync, kBackup, kReplace };

// What a step is, for the sysop: "writing the new file".
std::string_view StepText(PackStep step);

struct PackResult {
  int error = 0;  // a DOS error number; 0 when packed
  PackStep step = PackStep::kLock;
  long kept = 0;
  long removed = 0;
  std::string backup_name;  // the old file's second name
};

// Called before each step; a non-zero result fails that step with it.
// Tests inject their faults here.
using PackFault = std::function<int(PackStep)>;

// Records marked deleted in the store (its layout names the mark); err is
// set when the file cannot be read. Esc stops the count through pass, when
// given (the count so far is given then).
long CountDeleted(const RecordStore& store, int& err, LongPass* pass = nullptr);

// What the pack may ask of the file system; tests stand in one without
// unnamed files or hard links with it.
struct PackFileSystem {
  bool unnamed_files = true;  // O_TMPFILE, where the system has it
  // Makes a hard link in directory dir as linkat(2) does: 0, or -1 with
  // errno; linkat itself when not given.
  std::function<int(int dir, const char* from, const char* to)> link = {};
};

// Packs the store's file (open for writing). The store's file is the old
// one afterwards: open it again to go on.
PackResult PackFile(RecordStore& store, const PackFault& fault = {}, const PackFileSystem& fs = {});

}  // namespace bwq::shell::views
