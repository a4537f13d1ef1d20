/*
 * Runs small pieces of work through AskInAChildInParts and AskInAChild and checks the outcome,
 * bytes and error that come back. The first takes work that writes to a descriptor and returns
 * success or failure; the second takes work that returns its whole answer as a string. A table
 * drives the first through answers, failures and a hang. The separate tests use the second to look
 * at the descriptors a child inherits and at a pipe that cannot be made.
 */
#include "platform/streams/bounded_child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/streams/standard_streams.h"

namespace murvex::testing {
namespace {

using Outcome = ChildAnswer::Outcome;

// Far more than any of these children take; only the hanging one meets its deadline.
constexpr int kAmpleMs = 20000;
// The hanging row waits this long in full, and the child must start and write its part within it.
constexpr int kShortMs = 200;

struct Question {
  const char* name;
  bool (*work)(int answer_fd);
  int timeout_ms;
  Outcome outcome;
  std::string bytes;  // what the answer carries
};

bool Write(int fd, std::string_view bytes) {
  std::string why;
  return WriteFully(fd, bytes, why);
}
bool Answers(int fd) { return Write(fd, "figures"); }
bool AnswersInParts(int fd) { return Write(fd, "first ") && Write(fd, "second"); }
bool AnswersNothing(int) { return true; }
// The bytes written before the failure must not reach the caller: the row for this work expects
// kFailed with an empty answer, where a timeout keeps its part.
bool Fails(int fd) {
  Write(fd, "half");
  return false;
}
bool IsKilledHalfWay(int fd) {
  Write(fd, "half");
  raise(SIGKILL);
  return true;
}
// As a child in a dead mount's kernel call: part of the answer, then nothing.
bool HangsAfterAPart(int fd) {
  Write(fd, "before the hang");
  while (true) pause();
}
class AskedInAChild : public ::testing::TestWithParam<Question> {};

TEST_P(AskedInAChild, GivesTheAnswerTheFailureOrWhatCameBeforeTheDeadline) {
  const Question& question = GetParam();
  const ChildAnswer answer = AskInAChildInParts(question.work, question.timeout_ms, true);
  EXPECT_EQ(answer.outcome, question.outcome);
  EXPECT_EQ(answer.bytes, question.bytes);
  // Neither failing work hands back an error number, so both a false return and a death by signal
  // are expected as EIO.
  if (question.outcome == Outcome::kFailed) {
    EXPECT_EQ(answer.error, EIO);
  }
}

const Question kQuestions[] = {
    {"Answered", Answers, kAmpleMs, Outcome::kAnswered, "figures"},
    {"AnsweredInParts", AnswersInParts, kAmpleMs, Outcome::kAnswered, "first second"},
    {"AnsweredEmpty", AnswersNothing, kAmpleMs, Outcome::kAnswered, ""},
    {"WorkFailed", Fails, kAmpleMs, Outcome::kFailed, ""},
    {"KilledHalfWay", IsKilledHalfWay, kAmpleMs, Outcome::kFailed, ""},
    {"HungKeepsWhatCame", HangsAfterAPart, kShortMs, Outcome::kTimedOut, "before the hang"},
};

INSTANTIATE_TEST_SUITE_P(Questions, AskedInAChild, ::testing::ValuesIn(kQuestions),
                         [](const auto& info) { return std::string(info.param.name); });

// The descriptors the child has open, as "fd>target" lines.
std::string OpenDescriptors() {
  std::string listing;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    // With an error code, a link that cannot be read gives an empty target instead of an exception
    // that would end the listing.
    std::error_code ignored;
    listing += entry.path().filename().string() + ">" +
               std::filesystem::read_symlink(entry.path(), ignored).string() + "\n";
  }
  return listing;
}

TEST(AskInAChild, LettingGoLeavesTheChildOnlyItsAnswerAndDevNull) {
  // Close-on-exec takes effect at exec only, so a child that is merely forked still holds this
  // descriptor, as the first question shows.
  const int callers = open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(callers, 0);
  const std::string callers_line = std::to_string(callers) + ">/dev/zero\n";

  const ChildAnswer kept = AskInAChild(OpenDescriptors, kAmpleMs, false);
  ASSERT_EQ(kept.outcome, Outcome::kAnswered);
  EXPECT_NE(kept.bytes.find(callers_line), std::string::npos) << kept.bytes;

  const ChildAnswer let_go = AskInAChild(OpenDescriptors, kAmpleMs, true);
  ASSERT_EQ(let_go.outcome, Outcome::kAnswered);
  // The listing's own directory descriptor comes and goes with it; it is past 3.
  std::string wanted = "0>/dev/null\n1>/dev/null\n2>/dev/null\n3>pipe:";
  // Only the start is compared, up to "3>pipe:", because the pipe's inode number differs from run
  // to run.
  EXPECT_EQ(let_go.bytes.substr(0, wanted.size()), wanted) << let_go.bytes;
  EXPECT_EQ(let_go.bytes.find("/dev/zero"), std::string::npos) << let_go.bytes;
  close(callers);
}

TEST(AskInAChild, NoDescriptorForThePipeIsAFailureWithItsReason) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Every descriptor below the limit is taken: pipe2 has none to give.
  rlimit none = saved;
  // Only the soft limit drops; the hard one stays, so the saved value can be put back without
  // privileges.
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  const ChildAnswer answer = AskInAChild([] { return std::string("figures"); }, kAmpleMs, true);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(answer.outcome, Outcome::kFailed);
  EXPECT_EQ(answer.error, EMFILE);
}

}  // namespace
}  // namespace murvex::testing
