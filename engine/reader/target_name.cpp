/*
 * Works out the part of a stored name that goes below a target directory and tests it, component
 * by component, by its text alone.
 */
#include "engine/reader/target_name.h"

#include "platform/paths.h"

namespace engine {

namespace {

bool ClimbsUp(const std::string& component) {
  int dots = 0;
  for (char c : component) {
    if (c == '.') {
      ++dots;
    } else if (c != ' ') {
      return false;
    }
  }
  // A single dot passes; "..", ". ." and "..." count two or more and are refused, while "..a" has
  // already returned false at its letter.
  return dots >= 2;
}

}  // namespace

std::string TargetRemainder(const std::string& stored_name, bool full_path) {
  // The size test matters because substr(3) throws on a name shorter than three characters.
  if (full_path) return stored_name.size() > 3 ? stored_name.substr(3) : std::string();
  return platform::ExtractFileName(stored_name);
}

bool RemainderStaysInside(const std::string& remainder) {
  if (!remainder.empty() && remainder.front() == '\\') return false;
  if (remainder.find_first_of(":/") != std::string::npos) return false;
  size_t start = 0;
  // With <=, the empty component after a trailing "\" is still visited, and start then passes size
  // and ends the loop.
  while (start <= remainder.size()) {
    size_t end = remainder.find('\\', start);
    if (end == std::string::npos) end = remainder.size();
    if (ClimbsUp(remainder.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

char DriveOf(const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return 0;
  const char letter = path[0];
  if (letter >= 'a' && letter <= 'z') return static_cast<char>(letter - 'a' + 'A');
  if (letter >= 'A' && letter <= 'Z') return letter;
  return 0;
}

}  // namespace engine
