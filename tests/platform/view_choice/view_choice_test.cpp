// The automatic choice of display without a desktop, and what it tells a person who would
// otherwise see nothing.
#include "platform/view_choice/view_choice.h"
#include "platform/view_choice/terminal_view.h"

#include <gtest/gtest.h>

#include "support/scripted_host.h"

namespace murvex::testing {
namespace {

// Runs the automatic display choice on a scripted host for the four pairings of terminal and
// non-terminal input and output, checking which view comes back and with what explanation. In
// these cases output alone decides the view, while input decides only whether a missing view is
// explained.
struct AutoCase {
  const char* name;
  bool output_is_terminal;
  bool input_is_terminal;
  bool terminal_view;  // else none
  std::string why;
};
// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of
// AutoCase.
void PrintTo(const AutoCase& c, std::ostream* out) { *out << c.name; }

class AutomaticWithoutADesktop : public ::testing::TestWithParam<AutoCase> {};

TEST_P(AutomaticWithoutADesktop, ChoosesAndSaysWhyWhenNothingShows) {
  const AutoCase& c = GetParam();
  ScriptedHost host;
  host.output_is_terminal = c.output_is_terminal;
  host.input_is_terminal = c.input_is_terminal;
  // Not empty at the start, so the rows that expect "" prove that the call clears the text.
  std::string why = "left over";
  std::unique_ptr<ScreenView> view =
      MakeScreenView(DisplayChoice::Auto, host, host.MultiplexerInBetween(), why);
  ASSERT_NE(view, nullptr);
  // With both casts checked, a view of some third kind fails in every row.
  EXPECT_EQ(dynamic_cast<TerminalView*>(view.get()) != nullptr, c.terminal_view);
  EXPECT_EQ(dynamic_cast<NoScreenView*>(view.get()) != nullptr, !c.terminal_view);
  EXPECT_EQ(why, c.why);
}

// The row names become test name suffixes, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    ViewChoice, AutomaticWithoutADesktop,
    ::testing::ValuesIn(std::vector<AutoCase>{
        {"OnTheTerminal", true, true, true, ""},
        {"OnTheTerminalWithInputFromAFile", true, false, true, ""},
        {"AScriptWithNobodyThere", false, false, false, ""},
        {"OutputPipedAtATerminal", false, true, false,
         "no desktop, and standard output is not a terminal: the chart is not shown; any key "
         "ends it (see --display)"},
    }),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace murvex::testing
