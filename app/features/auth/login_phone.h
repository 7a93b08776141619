#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace orvanta::auth {

// The rules of the sign-in page's two fields, apart from any widget.
struct LoginPhone
{
    // What a field keeps of an edit: Persian and Arabic-Indic digits become
    // ASCII, only digits stay (and, with allowPlus, a "+" that starts the
    // text), cut to maxLength.
    static QString filterDigits(const QString& text, bool allowPlus, int maxLength);

    // The number as sent: ASCII digits only; "00" dropped once; "98" plus 10
    // digits and a bare "9" plus 9 digits become the 11-digit "09…" form.
    static QString normalize(const QString& text);

    // A mobile number "09" plus 9 digits; in test mode an international
    // number of 8 to 15 digits without a leading zero as well.
    static bool isValid(const QString& normalized, bool sandbox);

    // The code as sent: ASCII digits only.
    static QString normalizeCode(const QString& text);

    // First four characters, "***", then from the eighth on; shorter texts as they are.
    static QString mask(const QString& phone);

    LoginPhone() = delete;
};

// The one-time-code configuration as the sign-in page reads it.
struct OtpConfig
{
    bool sandbox = false;
    std::optional<QString> sandboxCode;
    // Empty: the default title.
    QString termsTitle;
    QString termsContent;
    QString termsVersion = QStringLiteral("1");
    bool termsRequired = true;

    // Reads "sandbox", "sandbox_code" and "legal" over the given start values.
    // A "legal" that is neither an object nor missing or null throws
    // std::invalid_argument (the page then keeps its start values).
    static OtpConfig read(const Json& answer);
    static OtpConfig read(const Json& answer, OtpConfig start);
};

} // namespace orvanta::auth
