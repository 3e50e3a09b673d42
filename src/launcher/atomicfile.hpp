#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>

namespace launcher {

// Where writing to `p` really lands: symbolic links followed, the last one too even when it points
// at nothing yet (opening it would create its target).
std::filesystem::path landing(std::filesystem::path p, std::error_code& ec);

// A file a person named (a screenshot, a dump, a trace, a recording), written so that anyone reading
// its path sees the old file, or none, until the new one is whole: never a file cut short, nor two
// runs' bytes in one. A regular file, or a path with nothing there yet, is written to a hidden
// ".NAME.XXXXXX" in the folder it lands in (symbolic links followed) and renamed over it by commit();
// the hidden file goes again whenever the output is not committed. A device, a FIFO and anything
// under /dev or /proc (standard output among them) is written in place: never renamed over, never
// removed.
//
// No fsync: what is promised is to readers and to runs that fail or are killed, which the page cache
// keeps already; making every screenshot wait for the disk would slow each scripted run for the
// sake of a machine that loses power.
class OutputFile {
 public:
  OutputFile();
  ~OutputFile();  // discards what was not committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False, with the system's error in error(), when the file cannot be written.
  bool open(const std::string& path);
  bool isOpen() const { return fd_ >= 0; }
  // The same stream for the object's life, so it can be handed out before open(); it fails (badbit)
  // from the first write that fails, and error() says why.
  std::ostream& stream() { return stream_; }
  // Writes out what is buffered and puts the file in place; false, with nothing left behind but the
  // file that was there before, when any of it failed.
  bool commit();
  void discard();
  // The system's error (errno) that stopped the output; 0 when none did.
  int error() const;
  bool inPlace() const { return inPlace_; }

  // From now on SIGINT, SIGTERM and SIGHUP, where nothing else handles them, remove the hidden
  // files before the program ends as they would end it. For runs with no window: the window's
  // toolkit turns them into a quit of its own.
  static void removeOnSignals();

  // The error open() would meet at `path`, found without creating or changing anything; 0 when it
  // looks writable.
  static int probe(const std::string& path);

 private:
  class Buffer;
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
  int fd_ = -1;
  int error_ = 0;
  bool inPlace_ = false;
  std::string temporary_;  // the hidden file, until it is renamed or removed
  std::string final_;      // where it goes
  int slot_ = -1;          // where a signal finds the hidden file's name
};

}  // namespace launcher
