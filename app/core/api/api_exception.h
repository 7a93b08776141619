#pragma once

#include <QString>

#include <exception>
#include <string>

namespace orvanta {

// The one failure of backend calls: a message fit to show unchanged and the
// HTTP status (0 when no base answered).
class ApiException : public std::exception
{
public:
    ApiException(QString message, int statusCode, bool outcomeUnknown = false)
        : m_message(std::move(message))
        , m_statusCode(statusCode)
        , m_outcomeUnknown(outcomeUnknown)
        , m_what(m_message.toStdString())
    {
    }

    const QString& message() const noexcept { return m_message; }
    int statusCode() const noexcept { return m_statusCode; }
    // A write that may have reached the backend before its connection broke:
    // whether it took effect is unknown, so what the page shows must be read again.
    bool outcomeUnknown() const noexcept { return m_outcomeUnknown; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    int m_statusCode;
    bool m_outcomeUnknown;
    std::string m_what;
};

} // namespace orvanta
