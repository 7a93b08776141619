/*
 * Builds labels and marks up text for right-to-left screens, whatever the layout direction of the
 * app. Styling comes from the shared label helpers; what is added here is direction and right
 * alignment.
 */
#include "core/widgets/persian_labels.h"

#include "core/l10n/app_formatters.h"

#include <QLabel>
#include <QWidget>

namespace orvanta::ui {

QLabel* faLabel(const QString& text, TextStyle style, QWidget* parent)
{
    QLabel* l = label(text, style, parent);
    // Without AlignAbsolute, Qt mirrors AlignRight to the left edge in a right-to-left layout.
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return l;
}

QLabel* faMutedLabel(const QString& text, TextStyle style, QWidget* parent)
{
    QLabel* l = mutedLabel(text, style, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return l;
}

QString rtlSentence(const QString& text)
{
    constexpr QChar rlm(0x200F);
    return text.startsWith(rlm) ? text : rlm + text;
}

QString ltrIsolate(const QString& text)
{
    return AppFormatters::leftToRight(text);
}

void rightToLeft(QWidget* widget)
{
    widget->setLayoutDirection(Qt::RightToLeft);
}

void rightToLeftDialog(QWidget* dialog)
{
    rightToLeft(dialog);
    // The search covers nested children that exist now, so call this once the dialog's labels are
    // built.
    for (const char* name : {"dialogTitle", "dialogError", "dialogText"}) {
        for (QLabel* label : dialog->findChildren<QLabel*>(QString::fromLatin1(name)))
            label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
}

} // namespace orvanta::ui
