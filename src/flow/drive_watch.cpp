#include "flow/drive_watch.h"

#include <algorithm>

#include "chart/chart_redraw.h"
#include "clock/live_clock.h"
#include "disk/chart_figures.h"
#include "disk/disk_figures.h"
#include "flow/color_scheme.h"
#include "flow/command_line.h"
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

// "H hours, M minutes" until `free_bytes` are gone at `delta` bytes per `dt_ms`.
std::string TimeToFull(uint64_t free_bytes, Wide delta, Wide dt_ms) {
  const Wide seconds = static_cast<Wide>(free_bytes) * dt_ms / (delta * 1000);
  if (seconds / kSecondsPerHour > kLongestHours) return "more than 99 hours";
  const auto whole = static_cast<int64_t>(seconds);
  return std::to_string(whole / kSecondsPerHour) + " hours, " +
         std::to_string(whole % kSecondsPerHour / 60) + " minutes";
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
  if (Watch.History.size() < 2) return;
  const FreeSample& base = Watch.History.front();
  const FreeSample& latest = Watch.History.back();
  const Wide delta = static_cast<Wide>(base.FreeBytes) - latest.FreeBytes;  // > 0: filling
  const Wide dt_ms = static_cast<Wide>(latest.AtMs) - base.AtMs;
  // Moves that came back to where they started count as steady: there is no rate to tell.
  if (delta == 0 || dt_ms <= 0) return;
  const Wide size = delta < 0 ? -delta : delta;
  // To the nearest byte, but a drive that moves never reads as 0 bytes per second.
  const Wide rate = std::max<Wide>((size * 1000 + dt_ms / 2) / dt_ms, 1);
  const std::string rate_text =
      std::to_string(static_cast<int64_t>(std::min<Wide>(rate, static_cast<Wide>(INT64_MAX))));
  if (delta < 0) {
    Watch.WatchLine = "Emptying at " + rate_text + " bytes per second";
  } else {
    Watch.WatchLine = "Filling at " + rate_text + " bytes per second: full in " +
                      TimeToFull(latest.FreeBytes, delta, dt_ms);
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
