#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>

namespace orvanta::host {

// UTF-16 arguments as UTF-8. An argument that is not well-formed UTF-16 (an
// unpaired surrogate) becomes an empty text in its place instead of being patched.
QList<QByteArray> utf16ArgumentsToUtf8(const QList<std::u16string>& arguments);

// A link the app takes from outside: an "orvanta:" URL or a route starting
// with "/" (white space around it aside). The launch and a link handed over
// while running pass the same test.
bool isAppLink(const QString& text);

// The link the program was started for: the first argument that is an app
// link; empty when there is none.
QString launchLink(const QList<QByteArray>& arguments);

} // namespace orvanta::host
