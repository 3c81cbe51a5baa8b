// text.h - small text helpers of the tests and fuzz targets: separators
// turned one way or the other, ASCII upper case, replacement in place, a
// number read off the front of a text.
#pragma once

#include <string>

namespace qvtest {

// Every '\' as '/'.
inline std::string slashed(std::string text) {
  for (char &c : text)
    if (c == '\\')
      c = '/';
  return text;
}

// Every '/' as '\'.
inline std::string backslashed(std::string text) {
  for (char &c : text)
    if (c == '/')
      c = '\\';
  return text;
}

// ASCII letters upper-cased, every other byte as it was.
inline std::string upperCase(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Every occurrence of from (not empty) replaced by to, left to right; a
// replacement is not searched again.
inline void replaceAll(std::string &text, const std::string &from, const std::string &to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// A decimal number at the start of text (sign allowed), clamped to
// [low, high]; fallback when there is none.  *rest gets what follows the
// number and one blank.
inline long readNumber(const std::string &text, long low, long high, long fallback,
                       std::string *rest = nullptr) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';
  size_t digitsAt = i;
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (value < 100000000L)
      value = value * 10 + (text[i] - '0');
    i++;
  }
  if (i < text.size() && text[i] == ' ')
    i++;
  if (rest != nullptr)
    *rest = text.substr(i);
  if (i == digitsAt)
    return fallback;
  value = negative ? -value : value;
  return value < low ? low : value > high ? high : value;
}

}  // namespace qvtest
