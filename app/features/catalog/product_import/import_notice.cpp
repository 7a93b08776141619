#include "features/catalog/product_import/import_notice.h"

#include "core/widgets/app_icon_view.h"
#include "core/widgets/persian_labels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace orvanta::catalog {

QString cssColour(const QColor& colour, qreal opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF() * opacity, 'f', 3));
}

QWidget* importNotice(const QString& icon, const QString& text, const QColor& background, const QColor& foreground,
                      QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("importNotice"));
    box->setStyleSheet(QStringLiteral("QFrame#importNotice { background: %1; border-radius: 12px; }").arg(cssColour(background)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new AppIconView(icon, 20, foreground, AppAssets::IconStyle::Outlined, box), 0, Qt::AlignTop);
    QLabel* label = ui::faLabel(text, ui::TextStyle::bodySmall, box);
    label->setObjectName(QStringLiteral("importNoticeText"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(foreground)));
    row->addWidget(label, 1);
    return box;
}

} // namespace orvanta::catalog
