/*
 * Turns a request to run one DOS program into the texts DOSBox needs: a configuration that mounts
 * the drives and a batch file that does the work. MakePlan leads. It collects mount lines,
 * translates the host's directory and program into DOS paths, encodes the command tail and only
 * then builds both texts. The first obstacle stops it with a reason in the plan's error. After the
 * run, ReadExitCode picks up the number that the batch file wrote. Nothing is kept between calls,
 * and drive letters are looked up through dos::DriveRoot each time.
 */
#include "platform/dosbox/runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/cp437.h"
#include "platform/dos/case_fold.h"
#include "platform/dos/paths.h"

namespace bwq::dosbox {

namespace {

constexpr std::size_t kMaxTail = 126;  // what the PSP holds before its carriage return

// DOSBox's own drive, with its commands.
constexpr char kDosboxDrive = 'Z';

// Begins with a blank because it is appended directly to the name or path in a message.
constexpr const char* kNotADosName =
    " is no DOS name (up to 8 letters or digits, a dot and 3 more)";

bool IsDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// The name DOSBox shows for a host name that is a DOS name as it stands.
std::optional<std::string> DosName(std::string_view name) {
  // "notes.txt" splits into "notes" and "txt" and comes back as "NOTES.TXT". With no dot the whole
  // name is the base. ".profile" fails on its empty base, "read." on its empty extension and
  // "a.b.c" on the second dot.
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
  if (dot != std::string_view::npos && (ext.empty() || ext.find('.') != std::string_view::npos)) {
    return std::nullopt;
  }
  std::string out;
  for (char c : name) {
    if (c != '.' && !IsDosNameChar(c)) return std::nullopt;
    out += dos::UpperCase(c);
  }
  return out;
}

// The character after the root must be a slash or the end: "/home/a" holds "/home/a/x" but not
// "/home/ab". The root "/" needs its own case, since the character after it is already the first
// of a name.
bool Under(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// A free drive letter for a directory of the runner's, from Y down.
char FreeLetter(const std::string& taken) {
  for (char letter = 'Y'; letter >= 'A'; --letter) {
    // taken holds letters this plan has handed out itself, which DriveRoot does not know of.
    if (dos::DriveRoot(letter) || taken.find(letter) != std::string::npos) continue;
    return letter;
  }
  return 0;
}

// Text as a line of a batch file has it: a percent sign, which would start
// a variable's name, doubled.
std::string InBatch(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
  return out;
}

// A mount line of the configuration's [autoexec], which runs as a batch file.
std::string MountLine(char letter, const std::string& host_dir) {
  // The quotes keep a path with blanks in one piece. A path that itself holds a double quote must
  // be refused before it gets here.
  return "mount " + std::string(1, letter) + " \"" + InBatch(host_dir) + "\" > nul\n";
}

std::string DirectoryOf(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  // "/a/X.EXE" gives "/a", "/X.EXE" gives "/" and a bare "X.EXE" gives ".".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

std::string Configuration(const std::string& mounts, bool headless) {
  std::string config =
      "# bwq-dosbox's settings for one run; BWQ_DOSBOX_CONF's file comes after.\n"
      "[sdl]\n"
      "fullscreen=false\n";
  if (headless) {
    config +=
        "[mixer]\n"
        "nosound=true\n"
        "[midi]\n"
        "mpu401=none\n"
        "mididevice=none\n"
        "[speaker]\n"
        "pcspeaker=false\n"
        "tandy=off\n"
        "disney=false\n"
        "[sblaster]\n"
        "sbtype=none\n"
        "[gus]\n"
        "gus=false\n";
  }
  // [autoexec] has to stay the last section, because the mount lines follow its heading and belong
  // to it up to the end of the text.
  return config + "[autoexec]\n@echo off\n" + mounts;
}

// The run: the directory, the program, and its exit code found with IF
// ERRORLEVEL (true for that number and every one below), written to the
// work drive before DOSBox ends.
std::string Batch(const std::string& cwd, const std::string& program, bool is_batch,
                  const std::string& tail, char work) {
  std::string b = "@echo off\r\n";
  // cd does not switch drives, so the drive has its own line first: "C:\BW\WORK" becomes "C:" and
  // then "cd \BW\WORK".
  b += cwd.substr(0, 2) + "\r\n";
  b += "cd " + cwd.substr(2) + "\r\n";
  // Without call, a batch program would never return here and the lines that record the exit code
  // would not run. The tail brings its own leading blank.
  b += (is_batch ? "call " : "") + program + InBatch(tail) + "\r\n";
  // No test below matches exit code 0, so it is the starting value.
  b += "set BWQRC=0\r\n";
  // The numbers must rise, so that the last match is the exact code: for 3, the tests for 1, 2 and
  // 3 succeed and leave 3. Falling numbers would leave 1.
  for (int code = 1; code <= 255; ++code) {
    b += "if errorlevel " + std::to_string(code) + " set BWQRC=" + std::to_string(code) + "\r\n";
  }
  b += "echo %BWQRC% > " + std::string(1, work) + ":\\" + kExitCodeName + "\r\n";
  b += "exit\r\n";
  return b;
}

}  // namespace

// The words "a b" and an empty one give a blank, "a b" in quotes, a blank and two quotes, 9
// characters in all. No words at all give an empty tail, which is a success and not the same as
// nullopt.
std::optional<std::string> DosTail(const std::vector<std::string>& words, std::string& error) {
  std::string tail;
  for (const std::string& word : words) {
    std::optional<std::string> dos = Utf8ToCp437(word);
    if (!dos) {
      error = std::string("\"")
                  .append(VisibleUtf8(word))
                  .append("\" has a character that code page 437 lacks");
      return std::nullopt;
    }
    // Unquoted, an empty word would vanish among the blanks.
    bool quote = dos->empty();
    for (char c : *dos) {
      // Where char is signed, bytes from 128 up are negative and would be refused as control
      // characters without this cast.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte == 127 || c == '"') {
        error = std::string("\"")
                    .append(VisibleUtf8(word))
                    .append("\" holds a character DOS cannot take in a tail");
        return std::nullopt;
      }
      quote = quote || c == ' ' || c == '<' || c == '>' || c == '|';
    }
    tail += quote ? " \"" + *dos + "\"" : " " + *dos;
  }
  // The blanks and quotes added above count too. Percent signs are still single here; Batch
  // doubles them later, and the batch interpreter makes them single again.
  if (tail.size() > kMaxTail) {
    error = "the command tail has " + std::to_string(tail.size()) + " characters; DOS takes " +
            std::to_string(kMaxTail);
    return std::nullopt;
  }
  return tail;
}

std::optional<std::string> DosPathOf(const std::string& host_path, std::string& error) {
  char best = 0;
  std::string best_root;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> root = dos::DriveRoot(letter);
    if (!root || !Under(host_path, *root)) continue;
    // With C on "/home/u" and D on "/home/u/games", the file "/home/u/games/X.EXE" becomes
    // "D:\X.EXE". If two roots are equally long, the earlier letter stays.
    if (!best || root->size() > best_root.size()) {
      best = letter;
      best_root = *root;
    }
  }
  if (!best) {
    error = VisibleUtf8(host_path) + " is on no drive of BWQ_DRIVES";
    return std::nullopt;
  }
  std::string path = std::string(1, best) + ":";
  std::string_view rest(host_path);
  rest.remove_prefix(best_root == "/" ? 0 : best_root.size());
  while (!rest.empty()) {
    // Skipping slashes one by one lets doubled and trailing ones pass without making empty names.
    if (rest.front() == '/') {
      rest.remove_prefix(1);
      continue;
    }
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    std::optional<std::string> dos = DosName(name);
    if (!dos) {
      error = std::string("\"")
                  .append(VisibleUtf8(name))
                  .append("\" in ")
                  .append(VisibleUtf8(host_path))
                  .append(kNotADosName);
      return std::nullopt;
    }
    path += "\\" + *dos;
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash);
  }
  // "C:" alone would mean the current directory of that drive, so the root itself is given as
  // "C:\".
  return path.size() == 2 ? path + "\\" : path;
}

