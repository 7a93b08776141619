/*
 * Builds two small styled widgets, a wrapping heading and a tinted message box, and returns them
 * without keeping a reference. Ownership follows the parent passed in; with a null parent it falls
 * to the caller.
 */
#include "features/catalog/catalog_widgets.h"

#include "core/widgets/ui.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace orvanta::catalog::catalog_ui {

QLabel* sectionHeading(const QString& text, QWidget* parent)
{
    QLabel* label = ui::label(text, ui::TextStyle::titleSmall, parent);
    label->setWordWrap(true);
    return label;
}

QFrame* noticeBox(const QString& text, const QColor& background, const QColor& border, const QColor& foreground,
                  QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("noticeBox"));
    // The selector names the box because QLabel is a QFrame too, and a plain QFrame rule would
    // reach the text inside. HexArgb keeps the colours' transparency.
    box->setStyleSheet(QStringLiteral("QFrame#noticeBox { background-color: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(background.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    QLabel* label = ui::label(text, ui::TextStyle::bodySmall, box);
    label->setObjectName(QStringLiteral("noticeText"));
    // name() without a format writes #RRGGBB, so the text colour loses its alpha.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(foreground.name()));
    layout->addWidget(label);
    return box;
}

} // namespace orvanta::catalog::catalog_ui
