#pragma once

#include <QString>
#include <functional>

/**
 * Runs a command or event handler so that no exception crosses Qt's event loop: EAbort is
 * swallowed, any other exception is shown through the error reporter. Returns false when
 * the handler ended by an exception.
 */
bool RunGuarded(const std::function<void()>& handler);

/**
 * Shows the message of an exception that left a handler. The default shows a critical message
 * box captioned "エラー"; an empty reporter brings the default back.
 */
using ErrorReporter = std::function<void(const QString& message)>;
void SetErrorReporter(ErrorReporter reporter);
