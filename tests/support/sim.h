// SPDX-License-Identifier: MIT
#pragma once
// Runs the built zubzab-sim (or another of the programs) as a user would,
// in a scratch directory of its own for every test.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct SimResult {
    int Status = -1;
    std::string Out;          // its standard output, when it went to stdout.log
    std::string Err;          // all of its standard error
    std::string LastErrLine;  // the line that says how the run ended
};

// How the shell starts zubzab-sim: commands before it (a limit on file
// sizes, say) and where its standard output and error go.
struct SimShell {
    std::string Before;
    std::string Stdout = ">stdout.log";
    std::string Stderr = "2>stderr.log";
};

// The program run as the user nobody, not as root: a test of what another
// user's files allow. Only root can start it so; such a test skips
// otherwise. The directory it writes in must let nobody in.
const SimShell AsNobody{.Before = "setpriv --reuid=65534 --regid=65534 --clear-groups"};

// The user a test of permissions needs: root may write anything, so as root
// the program runs as the user nobody, and as anyone else as it is.
inline SimShell Unprivileged() { return ::geteuid() == 0 ? AsNobody : SimShell{}; }

class SimRun : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps runs of the suite from different builds apart.
        dir_ = std::filesystem::path(::testing::TempDir()) / ("zubzab_sim_" + std::to_string(getpid()) + "_" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // zubzab-sim with `args`, run in the scratch directory; it leaves no file
    // of the test's own there.
    SimResult Sim(const std::vector<std::string>& args, const SimShell& shell = {}) const {
        return RunProgram(ZUBZAB_SIM_PATH, args, shell);
    }

    // The program at `path` with `args`, the same way, and with no display
    // to open a window on. Arguments go in single quotes; none of ours
    // contain one.
    SimResult RunProgram(const std::string& path, const std::vector<std::string>& args, const SimShell& shell = {}) const {
        std::string command =
            "cd '" + dir_.string() + "' && " + shell.Before + " env -u DISPLAY -u WAYLAND_DISPLAY '" + path + "'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        command += " " + shell.Stdout + " " + shell.Stderr;
        const int raw = std::system(command.c_str());
        SimResult result;
        result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.Out = ReadFile(Path("stdout.log"));
        result.Err = ReadFile(Path("stderr.log"));
        std::filesystem::remove(dir_ / "stdout.log");
        std::filesystem::remove(dir_ / "stderr.log");
        std::istringstream lines(result.Err);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) result.LastErrLine = line;
        return result;
    }

    // The files in the scratch directory, sorted by name.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }

    static std::vector<std::string> ReadLines(const std::string& path) {
        std::ifstream file(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path dir_;
};
