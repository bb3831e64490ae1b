// SPDX-License-Identifier: MIT
#pragma once
// The rules of time that every host keeps, whatever its clock: the window's
// is the steady clock, the page's is its own clock with hidden time left
// out, the headless host's is virtual. The host hands in its clock's time
// (in ms) at each call; the timeline says how long to wait, what the game's
// virtual time is, where a key may reach the game, and when a tone change
// sounds.
//
// The game's virtual time is the sum of its delays and of the time it
// waited for keys. Keys reach the game only at the end of a delay of some
// time, in a wait for a key, and at the PollsBeforeWaitingForKey-th empty
// poll of a loop without delays; each is stamped with the virtual time at
// which the game could first read it. So a recording made by any host
// replays in any other as the same game.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/key_script.h"
#include "machine/keys.h"
#include "machine/machine.h"

// A program that polls this often in a row with no Delay between is waiting
// for a key: the host lets time pass then, as in ReadKey. Every host counts
// the same, so that a key comes to a polling loop at the same poll in the
// window as in a replay of it.
constexpr int PollsBeforeWaitingForKey = 1000;

// A loop that polls without delays is waiting for a key at its
// PollsBeforeWaitingForKey-th empty poll in a row: one count for every host.
class EmptyPolls {
public:
    // A poll found no key; true at the N-th in a row, and the count starts
    // again.
    bool Count();
    // A key came, or a delay or a wait for a key.
    void Reset() { count_ = 0; }

private:
    int count_ = 0;
};

class GameTimeline {
public:
    // Behind the chain of delays by more than this (the machine was
    // suspended or very busy), the chain starts afresh instead of rushing
    // to catch up.
    static constexpr double MaxBehindMs = 250.0;
    // A tone change is stamped at most this long before it is made: a game
    // that drew for longer after its last delay makes its sound now.
    static constexpr int MaxToneStampAgeMs = 10;

    // `minWaitMs`: a host whose waits cannot be short (a page's timers)
    // does not wait while the game is ahead by less; the delays after it
    // make up for it.
    explicit GameTimeline(double minWaitMs = 0.0) : minWaitMs_(minWaitMs) {}

    // A Delay of `ms` begins at `now`: how long to wait, 0 when the game is
    // behind its chain of delays or ahead by less than the least wait.
    // Each delay ends where the one before it should have ended, so the
    // lateness of waking up never adds up.
    double BeginDelay(double now, unsigned ms);
    // Where the chain of delays has got to, on the host's clock.
    double Deadline() const { return deadline_; }
    // A pause held the game for `ms` of the host's clock: the chain of
    // delays moves on by as much (the game's virtual time does not).
    void HeldOnHostClock(double ms) { deadline_ += ms; }
    // The delay of `ms` ended. True when keys may reach the game now: a
    // delay of no time is no new moment.
    bool EndDelay(unsigned ms);

    // A wait for a key begins: it is no part of a chain of delays.
    void BeginKeyWait();
    // A key ended the wait after `waitedMs` of the host's clock (pauses
    // left out): whole milliseconds, as a key script has them, and at least
    // one, since the key came after the wait began.
    void EndKeyWait(double waitedMs);
    // A wait for a scheduled key ends at its time.
    void WaitedUntil(std::uint64_t virtualMs);
    // A scheduled pause of `ms` held the game: its virtual time runs on by
    // as much (the host's clock moved on by itself).
    void HeldOnVirtualClock(std::uint64_t ms) { now_ += ms; }

    // A poll found no key. True at the PollsBeforeWaitingForKey-th in a
    // row: the game is waiting for a key, and the host lets time pass.
    bool EmptyPoll() { return emptyPolls_.Count(); }
    // A key came: the count starts again, as at a delay or a key wait.
    void ResetPolls() { emptyPolls_.Reset(); }

    // The moment of the host's clock that a tone change made at `now`
    // belongs to: where the chain of delays has got to, so that a wait
    // that ended late or a hair early does not move the sound.
    // Sound(f); Delay(3); NoSound() is 3 ms of sound, every time. Outside a
    // chain (at the start, after a wait for a key) the change begins one at
    // its own moment: a note that the game draws after starting is not
    // lengthened by the drawing.
    double StampTone(double now);

