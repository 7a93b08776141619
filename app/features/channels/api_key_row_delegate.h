#pragma once

#include "core/widgets/record_row_delegate.h"

namespace orvanta::channels {

// A store API key: its name over its prefix and last use, and a delete
// button at the end (dimmed while the page is busy).
class ApiKeyRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiKeyRowDelegate)

public:
    using RecordRowDelegate::RecordRowDelegate;

    static QString subtitle(const Json& key);

    void setActionsEnabled(bool enabled) { m_actionsEnabled = enabled; }
    // Where a row's delete button is, for a row in rect.
    static QRect deleteRect(const QRect& rect, bool rightToLeft);

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;

private:
    bool m_actionsEnabled = true;
};

} // namespace orvanta::channels
