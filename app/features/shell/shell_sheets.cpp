/*
 * Builds the contents of the shell's bottom sheets and dialogs and shows them from coroutines that
 * wait for the user. A content widget ends by calling closeSheet, mostly with a value, and the
 * show functions turn the QVariant that comes back into an optional or a bool, an invalid one
 * meaning that nothing was chosen. The sheets for stores and products are lists of ShellSheetRow,
 * a button that paints itself. The form for a new store does more than report a choice: it awaits
 * the caller's request while it is open and closes with true once that has succeeded.
 */
#include "features/shell/shell_sheets.h"

#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/row_radio_button.h"
#include "core/session/store_roles.h"
#include "core/widgets/sheet_dialog.h"
#include "core/widgets/ui.h"
#include "core/widgets/workspace_mode_cards.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace orvanta::shell {

namespace {

// Heights that sizeHint reports for a row; the taller one also measures the limit of the store
// list.
constexpr int rowHeight = 56;
constexpr int rowHeightWithSubtitle = 64;

QLabel* headingLabel(const QString& text, const char* name, QWidget* parent)
{
    QLabel* label = ui::label(text, ui::TextStyle::titleMedium, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QString modeText(WorkspaceMode mode)
{
    return mode == WorkspaceMode::instagramDm ? QStringLiteral("فقط اینستاگرام") : QStringLiteral("همه امکانات");
}

// Turns what a sheet closed with into an id. An invalid value and one that is no number both give
// nullopt, while zero and negative numbers pass through unchanged.
std::optional<qint64> variantToId(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// A frameless vertical scroll over the sheet's background, at least as tall
// as its content (plus a margin) up to the limit.
QScrollArea* scrolling(QWidget* content, int margin, int maxHeight, QWidget* parent)
{
    auto* scroll = new PageScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content, so callers create it without a parent. Its
    // layout has to be set before this call, as Qt requires.
    scroll->setWidget(content);
    // Has to follow setWidget, which switches the content's background filling on.
    content->setAutoFillBackground(false);
    // With a margin of 8 and a limit of 420, content that asks for 300 gets a minimum of 308, and
    // content that asks for 600 gets 420 and scrolls. The hint is read once, so rows added later
    // would not raise the minimum.
    scroll->setMinimumHeight(qMin(content->sizeHint().height() + margin, maxHeight));
    return scroll;
}

// Shared by both dialogs: each form sets margins of 24 left and right, so a width of 468 leaves
// 420 for its fields.
QSize dialogSize()
{
    // The form is 420 wide inside the dialog's padding.
    return {420 + 48, 640};
}

} // namespace

// The title is kept as the button's own text, where paintEvent reads it back. The selected mark is
// a separate flag, not the button's checked state, so a click does not move it.
ShellSheetRow::ShellSheetRow(const QString& icon, const QString& title, const QString& subtitle, bool selected,
                             QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_subtitle(subtitle)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("shellSheetRow"));
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ShellSheetRow::sizeHint() const
{
    return {240, m_subtitle.isEmpty() ? rowHeight : rowHeightWithSubtitle};
}

// Draws in layers: background, focus ring, icon, check mark, then text. Positions are worked out
// as if the row ran from left to right, and visualRect mirrors each one for a right-to-left
// layout. The variables start and end hold the room already taken at the two edges, so the text
// gets what is left between them.
void ShellSheetRow::paintEvent(QPaintEvent*)
{
    const AppColors& colors = AppContext::of(this).colors();
    const AppThemeData& theme = AppContext::of(this).theme();
    const Qt::LayoutDirection dir = layoutDirection();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    // The inset of 2 at top and bottom leaves a gap of 4 between the backgrounds of neighbouring
    // rows, which the layouts stack without spacing.
    background.addRoundedRect(QRectF(rect()).adjusted(8, 2, -8, -2), 12, 12);
    // Selection wins over hover and press, so a selected row keeps its tint under the mouse.
    if (m_selected) {
        QColor tint = colors.secondaryContainer;
        painter.fillPath(background, tint);
    } else if (underMouse() || isDown()) {
        QColor hover = colors.onSurface;
        hover.setAlphaF(isDown() ? 0.10f : 0.06f);
        painter.fillPath(background, hover);
    }
    // No brush is set, so the path is only outlined and the background under it stays visible.
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 1.5));
        painter.drawPath(background);
    }

