/*
 * Cuts, changes and tests path text byte by byte. ExtractFilePath and ExtractFileName cut at the
 * same NameStart, so their results joined give the path back. MatchesMask folds case through the
 * current code page, while the two Ascii functions do not depend on it.
 */
#include "platform/paths.h"

#include "platform/code_page.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The index just past the last "\", "/" or ":" (0 when there is none).
size_t NameStart(const std::string& path) {
  const size_t last = path.find_last_of("\\/:");
  return last == std::string::npos ? 0 : last + 1;
}

bool MatchFrom(const CodePage& cp, const std::string& name, size_t n, const std::string& mask,
               size_t m) {
  // Iterative matching with one backtracking point for the last "*", which
  // is enough for patterns of * and ?.
  size_t star = std::string::npos;
  size_t star_name = 0;
  while (n < name.size()) {
    // The star is tested first, so that a * byte in the name cannot use it up as a plain
    // character.
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      star_name = n;
    } else if (m < mask.size() && (mask[m] == '?' || cp.ToUpper(mask[m]) == cp.ToUpper(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string::npos) {
      // The last star takes one more byte and matching resumes behind it. With mask *ab and name
      // aab, b fails on the second a; the star then takes the first a, and ab matches.
      m = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string ExtractFilePath(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string ExtractFileDir(const std::string& path) {
  size_t end = NameStart(path);
  // For "C:\Data\A.DB" end drops from 8 to 7, which gives "C:\Data". A lone leading separator
  // stays, because end is then 1.
  if (end > 1 && IsSeparator(path[end - 1]) && !IsSeparator(path[end - 2]) && path[end - 2] != ':')
    --end;
  return path.substr(0, end);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  const size_t last = path.find_last_of(".\\/:");
  // The separators are searched for too, so that a dot in a folder's name is not taken for the
  // extension's: "C:\a.b\c" gets the extension appended.
  if (last == std::string::npos || path[last] != '.') return path + extension;
  return path.substr(0, last) + extension;
}

std::string IncludeTrailingBackslash(const std::string& path) {
  if (path.empty() || IsSeparator(path.back())) return path;
  return path + '\\';
}

std::string AsciiLowerCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string AsciiUpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string Trim(const std::string& text) {
  size_t begin = 0;
  // Bytes are compared as unsigned below; as negative chars, letters above 127 would count as
  // blanks and be cut off.
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  const CodePage& cp = CodePage::Current();
  if (MatchFrom(cp, name, 0, mask, 0)) return true;
  // A trailing ".*" also stands for no extension at all, so "*.*" and
  // "a*.*" match names without a dot.
  if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0) {
    // The mask "a*.*" is tried again as "a*", which matches "abc".
    return MatchFrom(cp, name, 0, mask.substr(0, mask.size() - 2), 0);
  }
  return false;
}

bool IsValidFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char ch : name) {
    // Where char is signed, a letter above 127 would be negative and be refused as a control
    // character.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32) return false;
    switch (c) {
      case '<':
      case '>':
      case ':':
      case '"':
      case '/':
      case '\\':
      case '|':
      case '?':
      case '*':
        return false;
      default:
        break;
    }
  }
  return true;
}

}  // namespace platform
