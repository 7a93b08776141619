#pragma once

#include "core/widgets/record_row_delegate.h"

namespace orvanta::channels {

// What a sync-log row says, in the words and digits of the screen.
struct SyncLogTexts
{
    QString title;  // "موفق — وردپرس"
    QString counts; // "جدید: ۳، به‌روز: ۱۲، غیرفعال: ۰"
    QString when;   // the finish (else the start), Jalali with the time
};
SyncLogTexts syncLogTexts(const Json& log);

// A run of the sync log: its status and channel, its counts, its time.
class SyncLogRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncLogRowDelegate)

public:
    using RecordRowDelegate::RecordRowDelegate;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
};

} // namespace orvanta::channels
