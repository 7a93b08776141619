/*
 * Lets the user pass on, open or accept invitation and Telegram links. CopyableLinkRow shows a
 * value and calls the callbacks it was given; the two sharing dialogs supply them, sending copies
 * through copyText() and openings through openOrCopy(), which itself ends in copyText() when
 * nothing opened. AcceptInvitationDialog works the other way round: submit() turns the typed text
 * into a request path, posts it through the page's PageActions and hands over findMembership() as
 * the lookup for a lost answer.
 */
#include "features/team/link_dialogs.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/snack_bar_host.h"
#include "features/team/team_records.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::team {

void copyText(QWidget* context, const QString& text, const QString& label)
{
    if (text.trimmed().isEmpty())
        return;
    // Trimming serves the blank check alone; the clipboard gets the text as it was given. Without
    // a snack bar host the copy still happens, just without a message.
    QGuiApplication::clipboard()->setText(text);
    if (SnackBarHost* host = SnackBarHost::of(context))
        host->show(label + QStringLiteral(" کپی شد"));
}

// The text and label are taken by value because they are needed after the coroutine resumes, when
// the caller's strings may be gone.
QCoro::Task<> openOrCopy(QWidget* context, QString text, QString label)
{
    // The widget may be destroyed while the system opens the link; the guard then turns null and
    // the copy is skipped.
    const QPointer<QWidget> guard(context);
    if (team::opensExternally(text) && co_await openExternalUrl(QUrl(text.trimmed())))
        co_return;
    if (guard)
        copyText(guard, text, label);
}

// Whether onOpen is set decides the whole form of the row. With it, the value looks like a link,
// reacts to clicks and gets an open button; without it, the value is selectable text and
// openButton() returns null.
CopyableLinkRow::CopyableLinkRow(const QString& label, const QString& value, std::function<void()> onCopy,
                                 std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent)
    , m_onOpen(std::move(onOpen))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    layout->addWidget(ui::faMutedLabel(label, ui::TextStyle::labelMedium, this));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_value = ui::label(value, ui::TextStyle::bodyMedium, this);
    m_value->setObjectName(QStringLiteral("linkValue"));
    // Links and tokens read left to right even inside a right-to-left dialog. AlignAbsolute keeps
    // Qt from mirroring the left alignment.
    m_value->setLayoutDirection(Qt::LeftToRight);
    m_value->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_value->setWordWrap(true);
    m_value->setMinimumWidth(120);
    if (m_onOpen) {
        // Shown as a link that opens when tapped, in at most three lines.
        const AppColors& colors = AppContext::of(this).colors();
        QFont font = m_value->font();
        font.setUnderline(true);
        m_value->setFont(font);
        QPalette palette = m_value->palette();
        palette.setColor(QPalette::WindowText, colors.primary);
        m_value->setPalette(palette);
        m_value->setCursor(Qt::PointingHandCursor);
        // With a line spacing of 20 pixels the limit is 62. It limits the display, not the value
        // that the callbacks copy or open.
        m_value->setMaximumHeight(3 * m_value->fontMetrics().lineSpacing() + 2);
        // A plain QLabel has no clicked signal, so eventFilter() watches its mouse releases.
        m_value->installEventFilter(this);
    } else {
        m_value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    row->addWidget(m_value, 1);
    m_copy = ui::button(QStringLiteral("کپی"), ui::ButtonKind::text, QStringLiteral("content_copy"), this);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    connect(m_copy, &QPushButton::clicked, this, [onCopy] { onCopy(); });
    row->addWidget(m_copy);
    if (m_onOpen) {
        m_open = ui::button(QStringLiteral("باز کردن"), ui::ButtonKind::text, QStringLiteral("open_in_new"), this);
        m_open->setObjectName(QStringLiteral("openButton"));
        connect(m_open, &QPushButton::clicked, this, [this] { m_onOpen(); });
        row->addWidget(m_open);
    }
    layout->addLayout(row);
}

