// Where a snapshot's bytes go for each kind of path: new and existing regular files are replaced
// whole, keeping mode and owner; devices, FIFOs, sockets, terminals and links to the process's
// own descriptors are written into and stay what they were.
#include "platform/snapshot/snapshot_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace murvex::testing {
namespace {

namespace fs = std::filesystem;

// Bytes enough to see that all of them came, few enough for any pipe's buffer.
std::string Image() {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  for (int i = 0; i < 2000; ++i) bytes += static_cast<char>(i * 7);
  return bytes;
}

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Everything that can be read from `fd` now, without waiting.
std::string Drain(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string out;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<size_t>(got));
  }
  return out;
}

mode_t TypeOf(const fs::path& path) {
  struct stat found {};
  if (lstat(path.c_str(), &found) != 0) return 0;
  return found.st_mode & S_IFMT;
}

class SnapshotFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("murvex-snapshot-file-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_umask_ = umask(022);
  }
  void TearDown() override {
    umask(old_umask_);
    for (int fd : fds_) close(fd);
    fs::remove_all(dir_);
  }
  int Keep(int fd) {
    fds_.push_back(fd);
    return fd;
  }

  fs::path dir_;
  mode_t old_umask_ = 022;
  std::vector<int> fds_;
  const std::string image_ = Image();
};

TEST_F(SnapshotFile, ANewFileIsMadeWithTheUsualModeAndNothingElseIsLeft) {
  const fs::path path = dir_ / "new.png";
  std::string why;
  ASSERT_TRUE(WriteSnapshotFile(path, image_, why)) << why;
  EXPECT_EQ(Contents(path), image_);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SnapshotFile, AnExistingFileIsReplacedWholeKeepingItsModeAndOwner) {
  const fs::path path = dir_ / "old.png";
  { std::ofstream(path) << "an older and much longer text than nothing"; }
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  // Only root may give a file away; others keep their own.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 12345, 23456), 0);
  }
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  std::string why;
  ASSERT_TRUE(WriteSnapshotFile(path, image_, why)) << why;
  EXPECT_EQ(Contents(path), image_);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not replaced at once";
  EXPECT_EQ(after.st_mode & 07777, 0600U);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

TEST_F(SnapshotFile, AFifoWithAReaderIsWrittenInto) {
  const fs::path path = dir_ / "fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int reader = Keep(open(path.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_GE(reader, 0);
  std::string why;
  ASSERT_TRUE(WriteSnapshotFile(path, image_, why)) << why;
  EXPECT_EQ(Drain(reader), image_);
  EXPECT_EQ(TypeOf(path), S_IFIFO);
}

// Nobody will ever read it: the write fails at once instead of waiting for a reader.
TEST_F(SnapshotFile, AFifoWithoutAReaderIsAFailureAndStaysAFifo) {
  const fs::path path = dir_ / "fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string why;
  EXPECT_FALSE(WriteSnapshotFile(path, image_, why));
  EXPECT_EQ(why, "nothing reads it");
  EXPECT_EQ(TypeOf(path), S_IFIFO);
}

// A node of the null device, made here so that a fault could never replace the system's own.
TEST_F(SnapshotFile, ACharacterDeviceIsWrittenIntoAndStaysADevice) {
  const fs::path path = dir_ / "null";
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  }
  const int probe = open(path.c_str(), O_WRONLY);
  if (probe < 0) {
    GTEST_SKIP() << "device nodes cannot be opened here (nodev?): " << std::strerror(errno);
  }
  close(probe);
  std::string why;
  ASSERT_TRUE(WriteSnapshotFile(path, image_, why)) << why;
  struct stat after {};
  ASSERT_EQ(lstat(path.c_str(), &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode)) << "the device node was replaced";
  EXPECT_EQ(after.st_rdev, makedev(1, 3));
}

TEST_F(SnapshotFile, ATerminalIsWrittenInto) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  Keep(master);
  Keep(slave);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  const std::string path = ttyname(slave);
  std::string why;
  ASSERT_TRUE(WriteSnapshotFile(path, image_, why)) << why;
  EXPECT_EQ(Drain(master), image_);
}

TEST_F(SnapshotFile, AListeningSocketIsWrittenInto) {
  const fs::path path = dir_ / "socket";
  const int listener = Keep(socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  std::string why;
  ASSERT_TRUE(WriteSnapshotFile(path, image_, why)) << why;
  const int connection = Keep(accept(listener, nullptr, nullptr));
  ASSERT_GE(connection, 0);
  EXPECT_EQ(Drain(connection), image_);
  EXPECT_EQ(TypeOf(path), S_IFSOCK);
}

// The link is replaced by the image; the file it pointed to is left as it was.
TEST_F(SnapshotFile, ALinkToARegularFileIsReplacedAndItsTargetNeverWritten) {
  const fs::path target = dir_ / "elsewhere.txt";
  { std::ofstream(target) << "keep me"; }
  const fs::path path = dir_ / "link.png";
  fs::create_symlink(target, path);
  std::string why;
  ASSERT_TRUE(WriteSnapshotFile(path, image_, why)) << why;
  EXPECT_EQ(TypeOf(path), S_IFREG);
  EXPECT_EQ(Contents(path), image_);
  EXPECT_EQ(Contents(target), "keep me");
}

// As /dev/stdout is: a link to one of the process's own descriptors.
TEST_F(SnapshotFile, ALinkToAnOwnDescriptorIsWrittenIntoAndStaysALink) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  Keep(ends[0]);
  Keep(ends[1]);
  const fs::path path = dir_ / "stdout";
  fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), path);
  std::string why;
  ASSERT_TRUE(WriteSnapshotFile(path, image_, why)) << why;
  EXPECT_EQ(Drain(ends[0]), image_);
  EXPECT_EQ(TypeOf(path), S_IFLNK);
}

TEST_F(SnapshotFile, ADirectoryIsAFailureAndStaysADirectory) {
  const fs::path path = dir_ / "folder";
  fs::create_directory(path);
  std::string why;
  EXPECT_FALSE(WriteSnapshotFile(path, image_, why));
  EXPECT_EQ(why, "Is a directory");
  EXPECT_EQ(TypeOf(path), S_IFDIR);
}

TEST_F(SnapshotFile, AMissingFolderIsAFailureThatLeavesNothing) {
  std::string why;
  EXPECT_FALSE(WriteSnapshotFile(dir_ / "missing" / "x.png", image_, why));
  EXPECT_EQ(why, "No such file or directory");
  EXPECT_TRUE(fs::is_empty(dir_));
}

// "-": standard output, as the process has it.
TEST_F(SnapshotFile, DashIsStandardOutput) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  Keep(ends[0]);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
  std::string why;
  const bool written = WriteSnapshotFile(kStandardOutputPath, image_, why);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  ASSERT_TRUE(written) << why;
  EXPECT_EQ(Drain(ends[0]), image_);
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace murvex::testing
