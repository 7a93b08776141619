#pragma once

#include "core/widgets/record_row_delegate.h"

namespace orvanta::engage {

// One form submission: the form and date, the customer, and the answers.
class SubmissionRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
public:
    explicit SubmissionRowDelegate(QObject* parent = nullptr);
    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state, const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
    // The lines a row shows.
    static QString dateOf(const Json& record);
    static QString answersLine(const Json& record);
};

} // namespace orvanta::engage
