// Snapshot targets a user may name that the file system makes hard: files and folders the user
// may not write, names at the length limit, descriptors that lead to regular files, limits on
// file size, a full file system and one that never answers.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/snapshot/snapshot_file.h"
#include "support/private_mounts.h"

namespace murvex::testing {
namespace {

namespace fs = std::filesystem;

// The account that owns nothing, as a user without rights is seen by the file system.
constexpr uid_t kNobody = 65534;

std::string Image() {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 13);
  return bytes;
}

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// WriteSnapshotFile in a child that runs as `nobody` when the test runs as root (root may write
// any file, so only another user shows what a user is refused); the reason comes back.
bool WriteAsAUser(const fs::path& path, const std::string& bytes, std::string& why) {
  int ends[2];
  if (pipe(ends) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(2);
    }
    std::string reason;
    const bool written = WriteSnapshotFile(path, bytes, reason);
    const ssize_t ignored = write(ends[1], reason.data(), reason.size());
    (void)ignored;
    _exit(written ? 0 : 1);
  }
  close(ends[1]);
  why.clear();
  char buffer[256];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
    why.append(buffer, static_cast<size_t>(got));
  }
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) why = "could not become another user";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SnapshotTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("murvex-snapshot-targets-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The user the writes run as may make files here.
    chmod(dir_.c_str(), 0777);
  }
  void TearDown() override {
    chmod(dir_.c_str(), 0777);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  const std::string image_ = Image();
};

// What a user may and may not write, as cp decides it.
TEST_F(SnapshotTargets, AUserWritesWhatTheyMayAndKeepsTheRest) {
  struct Case {
    const char* name;
    mode_t file_mode;    // 0: no file there before
    mode_t folder_mode;  // the folder's mode while writing
    bool written;
    const char* why;
    bool same_file;  // written in place: the file stays the one it was
  };
  const Case cases[] = {
      {"ReadOnlyFileInAWritableFolder", 0444, 0777, false, "Permission denied", false},
      {"WritableFileInAReadOnlyFolder", 0666, 0555, true, "", true},
      {"NewFileInAReadOnlyFolder", 0, 0555, false, "Permission denied", false},
      {"WritableFileInAWritableFolder", 0666, 0777, true, "", false},
  };
  const std::string old = "an older picture, kept unless the user may replace it";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / c.name;
    fs::create_directory(folder);
    const fs::path path = folder / "chart.png";
    ino_t before = 0;
    if (c.file_mode != 0) {
      std::ofstream(path) << old;
      ASSERT_EQ(chmod(path.c_str(), c.file_mode), 0);
      struct stat found {};
      ASSERT_EQ(stat(path.c_str(), &found), 0);
      before = found.st_ino;
    }
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    std::string why;
    EXPECT_EQ(WriteAsAUser(path, image_, why), c.written) << why;
    EXPECT_EQ(why, c.why);
    chmod(folder.c_str(), 0777);
    if (c.written) {
      EXPECT_EQ(Contents(path), image_);
      struct stat after {};
      ASSERT_EQ(stat(path.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino == before, c.same_file);
      EXPECT_EQ(after.st_mode & 07777, c.file_mode);
    } else if (c.file_mode != 0) {
      EXPECT_EQ(Contents(path), old);
      struct stat after {};
      ASSERT_EQ(stat(path.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode & 07777, c.file_mode);
    }
    EXPECT_EQ(Names(folder), c.written || c.file_mode != 0 ? std::vector<std::string>{"chart.png"}
                                                           : std::vector<std::string>{});
  }
}

// The longest names a folder takes leave no room for a suffix: the temporary's name is cut to fit,
// and the image gets the name it was given.
TEST_F(SnapshotTargets, NamesUpToTheLongestAreWritten) {
  for (const std::string& name : {std::string(240, 'a') + ".png", std::string(255, 'b'),
                                  std::string(250, 'c') + "\xc3\x9c\xc3\x9c"}) {
    SCOPED_TRACE(name.size());
    const fs::path folder = dir_ / std::to_string(name.size());
    fs::create_directory(folder);
    std::string why;
    ASSERT_TRUE(WriteSnapshotFile(folder / name, image_, why)) << why;
    EXPECT_EQ(Contents(folder / name), image_);
    EXPECT_EQ(Names(folder), std::vector<std::string>{name});
  }
}

// /dev/fd/N and /proc/self/fd/N that lead to a regular file (`exec 5>chart.png`): the image goes
// into that file, whole, from its start.
TEST_F(SnapshotTargets, ADescriptorThatLeadsToARegularFileIsWrittenInto) {
  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(folder);
    const fs::path path = dir_ / "chart.png";
    std::ofstream(path) << std::string(10000, 'x');
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    std::string why;
    EXPECT_TRUE(WriteSnapshotFile(folder + std::to_string(fd), image_, why)) << why;
    close(fd);
    EXPECT_EQ(Contents(path), image_);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"chart.png"});
  }
}

