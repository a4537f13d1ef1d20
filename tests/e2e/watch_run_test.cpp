// The built program watching a real drive: headless, the snapshot file is always a whole picture
// while it is replaced, the figures follow the drive, end of input is no key, and SIGTERM leaves
// the last picture whole; on a terminal a key or a signal ends the watch with the terminal handed
// back; targets that cannot be replaced whole and options that cannot go together are refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "support/odd_statfs_mount.h"
#include "support/piped_process.h"
#include "support/png_reading.h"
#include "support/private_mounts.h"
#include "support/pty_process.h"

extern char** environ;

namespace murvex::testing {
namespace {

using std::chrono::seconds;

constexpr seconds kPatience{20};

// Only a guard against a run that never gets there; the steps wait for events.
bool PatienceLeft(std::chrono::steady_clock::time_point start) {
  return std::chrono::steady_clock::now() - start < kPatience;
}

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

ino_t InodeOf(const std::string& path) {
  struct stat found {};
  return stat(path.c_str(), &found) == 0 ? found.st_ino : 0;
}

// The legend's rows, where the byte counts stand.
std::vector<Rgb> LegendRows(const RgbImage& image) {
  return std::vector<Rgb>(image.pixels.begin() + 285 * image.width,
                          image.pixels.begin() + 309 * image.width);
}

// The program with its standard input on /dev/null, as a service starts it; its standard error
// goes to `errors` when given.
pid_t StartFromAService(const std::vector<std::string>& arguments, const std::string& errors = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (!errors.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  std::vector<std::string> words = {MURVEX_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, MURVEX_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST(HeadlessWatch, TheFileIsAlwaysAWholePictureThatFollowsTheDriveUntilSigterm) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to watch: " << disk.Error();
  const std::string snapshot = disk.Path() + "-chart.png";
  const pid_t pid = StartFromAService(
      {"--drive=A:" + disk.Path(), "--display=none", "--watch", "--snapshot=" + snapshot, "a"});
  ASSERT_GT(pid, 0);

  const auto start = std::chrono::steady_clock::now();
  RgbImage first;
  std::set<ino_t> versions;
  int reads = 0;
  bool filled = false;
  bool followed = false;
  // Read while it is replaced: each read is a whole PNG of the chart, never half of one.
  while (PatienceLeft(start) && !(followed && versions.size() >= 4)) {
    const ino_t version = InodeOf(snapshot);
    const std::string bytes = Contents(snapshot);
    if (version == 0 || bytes.empty()) continue;  // not written yet
    RgbImage image;
    std::string why;
    ASSERT_TRUE(DecodePng(bytes, image, why)) << "read " << reads << ": " << why;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 350);
    ++reads;
    versions.insert(version);
    if (first.pixels.empty()) first = image;
    if (!filled && versions.size() >= 2) {
      std::ofstream(disk.Path() + "/filler") << std::string(2 << 20, 'x');
      filled = true;
    }
    if (filled && LegendRows(image) != LegendRows(first)) followed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(followed) << "the legend never showed the filled drive";
  EXPECT_GE(versions.size(), 4u) << "replaced each second";
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "ended at the end of its input";

  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  RgbImage last;
  std::string why;
  EXPECT_TRUE(DecodePng(Contents(snapshot), last, why)) << why;
  std::remove(snapshot.c_str());
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;
  int exit_code;
  const char* says;
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class WatchRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WatchRefused, AtTheStartWithItsReason) {
  const RefusedCase& c = GetParam();
  const PipedResult result = RunPiped(c.arguments);
  ASSERT_TRUE(result.status.has_value());
  EXPECT_EQ(*result.status, (ExitStatus{.exited = true, .code = c.exit_code}))
      << Describe(*result.status) << "\n"
      << result.errors;
  EXPECT_NE(result.errors.find(c.says), std::string::npos) << result.errors;
  EXPECT_EQ(result.output, "");
}

INSTANTIATE_TEST_SUITE_P(
    Watch, WatchRefused,
    ::testing::ValuesIn(std::vector<RefusedCase>{
        {"WithDrives", {"--watch", "--drives"}, 2, "--drives shows no chart"},
        {"HeadlessWithoutSnapshot", {"--watch", "--display=none"}, 2, "needs --snapshot"},
        {"StandardOutput",
         {"--watch", "--display=none", "--snapshot=-"},
         3,
         "cannot keep the snapshot -"},
        {"Device",
         {"--watch", "--display=none", "--snapshot=/dev/null"},
         3,
         "cannot keep the snapshot /dev/null"},
        {"Directory", {"--watch", "--display=none", "--snapshot=/tmp"}, 3, "replaced whole"},
        {"NoFolder",
         {"--watch", "--display=none", "--snapshot=/no/such/folder/chart.png"},
         3,
         "no file can be made in /no/such/folder"},
    }),
    [](const auto& p) { return std::string(p.param.name); });

// A snapshot on a mount that does not answer from the start: refused after one bounded wait, the
// program not stuck with the mount.
class WatchOnAMountThatDoesNotAnswer : public ::testing::TestWithParam<bool> {};

TEST_P(WatchOnAMountThatDoesNotAnswer, IsRefusedAtTheStart) {
  // Each kind owned as itself: a mount is not deleted through its base.
  std::unique_ptr<StuckMount> stuck;
  std::unique_ptr<HungMount> hung;
  if (GetParam()) {
    stuck = std::make_unique<StuckMount>();
  } else {
    hung = std::make_unique<HungMount>();
  }
  const PrivateMount* mount = stuck ? static_cast<PrivateMount*>(stuck.get()) : hung.get();
  if (!mount->Error().empty()) GTEST_SKIP() << "no FUSE mount to try: " << mount->Error();
  const std::string snapshot = mount->Path() + "/chart.png";
  const PipedResult result = RunPiped({"--display=none", "--watch", "--snapshot=" + snapshot});
  ASSERT_TRUE(result.status.has_value()) << "hung with the mount";
  EXPECT_EQ(*result.status, (ExitStatus{.exited = true, .code = 3})) << result.errors;
  EXPECT_NE(result.errors.find("murvex: --watch cannot keep the snapshot " + snapshot +
                               ": its file system did not answer within 2 s"),
            std::string::npos)
      << result.errors;
  if (stuck) {
    ASSERT_TRUE(stuck->WaitForMoreThan(0, kPatience));
    EXPECT_EQ(stuck->Questions(), 1) << "the mount was asked again after it did not answer";
  }
}

INSTANTIATE_TEST_SUITE_P(Mounts, WatchOnAMountThatDoesNotAnswer, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "Stuck" : "Hung"); });

// The children of `pid` that were killed and still wait in the kernel: each was given up in a
// file system that did not answer.
int ChildrenGivenUp(pid_t pid) {
  constexpr unsigned long kKillBit = 1UL << (SIGKILL - 1);
  int children = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream status(entry.path() / "status");
    bool ours = false;
    unsigned long pending = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("PPid:")) ours = std::stoi(line.substr(5)) == pid;
      if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
        pending |= std::stoul(line.substr(7), nullptr, 16);
      }
    }
    if (ours && (pending & kKillBit) != 0) ++children;
  }
  return children;
}

