// SPDX-License-Identifier: MIT
#pragma once
// When the window shows a picture: at most about 60 a second, on a steady
// grid while the game's pictures stream; the game's next changes after a
// key at once, so that what the key did is on the screen a few
// milliseconds after the game drew it; and the text cursor's blink. Only
// times go in and out, so it is tested on a clock of the test's own.

#include <chrono>

#include "hosts/common/cursor_blink.h"

class PresentationClock {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // At most about 60 pictures a second: more would only cost time.
    static constexpr Clock::duration PicturePeriod = std::chrono::microseconds(16667);
    // The game's next changes after a key (two: the first may have been
    // drawn before the key was read) are shown at once, this far apart.
    static constexpr int HurriedPictures = 2;
    static constexpr Clock::duration HurryGap = std::chrono::milliseconds(6);
    static constexpr Clock::duration BlinkHalfPeriod = CursorBlinkHalfPeriod;

    explicit PresentationClock(TimePoint started) : started_(started) {}

    // A key was pressed: the game's next changes are hurried. While
    // Hurrying, the game must wake the window at its next change.
    void KeyPressed() { hurriedLeft_ = HurriedPictures; }
    bool Hurrying() const { return hurriedLeft_ > 0; }
    // The game woke the window with a change.
    void GameChanged();
    // The window looked at the game's frame and found news or not.
    void Looked(bool news) { gameHasNews_ = news; }

    // A change after a key is waiting and the gap since the last picture
    // has passed.
    bool Hurry(TimePoint now) const { return changeAfterKey_ && now >= lastShown_ + HurryGap; }
    // A picture is due on the grid (or none was shown yet).
    bool Due(TimePoint now) const { return !shownOnce_ || now >= lastOnGrid_ + PicturePeriod; }
    // The game's frame is looked at only when a picture could be shown; in
    // between, the game draws on undisturbed.
    bool TimeToLook(TimePoint now) const { return Due(now) || Hurry(now); }
    // A picture was shown at `now` (`hurry`: as a hurried one).
    void Shown(TimePoint now, bool hurry);

    bool CursorOn(TimePoint now) const { return ((now - started_) / BlinkHalfPeriod) % 2 == 0; }
    // When to look again: the next picture's time while there is something
    // to show (`pictureWaiting`), the next hurried one, the cursor's next
    // blink (`blinking`), and never later than `longest` from now.
    TimePoint NextShowing(TimePoint now, bool pictureWaiting, bool blinking, Clock::duration longest) const;

private:
    TimePoint started_;
    TimePoint lastOnGrid_{};     // the grid's time of the last picture shown when due
    TimePoint lastShown_{};      // when the last picture was shown
    bool shownOnce_ = false;
    bool gameHasNews_ = false;   // the game's frame changed at the last look or wake
    int hurriedLeft_ = 0;        // pictures still to hurry for a key
    bool changeAfterKey_ = false;  // the game changed the screen since a key
};
