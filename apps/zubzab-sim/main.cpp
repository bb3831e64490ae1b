// zubzab-sim: the whole program in virtual time, driven by a key script,
// with screenshots, a ball trace, a sound log, a WAV file and a text log.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "apps/zubzab-sim/ball_trace.h"
#include "apps/zubzab-sim/sim_options.h"
#include "game/state.h"
#include "hosts/common/frame_image.h"
#include "hosts/common/png.h"
#include "hosts/common/screen_text.h"
#include "hosts/common/speaker_synth.h"
#include "hosts/common/wav.h"
#include "hosts/headless/headless_run.h"
#include "machine/frame.h"

namespace {

constexpr int BadArguments = 2;
constexpr int OutputFailed = 1;

void Complain(const std::string& message) { std::cerr << "zubzab-sim: " << message << '\n'; }

// The files named on the command line, opened before the run so that a bad
// path is found before anything is run, and none is left behind then.
class OutputFiles {
public:
    bool Open(const SimOptions& options) {
        return OpenText(options.TracePath, trace_) && OpenText(options.SoundLogPath, soundLog_) &&
               OpenText(options.TextLogPath, textLog_) && OpenWav(options.WavPath);
    }

    // Removes what Open created: the run will not happen.
    void Discard() {
        trace_.close();
        soundLog_.close();
        textLog_.close();
        wav_.reset();
        for (const std::string& path : created_) std::remove(path.c_str());
    }

    std::ofstream& Trace() { return trace_; }
    std::ofstream& SoundLog() { return soundLog_; }
    std::ofstream& TextLog() { return textLog_; }
    WavWriter* Wav() { return wav_.get(); }

private:
    bool OpenText(const std::string& path, std::ofstream& stream) {
        if (path.empty()) return true;
        stream.open(path, std::ios::binary | std::ios::trunc);
        if (!stream) {
            Complain("cannot write " + path);
            return false;
        }
        created_.push_back(path);
        return true;
    }

    bool OpenWav(const std::string& path) {
        if (path.empty()) return true;
        wav_ = std::make_unique<WavWriter>(path, SpeakerSampleRate);
        if (!wav_->IsOpen()) {
            Complain("cannot write " + path);
            return false;
        }
        created_.push_back(path);
        return true;
    }

    std::ofstream trace_;
    std::ofstream soundLog_;
    std::ofstream textLog_;
    std::unique_ptr<WavWriter> wav_;
    std::vector<std::string> created_;
};

bool ShotDirectoriesExist(const SimOptions& options) {
    for (const ShotRequest& shot : options.Shots) {
        const std::filesystem::path dir = std::filesystem::path(shot.File).parent_path();
        std::error_code error;
        if (!dir.empty() && !std::filesystem::is_directory(dir, error)) {
            Complain("--shot " + std::to_string(shot.TimeMs) + ":" + shot.File + ": no directory " + dir.string());
            return false;
        }
    }
    return true;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    return static_cast<bool>(out.flush());
}

bool WriteShot(const std::string& file, const Frame& frame) {
    const bool png = WritePng(file + ".png", RenderFrame(frame, true));
    const bool txt = WriteLines(file + ".txt", FrameLines(frame));
    return png && txt;
}

std::string EndLine(const RunOutcome& outcome) {
    const std::string at = " at " + std::to_string(outcome.TimeMs) + " ms";
    switch (outcome.End) {
        case RunEnd::ProgramEnded: return "program ended with status " + std::to_string(outcome.Status) + at;
        case RunEnd::UntilReached: return "--until reached" + at;
        case RunEnd::OutOfKeys: return "waiting for a key with none left" + at;
        case RunEnd::Stopped: return "stopped" + at;
        case RunEnd::Failed: return "the program failed: " + outcome.Failure + at;
    }
    return "ended" + at;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.Error.empty()) {
        Complain(parsed.Error + " (see zubzab-sim --help)");
        return BadArguments;
    }
    const SimOptions& options = parsed.Options;
    if (options.Help) {
        std::cout << SimUsage;
        return 0;
    }
    if (!ShotDirectoriesExist(options)) return BadArguments;
    OutputFiles outputs;
    if (!outputs.Open(options)) {
        outputs.Discard();
        return BadArguments;
    }

    HeadlessRun run({.Keys = options.Keys, .UntilMs = options.UntilMs, .Program = {.FirstLevel = options.Warp}});

    bool writeFailed = false;
    std::vector<bool> shotTaken(options.Shots.size(), false);
    for (std::size_t i = 0; i < options.Shots.size(); ++i) {
        const ShotRequest& shot = options.Shots[i];
        run.AtTime(shot.TimeMs, [&, i](const Frame& screen) {
            shotTaken[i] = true;
            if (!WriteShot(shot.File, screen)) {
                Complain("cannot write the shot " + shot.File);
                writeFailed = true;
            }
        });
    }
    if (!options.TracePath.empty()) {
        run.OnBallStep([&] { outputs.Trace() << BallTraceLine(run.Now(), Game) << '\n'; });
    }

    const RunOutcome outcome = run.Run();
    if (outcome.End == RunEnd::Failed) {
        Complain(EndLine(outcome));
        return OutputFailed;
    }

    if (!options.TracePath.empty()) writeFailed |= !outputs.Trace().flush();
    if (!options.SoundLogPath.empty()) writeFailed |= !(outputs.SoundLog() << run.SoundLogText()).flush();
    if (!options.TextLogPath.empty()) writeFailed |= !(outputs.TextLog() << run.TextLog()).flush();
    if (WavWriter* wav = outputs.Wav()) {
        run.RenderSound(SpeakerSampleRate, [&](std::span<const std::int16_t> part) { wav->Append(part); });
        writeFailed |= !wav->Close();
    }
    if (writeFailed) Complain("some output could not be written");
    for (std::size_t i = 0; i < options.Shots.size(); ++i) {
        if (!shotTaken[i]) {
            Complain("no shot " + options.Shots[i].File + ": the run ended before " +
                     std::to_string(options.Shots[i].TimeMs) + " ms");
        }
    }
    Complain(EndLine(outcome));
    if (writeFailed) return OutputFailed;
    // The program's own status when it ended; a run stopped from outside
    // (the time limit, the script run dry) is not a failure.
    return outcome.End == RunEnd::ProgramEnded ? outcome.Status : 0;
}
