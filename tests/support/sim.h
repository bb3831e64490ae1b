#pragma once
// Runs the built zubzab-sim as a user would, in a scratch directory.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class SimRun : public ::testing::Test {
protected:
    SimRun() {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("zubzab-sim-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir_);
    }
    ~SimRun() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Exit status of zubzab-sim with `args`; its standard error in Stderr.
    int Sim(const std::vector<std::string>& args) {
        std::string command = ZUBZAB_SIM_PATH;
        for (const std::string& arg : args) command += " '" + arg + "'";
        command += " 2>'" + Path("stderr") + "'";
        const int raw = std::system(command.c_str());
        Stderr = ReadFile(Path("stderr"));
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    static std::vector<std::string> ReadLines(const std::string& path) {
        std::ifstream file(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    std::string Stderr;

private:
    std::filesystem::path dir_;
};