    int start = 24;
    if (!m_icon.isEmpty()) {
        // In a row 400 wide the icon starts at x 24, or at 352 when mirrored.
        const QRect iconRect = QStyle::visualRect(dir, rect(), QRect(start, (height() - 24) / 2, 24, 24));
        AppAssets::icon(m_icon, AppAssets::IconStyle::Outlined, colors.onSurfaceVariant).paint(&painter, iconRect);
        start += 24 + 16;
    }
    int end = 24;
    if (m_selected) {
        const QRect checkRect = QStyle::visualRect(dir, rect(), QRect(width() - 24 - 22, (height() - 22) / 2, 22, 22));
        AppAssets::icon(QStringLiteral("check"), AppAssets::IconStyle::Outlined, colors.primary).paint(&painter, checkRect);
        end += 22 + 12;
    }
    // In a row 400 wide with icon and check mark, start is 64 and end is 58, which leaves 278 for
    // the text. A row narrower than both gets 0 instead of a negative width.
    const int textWidth = qMax(0, width() - start - end);
    // Resolves the leading edge to a fixed side: left becomes right in a right-to-left layout, and
    // the result is marked absolute so the painter does not mirror it again.
    const int align = int(QStyle::visualAlignment(dir, Qt::AlignLeft | Qt::AlignVCenter));
    QFont titleFont = theme.text.bodyLarge.font;
    if (m_selected)
        titleFont.setWeight(QFont::DemiBold);
    const QColor titleColour = m_selected ? colors.onSecondaryContainer : colors.onSurface;
    if (m_subtitle.isEmpty()) {
        painter.setFont(titleFont);
        painter.setPen(titleColour);
        const QRect r = QStyle::visualRect(dir, rect(), QRect(start, 0, textWidth, height()));
        painter.drawText(r, align, QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, textWidth));
        return;
    }
    const QFont subtitleFont = theme.text.bodyMedium.font;
    const int titleHeight = QFontMetrics(titleFont).height();
    const int subtitleHeight = QFontMetrics(subtitleFont).height();
    // Centres the two lines and the gap of 2 between them as one block. In a row of 64 with lines
    // of 24 and 20, top is 9, the subtitle starts at 35 and 9 remain below it.
    const int top = (height() - titleHeight - subtitleHeight - 2) / 2;
    painter.setFont(titleFont);
    painter.setPen(titleColour);
    painter.drawText(QStyle::visualRect(dir, rect(), QRect(start, top, textWidth, titleHeight)), align,
                     QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, textWidth));
    painter.setFont(subtitleFont);
    painter.setPen(m_selected ? colors.onSecondaryContainer : colors.onSurfaceVariant);
    painter.drawText(QStyle::visualRect(dir, rect(), QRect(start, top + titleHeight + 2, textWidth, subtitleHeight)), align,
                     QFontMetrics(subtitleFont).elidedText(m_subtitle, Qt::ElideRight, textWidth));
}

// Lists the stores in the order given, followed by a row for a new one. Clicking a row closes the
// sheet with that store's id or with newStore; the switch itself is left to the caller. If stores
// is not an array, only the last row appears.
StoreSwitchSheet::StoreSwitchSheet(const Json& stores, std::optional<qint64> currentStoreId, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storeSwitchSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    m_heading = headingLabel(QStringLiteral("انتخاب فروشگاه"), "storeSwitchHeading", this);
    m_heading->setContentsMargins(24, 4, 24, 8);
    column->addWidget(m_heading);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (stores.is_array()) {
        for (const Json& store : stores) {
            // The key is read only once it is known to exist; otherwise a null value is passed on.
            // The id below is handled the same way.
            const Json role = store.is_object() && store.contains("role") ? store["role"] : Json();
            const QString subtitle = StoreRoles::label(role) + QStringLiteral(" · ")
                                     + modeText(StoreWorkspaceMode::workspaceMode(store));
            const std::optional<qint64> id = json::readId(store.is_object() && store.contains("id") ? store["id"] : Json());
            // Both ids have to be known, so without a current store no row is marked.
            const bool selected = id && currentStoreId && *id == *currentStoreId;
            auto* row = new ShellSheetRow(QStringLiteral("storefront"), json::text(store, "name"), subtitle, selected, list);
            row->setObjectName(QStringLiteral("storeSwitchRow"));
            // A store without a readable id cannot be selected.
            row->setEnabled(id.has_value());
            // The id is copied into the handler, which runs long after this loop has ended. The
            // current store's row can be clicked too and reports its id like the others.
            connect(row, &QAbstractButton::clicked, this, [this, id] {
                if (id)
                    closeSheet(this, QVariant::fromValue(*id));
            });
            rows->addWidget(row);
            m_rows.append(row);
        }
    }
    m_newStore = new ShellSheetRow(QStringLiteral("add"), QStringLiteral("فروشگاه جدید"), {}, false, list);
    m_newStore->setObjectName(QStringLiteral("storeSwitchNew"));
    connect(m_newStore, &QAbstractButton::clicked, this, [this] { closeSheet(this, QVariant::fromValue(newStore)); });
    // Part of the scrolled list, so it moves with the stores. Five stores and this row need 5 * 64
    // + 56 = 376, which is under the limit of 384; a sixth store makes 440 and the minimum height
    // stops at 384.
    rows->addWidget(m_newStore);

    // Many stores scroll; few take only the room they need.
    column->addWidget(scrolling(list, 0, 6 * rowHeightWithSubtitle, this), 1);
}