// How often `pid` has gone to sleep and woken again.
long WakeupsOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
  }
  return -1;
}

// The snapshot's folder moves onto a mount that stops answering while it is watched (its path
// goes through a link that is turned to the dead mount): the rewrite that hangs is given up and
// told once, the mount is not asked again, and the watch goes on until SIGTERM.
TEST(HeadlessWatch, AMountThatStopsAnsweringIsGivenUpOnceAndTheWatchGoesOn) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to watch: " << disk.Error();
  StuckMount stuck;
  if (!stuck.Error().empty()) GTEST_SKIP() << "no stuck mount to try: " << stuck.Error();
  std::filesystem::create_directory(disk.Path() + "/pictures");
  const std::string place = disk.Path() + "/place";
  std::filesystem::create_directory_symlink(disk.Path() + "/pictures", place);
  const std::string written = disk.Path() + "/pictures/chart.png";
  const std::string errors = disk.Path() + "/errors";
  const pid_t pid = StartFromAService(
      {"--display=none", "--watch", "--snapshot=" + place + "/chart.png", "--drive=A:/", "a"},
      errors);
  ASSERT_GT(pid, 0);
  const auto start = std::chrono::steady_clock::now();
  while (PatienceLeft(start) && InodeOf(written) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(InodeOf(written), 0u) << "no picture written";

  std::filesystem::create_directory_symlink(stuck.Path(), place + ".new");
  std::filesystem::rename(place + ".new", place);
  const std::string told =
      "murvex: cannot write the snapshot " + place + "/chart.png: its file system did not answer";
  while (PatienceLeft(start) && Contents(errors).find(told) == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(Contents(errors).find(told), std::string::npos) << Contents(errors);
  EXPECT_GE(stuck.Questions(), 1);

  // Some seconds of the watch: each would have asked the mount again in a new child.
  const long wakeups = WakeupsOf(pid);
  while (PatienceLeft(start) && WakeupsOf(pid) < wakeups + 4) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GE(WakeupsOf(pid), wakeups + 4) << "the watch stopped waking";
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the watch ended";
  EXPECT_EQ(ChildrenGivenUp(pid), 1) << "the mount was asked again";

  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  const std::string said = Contents(errors);
  EXPECT_EQ(said.find(told), said.rfind(told)) << "told more than once: " << said;
  RgbImage last;
  std::string why;
  EXPECT_TRUE(DecodePng(Contents(written), last, why)) << "the last picture written: " << why;
}

// The children of `pid` as /proc shows them: number and state (R, S, D, Z, ...).
std::vector<std::pair<pid_t, char>> ChildrenOf(pid_t pid) {
  std::vector<std::pair<pid_t, char>> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream status(entry.path() / "status");
    pid_t parent = 0;
    char state = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("State:")) state = line.at(line.find_first_not_of(" \t", 6));
      if (line.starts_with("PPid:")) parent = std::stoi(line.substr(5));
    }
    if (parent == pid) children.push_back({std::stoi(entry.path().filename()), state});
  }
  return children;
}

