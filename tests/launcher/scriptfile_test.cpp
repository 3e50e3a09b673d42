// Scripts that are not plain files, run by the program itself: each must end at once with one line,
// or play, and never hang (a `timeout` turns a hang into a failure).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files.hpp"
#include "launcher/script.hpp"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using test::freshFolder;
using test::readFile;

struct Source {
  const char* name;
  const char* setup;   // shell lines run first, in the case's own folder
  const char* script;  // the --script argument, as the shell reads it
  int code;
  const char* err;  // standard error in full
};

class ScriptSources : public testing::TestWithParam<Source> {};

TEST_P(ScriptSources, EndAtOnceWithOneLineOrPlay) {
  const Source& c = GetParam();
  const fs::path d = freshFolder(fs::path("quilbo-script-sources") / c.name);
  std::ofstream(d / "run.sh") << "set -e\ncd '" << d.string() << "'\n"
                              << c.setup << "\ntimeout 20 '" QUILBO_BINARY "' --headless --script " << c.script
                              << " --out . > out.txt 2> err.txt\n";
  const int status = std::system(("bash '" + (d / "run.sh").string() + "'").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), c.code) << readFile(d / "err.txt");
  EXPECT_EQ(readFile(d / "err.txt"), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    NotPlainFiles, ScriptSources,
    testing::Values(
        Source{"dev_zero", "", "/dev/zero", 2, "/dev/zero: longer than 8 MB, not a script\n"},
        Source{"dev_urandom", "", "/dev/urandom", 2, "/dev/urandom: longer than 8 MB, not a script\n"},
        Source{"fifo_without_writer", "mkfifo f", "f", 2, "f: a pipe with no writer and nothing in it, not a script\n"},
        // A writer already waiting for the game to open the pipe.
        Source{"fifo_with_writer", "mkfifo f\n(printf 'seed 3\\nwait 100\\n' > f &)\nsleep 0.2", "f", 0, ""},
        Source{"pipe", "", "<(printf 'seed 3\\nwait 100\\n')", 0, ""},
        Source{"empty_pipe", "", "<(true)", 2, "/dev/fd/63: a pipe with no writer and nothing in it, not a script\n"},
        // At the bound a script of comments still plays; a byte more is refused before it is read.
        Source{"at_the_bound", "head -c 8388607 /dev/zero | tr '\\0' '#' > s.txt; echo >> s.txt", "s.txt", 0, ""},
        Source{"past_the_bound", "head -c 8388608 /dev/zero | tr '\\0' '#' > s.txt; echo >> s.txt", "s.txt", 2,
               "s.txt: longer than 8 MB, not a script\n"},
        Source{"missing", "", "none.txt", 2, "none.txt: cannot read the script\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launcher
