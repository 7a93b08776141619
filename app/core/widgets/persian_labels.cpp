#include "core/widgets/persian_labels.h"

#include <QLabel>
#include <QWidget>

namespace orvanta::ui {

QLabel* faLabel(const QString& text, TextStyle style, QWidget* parent)
{
    QLabel* l = label(text, style, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return l;
}

QLabel* faMutedLabel(const QString& text, TextStyle style, QWidget* parent)
{
    QLabel* l = mutedLabel(text, style, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return l;
}

void rightToLeft(QWidget* widget)
{
    widget->setLayoutDirection(Qt::RightToLeft);
}

void rightToLeftDialog(QWidget* dialog)
{
    rightToLeft(dialog);
    for (const char* name : {"dialogTitle", "dialogError", "dialogText"}) {
        for (QLabel* label : dialog->findChildren<QLabel*>(QString::fromLatin1(name)))
            label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
}

} // namespace orvanta::ui
