/*
 * Answers which characters the grid can write and with what bytes: the constructor gathers the
 * bytes from the host, and later lookups use only those, or plain UTF-8 when no host was given.
 */
#include "platform/views/terminal_grid/cell_alphabet.h"

#include "platform/characters/cp437.h"
#include "platform/characters/utf8.h"
#include "platform/seams/host.h"
#include "platform/views/terminal_grid/cell_symbols.h"

namespace murvex {

CellAlphabet::CellAlphabet(Host& host) : any_(false) {
  auto ask = [&](char32_t character) {
    // The lists below overlap ('=' is in ASCII and among the pattern drawings), and a stored
    // character is not asked again; a refused one is not stored, so it is.
    if (bytes_.contains(character)) return;
    std::string bytes = host.OneCellCharacter(character);
    if (!bytes.empty()) bytes_.emplace(character, std::move(bytes));
  };
  // The hint's and the chart's texts, and every block and pattern symbol.
  for (char32_t character = 0x20; character < 0x7F; ++character) ask(character);
  for (int code = 0; code < 256; ++code) ask(Cp437ToUnicode(static_cast<uint8_t>(code)));
  for (char32_t character : CandidateSymbols()) ask(character);
  for (const auto& [character, bytes] : bytes_) {
    if (character < ascii_.size()) ascii_[character] = bytes;
  }
}

bool CellAlphabet::Has(char32_t character) const {
  return any_ ? character >= 0x20 : bytes_.contains(character);
}

void CellAlphabet::Append(std::string& out, char32_t character) const {
  if (any_) {
    AppendUtf8(out, character);
    return;
  }
  // An empty entry means the host gave no bytes for the character: the search below then fails too
  // and a '?' is written.
  if (character < ascii_.size() && !ascii_[character].empty()) {
    out += ascii_[character];
    return;
  }
  auto found = bytes_.find(character);
  if (found != bytes_.end()) {
    out += found->second;
  } else {
    auto stand_in = bytes_.find(U'?');
    out += stand_in != bytes_.end() ? stand_in->second : std::string("?");
  }
}

}  // namespace murvex