// Past a limit on file size (`ulimit -f`) the write fails with the reason, the program lives on,
// and no temporary file stays.
TEST_F(SnapshotTargets, ALimitOnFileSizeIsAReasonAndLeavesNoTemporaryFile) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  for (const rlim_t limit : {rlim_t{0}, rlim_t{1024}}) {
    SCOPED_TRACE(limit);
    rlimit limited = before;
    limited.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The writer child started next takes the limit, as one started in a limited shell does.
    EndSnapshotWriter();
    std::string why;
    const bool written =
        WriteSnapshotFileWithin(dir_ / "chart.png", image_, kSnapshotTimeoutMs, why);
    setrlimit(RLIMIT_FSIZE, &before);
    EndSnapshotWriter();
    EXPECT_FALSE(written);
    EXPECT_EQ(why, "File too large");
    EXPECT_TRUE(fs::is_empty(dir_)) << Names(dir_).front();
  }
}

TEST_F(SnapshotTargets, AFullFileSystemIsAReasonAndLeavesNoTemporaryFile) {
  PrivateMount disk("tmpfs", "size=8k");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to fill (needs root): " << disk.Error();
  std::string why;
  bool no_answer = true;
  EXPECT_FALSE(WriteSnapshotFileWithin(disk.Path() + "/chart.png", std::string(64 << 10, 'x'),
                                       kSnapshotTimeoutMs, why, &no_answer));
  EXPECT_EQ(why, "No space left on device");
  EXPECT_FALSE(no_answer) << "a quick failure taken for no answer";
  EXPECT_TRUE(fs::is_empty(disk.Path()));
}

// A file system that takes the question and never answers: the write is given up in time, and
// the caller goes on while the child waits in the kernel.
TEST_F(SnapshotTargets, AMountThatDoesNotAnswerIsGivenUpInTime) {
  StuckMount stuck;
  if (!stuck.Error().empty())
    GTEST_SKIP() << "no stuck mount (needs root and FUSE): " << stuck.Error();
  std::string why;
  bool no_answer = false;
  EXPECT_FALSE(WriteSnapshotFileWithin(stuck.Path() + "/chart.png", image_, 300, why, &no_answer));
  EXPECT_EQ(why, "its file system did not answer within 300 ms");
  EXPECT_TRUE(no_answer);
}

// A program ended by a signal while its child writes: the child goes with it and takes its
// temporary file along, so the file keeps the picture written before and nothing is left beside.
TEST_F(SnapshotTargets, AProgramEndedWhileItWritesLeavesThePictureBeforeAndNoTemporaryFile) {
  PrivateMount disk("tmpfs", "size=1g");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to write (needs root): " << disk.Error();
  const fs::path file = disk.Path() + "/chart.png";
  std::ofstream(file, std::ios::binary) << image_;
  // The writing child, orphaned when the program ends, comes to this process to be collected.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    // Big enough that the temporary is there for a while.
    std::string why;
    WriteSnapshotFileWithin(file, std::string(size_t{256} << 20, 'x'), 60000, why);
    _exit(0);
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Names(disk.Path()).size() < 2 && std::chrono::steady_clock::now() < give_up) {
  }
  const size_t seen = Names(disk.Path()).size();
  kill(program, SIGTERM);
  while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_EQ(seen, 2u) << "the temporary file was never seen";
  EXPECT_EQ(Names(disk.Path()), std::vector<std::string>{"chart.png"});
  // Not printed when it differs: the one written after the program ended is 256 MiB.
  EXPECT_TRUE(Contents(file) == image_) << "written after the program ended";
}

}  // namespace
}  // namespace murvex::testing
