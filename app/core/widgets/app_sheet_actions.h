#pragma once

#include <QList>
#include <QWidget>

namespace orvanta {

class WidthClassWatcher;

// A sheet's buttons: stacked at full width on compact windows, otherwise a
// wrapping row aligned to the end; 8 px apart either way.
class AppSheetActions final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppSheetActions)

public:
    explicit AppSheetActions(const QList<QWidget*>& buttons, QWidget* parent = nullptr);

    bool isStacked() const { return m_stacked; }
    const QList<QWidget*>& buttons() const { return m_buttons; }

private:
    void arrange();

    QList<QWidget*> m_buttons;
    WidthClassWatcher* m_watcher;
    bool m_stacked = false;
};

} // namespace orvanta
