#include "text/text_ops.h"

#include <algorithm>

#include "platform/ascii_text.h"
#include "platform/gbk_bytes.h"
#include "text/text_array.h"

namespace lilan {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr unsigned char kFullWidthSpaceByte = 0xA1;  // 　 is A1 A1

bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }

using platform::ascii_lower;

bool equal_folded(std::string_view a, std::string_view folded) {
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (ascii_lower(a[i]) != folded[i]) return false;
  }
  return true;
}

std::int32_t sign_of(int difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

// Bytes in the character that starts at pos; a high byte at the very end stands alone.
std::size_t char_size(std::string_view text, std::size_t pos) {
  return (is_high(text[pos]) && pos + 1 < text.size()) ? 2 : 1;
}

// Whether pos starts a character of the walk that passes known_start (pos >= known_start).
// The byte after any byte below 0x80 always starts a character, and from there the high
// bytes pair up, so only the run of high bytes just before pos needs looking at.
bool starts_character(std::string_view text, std::size_t known_start, std::size_t pos) {
  std::size_t run_start = pos;
  while (run_start > known_start && is_high(text[run_start - 1])) --run_start;
  return (pos - run_start) % 2 == 0;
}

// Finds the occurrences of sought that begin at a character start. Rather than stepping
// through every character, it searches the raw bytes and then checks each candidate.
// Callers pass ever larger start positions, so each byte is looked at a bounded number of
// times and the whole scan stays linear.
class MatchFinder {
 public:
  MatchFinder(std::string_view text, std::string_view sought, bool ignore_case)
      : text_(text), sought_(sought), ignore_case_(ignore_case) {
    if (ignore_case_) std::ranges::transform(sought_, std::back_inserter(folded_), ascii_lower);
  }

  // The first match at or after `from`, which must be a character start; npos when none.
  std::size_t next(std::size_t from) const {
    std::size_t boundary = from;
    for (std::size_t c = candidate(from); c != npos; c = candidate(boundary)) {
      if (starts_character(text_, boundary, c)) return c;
      boundary = c + 1;  // c is the second byte of a character
    }
    return npos;
  }

  // Calls visit(position) for the occurrences that a walk moving past each match meets,
  // leftmost first, at most `limit` of them (all when negative).
  template <typename Visit>
  void for_each_match(std::int64_t limit, Visit visit) const {
    std::size_t behind = 0;
    for (auto found = next(0); found != npos && limit != 0; found = next(behind), --limit) {
      visit(found);
      behind = found + sought_.size();
    }
  }

 private:
  std::size_t candidate(std::size_t from) const {
    if (!ignore_case_) return text_.find(sought_, from);
    if (text_.size() < folded_.size()) return npos;
    const std::size_t last = text_.size() - folded_.size();
    for (std::size_t pos = from; pos <= last; ++pos) {
      if (ascii_lower(text_[pos]) == folded_[0] &&
          equal_folded(text_.substr(pos + 1, folded_.size() - 1), folded_.substr(1))) {
        return pos;
      }
    }
    return npos;
  }

  std::string_view text_;
  std::string_view sought_;
  bool ignore_case_;
  std::string folded_;
};

// A high byte that ends the text without its second byte is half a character.
std::size_t without_lone_high_byte(std::string_view text) {
  const bool lone =
      !text.empty() && is_high(text.back()) && starts_character(text, 0, text.size() - 1);
  return lone ? text.size() - 1 : text.size();
}

bool is_space_byte(char c) {
  return c == ' ' || static_cast<unsigned char>(c) == kFullWidthSpaceByte;
}

// Bytes of the space character at pos (0x20 or A1 A1), 0 when no space starts there.
std::size_t space_size(std::string_view text, std::size_t pos) {
  if (text[pos] == ' ') return 1;
  const bool full_width = static_cast<unsigned char>(text[pos]) == kFullWidthSpaceByte &&
                          pos + 1 < text.size() &&
                          static_cast<unsigned char>(text[pos + 1]) == kFullWidthSpaceByte;
  return full_width ? 2 : 0;
}

}  // namespace

std::int32_t text_length(std::string_view text) { return static_cast<std::int32_t>(text.size()); }

GbkText text_concat(std::initializer_list<std::string_view> parts) {
  std::size_t total = 0;
  for (auto part : parts) total += part.size();
  GbkText result;
  result.reserve(total);
  for (auto part : parts) result.append(part);
  return result;
}

std::int32_t text_compare(std::string_view a, std::string_view b) { return sign_of(a.compare(b)); }

GbkText text_left(std::string_view text, std::int32_t n) {
  if (n <= 0) return {};
  return GbkText(text.substr(0, static_cast<std::size_t>(n)));
}

GbkText text_right(std::string_view text, std::int32_t n) {
  if (n <= 0) return {};
  const auto count = std::min(text.size(), static_cast<std::size_t>(n));
  return GbkText(text.substr(text.size() - count));
}

GbkText text_mid(std::string_view text, std::int32_t position, std::int32_t n) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size() || n <= 0) return {};
  return GbkText(text.substr(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(n)));
}

GbkText char_to_text(std::int32_t code) {
  const char byte = static_cast<char>(code & 0xFF);
  // A text cannot hold a zero byte, so code 0 (or any code whose low byte is 0) is empty.
  return byte == '\0' ? GbkText() : GbkText(1, byte);
}

