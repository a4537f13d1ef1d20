/*
 * Checks the real POSIX host's wall clock, monotonic clock and free-space queries against values
 * obtained independently of it. The wall-clock cases switch the process's TZ through a scoped
 * guard, then compare the host's reading with a calendar computed by plain arithmetic from the
 * system clock. The other two tests bracket the host with the steady clock, or ask statvfs about
 * the same path.
 */
#include "platform/posix/posix_host.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace murvex::testing {
namespace {

// Sets TZ for one test and puts the old one back.
class TimeZone {
 public:
  // The TZ variable is process-wide, and tzset makes the C library take up the new value. An empty
  // old_ stands for no earlier TZ, so the destructor then unsets it.
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string old_;
};

// The calendar of a moment, worked out from the seconds since 1970 without the C library.
WallClock Expected(std::chrono::system_clock::time_point moment, int offset_hours) {
  using namespace std::chrono;
  // The offset is added first and the result split as if it were UTC, so date and weekday shift
  // too: 23:30 at +5 becomes 04:30 the next day.
  auto local = floor<seconds>(moment) + hours(offset_hours);
  auto day = floor<days>(local);
  year_month_day date{day};
  hh_mm_ss<seconds> time{local - day};
  return WallClock{.Year = static_cast<uint16_t>(static_cast<int>(date.year())),
                   .Month = static_cast<uint16_t>(static_cast<unsigned>(date.month())),
                   .Day = static_cast<uint16_t>(static_cast<unsigned>(date.day())),
                   .DayOfWeek = static_cast<uint16_t>(weekday{day}.c_encoding()),
                   .Hour = static_cast<uint16_t>(time.hours().count()),
                   .Minute = static_cast<uint16_t>(time.minutes().count()),
                   .Second = static_cast<uint16_t>(time.seconds().count()),
                   .Hundredths = 0};
}

// Serves both as the equality test and as readable failure text.
std::string Show(const WallClock& c) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d day %d %02d:%02d:%02d.%02d", c.Year, c.Month,
                c.Day, c.DayOfWeek, c.Hour, c.Minute, c.Second, c.Hundredths);
  return text;
}

class PosixHostClock : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(PosixHostClock, WallClockIsLocalTimeWithHundredths) {
  TimeZone zone(GetParam().first);
  PosixHost host(DriveTable{});
  // Read between two looks at the clock in the same second, so that the expected value is sure.
  for (int attempt = 0; attempt < 5; ++attempt) {
    auto before = std::chrono::system_clock::now();
    WallClock reading = host.ReadWallClock();
    auto after = std::chrono::system_clock::now();
    WallClock expected = Expected(before, GetParam().second);
    // If the second turned between the two looks, the reading could belong to either one, so this
    // attempt proves nothing and another is made.
    if (Show(Expected(after, GetParam().second)) != Show(expected)) continue;
    auto into_second = std::chrono::duration_cast<std::chrono::milliseconds>(
        before - std::chrono::floor<std::chrono::seconds>(before));
    // The reading came after `before` within the same second, so its hundredths cannot be lower:
    // 437 ms into the second requires at least 43.
    EXPECT_GE(reading.Hundredths, into_second.count() / 10);
    EXPECT_LT(reading.Hundredths, 100);
    reading.Hundredths = 0;
    EXPECT_EQ(Show(reading), Show(expected));
    return;
  }
  FAIL() << "never read within one second";
}

// POSIX TZ strings count hours west of UTC as positive, hence "EAST-5" pairs with +5 and "WEST+11"
// with -11.
INSTANTIATE_TEST_SUITE_P(Zones, PosixHostClock,
                         ::testing::Values(std::pair{"UTC0", 0}, std::pair{"EAST-5", 5},
                                           std::pair{"WEST+11", -11}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.second == 0  ? "Utc"
                                              : param_info.param.second > 0 ? "East"
                                                                            : "West");
                         });

TEST(PosixHost, MonotonicClockCountsMilliseconds) {
  PosixHost host(DriveTable{});
  const auto outer_start = std::chrono::steady_clock::now();
  uint64_t start = host.MonotonicMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  uint64_t passed = host.MonotonicMs() - start;
  // Truncated to whole milliseconds: readings at 0.95 and 31.05 ms may count 31 while only 30 show
  // here.
  const auto outer = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - outer_start);
  EXPECT_GE(passed, 30u);
  // Measured against a clock around it rather than a bound that a loaded machine can pass: a
  // finer unit would count far more. One more for the rounding of the two readings.
  EXPECT_LE(passed, static_cast<uint64_t>(outer.count()) + 1);
}

TEST(PosixHost, FreeSpaceByDriveNumber) {
  PosixHost host(DriveTable{{".", "", "", "/", "", ""}});
  struct statvfs status {};
  ASSERT_EQ(statvfs(".", &status), 0);
  DiskAnswer current = host.QueryFreeSpace(0);
  EXPECT_EQ(current.SectorsPerCluster, 1u);
  EXPECT_EQ(current.TotalClusters, status.f_blocks);
  EXPECT_EQ(current.BytesPerSector, status.f_frsize);
  EXPECT_EQ(host.QueryFreeSpace(3).SectorsPerCluster, 1u);
  // Drives 1, 2, 4 and 5 have empty paths; 6 and 255 lie past the table's six entries.
  for (int drive : {1, 2, 4, 5, 6, 255}) {
    EXPECT_EQ(host.QueryFreeSpace(static_cast<uint8_t>(drive)).SectorsPerCluster, kRejectedDrive)
        << drive;
  }
}

}  // namespace
}  // namespace murvex::testing