// The watch's asker among the children of `pid`: the one that holds its socket and nothing else
// (the snapshot's writer holds a socket too, with /dev/null as its standard streams).
pid_t AskerOf(pid_t pid) {
  for (const auto& [child, state] : ChildrenOf(pid)) {
    std::error_code error;
    std::vector<std::string> targets;
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
      targets.push_back(std::filesystem::read_symlink(fd.path(), error).string());
    }
    if (targets.size() == 1 && targets[0].starts_with("socket:")) return child;
  }
  return 0;
}

// The asker killed (as an out-of-memory killer or a hasty person might): a new one takes its
// place, so the figures keep following the drive; the dead one is collected.
TEST(HeadlessWatch, AKilledAskerIsReplacedAndTheFiguresFollowTheDrive) {
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to watch: " << disk.Error();
  const std::string snapshot = disk.Path() + "-chart.png";
  const std::string errors = disk.Path() + "-errors";
  const pid_t pid = StartFromAService(
      {"--drive=A:" + disk.Path(), "--display=none", "--watch", "--snapshot=" + snapshot, "a"},
      errors);
  ASSERT_GT(pid, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t asker = 0;
  while (PatienceLeft(start) && (InodeOf(snapshot) == 0 || (asker = AskerOf(pid)) == 0)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(asker, 0) << "no asker";
  RgbImage first;
  std::string why;
  ASSERT_TRUE(DecodePng(Contents(snapshot), first, why)) << why;

  ASSERT_EQ(kill(asker, SIGKILL), 0);
  std::ofstream(disk.Path() + "/filler") << std::string(4 << 20, 'x');
  bool followed = false;
  while (PatienceLeft(start) && !followed) {
    RgbImage image;
    if (DecodePng(Contents(snapshot), image, why))
      followed = LegendRows(image) != LegendRows(first);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(followed) << "the legend never showed the filled drive";
  const pid_t replacement = AskerOf(pid);
  EXPECT_NE(replacement, 0) << "no asker after the first was killed";
  EXPECT_NE(replacement, asker);
  for (const auto& [child, state] : ChildrenOf(pid)) {
    EXPECT_NE(state, 'Z') << "child " << child << " was never collected";
  }
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(Contents(errors), "");
  std::remove(snapshot.c_str());
  std::remove(errors.c_str());
}

// A rewrite that fails at once (a full disk) is told once and tried again with each picture: the
// file comes once there is room.
TEST(HeadlessWatch, AFullDiskIsToldOnceAndTheNextPictureTriesAgain) {
  PrivateMount disk("tmpfs", "size=256k");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to fill: " << disk.Error();
  const std::string filler = disk.Path() + "/filler";
  {
    std::ofstream fill(filler, std::ios::binary);
    fill << std::string(1 << 20, 'x');
  }
  const std::string snapshot = disk.Path() + "/chart.png";
  const std::string errors = disk.Path() + "-errors";
  const pid_t pid = StartFromAService(
      {"--display=none", "--watch", "--snapshot=" + snapshot, "--drive=A:" + disk.Path(), "a"},
      errors);
  ASSERT_GT(pid, 0);
  const std::string told =
      "murvex: cannot write the snapshot " + snapshot + ": No space left on device";
  const auto start = std::chrono::steady_clock::now();
  while (PatienceLeft(start) && Contents(errors).find(told) == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(Contents(errors).find(told), std::string::npos) << Contents(errors);
  // Some more pictures, each failing the same way: each try makes and removes a temporary file,
  // which changes the folder.
  std::set<std::pair<time_t, long>> tries;
  while (PatienceLeft(start) && tries.size() < 3) {
    struct stat folder {};
    if (stat(disk.Path().c_str(), &folder) == 0) {
      tries.insert({folder.st_mtim.tv_sec, folder.st_mtim.tv_nsec});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(tries.size(), 3u) << "not tried again";
  EXPECT_EQ(InodeOf(snapshot), 0u);

  std::remove(filler.c_str());
  while (PatienceLeft(start) && InodeOf(snapshot) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  RgbImage image;
  std::string why;
  EXPECT_TRUE(DecodePng(Contents(snapshot), image, why)) << "not written once there was room";
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  const std::string said = Contents(errors);
  EXPECT_EQ(said, told + "\n") << "told other than once";
  std::remove(errors.c_str());
}

TEST(HeadlessWatch, AFifoIsRefused) {
  const std::string fifo = ::testing::TempDir() + "murvex-watch-fifo-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const PipedResult result = RunPiped({"--watch", "--display=none", "--snapshot=" + fifo});
  unlink(fifo.c_str());
  ASSERT_TRUE(result.status.has_value());
  EXPECT_EQ(*result.status, (ExitStatus{.exited = true, .code = 3})) << result.errors;
}

struct EndCase {
  const char* name;
  int signal_number;  // 0: a key
  int exit_code;
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class WatchOnTheTerminal : public ::testing::TestWithParam<EndCase> {};

TEST_P(WatchOnTheTerminal, EndsWithTheTerminalHandedBack) {
#if defined(MURVEX_SANITIZED)
  GTEST_SKIP() << "runs in the plain build";
#endif
  PtyOptions options;
  options.arguments = {"--display=terminal", "--watch"};
  options.environment["TERM"] = "xterm";
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(run.WaitForText("Current Time:", kPatience)) << run.Screen().Dump();
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  if (GetParam().signal_number == 0) {
    run.Send("x");
  } else {
    run.Signal(GetParam().signal_number);
  }
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "did not end";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = GetParam().exit_code}))
      << Describe(*status);
  EXPECT_TRUE(SameSettings(run.SettingsNow(), run.SettingsAtStart()))
      << "left " << DescribeSettings(run.SettingsNow());
  EXPECT_FALSE(run.Screen().AlternateScreen());
  EXPECT_TRUE(run.Output().ends_with("\x1b[?25h\x1b[0m"));
  if (GetParam().signal_number == 0) {
    EXPECT_TRUE(run.Screen().Contains("You were in MURVEX for"));
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, WatchOnTheTerminal,
                         ::testing::Values(EndCase{"Key", 0, 0},
                                           EndCase{"Sigterm", SIGTERM, 128 + SIGTERM}),
                         [](const auto& p) { return std::string(p.param.name); });

// A drive whose file system fails every question after the first (as one that lost its disk):
// the figures drawn stay, the line under the legend says why, and the clock goes on.
// A resize reaches the whole foreground job, the asker too: the drive is still followed after it.
TEST(WatchOnTheTerminal, FollowsTheDriveAfterAResize) {
#if defined(MURVEX_SANITIZED)
  GTEST_SKIP() << "runs in the plain build";
#endif
  PrivateMount disk("tmpfs", "size=8m");
  if (!disk.Error().empty()) GTEST_SKIP() << "no tmpfs to watch: " << disk.Error();
  PtyOptions options;
  options.arguments = {"--display=terminal", "--terminal-graphics=blocks", "--watch",
                       "--drive=A:" + disk.Path(), "a"};
  options.environment["TERM"] = "xterm";
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(run.WaitForText("Free Space:  8388608 bytes", kPatience)) << run.Screen().Dump();
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  for (int columns : {100, 80, 90, 80}) run.Resize(columns, 25);
  run.Pump(std::chrono::milliseconds(1500));
  std::ofstream(disk.Path() + "/filler") << std::string(1 << 20, 'x');
  EXPECT_TRUE(run.WaitForText("Free Space:  7340032 bytes", kPatience)) << run.Screen().Dump();
  EXPECT_FALSE(run.Screen().Contains("Drive not answering"));
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit(kPatience).has_value());
}

// Headless, from a terminal: its key still ends the watch, with the last picture written.
TEST(HeadlessWatch, AKeyOnTheTerminalEndsIt) {
#if defined(MURVEX_SANITIZED)
  GTEST_SKIP() << "runs in the plain build";
#endif
  const std::string snapshot =
      ::testing::TempDir() + "murvex-watch-key-" + std::to_string(getpid()) + ".png";
  PtyOptions options;
  options.arguments = {"--display=none", "--watch", "--snapshot=" + snapshot};
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(run.WaitForRawMode(kPatience));
  const auto start = std::chrono::steady_clock::now();
  while (PatienceLeft(start) && InodeOf(snapshot) == 0) run.Pump(std::chrono::milliseconds(20));
  ASSERT_NE(InodeOf(snapshot), 0u) << "no picture written";
  run.Send("x");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value()) << "a key did not end it";
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
  EXPECT_TRUE(run.Screen().Contains("You were in MURVEX for"));
  RgbImage last;
  std::string why;
  EXPECT_TRUE(DecodePng(Contents(snapshot), last, why)) << why;
  std::remove(snapshot.c_str());
}

TEST(WatchOnTheTerminal, ADriveThatFailsIsShownAsRemovedWhileTheClockGoesOn) {
#if defined(MURVEX_SANITIZED)
  GTEST_SKIP() << "runs in the plain build";
#endif
  OddStatfsMount drive({4096, 1000, 500, 1});
  if (!drive.Error().empty()) GTEST_SKIP() << "no FUSE file system for the test: " << drive.Error();
  PtyOptions options;
  options.arguments = {"--display=terminal", "--terminal-graphics=blocks", "--watch",
                       "--drive=A:" + drive.Path(), "a"};
  options.environment["TERM"] = "xterm";
  PtyProcess run(options);
  ASSERT_EQ(run.StartError(), "");
  ASSERT_TRUE(run.WaitForText("Drive removed", kPatience)) << run.Screen().Dump();
  EXPECT_TRUE(run.Screen().Contains("Free Space:  2048000 bytes")) << run.Screen().Dump();
  const int row = 20;  // the clock line's cell row
  const std::string clock = run.Screen().Text(4, row, 27);
  EXPECT_TRUE(clock.starts_with("Current Time:")) << run.Screen().Dump();
  EXPECT_TRUE(run.WaitUntil(
      [&](const VtermScreen& screen) { return screen.Text(4, row, 27) != clock; }, kPatience))
      << "the clock stopped";
  run.Send("x");
  auto status = run.WaitForExit(kPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (ExitStatus{.exited = true, .code = 0}));
}

}  // namespace
}  // namespace murvex::testing
