/*
 * Builds the editor of a bot's reply menu and carries its values between the backend and the
 * controls. load() fetches two sections, valuesOf() merges them into one flat set of values, and
 * the form hands these to the bound controls. The buttons have no single control: m_items holds
 * them as edited, the cards are made from it, and a binding lets the form read and replace it.
 * Adding, moving and removing go through changeItems(), which rebuilds the cards, while a field
 * edit changes m_items in place. A save splits the values into two bodies again and sends them one
 * after the other.
 */
#include "features/bots/telegram_menu_page.h"

#include "core/api/api_client.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/ui.h"
#include "features/bots/menu_items.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta::bots {

namespace {

// menuBody() reads the same two values by the literals "items" and "sync_labels", so a change of
// either key has to be made there too.
const QString menuItemsKey = QStringLiteral("items");
const QString syncKey = QStringLiteral("sync_labels");

} // namespace

TelegramMenuPage::TelegramMenuPage(SessionState& session, bool bale)
    : BotPage(session, bale, QStringLiteral("منوی ثابت بات"), QStringLiteral("botMenuPage"))
{
    // The content comes first because refreshPreview(), connected below, uses the label, the
    // switch and the preview that buildContent() creates. reload() comes last, when the button and
    // both connections are in place to follow the first load.
    setContent(form_ui::scrollingBody(buildContent(), QStringLiteral("menuScroll")));
    m_addCustom = ui::button(QStringLiteral("دکمه سفارشی"), ui::ButtonKind::filled, QStringLiteral("add"));
    m_addCustom->setObjectName(QStringLiteral("addCustom"));
    guard(m_addCustom);
    connect(m_addCustom, &QPushButton::clicked, this, [this] { addCustom(); });
    scaffold()->setFloatingActionButton(m_addCustom);
    m_addCustom->hide();
    // Nothing to add to while the page loads or failed to.
    connect(&state(), &PageState::changed, this, [this] { m_addCustom->setVisible(state().hasContent()); });
    // The rows depend on the bound layout controls as well as on the items, so the preview follows
    // the form as a whole.
    connect(&form(), &EditSession::changed, this, [this] { refreshPreview(); });
    reload();
}

TelegramMenuPage::~TelegramMenuPage() = default;

