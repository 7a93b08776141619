#pragma once

#include <QCoroTask>
#include <QUrl>

#include <functional>

namespace orvanta {

// Opens a link in the user's browser or in the application the system assigns
// to its scheme. Only http, https, tel and tg are ever opened; every failure
// (including a refused scheme) is false, never an exception.
QCoro::Task<bool> openExternalUrl(QUrl url);

// The last fallback: hands the URL to the operating system's handler.
QCoro::Task<bool> openWithOs(QUrl url);

// Whether a URL's scheme may leave the app (case-insensitive).
bool isOpenableUrlScheme(const QUrl& url);

// Replaces the operating-system step; an empty function restores the real one.
void setOsUrlOpenerForTesting(std::function<bool(const QUrl&)> opener);

} // namespace orvanta
