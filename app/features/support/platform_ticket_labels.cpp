/*
 * Turns a ticket's raw status and number into the text the screens show, with one static table
 * behind both the label lookup and the filter choices.
 */
#include "features/support/platform_ticket_labels.h"

#include "core/l10n/app_formatters.h"

namespace orvanta::support {

// The order matters beyond display: the tickets page pairs its chips with these entries by index.
const QList<TicketStatus>& ticketStatuses()
{
    static const QList<TicketStatus> statuses{
        {QStringLiteral("all"), QStringLiteral("همه")},
        {QStringLiteral("open"), QStringLiteral("باز")},
        {QStringLiteral("in_progress"), QStringLiteral("در حال بررسی")},
        {QStringLiteral("waiting_merchant"), QStringLiteral("در انتظار شما")},
        {QStringLiteral("closed"), QStringLiteral("بسته")},
    };
    return statuses;
}

QString ticketStatusLabel(const Json& status)
{
    if (status.is_null())
        return QStringLiteral("—");
    const QString value = json::text(status);
    // "all" is skipped because it is a filter choice, so a ticket that carried it would show the
    // raw word.
    for (const TicketStatus& s : ticketStatuses()) {
        if (s.value == value && value != QLatin1String("all"))
            return s.label;
    }
    return value;
}

QString ticketDetailStatusLabel(const Json& status)
{
    return ticketStatusLabel(status.is_null() ? Json("open") : status);
}

QString ticketNumberText(const Json& number)
{
    // A whole number 12 becomes "12", then "۱۲" when the app runs in Persian.
    const std::optional<qint64> whole = json::integer(number);
    const QString text = whole ? QString::number(*whole) : json::text(number);
    return AppFormatters::isFa() ? AppFormatters::toFaDigits(text) : text;
}

} // namespace orvanta::support
