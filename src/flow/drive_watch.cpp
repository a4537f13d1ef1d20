#include "flow/drive_watch.h"

#include <algorithm>
#include <cstdint>

#include "chart/chart_redraw.h"
#include "clock/live_clock.h"
#include "disk/chart_figures.h"
#include "disk/disk_figures.h"
#include "flow/color_scheme.h"
#include "flow/command_line.h"
#include "platform/characters/byte_units.h"
#include "platform/dos/beyond_dos.h"
#include "platform/dos/disk_bytes.h"
#include "platform/dos/dos_services.h"
#include "platform/graph/graph.h"

namespace murvex {

WatchState Watch;

namespace {

// Byte counts times milliseconds go beyond 64 bits for the largest drives.
__extension__ using Wide = __int128;

constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kLongestHours = 99;

void DrawWatchLine() {
  if (Watch.WatchLine == Watch.DrawnWatchLine) return;
  const int old_width = static_cast<int>(Watch.DrawnWatchLine.size()) * 8;
  if (old_width > 0) {
    // Colour 0, the screen's own background: a line that goes leaves the chart as first drawn.
    SetFillStyle(EmptyFill, 0);
    Bar(kWatchLineX, kWatchLineY, kWatchLineX + old_width - 1, kWatchLineY + 7);
  }
  SetColor(Scheme.DrawColor);
  if (!Watch.WatchLine.empty()) OutTextXY(kWatchLineX, kWatchLineY, Watch.WatchLine);
  Watch.DrawnWatchLine = Watch.WatchLine;
}

// The drive can no longer be followed: the figures last drawn stay, with the reason under them.
void StopWatch(const char* why) {
  Watch.Watching = false;
  Watch.History.clear();
  Watch.WatchLine = why;
}

void AddSample(uint64_t free_bytes) {
  const uint64_t now_ms = MonotonicMilliseconds();
  Watch.History.push_back(FreeSample{.AtMs = now_ms, .FreeBytes = free_bytes});
  // Keep one answer from 10 seconds ago or before: the change is counted from it.
  while (Watch.History.size() >= 2 && Watch.History[1].AtMs + kRateWindowMs <= now_ms) {
    Watch.History.pop_front();
  }
}

void TakeFigures(const DiskAnswer& answer) {
  // A drive that reads as rejected or empty now has no figures to follow.
  if (answer.SectorsPerCluster == kRejectedDrive) {
    StopWatch("Drive removed");
    return;
  }
  // The figures the chart was first drawn from, read the same way.
  const DiskBytes bytes = BytesOfAnswers(answer, answer);
  if (bytes.total == 0) {
    StopWatch("Drive removed");
    return;
  }
  AddSample(bytes.free);
  if (bytes.total == Figures.TotalBytes && bytes.free == Figures.FreeBytes &&
      !Figures.FreeRejected) {
    return;
  }
  Figures.TotalBytes = bytes.total;
  Figures.FreeBytes = bytes.free;
  Figures.FreeRejected = false;
  ComputeChartFigures();
  RedrawChart();
}

void TakeAnswer() {
  const WatchedDriveAnswer reply = TakeWatchedDiskAnswer();
  switch (reply.kind) {
    case WatchedDriveAnswer::Kind::None:
      return;
    case WatchedDriveAnswer::Kind::Answered:
      TakeFigures(reply.answer);
      return;
    case WatchedDriveAnswer::Kind::NotAnswering:
      StopWatch("Drive not answering");
      return;
    case WatchedDriveAnswer::Kind::Removed:
      StopWatch("Drive removed");
      return;
  }
}

// "1 second", "42 seconds".
std::string Count(int64_t count, const char* unit) {
  return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

// The time until `free_bytes` are gone at `delta` bytes per `dt_ms`, in the largest units that
// matter: "42 seconds", "3 minutes", "2 hours, 5 minutes", "more than 99 hours". Rounded up, so
// that a drive with room left is never full "in 0 seconds".
std::string TimeToFull(uint64_t free_bytes, Wide delta, Wide dt_ms) {
  const Wide divisor = delta * 1000;
  const Wide seconds = (static_cast<Wide>(free_bytes) * dt_ms + divisor - 1) / divisor;
  if (seconds / kSecondsPerHour > kLongestHours) return "more than 99 hours";
  const auto whole = static_cast<int64_t>(seconds);
  if (whole < 60) return Count(whole, "second");
  if (whole < kSecondsPerHour) return Count(whole / 60, "minute");
  const int64_t minutes = whole % kSecondsPerHour / 60;
  const std::string hours = Count(whole / kSecondsPerHour, "hour");
  return minutes == 0 ? hours : hours + ", " + Count(minutes, "minute");
}

// -1 when step i of the history (from sample i - 1 to sample i) frees space, 1 when it fills the
// drive, 0 when the free space stays.
int StepDirection(size_t i) {
  const uint64_t before = Watch.History[i - 1].FreeBytes, after = Watch.History[i].FreeBytes;
  return after < before ? 1 : after > before ? -1 : 0;
}

}  // namespace

void ResetWatchState() { Watch = WatchState{}; }

void StartWatch() {
  if (!WatchRequested()) return;
  Watch.Watching = WatchDiskFreeSpace(static_cast<uint8_t>(DriveNumber & 0xFF));
  if (!Watch.Watching) {
    StopWatch("Drive not answering");
    return;
  }
  AddSample(Figures.FreeBytes);
}

void BuildRateLine() {
  Watch.WatchLine.clear();
  if (Watch.History.empty()) return;
  const FreeSample& latest = Watch.History.back();
  if (latest.FreeBytes == 0) {
    Watch.WatchLine = "Drive full";
    return;
  }
  // The change going on: the newest step that moved, and the steps before it that moved the same
  // way without a pause.
  size_t last = Watch.History.size() - 1;
  while (last >= 1 && StepDirection(last) == 0) --last;
  if (last == 0) return;
  const int direction = StepDirection(last);
  size_t first = last;
  while (first >= 2 && StepDirection(first - 1) == direction) --first;
  // The change began somewhere within its first step when the drive was steady (or went the other
  // way) before it: once there are whole steps to count, that step is left out, so that a fill
  // that starts after idle seconds is measured from its start.
  const bool began_in_view = first >= 2;
  const FreeSample& base = Watch.History[began_in_view && last > first ? first : first - 1];
  const FreeSample& end = Watch.History[last];
  const Wide dt_ms = static_cast<Wide>(end.AtMs) - base.AtMs;
  if (dt_ms <= 0) return;
  const Wide delta = direction > 0 ? static_cast<Wide>(base.FreeBytes) - end.FreeBytes
                                   : static_cast<Wide>(end.FreeBytes) - base.FreeBytes;
  // Bytes per second to the nearest, but a drive that moves never reads as 0 B/s.
  const Wide rate = std::max<Wide>((delta * 1000 + dt_ms / 2) / dt_ms, 1);
  const std::string rate_text =
      ReadableBytes(static_cast<uint64_t>(std::min<Wide>(rate, UINT64_MAX)),
                    UnitRounding::Nearest) +
      "/s";
  if (direction < 0) {
    Watch.WatchLine = "Emptying at " + rate_text;
  } else {
    Watch.WatchLine =
        "Filling at " + rate_text + ": full in " + TimeToFull(latest.FreeBytes, delta, dt_ms);
  }
}

void UpdateFigures() {
  if (Watch.Watching) {
    TakeAnswer();
    // At the clock's beat: one question a second. The host sends none while one is unanswered,
    // and replaces an asker that has gone, so the question is put at every beat.
    if (Watch.Watching && Clock.LastSecond != Watch.LastAskSecond) {
      AskWatchedDisk();
      Watch.LastAskSecond = Clock.LastSecond;
    }
    if (Watch.Watching) BuildRateLine();
  }
  DrawWatchLine();
}

}  // namespace murvex
