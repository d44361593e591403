#pragma once

#include <functional>
#include <string>

namespace mirovox::test {

// Runs the program through its real main routine in this process. `script`
// runs at the first turn of the event loop, after the application's Open
// event, and must end the run (a quit, or closing the window). Returns the
// main routine's exit status.
int RunProgram(std::function<void()> script);

// As RunProgram; `printed` receives what the run wrote to standard error,
// without Qt's notes about the headless platform.
int RunProgramCapturingStderr(std::function<void()> script, std::string& printed);

}  // namespace mirovox::test
