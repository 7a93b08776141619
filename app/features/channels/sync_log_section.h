#pragma once

#include "core/json.h"

#include <QSet>
#include <QWidget>

class QLabel;

namespace orvanta {
class RecordListView;
} // namespace orvanta

namespace orvanta::channels {

// The sync log of some channels: the first ten runs of theirs, in the
// backend's order, or a line saying there are none yet.
class SyncLogSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncLogSection)

public:
    static constexpr int maxRows = 10;

    SyncLogSection(QSet<QString> channels, const QString& emptyText, QWidget* parent = nullptr);

    // Keeps the runs of this section's channels among all of them.
    void setLogs(const Json& logs);
    static Json logsFor(const Json& logs, const QSet<QString>& channels);

    RecordListView* list() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    QSet<QString> m_channels;
    QLabel* m_empty;
    RecordListView* m_list;
};

} // namespace orvanta::channels
