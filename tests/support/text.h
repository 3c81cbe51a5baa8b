// text.h - small text helpers of the tests and fuzz targets: separators
// turned one way or the other, ASCII upper case, replacement in place.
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

}  // namespace qvtest
