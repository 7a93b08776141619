#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace orvanta {

// The backend's code words as Persian or English labels, in the language of
// LocaleController::current() (Persian when none is registered). Codes match
// exactly and case-sensitively. No match: nothing gives "-", any other code
// (the empty text included) comes back unchanged; paymentMethod gives "—"
// for nothing and for the empty text. A null Json means nothing.
class AppLabels final
{
public:
    static QString orderChannel(const std::optional<QString>& code);
    static QString orderChannel(const Json& code);
    static QString orderChannel(const char* code);

    static QString orderStatus(const std::optional<QString>& code);
    static QString orderStatus(const Json& code);
    static QString orderStatus(const char* code);

    static QString syncStatus(const std::optional<QString>& code);
    static QString syncStatus(const Json& code);
    static QString syncStatus(const char* code);

    static QString productStatus(const std::optional<QString>& code);
    static QString productStatus(const Json& code);
    static QString productStatus(const char* code);

    static QString productType(const std::optional<QString>& code);
    static QString productType(const Json& code);
    static QString productType(const char* code);

    static QString paymentMethod(const std::optional<QString>& code);
    static QString paymentMethod(const Json& code);
    static QString paymentMethod(const char* code);

    static QString reservationStatus(const std::optional<QString>& code);
    static QString reservationStatus(const Json& code);
    static QString reservationStatus(const char* code);

    AppLabels() = delete;
};

} // namespace orvanta