QWidget* TelegramMenuPage::buildContent()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const QString handledBy = isBale() ? QStringLiteral("پیام\u200Cرسان") : QStringLiteral("تلگرام");
    QLabel* note = ui::mutedLabel(
        QStringLiteral("کلیدهای سیستم حذف نمی\u200Cشوند. برای لینک روی ReplyKeyboard، نوع «لینک» را انتخاب کنید تا بات پیام با دکمه "
                       "URL بفرستد. Web App و درخواست شماره/موقعیت مستقیم توسط %1 هندل می\u200Cشوند.")
            .arg(handledBy),
        ui::TextStyle::bodySmall, column);
    note->setObjectName(QStringLiteral("menuNote"));
    layout->addWidget(note);

    layout->addWidget(form_ui::heading(QStringLiteral("چیدمان منوی پایین"), column));
    const form_ui::SwitchRow persistent = form_ui::switchRow(QStringLiteral("همیشه باز (ماندگار)"),
                                                             QStringLiteral("کیبورد پایین چت همیشه دیده شود"),
                                                             QStringLiteral("persistent"), column);
    m_persistent = persistent.check;
    layout->addWidget(persistent.widget);
    const form_ui::SwitchRow firstAlone
        = form_ui::switchRow(QStringLiteral("اولین دکمه در ردیف جدا"), {}, QStringLiteral("first_item_alone"), column);
    m_firstAlone = firstAlone.check;
    layout->addWidget(firstAlone.widget);

    m_perRowLabel = ui::label({}, ui::TextStyle::bodyLarge, column);
    m_perRowLabel->setObjectName(QStringLiteral("perRowLabel"));
    layout->addWidget(m_perRowLabel);
    m_perRow = new QSlider(Qt::Horizontal, column);
    m_perRow->setObjectName(QStringLiteral("reply_per_row"));
    // The same limits stand in valuesOf(), keyboardBody() and the label of refreshPreview(); a
    // wider range has to be changed in all of them.
    m_perRow->setRange(1, 4);
    m_perRow->setPageStep(1);
    m_perRow->setTickPosition(QSlider::TicksBelow);
    m_perRow->setTickInterval(1);
    m_perRow->setAccessibleName(QStringLiteral("تعداد دکمه در هر ردیف"));
    layout->addWidget(m_perRow);

    const form_ui::SwitchRow sync = form_ui::switchRow(QStringLiteral("همگام\u200Cسازی برچسب با دکمه\u200Cهای اینلاین"),
                                                       AppFormatters::leftToRight(QStringLiteral("categories/cart/… → btn_categories/btn_cart/…")), syncKey, column);
    m_syncLabels = sync.check;
    layout->addWidget(sync.widget);

    // The first three keys are filled by valuesOf() and read by keyboardBody(). "sync_labels"
    // differs: load() supplies it, and it leaves with the menu body.
    form().bind(QStringLiteral("persistent"), m_persistent);
    form().bind(QStringLiteral("first_item_alone"), m_firstAlone);
    form().bind(QStringLiteral("reply_per_row"), m_perRow);
    form().bind(syncKey, m_syncLabels);
    // The casts give the braced list one element type; with mixed pointer types the loop would not
    // compile.
    for (QWidget* control : {static_cast<QWidget*>(m_persistent), static_cast<QWidget*>(m_firstAlone),
                             static_cast<QWidget*>(m_perRow), static_cast<QWidget*>(m_syncLabels)})
        guard(control);

    layout->addWidget(form_ui::heading(QStringLiteral("پیش\u200Cنمایش"), column));
    auto* previewCard = RoundedPanel::outlined(QStringLiteral("menuPreviewCard"), column);
    auto* previewLayout = new QVBoxLayout(previewCard);
    previewLayout->setContentsMargins(16, 16, 16, 16);
    m_preview = new menu::MenuPreview(previewCard);
    previewLayout->addWidget(m_preview);
    layout->addWidget(previewCard);

    m_cards = new QWidget(column);
    m_cards->setObjectName(QStringLiteral("menuItems"));
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(12);
    layout->addWidget(m_cards);
    // Reading returns the whole array. Writing rebuilds the cards without noteEdited(), since the
    // new value comes from the form and is no edit by the user.
    form().bind(menuItemsKey, EditSession::Binding{m_cards, [this] { return m_items; },
                                               [this](const Json& items) {
                                                   // Anything but an array becomes an empty one, so the
                                                   // size and index arithmetic on m_items holds
                                                   // whatever the form passes in.
                                                   m_items = items.is_array() ? items : Json::array();
                                                   rebuildCards();
                                               }});

    addClosingSaveButton(layout, column, QStringLiteral("ذخیره منو"));
    // Room under the last control for the floating button.
    layout->addSpacing(72);
    // Gives the label its first text before any load; the widgets and the "reply_per_row" binding
    // it reads exist by now.
    refreshPreview();
    return column;
}

QList<menu::MenuItemCard*> TelegramMenuPage::itemCards() const
{
    // Children are listed in the order they were added, which is the order of m_items; addCustom()
    // relies on this to find its new card at the end. Cards dropped by rebuildCards() have lost
    // their parent and are not found, even while they await deletion.
    return m_cards->findChildren<menu::MenuItemCard*>(Qt::FindDirectChildrenOnly);
}

