// What a console program asks of the terminal it runs in.
#ifndef VASTOR_PLATFORM_CONSOLE_H_
#define VASTOR_PLATFORM_CONSOLE_H_

#include <istream>
#include <memory>

namespace platform {

// True when the standard error stream is a terminal (a console window).
bool StderrIsTerminal();
// The same for standard input and standard output.
bool StdinIsTerminal();
bool StdoutIsTerminal();
// The process's terminal opened for reading answers, for when standard
// input carries something else; null when the process has no terminal.
std::unique_ptr<std::istream> OpenTerminalInput();
// The width of that terminal in columns; 80 when it cannot be told.
int TerminalColumns();

}  // namespace platform

#endif  // VASTOR_PLATFORM_CONSOLE_H_
