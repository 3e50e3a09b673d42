#include "launcher/scriptfile.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "launcher/escape.hpp"
#include "launcher/script.hpp"

namespace launcher {

namespace {

struct Descriptor {
  explicit Descriptor(int d) : fd(d) {}
  int fd;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

enum class Read { more, end, failed };

// Reads what is there, up to one byte past the bound so that a longer input is told apart.
Read readSome(int fd, std::string& text) {
  char buffer[1 << 16];
  const std::size_t room = maxScriptBytes + 1 - text.size();
  for (;;) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room));
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
      return Read::more;
    }
    if (n == 0) return Read::end;
    if (errno != EINTR) return Read::failed;
  }
}

}  // namespace

ScriptText readScriptFile(const std::string& path) {
  auto fail = [&](const std::string& what) {
    ScriptText r;
    r.error = echoedName(path) + ": " + what;
    return r;
  };
  auto tooLong = [&] {
    ScriptText r;
    r.error = tooLongForAScript(path);
    return r;
  };
  const std::string cannot = "cannot read the script";
  // Opened without waiting: a named pipe with no writer would otherwise hold the run for ever.
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) return fail(cannot);
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) return fail(cannot);
  if (S_ISDIR(status.st_mode)) return fail("is a folder, not a script");
  if (S_ISREG(status.st_mode) && static_cast<unsigned long long>(status.st_size) > maxScriptBytes) return tooLong();
  std::string text;
  if (S_ISFIFO(status.st_mode)) {
    // Still without waiting: a pipe with no writer reads as its end, one whose writer has not
    // written yet fails with EAGAIN. A writer started beside the game gets a moment to open it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (bool woken = false;;) {
      const Read first = readSome(file.fd, text);
      if (first == Read::more) break;
      if (first == Read::failed) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return fail(cannot);
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now()).count();
      // Woken with nothing to read: a writer came and went, leaving nothing.
      if (woken || left <= 0) return fail("a pipe with no writer and nothing in it, not a script");
      pollfd ready{file.fd, POLLIN, 0};
      woken = ::poll(&ready, 1, static_cast<int>(left)) > 0 && (ready.revents & (POLLIN | POLLHUP)) != 0;
    }
  }
  // From here on a read waits for what a pipe's writer still has to give.
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(cannot);
  for (;;) {
    if (text.size() > maxScriptBytes) return tooLong();
    const Read got = readSome(file.fd, text);
    if (got == Read::end) break;
    if (got == Read::failed) return fail(cannot);
  }
  ScriptText r;
  r.text = std::move(text);
  return r;
}

}  // namespace launcher
