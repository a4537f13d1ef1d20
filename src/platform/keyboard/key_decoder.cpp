#include "platform/keyboard/key_decoder.h"

#include "platform/characters/cp437.h"
#include "platform/characters/pc_keyboard.h"
#include "platform/characters/utf8.h"

#include <optional>
#include <utility>
#include <vector>

namespace murvex {

namespace {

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

// A character's bytes: one plain byte, or a UTF-8 character, which is one PC character or, when
// it is none (malformed, cut short), the stand-in.
void AppendCharacter(std::string_view bytes, std::string& out) {
  if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) {
    return AppendPlain(bytes[0], out);
  }
  const Utf8Step step = DecodeUtf8(bytes);
  out += step.kind == Utf8Kind::Character && step.length == bytes.size()
             ? PcCharacterOf(step.code_point)
             : kPcStandIn;
}

// A key's sequence: Esc alone, or CSI or SS3 with its final byte.
std::optional<uint8_t> DecodeSequence(std::string_view bytes) {
  if (bytes.size() < 3) return std::nullopt;
  const char final = bytes.back();
  const std::string_view body = bytes.substr(2, bytes.size() - 3);
  if (bytes[1] == 'O') return DecodeSs3(body, final);
  // The Linux console sends F1 to F5 as "CSI [ A" to "CSI [ E".
  if (body == "[") {
    if (final < 'A' || final > 'E') return std::nullopt;
    return ScanCodeOf(*NumberedKey(11 + final - 'A'), 0);
  }
  return DecodeCsi(body, final);
}

}  // namespace

std::string KeyDecoder::Feed(std::string_view bytes, uint64_t now_ms) {
  tokens_.clear();
  tokenizer_.Feed(bytes, now_ms, tokens_);
  return Keys(tokens_);
}

std::string KeyDecoder::Tick(uint64_t now_ms) {
  tokens_.clear();
  tokenizer_.Tick(now_ms, tokens_);
  return Keys(tokens_);
}

std::string KeyDecoder::Flush() {
  tokens_.clear();
  tokenizer_.Flush(tokens_);
  return Keys(tokens_);
}

bool KeyDecoder::TakeFocusRegained() { return std::exchange(focus_regained_, false); }

std::string KeyDecoder::Keys(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& token : tokens) {
    switch (token.kind) {
      case TokenKind::Character:
        AppendCharacter(token.bytes, out);
        break;
      case TokenKind::KeySequence:
        // A sequence that names no key was typed as it came: Esc, then its bytes, each a key.
        if (auto code = DecodeSequence(token.bytes)) {
          out += '\0';
          out += static_cast<char>(*code);
        } else {
          out += token.bytes;
        }
        break;
      case TokenKind::Reply:
        if (token.bytes == "\x1b[I") focus_regained_ = true;
        break;
      case TokenKind::Incomplete:
        break;
    }
  }
  return out;
}

}  // namespace murvex
