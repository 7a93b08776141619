/*
 * Builds the detail page of one team member from JSON handed to the constructor: a card with
 * identity, contact, Telegram, notification and responsibility rows, and under it an activity area
 * of fixed height. The widgets are made once, during construction, and the card is not rebuilt, so
 * it shows the member as they were when the page opened. Changes leave through the callbacks in
 * m_actions; an empty callback means that its button is not created and the matching getter
 * returns null. Edit and remove go back before they call, while unlink calls with the page still
 * open.
 */
#include "features/team/team_member_page.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/page_scroll_area.h"

#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/session/store_member.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/persian_labels.h"
#include "core/session/workspace_mode.h"
#include "core/widgets/routes.h"
#include "features/team/link_dialogs.h"
#include "features/team/team_records.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::team {

namespace {

// Shared by the embedded log and the empty views, so the area takes the same space in the column
// whichever of them is shown.
constexpr int activityHeight = 480;

} // namespace

// The base class is initialised first, so the title reads member before it is moved into m_member.
// By the time the body runs, the parameters member, responsibilities and actions have been moved
// from: use the fields there.
TeamMemberPage::TeamMemberPage(SessionState& session, Json member, Json responsibilities, Actions actions, QWidget* parent)
    : AppPage(StoreMember::displayName(member), parent)
    , m_session(session)
    , m_member(std::move(member))
    , m_responsibilities(std::move(responsibilities))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("teamMemberPage"));
    if (m_actions.edit) {
        m_edit = ui::iconButton(QStringLiteral("edit"), QStringLiteral("ویرایش عضو"));
        m_edit->setObjectName(QStringLiteral("editMemberButton"));
        connect(m_edit, &QToolButton::clicked, this, [this] {
            // Copied to the stack first: going back may destroy this page, and m_actions with it,
            // while the callback still has to run. Nothing after goBack() may touch the page.
            const auto edit = m_actions.edit;
            goBack();
            edit();
        });
        appBar()->addActionWidget(m_edit);
    }
    // The owner gets no delete button even if a remove callback was passed.
    if (m_actions.remove && !team::isOwner(m_member)) {
        m_remove = ui::iconButton(QStringLiteral("delete"), QStringLiteral("حذف عضو"));
        m_remove->setObjectName(QStringLiteral("removeMemberButton"));
        connect(m_remove, &QToolButton::clicked, this, [this] {
            // A local copy for the same reason as with edit: it must outlast the page.
            const auto remove = m_actions.remove;
            goBack();
            remove();
        });
        appBar()->addActionWidget(m_remove);
    }

    auto* column = new QWidget;
    ui::rightToLeft(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(AppSpacing::pagePadding(AppBreakpoints::WidthClass::Tablet));
    layout->setSpacing(12);
    // The builders return widgets without a parent; adding them to the layout makes column their
    // parent and so their owner.
    layout->addWidget(buildCard());
    layout->addWidget(ui::faLabel(QStringLiteral("فعالیت\u200cهای این کاربر"), ui::TextStyle::titleMedium, column));
    layout->addWidget(buildActivity());
    layout->addStretch(1);
    PageScrollArea* scroll = scrollingBody(column);
    setContent(scroll);
    // The page has nothing of its own to wait for, so it goes to its content state at once.
    state().setContent();
}

TeamMemberPage::~TeamMemberPage() = default;

