#pragma once

#include "core/widgets/app_assets.h"

#include <QIcon>
#include <QWidget>

namespace orvanta {

// A Material icon drawn at a fixed size, crisp at any pixel ratio. Arrows and
// chevrons name the reading direction ("chevron_right" is "forward"): they
// are drawn mirrored in right to left.
class AppIconView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppIconView)

public:
    AppIconView(const QString& name, int size, const QColor& color = {},
                AppAssets::IconStyle style = AppAssets::IconStyle::Outlined, QWidget* parent = nullptr);

    QString iconName() const { return m_name; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {m_size, m_size}; }

    static bool mirrorsInRightToLeft(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    int m_size;
    QColor m_color;
    QIcon m_icon;
};

} // namespace orvanta
