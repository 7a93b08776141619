/*
 * Shows the sync runs of a fixed set of channels as a titled list, with a muted line in its place
 * while there is nothing to list. Whoever loads the log hands the whole of it to setLogs(), which
 * filters it, shortens it and passes it on to the list's model; nothing is fetched here.
 */
#include "features/channels/sync_log_section.h"

#include "core/widgets/embedded_record_list.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/ui.h"
#include "features/channels/sync_log_row_delegate.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvanta::channels {

SyncLogSection::SyncLogSection(QSet<QString> channels, const QString& emptyText, QWidget* parent)
    : QWidget(parent)
    , m_channels(std::move(channels))
{
    setObjectName(QStringLiteral("syncLogSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(ui::label(QStringLiteral("لاگ همگام\u200Cسازی"), ui::TextStyle::titleMedium, this));
    m_empty = ui::mutedLabel(emptyText, ui::TextStyle::bodyMedium, this);
    m_empty->setObjectName(QStringLiteral("syncLogEmpty"));
    column->addWidget(m_empty);
    m_list = embeddedRecordList(new SyncLogRowDelegate, this);
    m_list->setObjectName(QStringLiteral("syncLogList"));
    column->addWidget(m_list);
    setLogs(Json::array());
}

Json SyncLogSection::logsFor(const Json& logs, const QSet<QString>& channels)
{
    Json kept = Json::array();
    if (!logs.is_array())
        return kept;
    for (const Json& log : logs) {
        if (channels.contains(json::text(log, "channel")))
            kept.push_back(log);
    }
    return kept;
}

void SyncLogSection::setLogs(const Json& logs)
{
    Json shown = logsFor(logs, m_channels);
    // Cut after the filter, so other channels take up no places: of 30 runs with 12 from these
    // channels, 12 are kept and the last 2 dropped.
    if (shown.size() > size_t(maxRows))
        shown.erase(shown.begin() + maxRows, shown.end());
    m_empty->setVisible(shown.empty());
    m_list->setVisible(!shown.empty());
    // Moved last, because the two visibility lines still read it.
    m_list->records()->setRecords(std::move(shown));
}

} // namespace orvanta::channels