bool CopyableLinkRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_value && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_onOpen) {
        m_onOpen();
        // Returning true ends the handling of this release; other events go on to the base class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

InviteShareDialog::InviteShareDialog(QWidget* parent, const QString& link, const QString& recipient, const QString& token)
    : AppDialog(parent, QStringLiteral("inviteShareDialog"), QStringLiteral("دعوت ساخته شد"))
{
    addText(QStringLiteral("برای «") + recipient + QStringLiteral("» لینک و توکن را بفرستید:"));
    m_link = new CopyableLinkRow(
        QStringLiteral("لینک دعوت"), link, [this, link] { copyText(this, link, QStringLiteral("لینک دعوت")); },
        [this, link] { launch(this, openOrCopy(this, link, QStringLiteral("لینک دعوت"))); }, this);
    m_link->setObjectName(QStringLiteral("inviteLinkRow"));
    // The empty onOpen makes the token plain selectable text with a copy button alone.
    m_token = new CopyableLinkRow(QStringLiteral("توکن"), token, [this, token] { copyText(this, token, QStringLiteral("توکن")); }, {}, this);
    m_token->setObjectName(QStringLiteral("inviteTokenRow"));
    body()->addWidget(m_link);
    body()->addWidget(m_token);
    m_both = addButton(QStringLiteral("کپی هر دو"), ui::ButtonKind::filled, 0, QStringLiteral("copyBothButton"));
    // Drops the connections from the button to this dialog, so that a click copies without also
    // running what addButton() may have attached. It has to come before the connect below, which
    // has the same receiver and would be removed too.
    m_both->disconnect(this);
    // The link and the token go to the clipboard as two lines of one text.
    connect(m_both, &QPushButton::clicked, this,
            [this, link, token] { copyText(this, link + QLatin1Char('\n') + token, QStringLiteral("لینک و توکن")); });
    addButton(QStringLiteral("بستن"), ui::ButtonKind::text, QDialog::Accepted, QStringLiteral("closeButton"));
    finishButtons();
    ui::rightToLeftDialog(this);
}

// Each row is built only for a value that is not empty, so linkRow() and tokenRow() can return
// null and callers must check them.
TelegramConnectDialog::TelegramConnectDialog(QWidget* parent, const QString& deepLink, const QString& token)
    : AppDialog(parent, QStringLiteral("telegramLinkDialog"), QStringLiteral("اتصال تلگرام"))
{
    addText(QStringLiteral("لینک را در تلگرام باز کنید یا توکن را کپی کنید."));
    if (!deepLink.isEmpty()) {
        m_link = new CopyableLinkRow(
            QStringLiteral("لینک اتصال مستقیم تلگرام"), deepLink, [this, deepLink] { copyText(this, deepLink, QStringLiteral("لینک")); },
            [this, deepLink] { launch(this, openOrCopy(this, deepLink, QStringLiteral("لینک"))); }, this);
        m_link->setObjectName(QStringLiteral("telegramLinkRow"));
        body()->addWidget(m_link);
    }
    if (!token.isEmpty()) {
        m_token = new CopyableLinkRow(QStringLiteral("توکن اتصال"), token, [this, token] { copyText(this, token, QStringLiteral("توکن")); },
                                      {}, this);
        m_token->setObjectName(QStringLiteral("telegramTokenRow"));
        body()->addWidget(m_token);
    }
    addButton(QStringLiteral("بستن"), ui::ButtonKind::text, QDialog::Accepted, QStringLiteral("closeButton"));
    finishButtons();
    ui::rightToLeftDialog(this);
}

AcceptInvitationDialog::AcceptInvitationDialog(QWidget* parent, SessionState& session, PageActions& pageActions)
    : AppDialog(parent, QStringLiteral("acceptInvitationDialog"), QStringLiteral("پذیرش دعوت\u200cنامه"))
    , m_session(session)
    , m_actions(pageActions)
    , m_field(new QLineEdit)
    , m_error(ui::errorLabel())
{
    addText(QStringLiteral("توکن یا لینک دعوتی که دریافت کرده\u200cاید را وارد کنید:"));
    body()->addWidget(ui::faLabel(QStringLiteral("توکن یا لینک دعوت"), ui::TextStyle::labelLarge, this));
    m_field->setObjectName(QStringLiteral("tokenField"));
    m_field->setPlaceholderText(QStringLiteral("https://.../invite/... یا توکن ۴۸ رقمی"));
    m_field->setLayoutDirection(Qt::LeftToRight);
    body()->addWidget(m_field);
    m_error->setObjectName(QStringLiteral("tokenError"));
    body()->addWidget(m_error);
    AppDialogActions* actions = addConfirmActions(QStringLiteral("پذیرش و عضویت"));
    actions->cancelButton()->setText(QStringLiteral("انصراف"));
    finishButtons();
    // The cast holds because the callback is set on this very dialog.
    setSubmit([](AppDialog* dialog) { return static_cast<AcceptInvitationDialog*>(dialog)->submit(); });
    ui::rightToLeftDialog(this);
    m_field->setFocus();
}

namespace {

// An acceptance whose answer was lost: a store among the user's that was not
// there before is the one joined. The answer carries only a message.
QCoro::Task<std::optional<Json>> findMembership(ApiClient& api, Json before)
{
    GetOptions options;
    options.withStore = false;
    const Json me = co_await api.get(QStringLiteral("/auth/me"), std::move(options));
    const Json& stores = json::field(json::field(me, "user"), "stores");
    // Without a list of stores there is no telling whether the user joined, so this throws instead
    // of reporting that no store was found.
    if (!stores.is_array())
        answer::throwUnreadable();
    const auto any = [](const Json&) { return true; };
    // A store whose id cannot be read counts as id 0.
    const auto id = [](const Json& store) { return Json(json::readId(json::field(store, "id")).value_or(0)); };
    // If the user had stores 3 and 5 and now has 3, 5 and 9, store 9 is the joined one. The `any`
    // condition lets every new store count, since the token does not say which store it belongs
    // to.
    const std::vector<Json> joined = answer::newSince(before, stores, any, id);
    if (joined.empty())
        co_return std::nullopt;
    // The empty object means the store was found, in contrast to nullopt above; it has no message
    // to pass on.
    co_return Json::object();
}

} // namespace

// Checks the input, sends the acceptance and returns true only when there is a reply. Both the
// input error and a run without a result return false and leave m_message untouched.
OwnedTask<bool> AcceptInvitationDialog::submit()
{
    // A pasted link gives its token; the token goes out as one path segment.
    const std::optional<QString> path = team::acceptPath(team::invitationToken(m_field->text()));
    // Set on each attempt, so the error of an earlier one disappears once the input gives a path.
    m_error->setText(path ? QString() : QStringLiteral("توکن یا لینک دعوت را وارد کنید."));
    m_error->setVisible(!path);
    if (!path) {
        m_field->setFocus();
        co_return false;
    }
    // `before` is copied from the session while these arguments are built, ahead of the request,
    // so it cannot already contain the joined store. The lookup captures the client and that copy
    // but not the dialog, since an unsettled acceptance can outlast it.
    const std::optional<Json> reply = co_await m_actions.run(
        {.request = [this, target = *path] { return m_session.api().post(target, Json::object()); },
         .reload = false,
         .onFailure = failureHandler(),
         .lookup = [api = &m_session.api(), before = m_session.stores()] { return findMembership(*api, before); },
         .writeKey = QStringLiteral("acceptInvitation"),
         .sent = Json{{"path", json::toStd(*path)}}});
    if (!reply)
        co_return false;
    m_message = json::text(*reply, "message");
    co_return true;
}

} // namespace orvanta::team
