// What the program writes where a person told it to: whole files or none, in place for devices and
// FIFOs, and a line that says why when it cannot.
#include <gtest/gtest.h>

#include "files.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using launcher::test::readFile;

fs::path testDir() { return launcher::test::testFolder("quilbo-outputs"); }

struct Ran {
  int code = -1;
  std::string err;
};

// The program run in `dir` with `args` (shell words), `before` put ahead of it in the same shell.
Ran program(const fs::path& dir, const std::string& args, const std::string& before = "") {
  const std::string command = "cd '" + dir.string() + "' && " + before + " SDL_AUDIODRIVER=dummy timeout 60 '" +
                              QUILBO_BINARY "' " + args + " > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  Ran r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = readFile(dir / "err.txt");
  return r;
}

// A PNG that ends with its IEND chunk: the whole file, not the start of one.
bool wholePng(const std::string& bytes) {
  static const std::string end("IEND\xae\x42\x60\x82", 8);
  return bytes.size() > 8 + end.size() && bytes.rfind("\x89PNG", 0) == 0 &&
         bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
}

bool wholeJson(const std::string& text) { return nlohmann::json::accept(text); }

bool wholeTrace(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!nlohmann::json::accept(line)) return false;
  return true;
}

// The hidden files an output is written in before it goes in place.
std::vector<std::string> hidden(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().rfind('.', 0) == 0) found.push_back(e.path().string());
  return found;
}

// Two runs writing the same screenshot, dump and trace again and again while a reader looks: the
// reader only ever finds a whole file or none, and so does anyone after them.
TEST(Outputs, TwoRunsOnTheSamePathsNeverLeaveATornFile) {
  const fs::path d = testDir();
  std::string body;
  for (int i = 0; i < 40; ++i) body += "dump same.json\nscreenshot same\nframes 1\n";
  std::ofstream(d / "a.txt") << "seed 3\nwait 3200\ntap 300 392\nwait 800\n" << body;
  std::ofstream(d / "b.txt") << "seed 4\nwait 3200\ntap 300 462\nwait 800\n" << body;
  const std::string common = "--headless --trace same.jsonl --out out --script ";
  std::thread a([&] {
    std::system(("cd '" + d.string() + "' && '" QUILBO_BINARY "' " + common + "a.txt > /dev/null 2> a.err").c_str());
  });
  std::thread b([&] {
    std::system(("cd '" + d.string() + "' && '" QUILBO_BINARY "' " + common + "b.txt > /dev/null 2> b.err").c_str());
  });
  std::vector<std::string> torn;
  int looks = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::atomic<bool> done = false;
  std::thread reader([&] {
    while (!done && std::chrono::steady_clock::now() < until) {
      ++looks;
      if (fs::exists(d / "out" / "same.json") && !wholeJson(readFile(d / "out" / "same.json")))
        torn.emplace_back("dump");
      if (fs::exists(d / "out" / "same.png") && !wholePng(readFile(d / "out" / "same.png"))) torn.emplace_back("png");
    }
  });
  a.join();
  b.join();
  done = true;
  reader.join();
  EXPECT_EQ(readFile(d / "a.err") + readFile(d / "b.err"), "");
  EXPECT_GT(looks, 10);
  EXPECT_TRUE(torn.empty()) << torn.size() << " torn reads of " << looks << ", the first a " << torn.front();
  EXPECT_TRUE(wholeJson(readFile(d / "out" / "same.json")));
  EXPECT_TRUE(wholePng(readFile(d / "out" / "same.png")));
  EXPECT_TRUE(wholeTrace(readFile(d / "same.jsonl")));
  EXPECT_EQ(hidden(d), std::vector<std::string>{});
}

// A file too large for the process's limit fails part-way, as a full disk would: the old file
// stays whole, nothing is left beside it, and the line gives the system's reason.
TEST(Outputs, AWriteThatFailsKeepsTheOldFileAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    const char* script;  // after "seed 3\nwait 3200\n"
    const char* file;    // the output, there before the run
    int kib;             // the process may write files of at most this size
    const char* says;    // the line begins so
    const char* trace;   // --trace, if any
  };
  for (const Case& c :
       {Case{"screenshot", "screenshot old.png\n", "out/old.png", 32, "script.txt:3: cannot write the screenshot ", ""},
        Case{"dump", "dump old.json\n", "out/old.json", 4, "script.txt:3: cannot write the dump ", ""},
        Case{"trace", "tap 300 392\nwait 800\ntap 300 312\nwait 20000\n", "old.jsonl", 8,
             "quilbo: cannot write the trace old.jsonl: File too large; the run stopped at frame ", "old.jsonl"}}) {
    const fs::path d = testDir() / c.name;
    fs::create_directories(d / "out");
    std::ofstream(d / "script.txt") << "seed 3\nwait 3200\n" << c.script;
    const std::string old = std::string("the file from before, ") + c.name + "\n";
    std::ofstream(d / c.file) << old;
    // The signal ignored, the write fails with EFBIG instead of killing the program.
    const std::string trace = *c.trace ? std::string(" --trace ") + c.trace : "";
    const Ran r = program(d, "--headless --script script.txt --out out" + trace,
                          "trap '' XFSZ; ulimit -f " + std::to_string(c.kib) + ";");
    EXPECT_EQ(r.code, 3) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find("disk full"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(d / c.file), old) << c.name;
    EXPECT_EQ(hidden(d), std::vector<std::string>{}) << c.name;
  }
}

