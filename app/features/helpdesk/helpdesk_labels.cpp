/*
 * Turns ticket and message JSON into the words, colours, icons and links a screen shows, and the
 * chosen filters into a query. The functions keep no state beyond constant lists built on first
 * use. Those lists serve two ends: their keys are the values found in tickets and sent in queries,
 * and their labels are what people read, so a changed key affects both. Missing values get a
 * fallback text in most labels, while unknown statuses and channels are shown raw.
 */
#include "features/helpdesk/helpdesk_labels.h"

#include "core/l10n/app_formatters.h"

namespace orvanta::helpdesk {

// The list is built once and lives until the program ends, so callers may keep the reference.
const QList<Choice>& assigneeFilters()
{
    static const QList<Choice> list{
        {QStringLiteral("all"), QStringLiteral("همه مسئولان"), {}},
        {QStringLiteral("me"), QStringLiteral("تیکت‌های من"), {}},
        {QStringLiteral("unassigned"), QStringLiteral("بدون مسئول"), {}},
    };
    return list;
}

// Serves as the filter choices and as the label table for statusLabel. "all" is a filter, not a
// status, and that function has to skip it.
const QList<Choice>& statusFilters()
{
    static const QList<Choice> list{
        {QStringLiteral("all"), QStringLiteral("همه وضعیت‌ها"), {}},
        {QStringLiteral("open"), QStringLiteral("باز"), {}},
        {QStringLiteral("in_progress"), QStringLiteral("در حال بررسی"), {}},
        {QStringLiteral("waiting_customer"), QStringLiteral("در انتظار مشتری"), {}},
        {QStringLiteral("closed"), QStringLiteral("بسته"), {}},
    };
    return list;
}

// The order matters: channelIcon falls back to the first entry, so the list must not be empty.
const QList<Choice>& channels()
{
    static const QList<Choice> list{
        {QStringLiteral("telegram"), QStringLiteral("تلگرام"), QStringLiteral("send")},
        {QStringLiteral("bale"), QStringLiteral("بله"), QStringLiteral("chat_bubble")},
        {QStringLiteral("instagram"), QStringLiteral("اینستاگرام"), QStringLiteral("photo_camera")},
    };
    return list;
}

QColor statusColor(const QString& status)
{
    if (status == QLatin1String("open"))
        return QColor(0x2E, 0x7D, 0x32);
    if (status == QLatin1String("in_progress"))
        return QColor(0x15, 0x65, 0xC0);
    if (status == QLatin1String("waiting_customer"))
        return QColor(0xEF, 0x6C, 0x00);
    return QColor(0x75, 0x75, 0x75);
}

QString statusLabel(const Json& status)
{
    if (status.is_null())
        return QStringLiteral("—");
    const QString value = json::text(status);
    for (const Choice& s : statusFilters()) {
        // A ticket whose status is literally "all" shows that raw word, not the filter's "every
        // status" label.
        if (s.key == value && value != QLatin1String("all"))
            return s.label;
    }
    return value;
}

QString detailStatus(const Json& ticket)
{
    // Only a null status becomes "open"; an unknown one passes through as it is. statusLabel
    // treats the same gap differently and shows a dash.
    const Json& status = json::field(ticket, "status");
    return status.is_null() ? QStringLiteral("open") : json::text(status);
}

QString channelLabel(const Json& channel)
{
    if (channel.is_null())
        return QStringLiteral("—");
    const QString value = json::text(channel);
    for (const Choice& c : channels()) {
        if (c.key == value)
            return c.label;
    }
    return value;
}

QString channelIcon(const Json& channel)
{
    const QString value = json::text(channel);
    for (const Choice& c : channels()) {
        if (c.key == value)
            return c.icon;
    }
    // A channel that matches no key still gets an icon, the one of the first channel, though
    // channelLabel shows its raw name.
    return channels().front().icon;
}

// Status "open", channel "all", assignee "me" and search " ۱۲ " give status=open, assignee=me,
// q=12, in that order.
Query ticketQuery(const QString& status, const QString& channel, const QString& assignee, const QString& appliedSearch)
{
    Query query;
    const QString all = QStringLiteral("all");
    if (status != all)
        query.append({QStringLiteral("status"), status});
    if (channel != all)
        query.append({QStringLiteral("channel"), channel});
    if (assignee != all)
        query.append({QStringLiteral("assignee"), assignee});
    // Typed Persian or Arabic digits go out as ASCII, as the numbers are stored.
    const QString q = AppFormatters::toEnDigits(appliedSearch.trimmed());
    // Tested after trimming, so a search of spaces alone adds no parameter.
    if (!q.isEmpty())
        query.append({QStringLiteral("q"), q});
    return query;
}

QString numberText(const Json& ticket)
{
    return json::text(ticket, "number");
}

QString shownNumber(const Json& ticket)
{
    const QString number = numberText(ticket);
    // For display only; a query or a title built from numberText keeps the number as it came.
    return AppFormatters::isFa() ? AppFormatters::toFaDigits(number) : number;
}

QString subjectText(const Json& ticket)
{
    const QString subject = json::text(ticket, "subject");
    return subject.isEmpty() ? QStringLiteral("بدون موضوع") : subject;
}

QString customerPhone(const Json& ticket)
{
    return json::text(json::field(ticket, "customer"), "phone");
}

QString customerName(const Json& ticket)
{
    const QString name = json::text(json::field(ticket, "customer"), "name");
    if (!name.isEmpty())
        return name;
    // With neither name nor phone the result is empty, so the caller can tell an unknown customer;
    // customerLine puts words there instead.
    return customerPhone(ticket).isEmpty() ? QString() : QStringLiteral("مشتری");
}

// The phone is wrapped as left-to-right text so that its digits and a leading plus keep their
// order inside a Persian line.
QString customerLine(const Json& ticket)
{
    const QString name = json::text(json::field(ticket, "customer"), "name");
    const QString phone = customerPhone(ticket);
    if (!name.isEmpty() && !phone.isEmpty())
        return name + QStringLiteral(" (") + AppFormatters::leftToRight(phone) + QStringLiteral(")");
    if (!name.isEmpty())
        return name;
    if (!phone.isEmpty())
        return AppFormatters::leftToRight(phone);
    return QStringLiteral("مشتری ناشناس");
}

QString ticketTime(const Json& ticket)
{
    const Json& last = json::field(ticket, "last_message_at");
    // An empty string counts as missing, like null, and falls back to the creation time.
    const Json& when = last.is_null() || json::text(last).isEmpty() ? json::field(ticket, "created_at") : last;
    return AppFormatters::jalaliFromIso(when, true);
}

MessageKind messageKind(const Json& message)
{
    const QString author = json::text(message, "author_type");
    // Either mark is enough, and it is tested before the author: an internal message written by
    // "staff" is a note, not a reply.
    if (json::text(message, "direction") == QLatin1String("internal") || author == QLatin1String("staff_note"))
        return MessageKind::note;
    // Any other author type, a missing one included, counts as the customer.
    return author == QLatin1String("staff") ? MessageKind::staff : MessageKind::customer;
}

QString messageCaption(const Json& message, const Json& ticket)
{
    const QString user = json::text(message, "user_name");
    switch (messageKind(message)) {
    case MessageKind::note:
        return QStringLiteral("یادداشت داخلی همکاران (") + (user.isEmpty() ? QStringLiteral("همکار") : user) + QStringLiteral(")");
    case MessageKind::staff:
        return user.isEmpty() ? QStringLiteral("پشتیبانی") : user;
    case MessageKind::customer:
        break;
    }
    // Reads the name directly because customerName can be empty; a caption needs some word even
    // when the phone is unknown too.
    const QString name = json::text(json::field(ticket, "customer"), "name");
    return name.isEmpty() ? QStringLiteral("مشتری") : name;
}

std::optional<QUrl> telUrl(const QString& phone)
{
    // Digits are made ASCII first, since the loop keeps only 0 to 9 and would drop Persian ones.
    // "+98 912-۳۴" becomes "tel:+9891234".
    const QString ascii = AppFormatters::toEnDigits(phone.trimmed());
    QString digits;
    for (const QChar c : ascii) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // The plus counts only as the very first character after trimming; one further in is dropped
    // with the other signs.
    const bool plus = ascii.startsWith(QLatin1Char('+'));
    return QUrl(QStringLiteral("tel:") + (plus ? QStringLiteral("+") : QString()) + digits);
}

QString withAnswer(const QString& typed, const QString& answer)
{
    // With nothing typed the answer stands alone, without blank lines before it.
    return typed.isEmpty() ? answer : typed + QStringLiteral("\n\n") + answer;
}

QString taskTitle(const Json& ticket, qint64 id)
{
    // A ticket with no number and id 15 is titled with "#15".
    const QString number = numberText(ticket);
    return QStringLiteral("پیگیری تیکت #") + (number.isEmpty() ? QString::number(id) : number);
}

} // namespace orvanta::helpdesk
