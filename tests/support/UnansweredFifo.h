#pragma once
// A FIFO that nobody writes to, for the tests that hand one to a reader in
// place of a file. A reader that opens it waits for a writer; so that such
// a fault fails the test instead of hanging it, a watcher thread plays the
// writer whenever a reader is waiting: it opens the FIFO for writing (which
// succeeds only while a reader has it open), notes that a reader was there
// and closes it at once, so the reader sees the end and goes on. The FIFO is
// removed at the end, and so is whatever then stands at its path.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class UnansweredFifo
{
public:
  explicit UnansweredFifo(std::string path) : path(std::move(path))
  {
    made = ::mkfifo(this->path.c_str(), 0600) == 0;
    if (made)
      watcher = std::thread([this] {
        while (!stopping.load())
        {
          // Once the program has put a file of its own in the FIFO's place,
          // an open of it says nothing of a reader.
          const int fd = ::open(this->path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          struct stat st;
          if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
            opened.store(true);
          if (fd >= 0)
            ::close(fd);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
  }
  ~UnansweredFifo()
  {
    stopping.store(true);
    if (watcher.joinable())
      watcher.join();
    ::unlink(path.c_str());
  }
  UnansweredFifo(const UnansweredFifo&) = delete;
  UnansweredFifo& operator=(const UnansweredFifo&) = delete;

  bool wasMade() const { return made; }
  // Whether a reader ever opened the FIFO.
  bool wasOpened() const { return opened.load(); }
  const std::string& getPath() const { return path; }

private:
  std::string path;
  bool made = false;
  std::atomic<bool> stopping{false}, opened{false};
  std::thread watcher;
};
