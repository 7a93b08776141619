#pragma once

#include "core/widgets/app_breakpoints.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace orvanta {

// Tells a widget when the width class of its root window changes: on resizes
// of that window and when the widget moves to another window. Resizes within
// one class are not reported.
class WidthClassWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WidthClassWatcher)

public:
    explicit WidthClassWatcher(QWidget* widget);

    AppBreakpoints::WidthClass widthClass() const;
    // Re-reads the class now (and emits when it changed).
    void refresh();

signals:
    void changed(orvanta::AppBreakpoints::WidthClass widthClass);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchRoot();

    QWidget* m_widget;
    QPointer<QWidget> m_root;
    std::optional<AppBreakpoints::WidthClass> m_class;
};

} // namespace orvanta
