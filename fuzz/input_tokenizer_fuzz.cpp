// Terminal input, keys and replies mixed, in pieces at times the input chooses, through the input
// tokenizer and through both readers of it. Beyond the sanitizers' checks: every byte comes out in
// exactly one token, in the order and with the time it came; nothing is held past its time; and
// the keys are the same whether the key decoder reads all the input or the probe's reply reader
// reads it first, hands on what it typed, and the key decoder reads that and then the rest,
// unless the probe dropped a reply that the key decoder alone would read as keys. While replies
// are awaited, what is not dropped comes out in order, and no reply passes its bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard/key_decoder.h"
#include "platform/terminal/terminal_replies.h"
#include "platform/terminal_codes/input_tokenizer.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

struct Piece {
  uint64_t at_ms;
  std::string_view bytes;
};

// Every token's bytes and times, in order, are the input's.
void CheckTokens(const std::vector<Piece>& pieces) {
  murvex::InputTokenizer tokenizer;
  std::string input;
  std::vector<uint64_t> input_ms;
  std::string output;
  std::vector<uint64_t> output_ms;
  std::vector<murvex::Token> tokens;
  auto take = [&] {
    for (const murvex::Token& token : tokens) {
      Require(token.kind != murvex::TokenKind::Incomplete && !token.bytes.empty());
      if (token.kind != murvex::TokenKind::Character) Require(token.bytes[0] == '\x1b');
      if (token.kind == murvex::TokenKind::Reply) {
        Require(token.bytes.size() <= murvex::kLongestReply);
      }
      output += token.bytes;
      for (size_t i = 0; i < token.bytes.size(); ++i) output_ms.push_back(token.ByteMs(i));
    }
    tokens.clear();
  };
  uint64_t now_ms = 0;
  for (const Piece& piece : pieces) {
    tokenizer.Tick(piece.at_ms, tokens);
    Require(!tokenizer.Pending() || tokenizer.DeadlineMs() > piece.at_ms);
    tokenizer.Feed(piece.bytes, piece.at_ms, tokens);
    take();
    input += piece.bytes;
    input_ms.insert(input_ms.end(), piece.bytes.size(), piece.at_ms);
    now_ms = piece.at_ms;
  }
  tokenizer.Tick(now_ms + murvex::kReplyTimeoutMs + murvex::kEscapeTimeoutMs, tokens);
  take();
  Require(!tokenizer.Pending());
  Require(output == input && output_ms == input_ms);
}

// While replies are awaited: what comes out is the input less what was dropped, in order, and no
// reply is longer than its bound.
void CheckAwaitedTokens(const std::vector<Piece>& pieces) {
  murvex::InputTokenizer tokenizer;
  tokenizer.AwaitReplies(true);
  std::string input;
  std::string output;
  std::vector<murvex::Token> tokens;
  for (const Piece& piece : pieces) {
    tokenizer.Feed(piece.bytes, piece.at_ms, tokens);
    input += piece.bytes;
  }
  tokenizer.Flush(tokens);
  tokens.push_back(tokenizer.TakeIncomplete());
  for (const murvex::Token& token : tokens) {
    Require(token.bytes.size() <= murvex::kLongestReply);
    output += token.bytes;
  }
  size_t at = 0;
  for (char byte : output) {
    while (at < input.size() && input[at] != byte) ++at;
    Require(at < input.size());
    ++at;
  }
}

// Whether the probe may have read a reply otherwise than the key decoder alone: a string begun
// (dropped when long or unended, released at once when another sequence cuts it), a private
// control sequence (held until the probe's deadline), or one as long as no key's.
bool MayDropAReply(const std::vector<Piece>& pieces) {
  std::string input;
  for (const Piece& piece : pieces) input += piece.bytes;
  for (size_t i = 0; i + 1 < input.size(); ++i) {
    if (input[i] != '\x1b') continue;
    const char kind = input[i + 1];
    if (kind == 'P' || kind == '_' || kind == ']') return true;
    if (kind != '[') continue;
    if (input.size() - i >= 32) return true;
    if (i + 2 < input.size() && input[i + 2] >= '<' && input[i + 2] <= '?') return true;
  }
  return false;
}

std::string KeysAlone(const std::vector<Piece>& pieces) {
  murvex::KeyDecoder decoder;
  std::string keys;
  for (const Piece& piece : pieces) keys += decoder.Feed(piece.bytes, piece.at_ms);
  return keys + decoder.Flush();
}

// As the program reads: the probe's reads until its reader has finished, each waiting as long as
// the reader says; where the DA1 came and `rounds` asks for more, a next reader, due 1 s later,
// reading on from the last; then the key decoder's reads, which begin with what the readers
// handed on.
std::string KeysAfterTheProbe(const std::vector<Piece>& pieces, int sentinels, int rounds) {
  murvex::TerminalReplyReader reader(1000, sentinels);
  murvex::KeyDecoder decoder;
  std::string keys;
  bool reading = true;
  uint64_t now_ms = 0;
  auto wait_until = [&](uint64_t until_ms) {
    // Each empty read reaches the deadline or releases what is held: the bound is never met.
    for (int reads = 0; reads < 10000 && !reader.Finished(now_ms); ++reads) {
      const uint64_t woken_ms = now_ms + static_cast<uint64_t>(reader.WaitMs(now_ms));
      if (woken_ms >= until_ms) return;
      now_ms = woken_ms;
      reader.Feed("", now_ms);
    }
  };
  // The reader has finished: the next one reads on, or the key decoder does.
  auto finished = [&] {
    murvex::TerminalReplyReader next(now_ms + 1000, sentinels);
    const bool again = reader.Complete() && --rounds > 0;
    if (again) next.ContinueFrom(reader);
    for (const murvex::TimedBytes& typed : reader.TakeTyped()) {
      keys += decoder.Feed(typed.bytes, typed.at_ms);
    }
    reader = std::move(next);
    reading = again;
  };
  for (const Piece& piece : pieces) {
    bool read = false;
    while (reading && !read) {
      wait_until(piece.at_ms);
      if (reader.Finished(piece.at_ms)) {
        finished();
        continue;
      }
      now_ms = piece.at_ms;
      reader.Feed(piece.bytes, now_ms);
      read = true;
      if (reader.Finished(now_ms)) finished();
    }
    if (!read) keys += decoder.Feed(piece.bytes, piece.at_ms);
  }
  while (reading) {
    wait_until(UINT64_MAX);
    Require(reader.Finished(now_ms));
    finished();
  }
  return keys + decoder.Flush();
}

}  // namespace

// The first byte: how many DA1 replies end a reading of the probe (1 to 4, the low two bits) and
// whether it asks twice (the third bit). Then pieces as for the key decoder: a byte whose high
// four bits are the gap in 16 ms steps and whose low four bits are the length less one, then the
// bytes. The replies are due 1 s after the start.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int sentinels = 1 + (data[0] & 3);
  const int rounds = 1 + ((data[0] >> 2) & 1);
  std::vector<Piece> pieces;
  uint64_t now_ms = 0;
  for (size_t i = 1; i < size;) {
    const uint8_t control = data[i++];
    now_ms += (control >> 4) * 16u;
    const size_t length = std::min<size_t>((control & 15u) + 1, size - i);
    pieces.push_back({now_ms, std::string_view(reinterpret_cast<const char*>(data + i), length)});
    i += length;
  }
  CheckTokens(pieces);
  CheckAwaitedTokens(pieces);
  const std::string after_the_probe = KeysAfterTheProbe(pieces, sentinels, rounds);
  if (!MayDropAReply(pieces)) Require(after_the_probe == KeysAlone(pieces));
  return 0;
}
