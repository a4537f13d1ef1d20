/*
 * Plays the machine for the program under test: answers come from scripts that the test fills in,
 * and calls are recorded for it to check. Time passes only through clock readings and input waits,
 * which advance monotonic_ms without any real waiting. Output is searched for the terminal
 * questions the test has scripted, and their replies join the keys that ReadInputUntil hands out.
 * The tmux part works likewise, with a multiplexer built on first use whose commands are answered
 * from a table.
 */
#include "support/scripted_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/characters/utf8.h"
#include "platform/multiplexer/tmux_multiplexer.h"

namespace murvex::testing {

namespace {

constexpr int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

// The date is left out, so the caller has to deal with midnight itself.
int64_t MsOfDay(const WallClock& reading) {
  return ((reading.Hour * 60LL + reading.Minute) * 60 + reading.Second) * 1000 +
         reading.Hundredths * 10LL;
}

}  // namespace

WallClock ScriptedHost::ReadWallClock() {
  ++clock_reads;
  WallClock reading = clock_readings.empty() ? WallClock{} : clock_readings.front();
  // The last reading is kept and repeats, so a single one makes a clock that stands still.
  if (clock_readings.size() > 1) clock_readings.pop_front();
  if (clock_reads > 1) {
    auto jump = wall_jumps_ms.find(clock_reads);
    // A scripted jump is the wall clock being set, not time passing. It is taken off, so that
    // monotonic time moves by the rest of the difference alone.
    int64_t step =
        MsOfDay(reading) - MsOfDay(last_reading) - (jump == wall_jumps_ms.end() ? 0 : jump->second);
    // Brings the step into one day, never negative: from 23:59:59 to 00:00:01 is -86,398,000 ms,
    // which becomes 2,000. Steps of a day or more cannot be told apart from shorter ones.
    monotonic_ms += static_cast<uint64_t>((step % kMsPerDay + kMsPerDay) % kMsPerDay);
  }
  last_reading = reading;
  return reading;
}

DriveDetails ScriptedHost::QueryDriveDetails(uint8_t drive) {
  DriveDetails found;
  if (auto given = details.find(drive); given != details.end()) found = given->second;
  // Replaces whatever answer the scripted details hold, so the drive's space comes from `disks`
  // and the question is counted with the others.
  found.answer = QueryFreeSpace(drive);
  return found;
}

std::vector<DriveDetails> ScriptedHost::QueryMountDetails(
    const std::vector<std::string>& mount_points) {
  std::vector<DriveDetails> told;
  for (const std::string& mount_point : mount_points) {
    mount_queries.push_back(mount_point);
    DriveDetails answer;
    // A mount point without a script counts as rejected. Every one asked for gets an entry, in the
    // order given.
    answer.answer.SectorsPerCluster = kRejectedDrive;
    if (auto given = mounts.find(mount_point); given != mounts.end()) answer = given->second;
    told.push_back(answer);
  }
  return told;
}

DiskAnswer ScriptedHost::QueryFreeSpace(uint8_t drive) {
  // Must come before the push below: the empty list is what marks the first query.
  if (disk_queries.empty()) input_reads_at_first_disk_query = input_reads;
  disk_queries.push_back(drive);
  // Counts the present query too: with 2, the third and later ones are rejected, and with 0 all
  // are. A negative value turns this off.
  if (rejections_after_queries >= 0 &&
      static_cast<int>(disk_queries.size()) > rejections_after_queries) {
    return DiskAnswer{.SectorsPerCluster = kRejectedDrive};
  }
  auto found = disks.find(drive);
  if (found == disks.end()) return DiskAnswer{.SectorsPerCluster = kRejectedDrive};
  return found->second;
}

bool ScriptedHost::WatchDrive(uint8_t drive) {
  watched_drives.push_back(drive);
  return watch_starts;
}

void ScriptedHost::AskWatchedDrive() {
  ++watch_questions;
  if (watch_answers.empty()) return;
  // An answer not yet taken is replaced. The last scripted one repeats for further questions.
  pending_answer_ = watch_answers.front();
  if (watch_answers.size() > 1) watch_answers.pop_front();
}

WatchedDriveAnswer ScriptedHost::TakeWatchedDriveAnswer() {
  // Taking empties the slot, so an answer is handed out once and the next call gets None unless a
  // new question was asked.
  const WatchedDriveAnswer answer = std::exchange(pending_answer_, WatchedDriveAnswer{});
  if (answer.kind != WatchedDriveAnswer::Kind::None) ++watch_answers_taken;
  return answer;
}

size_t ScriptedHost::ReadInput(char* buffer, size_t capacity, int wait_ms) {
  return ReadInputUntil(buffer, capacity, InputWait{.max_ms = wait_ms});
}

size_t ScriptedHost::ReadInputUntil(char* buffer, size_t capacity, const InputWait& wait) {
  ++input_reads;
  input_waits_ms.push_back(wait.max_ms);
  input_waits.push_back(wait);
  const bool unlimited = wait.max_ms < 0;
  // A wait passes the scripted time but no more than its limit: with 100 scripted, a limit of 30
  // passes 30 and a limit of 0 nothing. A negative limit means none, and has to be kept from the
  // unsigned cast.
  monotonic_ms += unlimited
                      ? ms_per_input_wait
                      : std::min<uint64_t>(ms_per_input_wait, static_cast<uint64_t>(wait.max_ms));
  // This read is already counted, so after_reads 3 means the third read. Keys behind the front one
  // wait for it, even when they are due.
  if (keys.empty() || keys.front().after_reads > input_reads) return 0;
  std::string& bytes = keys.front().bytes;
  // A small buffer takes the bytes in parts: five bytes with room for two come as 2, 2 and 1 over
  // three reads.
  size_t count = std::min(capacity, bytes.size());
  std::memcpy(buffer, bytes.data(), count);
  bytes.erase(0, count);
  if (bytes.empty()) keys.pop_front();
  return count;
}

void ScriptedHost::WriteOutput(std::string_view bytes) {
  if (output_failure.empty()) {
    output.append(bytes);
    AnswerQuestionsIn(bytes);
  } else if (!bytes.empty()) {
    // The failed bytes are neither recorded nor answered, and an empty write does not count as a
    // failure.
    output_write_failed = true;
  }
}

bool ScriptedHost::InputEnded() const { return input_ends_when_keys_run_out && keys.empty(); }

bool ScriptedHost::TerminalSize(int& columns, int& rows) const {
  if (!terminal_size_known) return false;
  columns = terminal_columns;
  rows = terminal_rows;
  return true;
}

bool ScriptedHost::TerminalPixelSize(int& width, int& height) const {
  if (terminal_width_px <= 0 || terminal_height_px <= 0) return false;
  width = terminal_width_px;
  height = terminal_height_px;
  return true;
}

void ScriptedHost::AnswerQuestionsIn(std::string_view bytes) {
  for (const Answer& answer : answers) {
    // A question must lie whole within one write, and is answered once per write however often it
    // occurs there.
    if (bytes.find(answer.question) != std::string_view::npos) {
      // Ahead of keys not yet due: the terminal answers at once.
      auto due = std::find_if(keys.begin(), keys.end(),
                              [&](const KeyBytes& key) { return key.after_reads > input_reads; });
      // Goes behind the keys already due, so replies to several questions keep the order of
      // `answers`.
      keys.insert(due, KeyBytes{.after_reads = 0, .bytes = answer.reply});
    }
  }
}

bool ScriptedHost::TakeTerminalResized() { return std::exchange(resized, false); }

std::string ScriptedHost::Environment(const char* name) const {
  // Overrides anything the scripted environment says of NO_COLOR. An unset variable reads as an
  // empty string.
  if (!color_allowed && std::string_view(name) == "NO_COLOR") return "1";
  auto found = environment.find(name);
  return found == environment.end() ? std::string() : found->second;
}

// Empty means that the character cannot be shown in one cell. Control characters never can;
// outside UTF-8 the rest beyond ASCII needs an entry in locale_bytes.
std::string ScriptedHost::OneCellCharacter(char32_t character) const {
  if (character < 0x20 || character == 0x7F || (character >= 0x80 && character < 0xA0)) return {};
  if (!locale_utf8) {
    if (character < 0x80) return std::string(1, static_cast<char>(character));
    auto found = locale_bytes.find(character);
    return found == locale_bytes.end() ? std::string() : std::string(1, found->second);
  }
  if (locale_not_one_cell.contains(character)) return {};
  std::string bytes;
  AppendUtf8(bytes, character);
  return bytes;
}

namespace {

// Puts off making the TmuxMultiplexer until a call needs it, so TMUX_PANE is read then and a test
// may still set it after creating the host. It holds references to the server and the environment,
// which must outlive it.
class FirstUseTmux final : public Multiplexer {
 public:
  FirstUseTmux(TmuxServer& server, const std::map<std::string, std::string>& environment)
      : server_(server), environment_(environment) {}
  std::string PassThrough(std::string_view sequence) const override {
    return TmuxPassthrough(sequence);
  }
  std::optional<PaneInTerminal> AskPane() override { return Tmux().AskPane(); }
  void Follow() override { Tmux().Follow(); }
  void StopFollowing() override { Tmux().StopFollowing(); }
  // Does not create the multiplexer: before first use there is no descriptor to wait on.
  int NoticesFd() const override { return tmux_ ? tmux_->NoticesFd() : -1; }
  MultiplexerNews TakeNews() override { return Tmux().TakeNews(); }
  bool NoTerminalAttached() const override { return tmux_ && tmux_->NoTerminalAttached(); }

