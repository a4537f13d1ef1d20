#include "platform/keyboard/key_decoder.h"

#include "platform/characters/cp437.h"
#include "platform/characters/pc_keyboard.h"
#include "platform/characters/utf8.h"

#include <optional>
#include <utility>
#include <vector>

namespace murvex {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';
// Longer than any key's sequence and than a window-size report: what grows past this is no key and
// comes out as it was.
constexpr size_t kLongestSequence = 32;

// One key: the final letter that names it in the CSI and SS3 forms (xterm, tmux, application
// mode), the numbers that name it in the "CSI n ~" form (VT220, rxvt, the Linux console).
struct KeyForms {
  char letter;  // 0: none
  int number;   // 0: none
  int other_number;
  PcKey key;
};
// clang-format off
constexpr KeyForms kKeys[] = {
    {'A', 0, 0, PcKey::Up},
    {'B', 0, 0, PcKey::Down},
    {'D', 0, 0, PcKey::Left},
    {'C', 0, 0, PcKey::Right},
    {'H', 1, 7, PcKey::Home},
    {'F', 4, 8, PcKey::End},
    {0, 5, 0, PcKey::PageUp},
    {0, 6, 0, PcKey::PageDown},
    {0, 2, 0, PcKey::Insert},
    {0, 3, 0, PcKey::Delete},
    {'P', 11, 0, PcKey::F1},
    {'Q', 12, 0, PcKey::F2},
    {'R', 13, 0, PcKey::F3},
    {'S', 14, 0, PcKey::F4},
    {0, 15, 0, PcKey::F5},
    {0, 17, 0, PcKey::F6},
    {0, 18, 0, PcKey::F7},
    {0, 19, 0, PcKey::F8},
    {0, 20, 0, PcKey::F9},
    {0, 21, 0, PcKey::F10},
    {0, 23, 0, PcKey::F11},
    {0, 24, 0, PcKey::F12},
    {'Z', 0, 0, PcKey::ShiftTab},
};
// clang-format on

// The modifiers of an xterm modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8; Meta counts
// as Alt.
enum Modifier : int { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

uint8_t ScanCodeOf(const KeyForms& key, int modifiers) {
  return PcScanCode(key.key, PcModifiers{.shift = (modifiers & kShift) != 0,
                                         .ctrl = (modifiers & kCtrl) != 0,
                                         .alt = (modifiers & (kAlt | kMeta)) != 0});
}

const KeyForms* LetterKey(char letter) {
  if (letter == 0) return nullptr;
  for (const KeyForms& key : kKeys) {
    if (key.letter == letter) return &key;
  }
  return nullptr;
}

const KeyForms* NumberedKey(int number) {
  if (number <= 0) return nullptr;
  for (const KeyForms& key : kKeys) {
    if (key.number == number || key.other_number == number) return &key;
  }
  return nullptr;
}

// Parameters of a CSI sequence: numbers separated by ';', an empty one as -1. Nothing when the
// text holds anything else (private markers, intermediates): no key uses those.
std::optional<std::vector<int>> Parameters(std::string_view text) {
  std::vector<int> numbers;
  if (text.empty()) return numbers;
  int value = -1;
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(value);
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 9999) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(value);
  return numbers;
}

// The modifier bits of a modifier parameter; nothing when it is out of range.
std::optional<int> ModifierBits(int parameter) {
  if (parameter < 0) return 0;
  if (parameter < 1 || parameter > 16) return std::nullopt;
  return parameter - 1;
}

std::optional<uint8_t> DecodeCsi(std::string_view body, char final) {
  auto parameters = Parameters(body);
  if (!parameters) return std::nullopt;
  const std::vector<int>& p = *parameters;
  if (auto key = LetterKey(final)) {
    // No parameters, or "1;m" with the modifier.
    if (p.empty()) return ScanCodeOf(*key, 0);
    if (p.size() != 2 || (p[0] != 1 && p[0] != -1)) return std::nullopt;
    auto bits = ModifierBits(p[1]);
    if (!bits) return std::nullopt;
    return ScanCodeOf(*key, *bits);
  }
  // rxvt: Shift with an arrow turns its final letter to lower case.
  if (final >= 'a' && final <= 'd' && p.empty()) {
    return ScanCodeOf(*LetterKey(static_cast<char>(final - 'a' + 'A')), kShift);
  }
  // "CSI n ~", with "n;m ~" for a modifier; rxvt marks Ctrl, Shift and both by its final.
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (p.empty() || p.size() > 2) return std::nullopt;
    auto key = NumberedKey(p[0]);
    if (!key) return std::nullopt;
    int modifiers = final == '^'   ? kCtrl
                    : final == '$' ? kShift
                    : final == '@' ? kCtrl | kShift
                                   : 0;
    if (p.size() == 2) {
      auto bits = ModifierBits(p[1]);
      if (!bits || final != '~') return std::nullopt;
      modifiers = *bits;
    }
    return ScanCodeOf(*key, modifiers);
  }
  return std::nullopt;
}