// Ties the inputs to one busy state: the name field and the cards are put under the guard of
// m_sending, and its busyChanged signal drives the action buttons. The error and the note stand
// outside the scroll area, so they stay in view wherever the fields are scrolled to.
CreateStoreForm::CreateStoreForm(Submit submit, QWidget* parent)
    : QWidget(parent)
    , m_submit(std::move(submit))
    , m_sending(new PageActions(this))
{
    setObjectName(QStringLiteral("createStoreForm"));
    // Its texts are Persian in every language.
    setLayoutDirection(Qt::RightToLeft);

    auto* body = new QWidget;
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    QLabel* nameLabel = ui::fieldLabel(QStringLiteral("نام فروشگاه"), body);
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("createStoreName"));
    m_name->setPlaceholderText(QStringLiteral("نام فروشگاه"));
    fields->addWidget(nameLabel);
    fields->addWidget(m_name);
    fields->addSpacing(12);
    fields->addWidget(headingLabel(QStringLiteral("نوع فروشگاه"), "createStoreKindHeading", body));
    // Tapping a card selects its mode in the form.
    m_cards = new WorkspaceModeCards(WorkspaceMode::instagramDm, [this](WorkspaceMode mode) { m_cards->setSelected(mode); }, body);
    fields->addWidget(m_cards);
    fields->addStretch(1);

    QScrollArea* scroll = scrolling(body, 8, 420, this);

    m_error = ui::errorLabel({}, this);
    m_error->setObjectName(QStringLiteral("createStoreError"));
    ui::setTextStyle(m_error, ui::TextStyle::bodyMedium);
    m_unknownNote = ui::label({}, ui::TextStyle::bodyMedium, this);
    m_unknownNote->setObjectName(QStringLiteral("createStoreOutcomeUnknown"));
    m_unknownNote->hide();

    // Persian in every language, the cancel button too.
    const auto send = [this] { launch(this, submitRequest(), {.context = QStringLiteral("create a store")}); };
    m_actions = new AppDialogActions(QStringLiteral("ایجاد"), send, QStringLiteral("انصراف"), {}, this);
    // Return in the name field takes the same path as the confirm button, so submitRequest has to
    // make its own checks and cannot rely on the button being disabled.
    connect(m_name, &QLineEdit::returnPressed, this, send);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    setWindowTitle(QStringLiteral("فروشگاه جدید"));
    column->addWidget(headingLabel(windowTitle(), "createStoreTitle", this));
    column->addWidget(scroll, 1);
    column->addWidget(m_error);
    column->addWidget(m_unknownNote);
    column->addWidget(m_actions);
    m_sending->guard(m_name);
    m_sending->guard(m_cards);
    connect(m_sending, &PageActions::busyChanged, m_actions, &AppDialogActions::setBusy);
}

bool CreateStoreForm::isBusy() const
{
    return m_sending->isBusy();
}

// The name is trimmed first, so one made only of spaces counts as empty and gives nullopt;
// submitRequest then ends without a message.
std::optional<NewStoreRequest> CreateStoreForm::request() const
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return NewStoreRequest{name, m_cards->selected()};
}

