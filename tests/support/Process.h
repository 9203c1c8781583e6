#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tuvik::test {

// A child process with its standard output (and error) in files, stopped when the object goes.
class Process {
public:
    struct Options {
        std::vector<std::string> environment = {};  // NAME=value, over this process's own
        std::optional<std::filesystem::path> out = std::nullopt;
        std::optional<std::filesystem::path> errors = std::nullopt;
        std::optional<std::filesystem::path> fd3 = std::nullopt;  // a file open for writing as fd 3
    };

    Process(const std::vector<std::string>& args, const Options& options) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        for (const auto& e : options.environment) {
            const auto name = e.substr(0, e.find('=') + 1);
            std::erase_if(env, [&](const std::string& old) { return old.starts_with(name); });
            env.push_back(e);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        auto redirect = [&](const std::optional<std::filesystem::path>& file, int fd) {
            const std::string path = file ? file->string() : "/dev/null";
            posix_spawn_file_actions_addopen(&actions, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        };
        redirect(options.out, 1);
        redirect(options.errors, 2);
        if (options.fd3) redirect(options.fd3, 3);
        auto pointers = [](std::vector<std::string>& strings) {
            std::vector<char*> p;
            for (auto& s : strings) p.push_back(s.data());
            p.push_back(nullptr);
            return p;
        };
        std::vector<std::string> argv = args;
        auto argp = pointers(argv), envp = pointers(env);
        const int error = posix_spawnp(&pid_, argv[0].c_str(), &actions, nullptr, argp.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) throw std::runtime_error("cannot start " + args[0]);
    }
    ~Process() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (!Wait(std::chrono::seconds(5))) {
            ::kill(pid_, SIGKILL);
            Wait(std::chrono::seconds(5));
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }  // -1 once it has been waited for

    // The exit status once it has ended within the time, else nullopt.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace tuvik::test