std::optional<uint8_t> DecodeSs3(std::string_view body, char final) {
  // Some terminals put the modifier between SS3 and the letter.
  int modifiers = 0;
  if (!body.empty()) {
    auto parameters = Parameters(body);
    if (!parameters || parameters->size() != 1) return std::nullopt;
    auto bits = ModifierBits((*parameters)[0]);
    if (!bits) return std::nullopt;
    modifiers = *bits;
  }
  if (auto key = LetterKey(final)) return ScanCodeOf(*key, modifiers);
  // rxvt: Ctrl with an arrow.
  if (final >= 'a' && final <= 'd' && body.empty()) {
    return ScanCodeOf(*LetterKey(static_cast<char>(final - 'a' + 'A')), kCtrl);
  }
  return std::nullopt;
}

// A byte that is a key by itself, as the PC would give it.
void AppendPlain(char byte, std::string& out) {
  if (byte == '\0') {
    out += std::string_view("\0\x03", 2);  // Ctrl+@ is an extended key on the PC
  } else if (byte == '\x7f') {
    out += '\x08';  // terminals send DEL for Backspace; the PC gives BS
  } else {
    out += byte;
  }
}

bool IsFinal(char byte) { return byte >= 0x40 && byte <= 0x7e; }
bool IsParameterOrIntermediate(char byte) { return byte >= 0x20 && byte <= 0x3f; }
// DCS, APC and OSC: strings a terminal answers with, ended by ST (ESC \) or BEL.
bool IsStringIntroducer(char byte) { return byte == 'P' || byte == '_' || byte == ']'; }
// A first parameter byte from '<' to '?' marks a private sequence; no terminal sends a key so.
bool IsPrivateMarker(char byte) { return byte >= '<' && byte <= '?'; }

// The CSI sequences that only ever answer a query or report a state: device attributes (? c,
// > c), window reports (t), graphics attributes (? S), keyboard flags (? u), mode reports, and
// focus in and out (I, O) once focus events are on.
bool IsReply(std::string_view body, char final) {
  if (body.empty()) return final == 'I' || final == 'O';
  return final == 't' || IsPrivateMarker(body[0]);
}

}  // namespace

std::string KeyDecoder::Feed(std::string_view bytes, uint64_t now_ms) {
  std::string out = Tick(now_ms);
  for (char byte : bytes) Take(byte, out);
  if (Pending()) last_ms_ = now_ms;
  return out;
}

std::string KeyDecoder::Tick(uint64_t now_ms) {
  std::string out;
  now_ms_ = now_ms;
  // Bytes released are timed as when they came, so what they leave held may be due at once.
  while (Pending() && now_ms >= DeadlineMs()) Release(out);
  return out;
}

std::string KeyDecoder::Flush() {
  std::string out;
  while (Pending()) Release(out);
  return out;
}

uint64_t KeyDecoder::DeadlineMs() const {
  return HoldingReply() ? begun_ms_ + kReplyTimeoutMs : last_ms_ + escape_timeout_ms_;
}

bool KeyDecoder::TakeFocusRegained() { return std::exchange(focus_regained_, false); }

bool KeyDecoder::TakeFocusLost() { return std::exchange(focus_lost_, false); }

bool KeyDecoder::HoldingReply() const {
  if (held_.size() < 2 || held_[0] != kEsc) return false;
  if (IsStringIntroducer(held_[1])) return true;
  return held_[1] == '[' && held_.size() >= 3 && IsPrivateMarker(held_[2]);
}