// Replaces all cards instead of patching some: each card's handlers capture its index, and its
// first and last flags depend on its place, so after a move or removal old cards would act on the
// wrong item.
void TelegramMenuPage::rebuildCards()
{
    // takeAt() hands the layout item over to the caller, hence the delete below; the widget in it
    // is released separately.
    while (QLayoutItem* item = m_cardsLayout->takeAt(0)) {
        // A card may be rebuilt from its own button's click: it goes later.
        if (QWidget* w = item->widget()) {
            w->hide();
            // Without a parent the old card leaves itemCards() at once, though deleteLater() frees
            // it only when control is back in the event loop.
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const int count = int(m_items.size());
    for (int i = 0; i < count; ++i) {
        menu::MenuItemCard::Actions cardActions{
            .edited = [this, i](const QString& field, const Json& value) { editItem(i, field, value); },
            .moveUp = [this, i] { moveItem(i, -1); },
            .moveDown = [this, i] { moveItem(i, +1); },
            .remove = [this, i] { removeItem(i); },
            .guard = [this](QWidget* control) { guard(control); },
        };
        // With three items, card 0 is flagged first and card 2 last; a single item is both.
        m_cardsLayout->addWidget(new menu::MenuItemCard(m_items[size_t(i)], i == 0, i == count - 1, cardActions, m_cards));
    }
    refreshPreview();
}

void TelegramMenuPage::refreshPreview()
{
    // A value that is no integer counts as 2, the same default that valuesOf() and keyboardBody()
    // use.
    const int perRow = int(json::integer(form().value(QStringLiteral("reply_per_row"))).value_or(2));
    m_perRowLabel->setText(QStringLiteral("تعداد دکمه در هر ردیف: ") + AppFormatters::integer(qBound(1, perRow, 4)));
    m_preview->setRows(menu::previewRows(m_items, perRow, m_firstAlone->isChecked()));
}

// Callers pass a changed copy of m_items. The form is told last, because its binding reads m_items
// and must find the new list there.
void TelegramMenuPage::changeItems(Json items)
{
    m_items = std::move(items);
    rebuildCards();
    form().noteEdited(menuItemsKey);
}

// Leaves the cards alone: the one reporting the edit stays in place, and with it the focus and
// cursor of a field being typed in.
void TelegramMenuPage::editItem(int index, const QString& field, const Json& value)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    m_items[size_t(index)][field.toStdString()] = value;
    form().noteEdited(menuItemsKey);
}

void TelegramMenuPage::addCustom()
{
    if (actions().isBusy())
        return;
    Json items = m_items;
    const QString key = menu::newCustomKey(m_items, QDateTime::currentMSecsSinceEpoch());
    // The old size is the index the new item gets: with four items it is 4.
    items.push_back(menu::newCustomItem(key, int(m_items.size())));
    changeItems(std::move(items));
    // Fetched after changeItems(), which has replaced every card; the last one belongs to the item
    // just appended.
    const QList<menu::MenuItemCard*> cards = itemCards();
    if (!cards.isEmpty())
        form_ui::revealAdded(cards.back(), cards.back()->labelField());
}

// Swaps the item with its neighbour, step being -1 for up and +1 for down. At the ends nothing
// happens: index 0 with step -1 gives target -1, and index 2 of three with step +1 gives 3, both
// out of range.
void TelegramMenuPage::moveItem(int index, int step)
{
    const int target = index + step;
    if (index < 0 || index >= int(m_items.size()) || target < 0 || target >= int(m_items.size()))
        return;
    Json items = m_items;
    std::swap(items[size_t(index)], items[size_t(target)]);
    changeItems(std::move(items));
}

void TelegramMenuPage::removeItem(int index)
{
    // The order of the tests matters: isSystem() reads the item and may run only once the index is
    // known to be in range. System items are refused here whatever their card offers.
    if (actions().isBusy() || index < 0 || index >= int(m_items.size()) || menu::isSystem(m_items[size_t(index)]))
        return;
    Json items = m_items;
    items.erase(items.begin() + index);
    changeItems(std::move(items));
}

// Leaves out "sync_labels", which is no stored value; load() adds it.
Json TelegramMenuPage::valuesOf(const Json& menuItems, const Json& keyboard)
{
    Json items = Json::array();
    for (const Json& record : menuItems)
        items.push_back(menu::itemOf(record));
    Json values = Json::object();
    // Missing, the keyboard stays open here (the keyboard page reads it off).
    values["persistent"] = bot_value::onUnlessFalse(json::field(keyboard, "persistent"));
    values["first_item_alone"] = bot_value::onlyTrue(json::field(keyboard, "first_item_alone"));
    // A missing or unreadable number becomes 2 before the limits apply, so 0 gives 1 and 9 gives
    // 4. The explicit type is there because std::clamp needs its three arguments to be of one
    // type.
    values["reply_per_row"] = std::clamp<qint64>(bot_value::truncated(json::field(keyboard, "reply_per_row")).value_or(2), 1, 4);
    values[menuItemsKey.toStdString()] = menu::sortedByPosition(std::move(items));
    return values;
}

// Comparing with Json(true) turns a missing or non-boolean value into false, so the body carries
// all three keys with proper types.
Json TelegramMenuPage::keyboardBody(const Json& values)
{
    Json body = Json::object();
    body["persistent"] = json::field(values, "persistent") == Json(true);
    body["first_item_alone"] = json::field(values, "first_item_alone") == Json(true);
    body["reply_per_row"] = std::clamp<qint64>(json::integer(json::field(values, "reply_per_row")).value_or(2), 1, 4);
    return body;
}

Json TelegramMenuPage::menuBody(const Json& values)
{
    Json items = Json::array();
    const Json& held = json::field(values, "items");
    // A held value that is no array yields an empty list. Each item is passed its index, so the
    // order of the cards is the order that is sent.
    for (int i = 0; held.is_array() && i < int(held.size()); ++i)
        items.push_back(menu::itemBody(held[size_t(i)], i));
    Json body = Json::object();
    body["sync_labels"] = json::field(values, "sync_labels") == Json(true);
    body["items"] = std::move(items);
    return body;
}

// The names given to the two requests are the keys under which their answers arrive in the merged
// object. The menu is requested with the shape of a list, the keyboard with that of a single
// section.
OwnedTask<> TelegramMenuPage::load(LoadMode mode)
{
    const BotSection menuSection = section(QStringLiteral("menu"));
    const BotSection keyboardSection = section(QStringLiteral("keyboard"));
    ApiClient& api = session().api();
    // Both sections, asked for at once; the page waits for both.
    co_await form().load(
        mode,
        {{.name = "menu", .request = [menuSection, &api] { return menuSection.get(api); }, .shape = menuSection.listShape()},
         {.name = "keyboard", .request = [keyboardSection, &api] { return keyboardSection.get(api); }, .shape = keyboardSection.shape()}},
        [](const Json& both) { return valuesOf(bot_value::objects(both["menu"]), both["keyboard"]); },
        [this](Json&& values) {
            // "sync_labels" is a request of a save, never stored: off when the page opens.
            if (!form().isLoaded())
                values[syncKey.toStdString()] = false;
            form().setLoaded(values);
        });
}

// Takes the values by copy because a coroutine may outlive the reference its caller was given; the
// copy lives in the coroutine's own frame across both requests. The steps stay a reference and
// must last until the end.
OwnedTask<Json> TelegramMenuPage::saveBoth(Json values, SaveSteps& steps)
{
    ApiClient& api = session().api();
    // Matches the two run() calls below; a further step has to raise it.
    steps.setTotal(2);
    co_await steps.run(QStringLiteral("چیدمان منو"), section(QStringLiteral("keyboard")).put(api, keyboardBody(values)));
    // The menu goes only once the keyboard landed; its answer is the save's.
    co_return co_await steps.run(QStringLiteral("دکمه\u200Cهای منو"), section(QStringLiteral("menu")).put(api, menuBody(values)));
}

EditSession::Save TelegramMenuPage::saveRequest()
{
    // The page keeps the items as edited, new custom keys included.
    return {.steps = [this](const Json& values, SaveSteps& steps) { return saveBoth(values, steps); }, .successText = savedText()};
}

} // namespace orvanta::bots
