#pragma once

#include "byte_text.h"
#include "prompts.h"

#include <exception>
#include <utility>

class QWidget;

namespace dendrix::ui {

/// The boundary between an event handler and Qt's event loop: runs `handler`, and when it
/// throws, shows the error box with the exception's text and abandons the handler, so that
/// no exception ever crosses the event loop. Returns false when the handler failed.
template <class Handler>
bool RunGuarded(Prompts& prompts, QWidget* parent, Handler&& handler) noexcept
{
    QString text;
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& e) {
        text = ToQt(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    try {
        prompts.error(parent, text);
    } catch (...) {
        // Nothing is left to report a failing error box with.
    }
    return false;
}

}  // namespace dendrix::ui