    // The game's virtual time.
    std::uint64_t Now() const { return now_; }

    // Puts `keys` into the machine's buffer (a full buffer drops them, as
    // the PC's did), and, when recording, keeps them at the virtual time:
    // all that was offered, so that a replay drops the same. A recording
    // keeps at most MaxScriptKeys, all that a key file may hold, so that
    // every reader takes what it writes; it stops there, and says so.
    void DeliverKeys(Machine& machine, std::span<const KeyStroke> keys);
    void Record(bool record) { record_ = record; }
    const std::vector<ScheduledKey>& Recording() const { return recording_; }
    // How many more keys the recording takes; 0 once it is full.
    std::size_t RecordingRoom() const { return MaxScriptKeys - recording_.size(); }
    // Keys came after the recording had stopped at its bound.
    bool RecordingFull() const { return recordingFull_; }

private:
    double minWaitMs_;
    double deadline_ = 0.0;  // where the chain of delays has got to
    bool paced_ = false;     // the last wait was a delay
    EmptyPolls emptyPolls_;
    std::uint64_t now_ = 0;
    bool record_ = false;
    bool recordingFull_ = false;
    std::vector<ScheduledKey> recording_;
};

// The keys of a script or a replay, in time order: those with the same time
// in the order given.
class KeySchedule {
public:
    KeySchedule() = default;
    explicit KeySchedule(std::span<const ScheduledKey> keys) { Add(keys); }

    void Add(std::span<const ScheduledKey> keys);
    bool Done() const { return next_ == keys_.size(); }
    // The next key; only when not Done.
    const ScheduledKey& Next() const { return keys_[next_]; }
    // Takes the next key when it is due by `ms`.
    const ScheduledKey* TakeDue(std::uint64_t ms);
    // Puts the keys due by the game's time `now()` into the machine's
    // buffer in their order (a full buffer drops them); a pause among them
    // calls `pause(itsTime)`, which holds the game (see TakePauseEnd) and
    // moves the game's time on, so that the keys due by then follow.
    template <typename Now, typename Pause>
    void DeliverDue(Machine& machine, Now&& now, Pause&& pause) {
        while (const ScheduledKey* due = TakeDue(now())) {
            // A copy: the pause may add keys and move them.
            const ScheduledKey key = *due;
            if (key.Pause) {
                pause(key.TimeMs);
            } else {
                DeliverKey(machine, key.Key);
            }
        }
    }
    // The first pending pause at or before `ms`, if any.
    const ScheduledKey* PauseBy(std::uint64_t ms) const;
    // The pause just taken holds the game until the next key that is no
    // pause (pause again while paused changes nothing): that key ends it,
    // is taken here and is not given to the game. Null when no key is left.
    const ScheduledKey* TakePauseEnd();
    // Only the pause's end, not taken: for a host that stops before it.
    const ScheduledKey* PeekPauseEnd();
    void TakeNext() { ++next_; }

private:
    std::vector<ScheduledKey> keys_;
    std::size_t next_ = 0;
};

// The pause: from a pause to the next key the game stands still, the
// speaker is silent meanwhile, and the tone that sounded comes back with
// the game. `silence` and `restore` are called only when a tone sounded;
// `hold` lets the pause pass (it may stop the run instead).
template <typename Tone, typename Hold>
void HoldPaused(const SpeakerState& sounding, Tone&& tone, Hold&& hold) {
    const bool silenced = sounding != SpeakerState{};
    if (silenced) tone(SpeakerState{});
    hold();
    if (silenced) tone(sounding);
}

// A recording as a key file (see KeyFileText): `where` names where the game
// was played, `pack` the level pack when it was not the ten built-in
// levels, and the last line when the session ended.
std::string RecordingText(std::string_view where, std::span<const ScheduledKey> keys, std::uint64_t endedAtMs,
                          const std::optional<RecordedPack>& pack = std::nullopt);
