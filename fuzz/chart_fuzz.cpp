// A drive's answers as the free-space service could give them (any counts, the second question
// rejected or not, either scheme) through the figures and the drawing of the whole chart, on a
// scripted host. Beyond the sanitizers' checks: every figure stays in range, and no fill runs out
// of its face over the background.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "disk/disk_figures.h"
#include "platform/graph/current_surface.h"
#include "platform/screen/surface.h"
#include "platform/seams/screen_view.h"
#include "support/program_run.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// Keeps the screen as it stood when the chart closed.
class KeepingView final : public murvex::ScreenView {
 public:
  bool CanShowGraphics() override { return true; }
  bool Open(std::string&) override { return true; }
  void Refresh(const murvex::Surface&, const murvex::ScreenDelta&, std::string&) override {}
  void Close() override {
    kept = murvex::CurrentSurface();
    closed = true;
  }
  murvex::Surface kept;
  bool closed = false;
};

uint64_t Take64(const uint8_t*& data, size_t& size) {
  uint64_t value = 0;
  const size_t count = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, count);
  data += count;
  size -= count;
  return value;
}

}  // namespace

// The input: sectors per cluster, bytes per sector, total and free clusters (8 bytes each, as the
// machine stores them), then a byte of flags: 1 the second question is rejected, 2 monochrome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  murvex::DiskAnswer answer;
  answer.SectorsPerCluster = Take64(data, size);
  answer.BytesPerSector = Take64(data, size);
  answer.TotalClusters = Take64(data, size);
  answer.FreeClusters = Take64(data, size);
  const uint8_t flags = size > 0 ? data[0] : 0;

  murvex::testing::ScriptedHost host = murvex::testing::ExampleHost();
  host.disks[0] = answer;
  if (flags & 1) host.rejections_after_queries = 1;
  KeepingView view;
  const murvex::testing::ProgramResult result =
      murvex::testing::RunMurvex(host, (flags & 2) ? "/m" : "", &view);
  Require(result.exit_code == 0);
  if (!view.closed) return 0;  // the invalid-drive message: nothing drawn

  const murvex::DiskFigures& f = murvex::Figures;
  Require(f.TotalBytes > 0);
  Require(f.FreeBytes <= f.TotalBytes);
  Require(!f.FreeRejected || f.FreeBytes == 0);
  Require(f.BarScale >= 1);
  Require(f.FreeBarHeight >= 0 && f.UsedBarHeight >= 0);
  Require(f.FreeBarHeight + f.UsedBarHeight <= 200);
  Require(f.FreeBarHeight + f.UsedBarHeight >= 199);
  Require(f.FreePercent >= 0 && f.FreePercent <= 100);
  Require(f.UsedPercent >= 0 && f.UsedPercent <= 100);
  Require(f.UsedDegrees >= 0 && f.UsedDegrees <= 360);
  Require(f.FreeDigits == (f.FreeRejected ? "-1" : std::to_string(f.FreeBytes)));
  Require(f.UsedDigits == std::to_string(f.UsedBytes));

  // Points of the background far from every face, and the gap between the two bars: a fill that
  // ran out of its face covers them all.
  // The background is colour number 0, whatever colour the scheme shows it in.
  const uint8_t background = 0;
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{639, 0}, std::pair{0, 349},
                             std::pair{639, 349}, std::pair{95, 100}, std::pair{300, 120}}) {
    Require(view.kept.At(x, y) == background);
  }
  return 0;
}
