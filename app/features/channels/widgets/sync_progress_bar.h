#pragma once

#include "core/json.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace orvanta::channels {

// A sync run's progress: a bar (moving while the run has no numbers) and
// the caption under it.
class SyncProgressBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncProgressBar)

public:
    static constexpr int steps = 1000;

    explicit SyncProgressBar(QWidget* parent = nullptr);

    void setRun(const Json& run);

    QProgressBar* bar() const { return m_bar; }
    QLabel* caption() const { return m_caption; }
    // Whether the bar moves without a value.
    bool isIndeterminate() const;

private:
    QProgressBar* m_bar;
    QLabel* m_caption;
};

} // namespace orvanta::channels
