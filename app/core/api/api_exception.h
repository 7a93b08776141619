#pragma once

#include <QList>
#include <QString>

#include <exception>
#include <string>
#include <utility>

namespace orvanta {

// The one failure of backend calls: a message fit to show unchanged and the
// HTTP status (0 when no base answered).
class ApiException : public std::exception
{
public:
    // A refused field and the first reason given for it, in the body's order.
    using FieldError = std::pair<QString, QString>;

    ApiException(QString message, int statusCode, bool outcomeUnknown = false)
        : m_message(std::move(message))
        , m_statusCode(statusCode)
        , m_outcomeUnknown(outcomeUnknown)
        , m_what(m_message.toStdString())
    {
    }

    // A refusal of named fields (a 422's "errors"), the message being the first reason.
    static ApiException fieldErrors(QList<FieldError> errors, int statusCode = 422)
    {
        ApiException e(errors.isEmpty() ? QString() : errors.front().second, statusCode);
        e.m_fieldErrors = std::move(errors);
        return e;
    }

    const QString& message() const noexcept { return m_message; }
    int statusCode() const noexcept { return m_statusCode; }
    // A write that may have reached the backend before its connection broke:
    // whether it took effect is unknown, so what the page shows must be read again.
    bool outcomeUnknown() const noexcept { return m_outcomeUnknown; }
    const char* what() const noexcept override { return m_what.c_str(); }
    // The fields the backend refused, each with its first reason; empty for
    // a refusal of the whole request.
    const QList<FieldError>& fieldErrors() const noexcept { return m_fieldErrors; }
    void setFieldErrors(QList<FieldError> errors) { m_fieldErrors = std::move(errors); }
    // The refusal itself: the message without an account of what landed
    // before it (a step of a save), for a page that shows it beside the input.
    const QString& reason() const noexcept { return m_reason.isEmpty() ? m_message : m_reason; }
    void setReason(QString reason) { m_reason = std::move(reason); }

private:
    QString m_message;
    QString m_reason;
    int m_statusCode;
    bool m_outcomeUnknown;
    std::string m_what;
    QList<FieldError> m_fieldErrors;
};

} // namespace orvanta