 private:
  TmuxMultiplexer& Tmux() {
    if (!tmux_) {
      auto pane = environment_.find("TMUX_PANE");
      tmux_.emplace(server_, pane == environment_.end() ? std::string() : pane->second);
    }
    return *tmux_;
  }
  TmuxServer& server_;
  const std::map<std::string, std::string>& environment_;
  std::optional<TmuxMultiplexer> tmux_;
};

}  // namespace

TerminalProfile ScriptedHost::Profile() {
  return ProfileFromEnvironment(ReadTerminalEnvironment(*this));
}

Multiplexer& ScriptedHost::MultiplexerInBetween() {
  if (!multiplexer_) multiplexer_ = std::make_unique<FirstUseTmux>(tmux_server_, environment);
  return *multiplexer_;
}

bool ScriptedHost::AskTmux(const std::vector<std::string>& arguments, std::string& answer) {
  // Runs before the command is recorded, so a test's hook sees the list without it.
  if (tmux_answers_wait) tmux_answers_wait();
  tmux_commands.push_back(arguments);
  answer.clear();
  if (arguments.empty()) return false;
  // Scripts are found by the command's name alone, its first argument; one without a script fails,
  // though it stays recorded.
  auto found = tmux_answers.find(arguments.front());
  if (found == tmux_answers.end()) return false;
  answer = found->second;
  return true;
}

int ScriptedHost::StartTmuxWatch(const std::vector<std::string>& arguments) {
  tmux_watch_arguments = arguments;
  ++tmux_watch_starts;
  // A watch started again runs until a step ends it.
  tmux_watch_ended = false;
  // A negative descriptor stands for a watch that could not start.
  tmux_watching = tmux_watch_fd >= 0;
  return tmux_watch_fd;
}

bool ScriptedHost::TakeTmuxNotices(std::string& notices) {
  notices = std::exchange(tmux_notices, {});
  // Notices that came before the end are still handed over by the call that reports the watch as
  // ended.
  if (tmux_watch_ended) tmux_watching = false;
  return tmux_watching;
}

WallClock At(int hour, int minute, int second, int hundredths) {
  return WallClock{.Year = 2026,
                   .Month = 10,
                   .Day = 7,
                   .DayOfWeek = 3,
                   .Hour = static_cast<uint16_t>(hour),
                   .Minute = static_cast<uint16_t>(minute),
                   .Second = static_cast<uint16_t>(second),
                   .Hundredths = static_cast<uint16_t>(hundredths)};
}

DiskAnswer Drive(uint64_t total_bytes, uint64_t free_bytes) {
  // Sizes that are not both multiples of 512 are counted in sectors of one byte, so nothing is
  // lost to rounding: 1000 bytes become 1000 clusters, not one of 512.
  uint64_t sector = (total_bytes % 512 == 0 && free_bytes % 512 == 0) ? 512 : 1;
  return DiskAnswer{.SectorsPerCluster = 1,
                    .FreeClusters = free_bytes / sector,
                    .BytesPerSector = sector,
                    .TotalClusters = total_bytes / sector};
}

WatchedDriveAnswer Watched(uint64_t total_bytes, uint64_t free_bytes) {
  return WatchedDriveAnswer{.kind = WatchedDriveAnswer::Kind::Answered,
                            .answer = Drive(total_bytes, free_bytes)};
}

WatchedDriveAnswer Watched(WatchedDriveAnswer::Kind kind) {
  return WatchedDriveAnswer{.kind = kind, .answer = {}};
}

}  // namespace murvex::testing
