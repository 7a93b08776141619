#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

namespace orvanta {

// What the widgets and the features use of the engine: the host's plugins (file
// selector, printing, …), each a named channel. This header names no engine
// type, so nothing above the core compiles against an engine header.

// Whether the app runs on an engine; without one (tools, most tests) no plugin answers.
bool platformAvailable();

// Calls a method of the plugin on a channel and completes with its result.
// Throws the plugin's failure (pluginFailureMessage reads it), also when no
// engine runs or nothing handles the channel.
QCoro::Task<QVariant> callPlugin(QString channel, QString method, QVariant arguments = {});

// The message of a plugin's failure, in the plugin's words; none when the
// exception did not come from a plugin.
std::optional<QString> pluginFailureMessage(const std::exception& error);

// The code of a plugin's failure (it names the kind: "no-device" …); none when
// the exception did not come from a plugin.
std::optional<QString> pluginFailureCode(const std::exception& error);

} // namespace orvanta