// Sends the form once and decides what happens to it: success closes it with true, a plain failure
// shows the message and lets the user try again, and an unknown outcome shows the message but
// allows no further try. The request is read before the wait, so what is sent is what the fields
// held at that moment.
OwnedTask<> CreateStoreForm::submitRequest()
{
    const std::optional<NewStoreRequest> wanted = request();
    // Stops a second Return while a request is running, and any further try after an unknown
    // outcome, since either could create the store twice.
    if (isBusy() || !wanted || m_actions->isConfirmBlocked())
        co_return;
    // Without a submit function the form only confirms: nothing is sent and the dialog's result is
    // true.
    if (!m_submit) {
        closeSheet(this, true);
        co_return;
    }
    // Anything thrown is reported by launch; the form stays to be sent again.
    BusyScope busy = m_sending->hold();
    // Takes away the message of an earlier try, so it does not stand beside the new request.
    m_error->hide();
    OwnedTask<std::optional<ApiException>> task = m_submit(*wanted);
    const std::optional<ApiException> failure = co_await std::move(task);
    if (!failure) {
        closeSheet(this, true);
        co_return;
    }
    // Released by hand, ahead of the end of the scope, so the form has left its busy state before
    // the confirm button is blocked or the name field takes the focus.
    busy.release();
    m_error->setText(failure->message());
    m_error->show();
    // The store may exist although no answer arrived, so sending again could make a duplicate.
    // Nothing in this form lifts the block; another try needs a new form.
    if (failure->outcomeUnknown()) {
        m_actions->blockConfirm();
        m_unknownNote->setText(unknownOutcomeNote());
        m_unknownNote->show();
        co_return;
    }
    // After a plain failure the name can be corrected and sent again with Return.
    m_name->setFocus(Qt::OtherFocusReason);
}

void CreateStoreForm::showEvent(QShowEvent* event)
{
    // The focus is set in the next turn of the event loop, when showing has finished. With m_name
    // as the timer's context, the call is dropped if the form is gone by then.
    QWidget::showEvent(event);
    // Focused at once, so the name can be typed right away.
    QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(Qt::OtherFocusReason); });
}

// Asks for confirmation of a switch to target, the mode to be entered and not the current one. The
// form changes no mode itself: confirming closes it with true and the caller acts on that.
WorkspaceModeSwitchForm::WorkspaceModeSwitchForm(WorkspaceMode target, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspaceModeSwitchForm"));
    setLayoutDirection(Qt::RightToLeft);
    const bool toFull = target == WorkspaceMode::full;
    m_title = headingLabel(toFull ? QStringLiteral("فعال\u200cسازی همه امکانات") : QStringLiteral("حالت فقط اینستاگرام"),
                      "workspaceModeSwitchTitle", this);
    setWindowTitle(m_title->text());
    m_message = ui::label(
        toFull ? QStringLiteral("منوی فروش کامل (تلگرام، بله، وردپرس، داشبورد و انبار) باز می\u200cشود. داده\u200cهای فعلی باقی "
                                "می\u200cمانند.")
               : QStringLiteral("منو به امکانات اینستاگرام محدود می\u200cشود. تلگرام، بله و وردپرس قطع نمی\u200cشوند؛ فقط از "
                                "منو مخفی می\u200cمانند."),
        this);
    m_message->setObjectName(QStringLiteral("workspaceModeSwitchMessage"));
    m_actions = new AppDialogActions(toFull ? QStringLiteral("فعال کن") : QStringLiteral("محدود کن"),
                                     [this] { closeSheet(this, true); }, QStringLiteral("انصراف"), {}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    column->addWidget(m_title);
    column->addWidget(m_message);
    column->addWidget(m_actions);
}

// Offers one radio button for each theme mode, with the controller's present mode checked. The
// mode is read once, so a change made elsewhere while the sheet is open does not move the mark.
ThemeSheet::ThemeSheet(ThemeController& controller, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("themeSheet"));
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    m_heading = headingLabel(l10n.pick(QStringLiteral("تم برنامه"), QStringLiteral("Theme")), "themeHeading", this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);
    column->addWidget(m_heading);
    // A button group is exclusive by default, so checking one button unchecks the others.
    auto* group = new QButtonGroup(this);
    using Mode = ThemeController::ThemeMode;
    const std::pair<Mode, QString> choices[] = {
        {Mode::system, l10n.pick(QStringLiteral("خودکار"), QStringLiteral("System"))},
        {Mode::light, l10n.pick(QStringLiteral("روشن"), QStringLiteral("Light"))},
        {Mode::dark, l10n.pick(QStringLiteral("تاریک"), QStringLiteral("Dark"))},
    };
    // The controller may be destroyed while the sheet is open; the pointer then turns null and a
    // click only closes the sheet.
    const QPointer<ThemeController> guard(&controller);
    for (const auto& [mode, label] : choices) {
        auto* button = new ui::RowRadioButton(label, this);
        group->addButton(button);
        button->setChecked(controller.mode() == mode);
        // Uses clicked, which setChecked does not emit, so marking the present mode above applies
        // nothing. Clicking the button already checked still emits it, and so closes the sheet.
        connect(button, &QRadioButton::clicked, this, [this, guard, mode = mode] {
            // Closed first: applying the theme rebuilds the screens.
            closeSheet(this);
            if (guard)
                guard->setMode(mode);
        });
        column->addWidget(button);
        m_buttons.append({mode, button});
    }
}

