#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

namespace orvanta::support {

// The statuses of a ticket to the operator, in the order of the list's
// filter chips; "all" is the filter's value for no filter.
struct TicketStatus
{
    QString value;
    QString label;
};
const QList<TicketStatus>& ticketStatuses();

// The list's label of a status: the table's, the raw value when unknown, "—"
// when missing.
QString ticketStatusLabel(const Json& status);
// The detail page counts a missing status as "open".
QString ticketDetailStatusLabel(const Json& status);
// The ticket's number as the screen shows it after "#".
QString ticketNumberText(const Json& number);

} // namespace orvanta::support
