#pragma once

#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace orvanta::engage {

// One form submission as a card: the form and the date, the customer, and
// every answer in a chip of its own. Chips wrap to the width and an answer
// longer than a line wraps inside its chip, so the card grows until every
// answer is shown whole (a phone number or an address is read here, not
// only in the CSV).
class SubmissionRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubmissionRowDelegate)

public:
    // An answer's chip: its text, where it is painted, and the text of each
    // of its lines as painted.
    struct Chip
    {
        QString text;
        QRect box;
        QStringList lines;
    };
    struct Card
    {
        QRect title, date, customer;
        QList<Chip> chips;
        int height = 0;
    };

    explicit SubmissionRowDelegate(QObject* parent = nullptr);
    ~SubmissionRowDelegate() override;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state, const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    // Where each part of a record's card is painted in rect.
    Card layout(const Json& record, const QRect& rect, bool rightToLeft) const;

    static QString dateOf(const Json& record);
    // "Customer: " and the customer's name; empty without a name.
    static QString customerText(const Json& record);
    // One chip's text per answer, in the record's order.
    static QStringList answerTexts(const Json& record);
    // What a chip says for an answer.
    static QString answerText(const QString& label, const QString& value);

private:
    struct Fonts
    {
        QFont title, body, small, chip;
        int titleHeight = 0;
    };
    static Fonts makeFonts(const AppTextStyles& text);
    const Fonts& fonts() const { return m_fonts.of(this); }

    row_paint::FontCache<Fonts> m_fonts{&makeFonts};
};

} // namespace orvanta::engage
