#include "held_key.h"

#include <QKeyEvent>
#include <QWindow>

namespace dendrix::ui {

namespace {

// A repeat's release and press arrive together; a person lifting and pressing again takes
// far longer than this.
constexpr qint64 kPairGapMs = 10;
// Repeats follow each other faster than this (the delay before the first repeat included);
// a press after a longer pause follows a release that went to another window, such as a
// question box that the first press opened.
constexpr qint64 kRepeatPauseMs = 1000;

}  // namespace

HeldKey::HeldKey(int key, QObject* parent) : QObject(parent), key_(key) {}

void HeldKey::watch(QWindow* window)
{
    if (window_ == window) return;
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (window_) window_->installEventFilter(this);
}

bool HeldKey::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == key_) classify(key);
    }
    return false;
}

void HeldKey::classify(const QKeyEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        // A release flagged as a repeat is half of a pair: the key is still down.
        if (event->isAutoRepeat()) return;
        down_ = false;
        released_ = true;
        releaseTimestamp_ = event->timestamp();
        sinceRelease_.start();
        return;
    }
    bool fresh = !event->isAutoRepeat();
    if (fresh && down_ && sincePress_.isValid() && sincePress_.elapsed() < kRepeatPauseMs) fresh = false;
    if (fresh && released_) {
        const bool sameTime = event->timestamp() != 0 && event->timestamp() == releaseTimestamp_;
        if (sameTime || sinceRelease_.elapsed() < kPairGapMs) fresh = false;
    }
    down_ = true;
    released_ = false;
    sincePress_.start();
    current_ = event;
    currentFresh_ = fresh;
}

bool HeldKey::isFreshPress(const QKeyEvent* press) const
{
    if (press == current_) return currentFresh_;
    return !press->isAutoRepeat();
}

}  // namespace dendrix::ui
