// Records what the terminal it runs in answers to the probe's questions, for the tests' table of
// terminals: run inside the emulator (tests/data/terminal_answers/record.sh), it asks as the
// program asks and writes the environment, the window size and the raw replies to OUT.
//
//   record_terminal_answers [--no-kitty] [--passthrough] OUT
//
// --no-kitty: the questions without the kitty graphics query, as asked where a multiplexer may be
// in between. --passthrough: then asks again through tmux's passthrough, followed by a plain DA1,
// and reads until both DA1 replies came (the terminal's, through tmux, and tmux's own).
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/multiplexer/tmux_multiplexer.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal_codes/terminal_sequences.h"

namespace {

constexpr int kWaitMs = 3000;

uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// DA1 replies (ESC [ ? ... c) counted in `bytes`.
int PrimaryAttributeReplies(const std::string& bytes) {
  int count = 0;
  for (size_t at = bytes.find("\x1b[?"); at != std::string::npos;
       at = bytes.find("\x1b[?", at + 1)) {
    const size_t end = bytes.find_first_not_of("0123456789;", at + 3);
    if (end != std::string::npos && bytes[end] == 'c') ++count;
  }
  return count;
}

// Writes `questions` and reads until `da1_replies` DA1 replies came, or kWaitMs passed.
std::string Ask(std::string_view questions, int da1_replies) {
  if (write(STDIN_FILENO, questions.data(), questions.size()) !=
      static_cast<ssize_t>(questions.size())) {
    return {};
  }
  std::string replies;
  const uint64_t deadline_ms = NowMs() + kWaitMs;
  while (PrimaryAttributeReplies(replies) < da1_replies) {
    const uint64_t now_ms = NowMs();
    if (now_ms >= deadline_ms) break;
    pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
    if (poll(&input, 1, static_cast<int>(deadline_ms - now_ms)) <= 0) continue;
    char buffer[512];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) break;
    replies.append(buffer, static_cast<size_t>(count));
  }
  return replies;
}

// `bytes` as a C string literal's contents: printable ASCII as is, the rest in octal, which takes
// no more than three digits, so that a digit after it is never read as part of it.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (const unsigned char byte : bytes) {
    if (byte == '\\' || byte == '"') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += static_cast<char>(byte);
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\%03o", byte);
      out += code;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool kitty_query = true;
  bool passthrough = false;
  const char* out_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-kitty") == 0) {
      kitty_query = false;
    } else if (std::strcmp(argv[i], "--passthrough") == 0) {
      passthrough = true;
    } else {
      out_path = argv[i];
    }
  }
  termios original{};
  if (out_path == nullptr || tcgetattr(STDIN_FILENO, &original) != 0) {
    std::fprintf(stderr, "usage: %s [--no-kitty] [--passthrough] OUT (on a terminal)\n", argv[0]);
    return 2;
  }
  termios raw = original;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  const std::string replies = Ask(murvex::ProbeQuestions(kitty_query), 1);
  std::string through;
  if (passthrough) {
    through = Ask(murvex::TmuxPassthrough(murvex::ProbeQuestions()) +
                      std::string(murvex::seq::kPrimaryAttributesQuery),
                  2);
  }
  // Read once the replies came, when the window has its size: foot's is 80 x 24 cells and no
  // pixels until its window is first drawn.
  winsize size{};
  ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &original);

  std::ofstream out(out_path);
  // The variables that tell of the terminal or a multiplexer, those that are set.
  for (const char* name :
       {"TERM", "COLORTERM", "TERM_PROGRAM", "TERM_PROGRAM_VERSION", "VTE_VERSION",
        "KONSOLE_VERSION", "KITTY_WINDOW_ID", "TMUX", "TMUX_PANE", "STY"}) {
    if (const char* value = std::getenv(name)) out << "env " << name << ": " << value << '\n';
  }
  out << "winsize: " << size.ws_col << ' ' << size.ws_row << ' ' << size.ws_xpixel << ' '
      << size.ws_ypixel << '\n';
  out << "kitty_query: " << (kitty_query ? "yes" : "no") << '\n';
  out << "replies: \"" << Escaped(replies) << "\"\n";
  if (passthrough) out << "passthrough_replies: \"" << Escaped(through) << "\"\n";
  return out ? 0 : 1;
}
