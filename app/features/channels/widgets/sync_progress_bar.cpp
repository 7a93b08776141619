/*
 * Shows how far a sync run has come as a thin bar with a caption. setRun() takes both from
 * sync_run and switches the bar between a fixed scale and Qt's busy mode. isIndeterminate() reads
 * the mode back from the bar's range, so no flag has to be kept in step.
 */
#include "features/channels/widgets/sync_progress_bar.h"

#include "core/widgets/app_context.h"
#include "core/widgets/ui.h"
#include "features/channels/sync_run.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta::channels {

SyncProgressBar::SyncProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_bar(new QProgressBar(this))
    , m_caption(ui::mutedLabel({}, ui::TextStyle::bodySmall, this))
{
    setObjectName(QStringLiteral("syncProgress"));
    const AppColors& c = AppContext::of(parent).colors();
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 3px; }"
                                        "QProgressBar::chunk { background-color: %2; border-radius: 3px; }")
                             .arg(c.surfaceContainerHighest.name(), c.primary.name()));
    m_caption->setObjectName(QStringLiteral("syncProgressCaption"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    column->addWidget(m_bar);
    column->addWidget(m_caption);
}

void SyncProgressBar::setRun(const Json& run)
{
    if (const std::optional<double> value = sync_run::progress(run)) {
        // The range comes before the value: a new bar runs from 0 to 100 and would ignore a larger
        // number. A progress of 0.4567 becomes 457 of 1000.
        m_bar->setRange(0, steps);
        m_bar->setValue(int(std::lround(*value * steps)));
    } else {
        // A range from 0 to 0 is how QProgressBar is told to show a busy animation.
        m_bar->setRange(0, 0);
    }
    m_caption->setText(sync_run::caption(run));
}

bool SyncProgressBar::isIndeterminate() const
{
    return m_bar->maximum() == 0;
}

} // namespace orvanta::channels
