#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWindow;

namespace dendrix::ui {

/// Tells the first press of a key from the presses that holding it down repeats, whatever
/// the window system reports. Repeats may come as presses alone or as release-and-press
/// pairs (often with equal timestamps), and are not always flagged as auto-repeat; a press
/// counts as new only after a release that no press follows at once.
class HeldKey : public QObject {
public:
    explicit HeldKey(int key, QObject* parent = nullptr);

    /// Watches the key events of `window` as the window system delivers them.
    void watch(QWindow* window);

    /// Whether `press` (a press of the key) starts a new physical press. A press that did not
    /// come through the watched window counts as new unless it is flagged as a repeat.
    bool isFreshPress(const QKeyEvent* press) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void classify(const QKeyEvent* event);

    int key_;
    QPointer<QWindow> window_;
    const QKeyEvent* current_ = nullptr;  // the press being delivered, once classified
    bool currentFresh_ = true;
    bool down_ = false;
    bool released_ = false;
    unsigned long releaseTimestamp_ = 0;
    QElapsedTimer sinceRelease_;
    QElapsedTimer sincePress_;
};

}  // namespace dendrix::ui