std::int32_t char_code_at(std::string_view text, std::int32_t position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
  return static_cast<signed char>(text[static_cast<std::size_t>(position) - 1]);
}

std::int32_t text_find(std::string_view text, std::string_view sought, std::int32_t start,
                       bool ignore_case) {
  const auto skipped = static_cast<std::size_t>(std::max(start, 1) - 1);
  if (skipped >= text.size()) return -1;
  const auto part = text.substr(skipped);
  if (sought.empty()) return 1;
  const auto found = MatchFinder(part, sought, ignore_case).next(0);
  return found == npos ? -1 : static_cast<std::int32_t>(skipped + found + 1);
}

std::int32_t text_find_last(std::string_view text, std::string_view sought, bool ignore_case) {
  if (text.empty()) return -1;
  if (sought.empty()) return 1;
  const MatchFinder finder(text, sought, ignore_case);
  std::size_t last = npos;
  for (auto found = finder.next(0); found != npos;) {
    last = found;
    const std::size_t after = found + char_size(text, found);
    found = after < text.size() ? finder.next(after) : npos;
  }
  return last == npos ? -1 : static_cast<std::int32_t>(last + 1);
}

GbkText text_to_lower(std::string_view text) {
  GbkText result(text);
  for (std::size_t pos = 0; pos < result.size(); pos += char_size(result, pos)) {
    result[pos] = ascii_lower(result[pos]);
  }
  return result;
}

GbkText text_trim(std::string_view text) {
  text = text.substr(0, without_lone_high_byte(text));
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto size = space_size(text, begin);
    if (size == 0) break;
    begin += size;
  }
  // Trailing spaces are made of the bytes 20 and A1 only, so the walk need only start at the
  // last character start known before them rather than at the beginning.
  std::size_t walk_from = text.size();
  while (walk_from > begin && is_space_byte(text[walk_from - 1])) --walk_from;
  while (walk_from > begin && is_high(text[walk_from - 1])) --walk_from;
  std::size_t end = text.size();
  for (std::size_t pos = walk_from; pos < text.size();) {
    const auto size = space_size(text, pos);
    if (size == 0) {
      end = text.size();
      pos += char_size(text, pos);
    } else {
      if (end == text.size()) end = pos;
      pos += size;
    }
  }
  return GbkText(text.substr(begin, end - begin));
}

GbkText text_remove_spaces(std::string_view text) {
  text = text.substr(0, without_lone_high_byte(text));
  GbkText result(text.size(), '\0');
  auto out = result.begin();
  for (std::size_t pos = 0; pos < text.size();) {
    if (const auto space = space_size(text, pos); space != 0) {
      pos += space;
      continue;
    }
    *out++ = text[pos];
    if (is_high(text[pos++])) *out++ = text[pos++];
  }
  result.erase(out, result.end());
  return result;
}

GbkText text_replace(std::string_view text, std::string_view sought, std::string_view replacement,
                     OptionalArg<std::int32_t> count, bool case_sensitive) {
  if (text.empty() || sought.empty() || count == 0) return GbkText(text);
  // A negative count never counts down to 0, so it replaces every occurrence.
  const std::int64_t limit = count.value_or(-1);
  const MatchFinder finder(text, sought, !case_sensitive);
  // Sizing the result first spares a large text the copies of a growing buffer.
  std::size_t matches = 0;
  if (replacement.size() > sought.size()) finder.for_each_match(limit, [&](auto) { ++matches; });
  GbkText result;
  result.reserve(text.size() + matches * (replacement.size() - sought.size()));
  std::size_t copied = 0;
  finder.for_each_match(limit, [&](std::size_t found) {
    result.append(text.substr(copied, found - copied));
    result.append(replacement);
    copied = found + sought.size();
  });
  result.append(text.substr(copied));
  return result;
}

TextArray text_split(std::string_view text, std::string_view delimiter) {
  TextArray pieces;
  if (text.empty()) return pieces;
  if (delimiter.empty()) {
    pieces.append(text);
    return pieces;
  }
  std::size_t piece_start = 0;
  MatchFinder(text, delimiter, false).for_each_match(-1, [&](std::size_t found) {
    pieces.append(text.substr(piece_start, found - piece_start));
    piece_start = found + delimiter.size();
  });
  if (piece_start < text.size()) pieces.append(text.substr(piece_start));
  return pieces;
}

GbkText spaces_text(std::int32_t n) { return n < 1 ? GbkText() : GbkText(n, ' '); }

std::int32_t text_compare_multibyte(std::string_view a, std::string_view b, bool case_sensitive) {
  const auto next_char = [&](std::string_view text, std::size_t& pos) {
    std::int32_t code = static_cast<unsigned char>(text[pos++]);
    if (platform::is_gbk_lead_byte(static_cast<unsigned char>(code)) && pos < text.size()) {
      return (code << 8) | static_cast<unsigned char>(text[pos++]);
    }
    return case_sensitive
               ? code
               : static_cast<unsigned char>(platform::ascii_upper(static_cast<char>(code)));
  };
  std::size_t pa = 0;
  std::size_t pb = 0;
  while (pa < a.size() && pb < b.size()) {
    const auto ca = next_char(a, pa);
    const auto cb = next_char(b, pb);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return sign_of(static_cast<int>(pa < a.size()) - static_cast<int>(pb < b.size()));
}

}  // namespace lilan
