#include "features/engage/submission_row_delegate.h"

#include "core/l10n/app_formatters.h"
#include "features/engage/engage_models.h"
#include "features/engage/engage_widgets.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace orvanta::engage {

SubmissionRowDelegate::SubmissionRowDelegate(QObject* parent)
    : RecordRowDelegate(parent)
{
    setRowGap(8);
}

int SubmissionRowDelegate::rowHeight(const Json&, int) const
{
    return 84;
}

QString SubmissionRowDelegate::dateOf(const Json& record)
{
    if (json::field(record, "created_at").is_null())
        return {};
    // The day in the screen's calendar; text that is no date shows as it came.
    return AppFormatters::dateFromIso(json::text(record, "created_at"));
}

QString SubmissionRowDelegate::answersLine(const Json& record)
{
    QStringList parts;
    const Json& answers = json::field(record, "answers");
    if (answers.is_object())
        for (const auto& [key, answer] : answers.items())
            if (answer.is_object())
                parts << json::text(answer, "label") + QStringLiteral(": ") + AppFormatters::isolated(json::text(answer, "value").simplified());
    return parts.join(QStringLiteral("   |   "));
}

void SubmissionRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state, const QWidget* view) const
{
    const QPalette palette = view->palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(palette.color(QPalette::Mid));
    painter->setBrush(state.hovered ? palette.color(QPalette::AlternateBase) : palette.color(QPalette::Base));
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QRect inner = rect.adjusted(12, 8, -12, -8);
    const int line = inner.height() / 3;
    // Absolute: the painter already reads right to left on a Persian screen
    // and would flip a plain AlignRight back to the left edge.
    const Qt::Alignment lead = Qt::AlignVCenter | Qt::AlignAbsolute | (state.rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment trail = Qt::AlignVCenter | Qt::AlignAbsolute | (state.rightToLeft ? Qt::AlignLeft : Qt::AlignRight);
    QFont bold = view->font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    const QString date = dateOf(record);
    const QFontMetrics metrics(bold);
    QRect first(inner.left(), inner.top(), inner.width(), line);
    painter->drawText(first, lead, metrics.elidedText(submissionTitle(record, AppFormatters::isFa()), Qt::ElideRight, inner.width() * 2 / 3));
    painter->setFont(view->font());
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(first, trail, date);
    const QFontMetrics plain(view->font());
    const QString customer = json::text(record, "customer_name");
    if (!customer.isEmpty()) {
        painter->setPen(palette.color(QPalette::Link));
        painter->drawText(QRect(inner.left(), inner.top() + line, inner.width(), line), lead,
                          plain.elidedText(tr2(u"مشتری: ", u"Customer: ") + customer.simplified(), Qt::ElideRight, inner.width()));
    }
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(inner.left(), inner.top() + 2 * line, inner.width(), line), lead,
                      plain.elidedText(answersLine(record), Qt::ElideRight, inner.width()));
    painter->restore();
}

QString SubmissionRowDelegate::accessibleText(const Json& record) const
{
    return submissionTitle(record, AppFormatters::isFa()) + QStringLiteral(", ") + json::text(record, "customer_name") + QStringLiteral(", ")
        + answersLine(record);
}

} // namespace orvanta::engage
