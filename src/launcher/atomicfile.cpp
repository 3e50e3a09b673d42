#include "launcher/atomicfile.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <streambuf>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {

namespace fs = std::filesystem;

fs::path landing(fs::path p, std::error_code& ec) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code missing;  // a path that is not there yet is no link
    if (!fs::is_symlink(fs::symlink_status(p, missing))) break;
    fs::path target = fs::read_symlink(p, ec);
    if (ec) return {};
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  ec.clear();
  return fs::weakly_canonical(p, ec);
}

// Buffered writes straight to a descriptor, keeping the error of the first one that fails.
class OutputFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd) { setp(space_.data(), space_.data() + space_.size()); }
  int error() const { return error_; }
  // Writes nothing more: the descriptor is closed, and its number may soon be another file's.
  void detach() {
    sync();
    fd_ = -1;
  }

 protected:
  int_type overflow(int_type ch) override {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    if (error_ || fd_ < 0) return false;
    const char* at = pbase();
    while (at < pptr()) {
      const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        return false;
      }
      at += n;
    }
    setp(space_.data(), space_.data() + space_.size());
    return true;
  }
  int fd_;
  int error_ = 0;
  std::array<char, 1 << 16> space_{};
};

namespace {

bool under(const fs::path& p, const char* top) {
  const fs::path t(top);
  auto a = p.begin();
  for (auto b = t.begin(); b != t.end(); ++a, ++b)
    if (a == p.end() || *a != *b) return false;
  return true;
}

// What the system's special folders hold is no file to rename over: /dev/stdout may name the very
// file a shell opened for us, and a rename would leave the shell writing to a file nobody sees.
bool special(const fs::path& p) {
  std::error_code ec;
  const fs::path whole = fs::absolute(p, ec).lexically_normal();
  return !ec && (under(whole, "/dev") || under(whole, "/proc"));
}

struct Plan {
  bool inPlace = false;
  fs::path target;  // the file the rename replaces
  bool exists = false;
  struct stat st {};
  int error = 0;
};

Plan plan(const std::string& path) {
  Plan p;
  if (path.empty()) {
    p.error = ENOENT;
    return p;
  }
  const bool found = ::stat(path.c_str(), &p.st) == 0;
  if ((found && !S_ISREG(p.st.st_mode)) || special(path)) {
    p.inPlace = true;
    p.exists = found;
    return p;
  }
  std::error_code ec;
  p.target = landing(path, ec);
  if (ec) {
    p.error = ec.value();
    return p;
  }
  if (special(p.target)) {
    p.inPlace = true;
    p.exists = found;
    return p;
  }
  p.exists = found;
  return p;
}

fs::path folderOf(const fs::path& target) {
  const fs::path folder = target.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// The descriptor a path names outright (/dev/stdout, /dev/fd/3, /proc/self/fd/3), or -1. Written
// through a copy of it, the output shares its offset with whatever else writes there, rather than
// writing over it from the start.
int namedDescriptor(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size() || path.size() > prefix.size() + 4) continue;
    const std::string number = path.substr(prefix.size());
    if (number.find_first_not_of("0123456789") == std::string::npos) return std::stoi(number);
  }
  return -1;
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The hidden files being written, where a signal handler can read them: fixed room, no locks.
constexpr std::size_t slots = 8;
std::array<std::atomic<bool>, slots> taken{};
std::array<std::atomic<bool>, slots> named{};
std::array<std::array<char, 4096>, slots> names{};

int remember(const std::string& name) {
  if (name.size() >= names[0].size()) return -1;
  for (std::size_t i = 0; i < slots; ++i) {
    if (taken[i].exchange(true)) continue;
    name.copy(names[i].data(), name.size());
    names[i][name.size()] = '\0';
    named[i].store(true, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;  // not removed on a signal, and nothing worse
}

void forget(int slot) {
  if (slot < 0) return;
  const auto i = static_cast<std::size_t>(slot);
  named[i].store(false, std::memory_order_release);
  taken[i].store(false);
}

extern "C" void removeAndEnd(int signal) {
  for (std::size_t i = 0; i < slots; ++i)
    if (named[i].load(std::memory_order_acquire)) ::unlink(names[i].data());
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void OutputFile::removeOnSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;  // ignored, or handled
    struct sigaction ours {};
    ours.sa_handler = removeAndEnd;
    sigemptyset(&ours.sa_mask);
    ::sigaction(signal, &ours, nullptr);
  }
}

OutputFile::OutputFile() : stream_(nullptr) {}

OutputFile::~OutputFile() { discard(); }

int OutputFile::error() const { return error_ ? error_ : buffer_ ? buffer_->error() : 0; }

int OutputFile::probe(const std::string& path) {
  const Plan p = plan(path);
  if (p.error) return p.error;
  if (p.inPlace) return !p.exists ? ENOENT : S_ISDIR(p.st.st_mode) ? EISDIR : ::access(path.c_str(), W_OK) ? errno : 0;
  if (p.exists && ::access(p.target.c_str(), W_OK) != 0) return errno;
  const fs::path folder = folderOf(p.target);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return ::access(folder.c_str(), W_OK | X_OK) ? errno : 0;
}

bool OutputFile::open(const std::string& path) {
  discard();
  error_ = 0;
  stream_.rdbuf(nullptr);
  buffer_.reset();
  const Plan p = plan(path);
  if (p.error) {
    error_ = p.error;
    return false;
  }
  inPlace_ = p.inPlace;
  if (inPlace_) {
    // Never created, emptied or moved: appended to, as a shell's `>>` would.
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY;
    if (const int named = namedDescriptor(path); named >= 0) {
      fd_ = ::fcntl(named, F_DUPFD_CLOEXEC, 0);
    } else if (p.exists && S_ISFIFO(p.st.st_mode)) {
      // A FIFO nobody reads would hold the run up for ever before its first frame.
      fd_ = ::open(path.c_str(), flags | O_NONBLOCK);
      if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    } else {
      fd_ = ::open(path.c_str(), flags);
    }
    if (fd_ < 0) {
      error_ = errno;
      return false;
    }
    final_ = path;
  } else {
    // A file that is there but may not be written stays as it is, as it would for a plain open.
    if (p.exists && ::access(p.target.c_str(), W_OK) != 0) {
      error_ = errno;
      return false;
    }
    std::string name = (folderOf(p.target) / ("." + p.target.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
      error_ = errno;
      return false;
    }
    temporary_ = name;
    slot_ = remember(name);
    final_ = p.target.string();
    // Made as a plain open would make it; a file replaced keeps its own permissions.
    ::fchmod(fd_, p.exists ? (p.st.st_mode & 07777) : newFileMode());
  }
  buffer_ = std::make_unique<Buffer>(fd_);
  stream_.rdbuf(buffer_.get());  // and clears the stream's state
  return true;
}

bool OutputFile::commit() {
  if (fd_ < 0) return false;
  stream_.flush();
  error_ = error();
  buffer_->detach();
  if (::close(fd_) != 0 && !error_) error_ = errno;
  fd_ = -1;
  if (!error_ && !temporary_.empty()) {
    if (::rename(temporary_.c_str(), final_.c_str()) != 0) {
      error_ = errno;
    } else {
      forget(slot_);
      slot_ = -1;
      temporary_.clear();
    }
  }
  discard();
  return error_ == 0;
}

void OutputFile::discard() {
  if (buffer_) buffer_->detach();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  forget(slot_);
  slot_ = -1;
  temporary_.clear();
}

}  // namespace launcher
