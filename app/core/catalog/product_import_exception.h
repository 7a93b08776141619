#pragma once

#include <QString>

#include <exception>
#include <string>

namespace orvanta {

// The one failure of the product importers: a Persian message the import page
// shows unchanged. Whatever a user can meet (bad input, a missing product, a
// refused or unreadable answer, no connection) reaches the page as this.
class ProductImportException final : public std::exception
{
public:
    explicit ProductImportException(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toStdString())
    {
    }

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

} // namespace orvanta