// Gives nullptr for a mode that has no button, so the result needs a check before use.
QRadioButton* ThemeSheet::button(ThemeController::ThemeMode mode) const
{
    for (const auto& [m, button] : m_buttons) {
        if (m == mode)
            return button;
    }
    return nullptr;
}

namespace {

// The sheet of the ways to add a product; closes with the way as a number.
QWidget* addProductSheet(bool manual, bool import)
{
    const AppLocalizations& l10n = AppLocalizations::current();
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("addProductSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    const auto addRow = [&](AddProductWay way, const char* name, const QString& icon, const QString& title,
                            const QString& subtitle) {
        auto* row = new ShellSheetRow(icon, title, subtitle, false, sheet);
        row->setObjectName(QString::fromLatin1(name));
        // The sheet and the way are copied, because the click comes after this function has
        // returned and its locals are gone. The way travels as an int, which showAddProductSheet
        // casts back.
        QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet, way] { closeSheet(sheet, int(way)); });
        column->addWidget(row);
    };
    // Each flag adds its own row; with both false the sheet has none, so the caller should ask for
    // at least one.
    if (manual) {
        addRow(AddProductWay::manual, "addProductManual", QStringLiteral("edit_note"),
               l10n.pick(QStringLiteral("محصول جدید"), QStringLiteral("New product")),
               l10n.pick(QStringLiteral("ورود دستی"), QStringLiteral("Manual entry")));
    }
    if (import) {
        addRow(AddProductWay::import, "addProductImport", QStringLiteral("bolt"),
               l10n.pick(QStringLiteral("افزودن سریع"), QStringLiteral("Quick add")),
               l10n.pick(QStringLiteral("از دیجی\u200Cکالا، ترب یا سایت دیگر"), QStringLiteral("From Digikala, Torob, or another site")));
    }
    return sheet;
}

} // namespace

QCoro::Task<std::optional<AddProductWay>> showAddProductSheet(QWidget* context, bool manual, bool import)
{
    BottomSheet::Options options;
    options.dragHandle = true;
    const QVariant result = co_await showBottomSheet(context, addProductSheet(manual, import), options);
    // Validity is checked before the number, since toInt gives 0 for an invalid value and a
    // dismissed sheet would pass for a choice.
    if (!result.isValid())
        co_return std::nullopt;
    co_return AddProductWay(result.toInt());
}

// The result is nullopt when nothing was chosen. The row for a new store comes back through the
// same optional, so the caller has to compare with newStore before using the value as a store's
// id.
QCoro::Task<std::optional<qint64>> showStoreSwitchSheet(QWidget* context, Json stores, std::optional<qint64> currentStoreId)
{
    auto* content = new StoreSwitchSheet(stores, currentStoreId);
    BottomSheet::Options options;
    options.dragHandle = true;
    options.maxHeightFactor = 0.8;
    const QVariant result = co_await showBottomSheet(context, content, options);
    co_return variantToId(result);
}

QCoro::Task<bool> showCreateStoreDialog(QWidget* context, CreateStoreForm::Submit submit)
{
    auto* content = new CreateStoreForm(std::move(submit));
    // If the context is destroyed while the dialog is open, the form is closed without a value,
    // which gives false below. With content as the receiver, the connection ends by itself when
    // the form goes first.
    if (context)
        QObject::connect(context, &QObject::destroyed, content, [content] { closeSheet(content); });
    const QVariant result = co_await showSheetDialog(context, content, dialogSize(), SheetDialog::Sizing::Fit);
    // False means that success was not confirmed, not that no store was created: a form cancelled
    // after an unknown outcome ends here too.
    co_return result.isValid() && result.toBool();
}

QCoro::Task<bool> showWorkspaceModeSwitchDialog(QWidget* context, WorkspaceMode target)
{
    auto* content = new WorkspaceModeSwitchForm(target);
    const QVariant result = co_await showSheetDialog(context, content, dialogSize(), SheetDialog::Sizing::Fit);
    // Cancelling closes without true, so the caller switches the mode only after a clear
    // confirmation.
    co_return result.isValid() && result.toBool();
}

// Returns nothing, because the click handler in ThemeSheet applies the choice itself. The
// controller is not touched here after the wait, and the sheet holds it through a guarded pointer.
QCoro::Task<> showThemeSheet(QWidget* context, ThemeController& controller)
{
    auto* content = new ThemeSheet(controller);
    co_await showBottomSheet(context, content, BottomSheet::Options{});
}

} // namespace orvanta::shell