// Makes one line of the card: an icon, a text and an optional control. The row has no parent until
// the caller adds it to a layout. A trailing widget created with another parent moves to the row
// on addWidget(), which is why the copy buttons can start out on the card.
QWidget* TeamMemberPage::infoRow(const QString& icon, const QString& text, const QColor& iconColour, QWidget* trailing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    layout->addWidget(new AppIconView(icon, 20, iconColour, AppAssets::IconStyle::Outlined, row));
    QLabel* label = ui::faLabel(text, ui::TextStyle::bodyMedium, row);
    // The stretch gives the label the spare width and pushes trailing to the far end of the row.
    layout->addWidget(label, 1);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

// Fills the card from top to bottom out of m_member. Contact rows are left out when their value is
// empty, while the Telegram and notification rows are there in either state and change icon and
// text. It also sets m_unlink when that button applies.
QWidget* TeamMemberPage::buildCard()
{
    const AppColors& colors = AppContext::of(this).colors();
    auto* card = new QFrame;
    card->setProperty("card", true);
    card->setObjectName(QStringLiteral("memberCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new AppIconView(QStringLiteral("account_circle"), 48, colors.primary, AppAssets::IconStyle::Outlined, card));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* name = ui::faLabel(StoreMember::displayName(m_member), ui::TextStyle::titleMedium, card);
    name->setObjectName(QStringLiteral("memberName"));
    names->addWidget(name);
    // A member without a role label gets a dash, so the line under the name is not blank.
    const QString role = team::roleLabel(m_member);
    QLabel* roleLabel = ui::faMutedLabel(role.isEmpty() ? QStringLiteral("—") : role, ui::TextStyle::labelMedium, card);
    roleLabel->setObjectName(QStringLiteral("memberRole"));
    names->addWidget(roleLabel);
    head->addLayout(names, 1);
    layout->addLayout(head);
    layout->addWidget(ui::divider(card));

    const Json& user = json::field(m_member, "user");
    // Trimmed before the test, so a phone made of blanks counts as none and gets no row.
    const QString phone = json::text(user, "phone").trimmed();
    if (!phone.isEmpty()) {
        QPushButton* copy = ui::button(QStringLiteral("کپی شماره"), ui::ButtonKind::text, QStringLiteral("content_copy"), card);
        copy->setObjectName(QStringLiteral("copyPhoneButton"));
        // The click copies the trimmed value itself; only the text of the row goes through
        // leftToRight().
        connect(copy, &QPushButton::clicked, this, [this, phone] { copyText(this, phone, QStringLiteral("شماره موبایل")); });
        QWidget* row = infoRow(QStringLiteral("phone"), AppFormatters::leftToRight(phone), colors.onSurfaceVariant, copy);
        row->setObjectName(QStringLiteral("phoneRow"));
        layout->addWidget(row);
    }
    const QString email = json::text(user, "email").trimmed();
    if (!email.isEmpty()) {
        QPushButton* copy = ui::button(QStringLiteral("کپی ایمیل"), ui::ButtonKind::text, QStringLiteral("content_copy"), card);
        copy->setObjectName(QStringLiteral("copyEmailButton"));
        connect(copy, &QPushButton::clicked, this, [this, email] { copyText(this, email, QStringLiteral("ایمیل")); });
        QWidget* row = infoRow(QStringLiteral("mail"), AppFormatters::leftToRight(email), colors.onSurfaceVariant, copy);
        row->setObjectName(QStringLiteral("emailRow"));
        layout->addWidget(row);
    }

    const bool linked = team::telegramLinked(m_member);
    const bool self = team::isSelf(m_member, m_session);
    // The member must be linked, the viewer must be a manager or that member, and a callback must
    // be there. Otherwise m_unlink stays null and infoRow() adds no control: another viewer still
    // sees that the member is linked, but gets no button.
    if (linked && (team::canManage(m_session) || self) && m_actions.unlink) {
        m_unlink = ui::button(QStringLiteral("قطع تلگرام"), ui::ButtonKind::text, QStringLiteral("link_off"), card);
        m_unlink->setObjectName(QStringLiteral("unlinkTelegramButton"));
        // The page stays; it shows the old state until opened again.
        connect(m_unlink, &QPushButton::clicked, this, [this] { m_actions.unlink(); });
    }
    QWidget* telegram = linked ? infoRow(QStringLiteral("send"), QStringLiteral("اتصال تلگرام فعال است"), QColor(0x22, 0x9E, 0xD9), m_unlink)
                               : infoRow(QStringLiteral("link_off"), QStringLiteral("تلگرام متصل نیست"), colors.onSurfaceVariant, m_unlink);
    telegram->setObjectName(QStringLiteral("telegramRow"));
    layout->addWidget(telegram);
    const bool notify = team::notifyEnabled(m_member);
    QWidget* notifications = infoRow(notify ? QStringLiteral("notifications_active") : QStringLiteral("notifications_off"),
                                     notify ? QStringLiteral("دریافت اعلان\u200cها فعال است")
                                            : QStringLiteral("دریافت اعلان\u200cها غیرفعال است"),
                                     colors.onSurfaceVariant);
    notifications->setObjectName(QStringLiteral("notifyRow"));
    layout->addWidget(notifications);

    const Json& values = json::field(m_member, "responsibilities");
    // A missing value, one that is not an array and an empty list all skip the heading too, so it
    // does not stand over nothing.
    if (values.is_array() && !values.empty()) {
        layout->addWidget(ui::faLabel(QStringLiteral("مسئولیت\u200cهای عملیاتی:"), ui::TextStyle::labelLarge, card));
        auto* chips = new QWidget(card);
        chips->setObjectName(QStringLiteral("responsibilityChips"));
        auto* flow = new FlowLayout(chips, 6, 6);
        for (const Json& value : values) {
            // The member holds bare values; their labels are looked up in the choices the team
            // page passed in.
            QLabel* chip = ui::pill(team::responsibilityLabel(json::text(value), m_responsibilities), colors.secondaryContainer,
                                    colors.onSecondaryContainer, chips);
            chip->setObjectName(QStringLiteral("responsibilityChip"));
            flow->addWidget(chip);
        }
        layout->addWidget(chips);
    }
    return card;
}

// Picks the area in a fixed order: a locked view if the viewer neither manages the store nor is
// the member, an error view if the member has no usable user id, else the embedded log. Permission
// is tested first, so a viewer without it sees the lock even when the id is unusable.
QWidget* TeamMemberPage::buildActivity()
{
    const bool manages = team::canManage(m_session);
    const bool self = team::isSelf(m_member, m_session);
    const std::optional<qint64> userId = StoreMember::userId(m_member);
    QWidget* area = nullptr;
    if (!manages && !self) {
        area = new AppEmptyState(QStringLiteral("فقط مدیر فروشگاه می\u200cتواند فعالیت\u200cها را ببیند."), QStringLiteral("lock"));
        area->setObjectName(QStringLiteral("activityLocked"));
    } else if (!userId) {
        area = new AppEmptyState(QStringLiteral("شناسه کاربر نامعتبر است."), QStringLiteral("error_outline"));
        area->setObjectName(QStringLiteral("activityInvalidUser"));
    } else {
        RouteArgs args;
        args.session = &m_session;
        args.context = this;
        args.mode = StoreWorkspaceMode::workspaceMode(m_session.currentStore());
        args.embedded = true;
        // Dereferenced only in this branch, after the one above has dealt with an empty userId.
        args.id = *userId;
        args.name = StoreMember::displayName(m_member);
        // When no page comes back, a blank widget takes its place, since the calls below and the
        // caller's layout need one.
        area = Routes::build(RouteId::activityLogs, args);
        if (!area)
            area = new QWidget;
    }
    area->setFixedHeight(activityHeight);
    m_activity = area;
    return area;
}

} // namespace orvanta::team
