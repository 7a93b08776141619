/*
 * Puts up the inbox's two confirmations and its usage notice as coroutines that finish when the
 * dialog is closed. The confirmations hand their localized wording to one shared helper, which
 * turns the dialog's result into a bool. The usage notice builds its own dialog, as it has a
 * single close button and no answer to report. Nothing is deleted here: the caller has to act on a
 * true result.
 */
#include "features/inbox/inbox_dialogs.h"

#include "core/l10n/app_localizations.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"

#include <QPushButton>

namespace orvanta::inbox {

namespace {

// Taken by value, the strings live in the coroutine's own frame, so they stay valid while it is
// suspended at the open dialog.
OwnedTask<bool> ask(QWidget* parent, QString name, QString title, QString text, QString confirm)
{
    ScopedDialog<AppDialog> dialog(new AppDialog(parent, name, title));
    dialog->addText(text);
    dialog->addConfirmActions(confirm);
    // Only Accepted counts as a yes; any other result code, such as Rejected, gives false.
    co_return co_await dialog.exec() == QDialog::Accepted;
}

} // namespace

OwnedTask<bool> confirmDeleteChat(QWidget* parent)
{
    const AppLocalizations& l10n = AppLocalizations::current();
    co_return co_await ask(parent, QStringLiteral("deleteChatDialog"), l10n.pick(QStringLiteral("حذف این گفتگو؟"), QStringLiteral("Delete this chat?")),
                           l10n.pick(QStringLiteral("تاریخچه پیام\u200cهای این کاربر فقط از اینباکس اروانتا پاک می\u200cشود. گفتگو در اینستاگرام "
                                                    "حذف نمی\u200cشود و با پیام بعدی دوباره ساخته می\u200cشود."),
                                     QStringLiteral("This user's message history is removed only from the Orvanta inbox. The Instagram "
                                                    "thread is not deleted and will reappear when they message again.")),
                           l10n.pick(QStringLiteral("حذف"), QStringLiteral("Delete")));
}

OwnedTask<bool> confirmClearHistory(QWidget* parent)
{
    const AppLocalizations& l10n = AppLocalizations::current();
    co_return co_await ask(parent, QStringLiteral("clearHistoryDialog"),
                           l10n.pick(QStringLiteral("خالی کردن همهٔ دایرکت\u200cها؟"), QStringLiteral("Clear all Instagram DMs?")),
                           l10n.pick(QStringLiteral("همهٔ گفتگوهای اینستاگرام این فروشگاه از اینباکس اروانتا پاک می\u200cشوند. این کار قابل "
                                                    "بازگشت نیست و روی چت\u200cهای اینستاگرام تأثیری ندارد."),
                                     QStringLiteral("All Instagram conversations for this store will be removed from the Orvanta inbox. "
                                                    "This cannot be undone and does not affect chats in Instagram.")),
                           l10n.pick(QStringLiteral("خالی کردن تاریخچه"), QStringLiteral("Clear history")));
}

// The text is shown as it comes, so the caller formats and localizes it; only the title and the
// button are worded here.
OwnedTask<> showUsageDialog(QWidget* parent, QString text)
{
    const AppLocalizations& l10n = AppLocalizations::current();
    ScopedDialog<AppDialog> dialog(
        new AppDialog(parent, QStringLiteral("aiUsageDialog"), l10n.pick(QStringLiteral("مصرف دستیار این گفتگو"), QStringLiteral("Assistant usage for this chat"))));
    dialog->addText(text);
    // The code this button closes with has no effect on the caller, since the result of exec() is
    // dropped below.
    dialog->addButton(l10n.pick(QStringLiteral("بستن"), QStringLiteral("Close")), ui::ButtonKind::text, QDialog::Rejected,
                      QStringLiteral("closeButton"));
    co_await dialog.exec();
}

} // namespace orvanta::inbox
