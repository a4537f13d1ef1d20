// Which snapshot paths are written by the program itself: those that cannot leave it waiting on
// a file system that does not answer. Real folders, links, a FIFO and a FUSE mount that never
// answers, and mount tables given as text for the types.
#include "platform/snapshot/local_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/private_mounts.h"

namespace murvex::testing {
namespace {

namespace fs = std::filesystem;

class LocalTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("murvex-local-target-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder");
    std::ofstream(dir_ / "folder" / "chart.png") << "old";
    fs::create_symlink("folder/chart.png", dir_ / "link");
    fs::create_symlink("../folder", dir_ / "folder" / "up");
    mkfifo((dir_ / "fifo").c_str(), 0600);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// The test's own folder lies on this machine's disk or memory, as a build tree does.
TEST_F(LocalTarget, RegularFilesAndNewNamesInFoldersThatAreThereAreLocal) {
  struct Case {
    const char* name;
    bool local;
  };
  const Case cases[] = {
      {"folder/chart.png", true},
      {"folder/new.png", true},
      {"link", true},
      {"folder/up/up/chart.png", true},
      {"./folder/../folder/new.png", true},
      {"missing/new.png", false},
      {"folder", false},
      {"fifo", false},
      {"folder/chart.png/new.png", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LiesOnLocalFileSystems((dir_ / c.name).string()), c.local) << c.name;
  }
  // For a look, the file at the end may be of any kind; the folders on the way must still be.
  EXPECT_TRUE(LiesOnLocalFileSystems((dir_ / "fifo").string(), true));
  EXPECT_TRUE(LiesOnLocalFileSystems((dir_ / "folder").string(), true));
  EXPECT_FALSE(LiesOnLocalFileSystems((dir_ / "missing" / "new.png").string(), true));
  // A relative path is taken from the current folder.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  EXPECT_TRUE(LiesOnLocalFileSystems("folder/new.png"));
  EXPECT_FALSE(LiesOnLocalFileSystems("/dev/null"));
  fs::current_path(before);
}

// The type of the mount a step lies in decides, the last mount over a point counting; a step on
// a mount that is not local is not even looked at.
TEST(LocalTargetTable, OnlyLocalTypesCountAndTheTopMountWins) {
  const auto table = [](const std::string& text) { return ParseMountTable(text); };
  const std::string here = fs::temp_directory_path().string();
  const std::string path = here + "/murvex-no-such-file.png";
  EXPECT_TRUE(LiesOnLocalFileSystems(path, table("/dev/vda / ext4 rw 0 0\n")));
  EXPECT_FALSE(LiesOnLocalFileSystems(path, table("server:/ / nfs4 rw 0 0\n")));
  EXPECT_FALSE(LiesOnLocalFileSystems(
      path, table("/dev/vda / ext4 rw 0 0\nsshfs " + here + " fuse.sshfs rw 0 0\n")));
  EXPECT_TRUE(
      LiesOnLocalFileSystems(path, table("server:/ / nfs4 rw 0 0\n/dev/vda / ext4 rw 0 0\n")));
  EXPECT_FALSE(LiesOnLocalFileSystems(path, table("")));
}

// A link into a mount whose server never answers: refused without a question to it.
TEST_F(LocalTarget, ALinkIntoAMountThatDoesNotAnswerIsNotLocalAndItIsNotAsked) {
  StuckMount stuck;
  if (!stuck.Error().empty())
    GTEST_SKIP() << "no stuck mount (needs root and FUSE): " << stuck.Error();
  fs::create_directory_symlink(stuck.Path(), dir_ / "away");
  EXPECT_FALSE(LiesOnLocalFileSystems((dir_ / "away" / "chart.png").string()));
  EXPECT_FALSE(LiesOnLocalFileSystems(stuck.Path() + "/chart.png"));
  EXPECT_EQ(stuck.Questions(), 0);
}

}  // namespace
}  // namespace murvex::testing
