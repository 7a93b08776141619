#include "core/widgets/confirm_dialog.h"

#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/persian_labels.h"

#include <QLabel>
#include <QPushButton>

namespace orvanta {

QCoro::Task<bool> confirmInPersian(QWidget* parent, QString objectName, QString title, QString text, QString confirmLabel,
                                   ConfirmTone tone)
{
    ScopedDialog<AppDialog> dialog(new AppDialog(parent, objectName, title));
    // A label reads its direction off its first letter: a Latin name at the
    // start of the question laid the Persian line out left to right.
    dialog->addText(QChar(0x200F) + text);
    ui::rightToLeftDialog(dialog.get());
    AppDialogActions* actions = dialog->addConfirmActions(confirmLabel);
    actions->cancelButton()->setText(QStringLiteral("انصراف"));
    actions->setDestructive(tone == ConfirmTone::destructive);
    dialog->finishButtons();
    co_return co_await dialog.exec() == QDialog::Accepted;
}

} // namespace orvanta
