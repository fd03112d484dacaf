// What a console program asks of the terminal it runs in.
#ifndef VASTOR_PLATFORM_CONSOLE_H_
#define VASTOR_PLATFORM_CONSOLE_H_

namespace platform {

// True when the standard error stream is a terminal (a console window).
bool StderrIsTerminal();
// The width of that terminal in columns; 80 when it cannot be told.
int TerminalColumns();

}  // namespace platform

#endif  // VASTOR_PLATFORM_CONSOLE_H_
