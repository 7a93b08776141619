#pragma once

#include "core/api/api_client.h"
#include "core/json.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvanta::helpdesk {

// The help desk's own words for tickets and their messages: filters, labels,
// colours and the small rules the list, the ticket and the FAQ share.
struct Choice
{
    QString key;
    QString label;
    QString icon; // channels only
};

// "all", "me", "unassigned".
const QList<Choice>& assigneeFilters();
// "all" first, then the four statuses in their display order.
const QList<Choice>& statusFilters();
// "telegram", "bale", "instagram".
const QList<Choice>& channels();

// The status's colour; grey for closed and anything unknown.
QColor statusColor(const QString& status);
// The label of a status; its raw value when unknown, "—" when missing.
QString statusLabel(const Json& status);
// A ticket's status as its page shows it: a missing one counts as open.
QString detailStatus(const Json& ticket);

// The channel's label (raw when unknown, "—" when missing) and icon.
QString channelLabel(const Json& channel);
QString channelIcon(const Json& channel);

// The list's query: keys in a fixed order, an "all" filter and a blank search left out.
Query ticketQuery(const QString& status, const QString& channel, const QString& assignee, const QString& appliedSearch);

QString numberText(const Json& ticket);
// The number as a screen shows it (Persian digits on a Persian screen).
QString shownNumber(const Json& ticket);
QString subjectText(const Json& ticket);
// "name (phone)", either alone, or "مشتری ناشناس".
QString customerLine(const Json& ticket);
// The customer's name, "مشتری" when only the phone is known… or none.
QString customerName(const Json& ticket);
QString customerPhone(const Json& ticket);
// Last activity, else the creation time, as a Jalali date and time.
QString ticketTime(const Json& ticket);

enum class MessageKind { customer, staff, note };
MessageKind messageKind(const Json& message);
QString messageCaption(const Json& message, const Json& ticket);

// A "tel:" address of the phone's digits (made ASCII) with a leading "+"
// kept; none when the phone has no digit.
std::optional<QUrl> telUrl(const QString& phone);
// A ready answer put after what was typed, one empty line between.
QString withAnswer(const QString& typed, const QString& answer);
// "پیگیری تیکت #" and the number, or the page's id when the ticket has none.
QString taskTitle(const Json& ticket, qint64 id);

} // namespace orvanta::helpdesk