// Each early return leaves a reason in plan.error. The config, batch and start texts are filled in
// together at the end, so a failed plan has none of them.
Plan MakePlan(const Request& request) {
  Plan plan;
  const std::string& program = request.program;
  const bool is_batch = dos::EndsIgnoringCase(program, ".bat");
  if (!is_batch && !dos::EndsIgnoringCase(program, ".com") &&
      !dos::EndsIgnoringCase(program, ".exe")) {
    plan.error = VisibleUtf8(program) + " is no DOS program (.COM, .EXE or .BAT)";
    return plan;
  }
  if (dos::DriveRoot(kDosboxDrive)) {
    plan.error = "drive Z of BWQ_DRIVES is DOSBox's own; map the directory on another letter";
    return plan;
  }
  std::string mounts;
  // A double quote would end the quoted path of the mount line too early. On false the reason is
  // already in plan.error, and the caller just returns the plan.
  auto mount = [&](char letter, const std::string& dir) {
    if (dir.find('"') != std::string::npos) {
      plan.error = "DOSBox cannot mount " + VisibleUtf8(dir) + " (a double quote in it)";
      return false;
    }
    mounts += MountLine(letter, dir);
    return true;
  };
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> root = dos::DriveRoot(letter);
    if (root && !mount(letter, *root)) return plan;
  }
  std::optional<std::string> cwd = DosPathOf(request.cwd, plan.error);
  if (!cwd) {
    plan.error = "the current directory: " + plan.error;
    return plan;
  }
  const char work = FreeLetter("");
  if (!work) {
    plan.error = "no drive letter is left for the runner's own files";
    return plan;
  }
  if (!mount(work, request.work_dir)) return plan;
  // A program on no drive is run from a drive of its own.
  std::string ignored;
  // Failure here is not final, so the reason goes to ignored: text in plan.error would mark the
  // plan as failed. Besides a program on no drive, this catches one below a directory whose name
  // is no DOS name. Mounting its directory directly leaves only the file's own name to fit.
  std::optional<std::string> dos_program = DosPathOf(program, ignored);
  if (!dos_program) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name.
    const std::string base = program.substr(program.rfind('/') + 1);
    std::optional<std::string> name = DosName(base);
    // The work drive's letter must be passed in, or the same one would be chosen twice. With no
    // mapped drives, work is Y and this is X.
    const char own = FreeLetter(std::string(1, work));
    if (!name) {
      plan.error = "the program's name \"" + VisibleUtf8(base) + "\"" + kNotADosName;
      return plan;
    }
    if (!own) {
      plan.error = "no drive letter is left for the program";
      return plan;
    }
    if (!mount(own, DirectoryOf(program))) return plan;
    dos_program = std::string(1, own) + ":\\" + *name;
  }
  std::optional<std::string> tail = DosTail(request.words, plan.error);
  if (!tail) return plan;
  plan.config = Configuration(mounts, request.headless);
  plan.batch = Batch(*cwd, *dos_program, is_batch, *tail, work);
  plan.start = std::string(1, work) + ":\\" + kBatchName;
  return plan;
}

std::optional<int> ReadExitCode(const std::string& work_dir) {
  const std::string path = work_dir + "/" + kExitCodeName;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // One byte is held back from read so that the text always ends in a zero for strtol.
  char buffer[16] = {};
  ssize_t got = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (got <= 0) return std::nullopt;
  char* end = nullptr;
  long code = std::strtol(buffer, &end, 10);
  // Blanks and line ends after the number are accepted, as the batch file's echo leaves them: "3 "
  // followed by CR LF gives 3. Text without a number or outside 0 to 255 counts as no code.
  if (end == buffer || code < 0 || code > 255) return std::nullopt;
  return static_cast<int>(code);
}

}  // namespace bwq::dosbox
