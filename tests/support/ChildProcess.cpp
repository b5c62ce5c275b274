/*
 * Runs a program with fork and execve, sends its two output streams to files in a temporary
 * folder, waits for it to end and returns its status with the text of both files. The argument and
 * environment arrays are built before the fork, so the child only redirects and starts the
 * program. The folder object lives until the result has been built, so the files are read before
 * they are removed.
 */
#include "ChildProcess.hpp"

#include "Files.hpp"
#include "TempFolder.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace testsupport {
namespace {

std::vector<std::string> Environment(const std::map<std::string, std::string>& env) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The name is the text before the first '='. With PATH in env, an inherited PATH=/bin is
        // left out here and the caller's value is added below, so the name appears once.
        if (!env.count(entry.substr(0, entry.find('=')))) entries.push_back(entry);
    }
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    return entries;
}

// The pointers lead into the strings of texts, which must outlive them unchanged; execve needs the
// closing null to find the end.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramOutcome RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    if (argv.empty()) throw std::invalid_argument("RunProgram needs a program");
    std::vector<std::string> args = argv, envText = Environment(env);
    const std::vector<char*> argp = Pointers(args), envp = Pointers(envText);

    // Files rather than pipes: a chatty program never blocks on a full pipe.
    const TempFolder folder;
    const std::filesystem::path out = folder.Path() / "stdout", err = folder.Path() / "stderr";
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit ends the child without flushing stdio buffers copied from the parent or running
        // its exit handlers. A status of 126 tells of a failed redirection, 127 of a program that
        // could not be started.
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR means waiting again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

}  // namespace testsupport
