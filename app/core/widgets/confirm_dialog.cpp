#include "core/widgets/confirm_dialog.h"

#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/persian_labels.h"

#include <QLabel>
#include <QPushButton>

namespace orvanta {

QCoro::Task<bool> confirmInPersian(QWidget* parent, QString objectName, QString title, QString text, QString confirmLabel)
{
    ScopedDialog<AppDialog> dialog(new AppDialog(parent, objectName, title));
    dialog->addText(text);
    ui::rightToLeftDialog(dialog.get());
    AppDialogActions* actions = dialog->addConfirmActions(confirmLabel);
    actions->cancelButton()->setText(QStringLiteral("انصراف"));
    dialog->finishButtons();
    co_return co_await dialog.exec() == QDialog::Accepted;
}

} // namespace orvanta