// Devices and FIFOs are written where they are: never renamed over, never removed.
TEST(Outputs, DevicesAndFifosAreWrittenInPlace) {
  const fs::path d = testDir();
  std::ofstream(d / "script.txt") << "seed 3\nwait 3200\ndump pipe.json\n";
  fs::create_directories(d / "out");
  ASSERT_EQ(mkfifo((d / "out" / "pipe.json").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((d / "trace.fifo").c_str(), 0600), 0);
  std::string dumped, traced;
  // The readers are there first, as a FIFO's writer needs.
  std::thread dumpReader([&] { dumped = readFile(d / "out" / "pipe.json"); });
  std::thread traceReader([&] { traced = readFile(d / "trace.fifo"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const Ran r = program(d, "--headless --script script.txt --trace trace.fifo --out out");
  dumpReader.join();
  traceReader.join();
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(wholeJson(dumped));
  EXPECT_TRUE(wholeTrace(traced));
  EXPECT_TRUE(fs::is_fifo(d / "out" / "pipe.json"));
  EXPECT_TRUE(fs::is_fifo(d / "trace.fifo"));
  EXPECT_EQ(hidden(d), std::vector<std::string>{});

  std::ofstream(d / "plain.txt") << "seed 3\nwait 100\n";
  for (const char* device : {"/dev/null", "/dev/stdout"}) {
    const Ran dev = program(d, std::string("--headless --script plain.txt --out out --trace ") + device);
    EXPECT_EQ(dev.code, 0) << device << ": " << dev.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
  // Standard output a file of ours: the trace goes into it with what the game prints, and the file
  // is not replaced under the shell.
  EXPECT_NE(readFile(d / "out.txt").find("{\"frame\":0,\"t\":0,\"kind\":\"audio\""), std::string::npos);
  EXPECT_NE(readFile(d / "out.txt").find("HouseAds Ad Listener"), std::string::npos);
  const Ran full = program(d, "--headless --script plain.txt --out out --trace /dev/full");
  EXPECT_EQ(full.code, 3);
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A FIFO nobody reads is refused at once rather than holding the run up for ever.
TEST(Outputs, AFifoWithNoReaderIsRefused) {
  const fs::path d = testDir();
  std::ofstream(d / "script.txt") << "seed 3\nwait 100\n";
  ASSERT_EQ(mkfifo((d / "trace.fifo").c_str(), 0600), 0);
  const Ran r = program(d, "--headless --script script.txt --trace trace.fifo");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "quilbo: cannot write the trace trace.fifo: nothing is reading from it\n");
  EXPECT_TRUE(fs::is_fifo(d / "trace.fifo"));
}

// A trace named through a symbolic link replaces the file the link leads to; the link stays.
TEST(Outputs, ATraceThroughALinkLandsWhereTheLinkLeads) {
  const fs::path d = testDir();
  std::ofstream(d / "script.txt") << "seed 3\nwait 100\n";
  fs::create_directories(d / "traces");
  std::ofstream(d / "traces" / "real.jsonl") << "old\n";
  fs::create_symlink("traces/real.jsonl", d / "link.jsonl");
  fs::create_symlink("traces/new.jsonl", d / "dangling.jsonl");
  for (const char* name : {"link.jsonl", "dangling.jsonl"}) {
    const Ran r = program(d, std::string("--headless --script script.txt --trace ") + name);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(d / name)) << name;
  }
  EXPECT_TRUE(wholeTrace(readFile(d / "traces" / "real.jsonl")));
  EXPECT_TRUE(wholeTrace(readFile(d / "traces" / "new.jsonl")));
  EXPECT_EQ(hidden(d), std::vector<std::string>{});
}

// A dump named through a link inside --out replaces the file the link leads to, inside --out too;
// the link stays a link.
TEST(Outputs, ADumpThroughALinkInTheOutputFolderReplacesWhereItLeads) {
  const fs::path d = testDir();
  std::ofstream(d / "script.txt") << "seed 3\nwait 100\ndump link.json\n";
  fs::create_directories(d / "out" / "real");
  std::ofstream(d / "out" / "real" / "tree.json") << "old\n";
  fs::create_symlink("real/tree.json", d / "out" / "link.json");
  const Ran r = program(d, "--headless --script script.txt --out out");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(d / "out" / "link.json"));
  EXPECT_TRUE(wholeJson(readFile(d / "out" / "real" / "tree.json")));
  EXPECT_EQ(hidden(d), std::vector<std::string>{});
}

// A file replaced keeps its permissions; a new one has those a plain open gives under the umask,
// not the hidden file's own.
TEST(Outputs, PermissionsAreAsAPlainWriteWouldLeaveThem) {
  const fs::path d = testDir();
  std::ofstream(d / "script.txt") << "seed 3\nwait 100\ndump kept.json\ndump new.json\n";
  fs::create_directories(d / "out");
  std::ofstream(d / "out" / "kept.json") << "old\n";
  fs::permissions(d / "out" / "kept.json", fs::perms(0604));
  const Ran r = program(d, "--headless --script script.txt --out out --trace t.jsonl", "umask 027;");
  EXPECT_EQ(r.code, 0) << r.err;
  const auto mode = [&](const char* name) { return static_cast<int>(fs::status(d / name).permissions()); };
  EXPECT_EQ(mode("out/kept.json"), 0604);
  EXPECT_EQ(mode("out/new.json"), 0640);
  EXPECT_EQ(mode("t.jsonl"), 0640);
}

// A trace that cannot be opened says why, in one line; "is the disk full?" only when it is.
TEST(Outputs, ATraceThatCannotBeWrittenSaysWhy) {
  const fs::path d = testDir();
  std::ofstream(d / "script.txt") << "seed 3\nwait 100\n";
  fs::create_directories(d / "folder");
  struct Case {
    std::string trace;
    int code;
    std::string says;  // the whole line, after "quilbo: cannot write the trace TRACE"
  };
  std::vector<Case> cases = {
      {"no/such/folder/t.jsonl", 2, ": No such file or directory"},
      {"folder", 2, ": Is a directory"},
      {"script.txt/t.jsonl", 2, ": Not a directory"},
      {"/dev/full", 3, " (is the disk full?); the run stopped at frame 3"},
  };
  // What the system says of /proc/version depends on who asks, but it is no full disk.
  const std::string proc = geteuid() == 0 ? ": Input/output error; the run stopped at frame 3" : ": Permission denied";
  cases.push_back({"/proc/version", geteuid() == 0 ? 3 : 2, proc});
  for (const Case& c : cases) {
    const Ran r = program(d, "--headless --script script.txt --out out --trace " + c.trace);
    EXPECT_EQ(r.code, c.code) << c.trace;
    EXPECT_EQ(r.err, "quilbo: cannot write the trace " + c.trace + c.says + "\n") << c.trace;
  }
  EXPECT_EQ(readFile(d / "script.txt"), "seed 3\nwait 100\n");
}

// The same --out that cannot be written gives the demo and a script's run the same exit code: 3,
// an output that could not be written.
TEST(Outputs, TheDemoAndAScriptExitAlikeForAnOutputFolderThatCannotBeWritten) {
  const fs::path d = testDir();
  std::ofstream(d / "script.txt") << "seed 3\nwait 100\nscreenshot title\n";
  std::ofstream(d / "a-file") << "not a folder\n";
  for (const char* out : {"a-file", "a-file/below", "/proc/version/out"}) {
    for (const char* how : {"--demo", "--headless --script script.txt"}) {
      const Ran r = program(d, std::string(how) + " --out " + out);
      EXPECT_EQ(r.code, 3) << how << " --out " << out << ": " << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  EXPECT_EQ(readFile(d / "a-file"), "not a folder\n");
}

// A path of any length or bytes named in a line of its own: cut and escaped, still one line.
TEST(Outputs, APathThatCannotBeWrittenIsEchoedCutAndOnOneLine) {
  const fs::path d = testDir();
  std::ofstream(d / "script.txt") << "seed 3\nwait 100\nscreenshot title\n";
  std::ofstream(d / "a-file") << "not a folder\n";  // so no folder can be made below it
  const std::string longName = "a-file/" + std::string(20000, 'x');
  for (const char* how :
       {"--headless --script script.txt --trace", "--demo --out", "--headless --script script.txt --out", "--record"}) {
    for (const std::string& path : {longName, std::string("a-file/new\nline")}) {
      const std::string where = path.size() > 100 ? "a long name" : path;
      // Without a display the window's options are refused before any window is tried.
      const Ran r = program(d, std::string(how) + " '" + path + "'", "env -u DISPLAY -u WAYLAND_DISPLAY");
      EXPECT_NE(r.code, 0) << how << " " << where;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << how << " " << where << ": " << r.err.substr(0, 400);
      EXPECT_LT(r.err.size(), 600U) << how << " " << where;
    }
  }
}

}  // namespace