void KeyDecoder::Begin(char byte) {
  held_ = byte;
  if (!replaying_) begun_ms_ = now_ms_;
}

void KeyDecoder::Release(std::string& out) {
  if (held_.empty()) return;
  const std::string held = std::move(held_);
  held_.clear();
  // A UTF-8 character cut short is still one key.
  if (held[0] != kEsc) {
    out += kPcStandIn;
    return;
  }
  // What is no key and no reply was typed: the Esc alone, then the rest as the keys it holds.
  // Released bytes never begin a string again, so each byte is held at most once that long.
  out += kEsc;
  const bool replaying = replaying_;
  replaying_ = true;
  for (char byte : std::string_view(held).substr(1)) Take(byte, out);
  replaying_ = replaying;
}

void KeyDecoder::Take(char byte, std::string& out) {
  if (held_.empty()) {
    if (byte == kEsc) return Begin(byte);
    if (static_cast<unsigned char>(byte) >= 0x80) return TakeUtf8(byte, out);
    return AppendPlain(byte, out);
  }
  if (held_[0] != kEsc) return TakeUtf8(byte, out);
  if (held_.size() >= 2 && IsStringIntroducer(held_[1])) return TakeString(byte, out);
  TakeEscaped(byte, out);
}

void KeyDecoder::TakeUtf8(char byte, std::string& out) {
  if (held_.empty()) {
    Begin(byte);
  } else {
    held_ += byte;
  }
  const Utf8Step step = DecodeUtf8(held_);
  if (step.kind == Utf8Kind::Incomplete) return;
  // A malformed part shorter than what is held was spoiled by this byte, which begins anew.
  const bool spoiled = step.length < held_.size();
  out += step.kind == Utf8Kind::Character ? PcCharacterOf(step.code_point) : kPcStandIn;
  held_.clear();
  if (spoiled) Take(byte, out);
}

void KeyDecoder::TakeString(char byte, std::string& out) {
  // A reply, swallowed whole with its terminator.
  if (byte == kBel || (byte == '\\' && held_.back() == kEsc)) {
    held_.clear();
    return;
  }
  held_ += byte;
  if (held_.size() >= kLongestReply) Release(out);
}

void KeyDecoder::TakeEscaped(char byte, std::string& out) {
  auto complete = [&](std::optional<uint8_t> code) {
    if (code) {
      out += '\0';
      out += static_cast<char>(*code);
      held_.clear();
    } else {
      held_ += byte;
      Release(out);
    }
  };
  auto refuse = [&] {
    Release(out);
    Take(byte, out);
  };
  if (held_.size() >= (HoldingReply() ? kLongestReply : kLongestSequence)) return refuse();
  if (held_.size() == 1) {
    if (byte == '[' || byte == 'O' || (IsStringIntroducer(byte) && !replaying_)) {
      held_ += byte;
      return;
    }
    return refuse();
  }
  std::string_view body = std::string_view(held_).substr(2);
  if (held_[1] == 'O') {
    if (byte >= '0' && byte <= '9') {
      held_ += byte;
      return;
    }
    if (IsFinal(byte)) return complete(DecodeSs3(body, byte));
    return refuse();
  }
  // The Linux console sends F1 to F5 as "CSI [ A" to "CSI [ E".
  if (body.empty() && byte == '[') {
    held_ += byte;
    return;
  }
  if (!body.empty() && body[0] == '[') {
    if (body.size() == 1 && byte >= 'A' && byte <= 'E') {
      return complete(ScanCodeOf(*NumberedKey(11 + byte - 'A'), 0));
    }
    return refuse();
  }
  // '$' would be an intermediate byte, but rxvt ends Shift-modified keys with it; a private
  // sequence is no key, so there it is the intermediate of a mode report.
  const bool private_sequence = !body.empty() && IsPrivateMarker(body[0]);
  if (IsFinal(byte) || (byte == '$' && !private_sequence)) {
    if (IsReply(body, byte)) {
      if (body.empty() && byte == 'I') focus_regained_ = true;
      if (body.empty() && byte == 'O') focus_lost_ = true;
      held_.clear();
      return;
    }
    return complete(DecodeCsi(body, byte));
  }
  if (IsParameterOrIntermediate(byte)) {
    held_ += byte;
    return;
  }
  refuse();
}

}  // namespace murvex
