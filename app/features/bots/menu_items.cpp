/*
 * Covers the bot's menu buttons from record to save: itemOf gives a record a fixed shape,
 * MenuItemCard edits it, previewRows and MenuPreview show how the buttons fall into rows, and
 * itemBody makes what is sent. Whether an item is built in or custom follows from its key alone,
 * and that decides its heading, whether it can be removed, whether its kind can be chosen and the
 * kind sent. The card doesn't store edits; it passes them by JSON key to its Actions, and the
 * owner must keep them.
 */
#include "features/bots/menu_items.h"

#include "core/bots/bot_section.h"
#include "core/widgets/app_context.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/ui.h"
#include "features/bots/bot_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta::bots::menu {

namespace {

// Texts an item may lack. itemOf holds them as strings, so that the fields can show them, and
// itemBody turns the blank ones into null.
const char* const menuOptionalTexts[] = {"icon_custom_emoji_id", "url", "web_app_url", "reply_text"};

struct MenuKind
{
    // What the item's "kind" holds; the label is only shown.
    const char* value;
    QString label;
};
// What a custom item's kind menu offers, in order ("system" never is).
const QList<MenuKind>& customKinds()
{
    static const QList<MenuKind> kinds{{"link", QStringLiteral("لینک (پیام + دکمه URL)")},
                                   {"web_app", QStringLiteral("وب\u200Cاپ")},
                                   {"request_contact", QStringLiteral("درخواست شماره")},
                                   {"request_location", QStringLiteral("درخواست موقعیت")},
                                   {"message", QStringLiteral("پیام متنی")}};
    return kinds;
}

// heightForWidth and paintEvent both rely on these two, so the height asked for matches the rows
// painted.
constexpr int cellHeight = 36;
constexpr int cellGap = 6;

} // namespace

Json itemOf(const Json& record)
{
    Json item = Json::object();
    item["key"] = json::text(json::field(record, "key")).toStdString();
    // An item that names no kind is taken as a system one.
    item["kind"] = bot_value::textOr(json::field(record, "kind"), QStringLiteral("system")).toStdString();
    item["label"] = json::text(json::field(record, "label")).toStdString();
    item["is_active"] = bot_value::onlyTrue(json::field(record, "is_active"));
    item["solo_row"] = bot_value::onlyTrue(json::field(record, "solo_row"));
    // A fraction is cut off, and a position that can't be read becomes 0, which sortedByPosition
    // places ahead of the positive ones.
    item["position"] = bot_value::truncated(json::field(record, "position")).value_or(0);
    const Json& style = json::field(record, "style");
    // Null means no style was given and is kept as null, so that itemBody can send it back that
    // way.
    item["style"] = style.is_null() ? Json() : Json(json::text(style).toStdString());
    for (const char* key : menuOptionalTexts)
        item[key] = json::text(json::field(record, key)).toStdString();
    return item;
}

bool isSystem(const Json& item)
{
    // The prefix decides, whatever "kind" says: "custom_17" is custom, while "home" is a system
    // item even with the kind "link". A key that is empty counts as system too.
    return !json::text(json::field(item, "key")).startsWith(QLatin1String("custom_"));
}

Json itemBody(const Json& item, int position)
{
    Json body = Json::object();
    body["key"] = json::field(item, "key");
    // A system item goes out as "system" even if its record held another kind.
    body["kind"] = isSystem(item) ? Json("system") : json::field(item, "kind");
    body["label"] = json::text(json::field(item, "label")).trimmed().toStdString();
    body["is_active"] = json::field(item, "is_active") == Json(true);
    body["solo_row"] = json::field(item, "solo_row") == Json(true);
    // The caller's place in the list counts here; the item's own "position" is ignored, so moving
    // items needs no renumbering before a save.
    body["position"] = position;
    body["style"] = json::field(item, "style");
    for (const char* key : menuOptionalTexts) {
        const QString text = json::text(json::field(item, key)).trimmed();
        // A text of blanks alone becomes null, so clearing a field removes the value instead of
        // sending an empty string.
        body[key] = text.isEmpty() ? Json() : Json(text.toStdString());
    }
    return body;
}

Json sortedByPosition(Json items)
{
    // Anything but an array counts as an empty menu, so callers can loop over the result without a
    // check.
    if (!items.is_array())
        return Json::array();
    // Equal positions keep the order they came in.
    std::vector<std::pair<qint64, size_t>> order;
    for (size_t i = 0; i < items.size(); ++i)
        order.emplace_back(json::integer(json::field(items[i], "position")).value_or(0), i);
    // Pairs compare by position and then by index, which is why a plain sort is enough: positions
    // 2, 1, 2 become (1,1), (2,0), (2,2), so the second item leads and the other two keep their
    // order.
    std::sort(order.begin(), order.end());
    Json sorted = Json::array();
    for (const auto& [position, index] : order)
        sorted.push_back(std::move(items[index]));
    return sorted;
}

QString newCustomKey(const Json& items, qint64 nowMillis)
{
    const auto taken = [&items](const std::string& key) {
        return std::any_of(items.begin(), items.end(), [&key](const Json& item) { return json::field(item, "key") == Json(key); });
    };
    qint64 millis = nowMillis;
    // Two items added within the same millisecond would share a key, so the number climbs until it
    // is free: with custom_1000 and custom_1001 taken, 1000 gives custom_1002.
    while (taken((QStringLiteral("custom_") + QString::number(millis)).toStdString()))
        ++millis;
    return QStringLiteral("custom_") + QString::number(millis);
}

Json newCustomItem(const QString& key, int position)
{
    // Going through itemOf gives a new item the same shape as a loaded one, with the optional
    // texts filled in. The key must start with "custom_", as newCustomKey makes it, or the item is
    // treated as a system one.
    return itemOf(Json{{"key", key.toStdString()},
                       {"kind", "message"},
                       {"label", "دکمه جدید"},
                       {"is_active", true},
                       {"solo_row", false},
                       {"position", position},
                       {"style", nullptr}});
}

QString systemLabel(const QString& key)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("home"), QStringLiteral("خانه")},
        {QStringLiteral("categories"), QStringLiteral("دسته\u200Cبندی / محصولات")},
        {QStringLiteral("products_all"), QStringLiteral("همه محصولات")},
        {QStringLiteral("cart"), QStringLiteral("سبد خرید")},
        {QStringLiteral("profile"), QStringLiteral("حساب من")},
        {QStringLiteral("orders"), QStringLiteral("سفارش\u200Cهای من")},
        {QStringLiteral("store_info"), QStringLiteral("درباره فروشگاه")},
        {QStringLiteral("support"), QStringLiteral("پشتیبانی")},
    };
    // A key not in the table is shown as it is, so an unfamiliar system item still has a heading.
    return labels.value(key, key);
}

// Lays the active buttons out in rows as the preview shows them. With perRow 2, firstAlone set and
// A to E active, the rows are [A], [B, C], [D, E]; if D has "solo_row", they are [A], [B, C], [D],
// [E].
QList<QStringList> previewRows(const Json& items, int perRow, bool firstAlone)
{
    // Held to 1 to 4, so a zero or negative setting still gives rows: with a width of 0 the size
    // test below would never match and all the buttons would run on in one row.
    const int width = qBound(1, perRow, 4);
    QList<QStringList> rows;
    QStringList current;
    bool first = true;
    for (const Json& item : items) {
        // Inactive items are passed over before "first" is cleared, so firstAlone applies to the
        // first button that is shown, not to the first in the list.
        if (json::field(item, "is_active") != Json(true))
            continue;
        QString label = json::text(json::field(item, "label")).trimmed();
        if (label.isEmpty())
            label = QStringLiteral("—");
        const bool alone = json::field(item, "solo_row") == Json(true) || (first && firstAlone);
        first = false;
        if (alone) {
            // The row begun so far is closed first, even if it isn't full, or its buttons would
            // end up below this one. The exchange also empties current for the next row.
            if (!current.isEmpty())
                rows << std::exchange(current, {});
            rows << QStringList{label};
            continue;
        }
        current << label;
        if (current.size() == width)
            rows << std::exchange(current, {});
    }
    // The last row may be short; without this its buttons would be lost.
    if (!current.isEmpty())
        rows << current;
    return rows;
}

MenuPreview::MenuPreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("menuPreview"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void MenuPreview::setRows(QList<QStringList> rows)
{
    m_rows = std::move(rows);
    // The height depends on the number of rows, so the layout has to ask again; update alone would
    // only repaint at the old size.
    updateGeometry();
    update();
}

int MenuPreview::heightForWidth(int) const
{
    // No rows are handled apart, since the formula below would give -6 for them; the space holds
    // the one line paintEvent writes instead. Three rows take 3 * 36 + 2 * 6 = 120.
    if (m_rows.isEmpty())
        return fontMetrics().height() + 16;
    return int(m_rows.size()) * cellHeight + int(m_rows.size() - 1) * cellGap;
}

QSize MenuPreview::sizeHint() const
{
    return {200, heightForWidth(200)};
}

void MenuPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colors = AppContext::of(this).colors();
    QFont font = AppContext::of(this).theme().text.bodySmall.font;
    painter.setFont(font);
    if (m_rows.isEmpty()) {
        painter.setPen(colors.onSurfaceVariant);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("هیچ دکمه فعالی نیست"));
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int y = 0;
    for (const QStringList& row : m_rows) {
        const int cells = int(row.size());
        // The cells share what the gaps leave: three cells in a width of 300 get (300 - 12) / 3 =
        // 96 each.
        const qreal cellWidth = (width() - (cells - 1) * cellGap) / qreal(cells);
        for (int i = 0; i < cells; ++i) {
            // In a right-to-left layout the first button stands at the right: of three cells, cell
            // 0 goes to slot 2.
            const int slot = rtl ? cells - 1 - i : i;
            const QRectF box(slot * (cellWidth + cellGap), y, cellWidth, cellHeight);
            painter.setPen(QPen(colors.outlineVariant, 1));
            painter.setBrush(colors.surfaceContainerHigh);
            // The half pixel puts the one-pixel outline on whole pixels inside the box, so it
            // stays sharp and isn't cut off at the widget's edge.
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            painter.setPen(colors.onSurface);
            const QRectF text = box.adjusted(6, 0, -6, 0);
            painter.drawText(text, Qt::AlignCenter, painter.fontMetrics().elidedText(row.at(i), Qt::ElideRight, int(text.width())));
        }
        y += cellHeight + cellGap;
    }
}

// Fills the fields from the item and connects them afterwards, so that building a card reports no
// edits. The actions parameter is moved into m_actions first, so the body must use the member. The
// guard is called here and must be set.
MenuItemCard::MenuItemCard(const Json& item, bool first, bool last, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("menuItemCard"));
    auto* outline = RoundedPanel::outlined(QStringLiteral("menuItemFrame"), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(outline);
    auto* column = new QVBoxLayout(outline);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    const bool system = isSystem(item);
    const QString key = json::text(json::field(item, "key"));
    auto* top = new QHBoxLayout;
    QLabel* heading = ui::label(system ? systemLabel(key) : QStringLiteral("سفارشی"), ui::TextStyle::titleSmall, outline);
    heading->setObjectName(QStringLiteral("itemHeading"));
    top->addWidget(heading, 1);
    // A system item can't be removed and its kind can't be changed, so m_remove and m_kind are
    // given controls only for a custom one.
    if (!system) {
        m_remove = ui::button(QStringLiteral("حذف"), ui::ButtonKind::text, QStringLiteral("delete"), outline);
        m_remove->setObjectName(QStringLiteral("itemRemove"));
        m_remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppContext::of(this).colors().error.name()));
        m_actions.guard(m_remove);
        connect(m_remove, &QPushButton::clicked, this, m_actions.remove);
        top->addWidget(m_remove);
    }
    // The move buttons stay enabled while the page saves.
    m_up = ui::button(QStringLiteral("بالا"), ui::ButtonKind::text, QStringLiteral("arrow_upward"), outline);
    m_up->setObjectName(QStringLiteral("itemUp"));
    m_up->setEnabled(!first);
    m_down = ui::button(QStringLiteral("پایین"), ui::ButtonKind::text, QStringLiteral("arrow_downward"), outline);
    m_down->setObjectName(QStringLiteral("itemDown"));
    m_down->setEnabled(!last);
    connect(m_up, &QPushButton::clicked, this, m_actions.moveUp);
    connect(m_down, &QPushButton::clicked, this, m_actions.moveDown);
    top->addWidget(m_up);
    top->addWidget(m_down);
    column->addLayout(top);

    // Copied into the connections below; it reaches the action through this, which holds because
    // the connections end with the card.
    const auto edited = [this](const QString& field, Json value) { m_actions.edited(field, std::move(value)); };
    const QString kind = json::text(json::field(item, "kind"));
    if (!system) {
        const form_ui::ComboField kindField = form_ui::comboField(QStringLiteral("نوع دکمه"), QStringLiteral("itemKind"), outline);
        m_kind = kindField.box;
        for (const MenuKind& entry : customKinds())
            m_kind->addItem(entry.label, QString::fromLatin1(entry.value));
        int index = m_kind->findData(kind);
        // A kind the menu doesn't offer is added under its own name. Otherwise the box would show
        // a different kind from the one the item holds.
        if (index < 0) {
            m_kind->addItem(kind, kind);
            index = m_kind->count() - 1;
        }
        // This must come before the connect below: the handler calls showKindField, which needs
        // the url, web app and reply blocks, and those aren't built yet.
        m_kind->setCurrentIndex(index);
        m_actions.guard(m_kind);
        connect(m_kind, &QComboBox::currentIndexChanged, this, [this, edited] {
            const QString chosen = m_kind->currentData().toString();
            // The fields are switched before the owner hears of the edit, so the card already
            // matches the new kind when the action runs.
            showKindField(chosen);
            edited(QStringLiteral("kind"), Json(chosen.toStdString()));
        });
        column->addWidget(kindField.widget);
    }

    const form_ui::LineField label = form_ui::lineField(QStringLiteral("متن دکمه"), QStringLiteral("itemLabel"), {}, outline);
    m_label = label.edit;
    m_label->setText(json::text(json::field(item, "label")));
    column->addWidget(label.widget);

    const form_ui::SwitchRow active = form_ui::switchRow(QStringLiteral("فعال"), {}, QStringLiteral("itemActive"), outline);
    m_active = active.check;
    m_active->setChecked(json::field(item, "is_active") == Json(true));
    column->addWidget(active.widget);
    const form_ui::SwitchRow solo
        = form_ui::switchRow(QStringLiteral("ردیف جدا"), QStringLiteral("دکمه تمام\u200Cعرض در یک ردیف"), QStringLiteral("itemSolo"), outline);
    m_solo = solo.check;
    m_solo->setChecked(json::field(item, "solo_row") == Json(true));
    column->addWidget(solo.widget);

    const form_ui::ComboField style = form_ui::comboField(QStringLiteral("استایل دکمه"), QStringLiteral("itemStyle"), outline);
    m_style = style.box;
    form_ui::fillButtonStyles(m_style, json::text(json::field(item, "style")));
    column->addWidget(style.widget);

    const form_ui::LineField emoji = form_ui::lineField(
        QStringLiteral("آیکون custom emoji (اختیاری)"), QStringLiteral("itemEmoji"),
        {.hint = QStringLiteral("icon_custom_emoji_id"),
         .note = QStringLiteral("فقط اگر بات مجاز به custom emoji باشد؛ وگرنه نادیده گرفته می\u200Cشود."),
         .leftToRight = true},
        outline);
    m_emoji = emoji.edit;
    m_emoji->setText(json::text(json::field(item, "icon_custom_emoji_id")));
    column->addWidget(emoji.widget);

    const form_ui::LineField url = form_ui::lineField(QStringLiteral("آدرس لینک"), QStringLiteral("itemUrl"),
                                                      {.hint = QStringLiteral("https://…"), .leftToRight = true}, outline);
    // The whole block is kept besides the field, so that showKindField hides the caption together
    // with the input.
    m_urlBlock = url.widget;
    m_url = url.edit;
    m_url->setText(json::text(json::field(item, "url")));
    column->addWidget(m_urlBlock);
    const form_ui::LineField webApp = form_ui::lineField(QStringLiteral("آدرس Web App"), QStringLiteral("itemWebApp"),
                                                         {.hint = QStringLiteral("https://…"), .leftToRight = true}, outline);
    m_webAppBlock = webApp.widget;
    m_webApp = webApp.edit;
    m_webApp->setText(json::text(json::field(item, "web_app_url")));
    column->addWidget(m_webAppBlock);
    const form_ui::TextField reply = form_ui::textField(QStringLiteral("متن پاسخ بات"), QStringLiteral("itemReply"), 3,
                                                        {.hint = QStringLiteral("بعد از فشردن دکمه این متن ارسال می\u200Cشود")}, outline);
    m_replyBlock = reply.widget;
    m_reply = reply.edit;
    m_reply->setPlainText(json::text(json::field(item, "reply_text")));
    column->addWidget(m_replyBlock);
    // Runs once all three blocks exist. The kind "system" matches none of them, so they all stay
    // hidden.
    showKindField(kind);

    // The casts give the list one element type, which the loop needs. Guarding comes after the
    // fields are filled; m_remove and m_kind were guarded where they were made.
    for (QWidget* control : {static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_active), static_cast<QWidget*>(m_solo),
                             static_cast<QWidget*>(m_style), static_cast<QWidget*>(m_emoji), static_cast<QWidget*>(m_url),
                             static_cast<QWidget*>(m_webApp), static_cast<QWidget*>(m_reply)})
        m_actions.guard(control);
    connect(m_label, &QLineEdit::textChanged, this, [edited](const QString& t) { edited(QStringLiteral("label"), t.toStdString()); });
    connect(m_active, &QCheckBox::toggled, this, [edited](bool on) { edited(QStringLiteral("is_active"), on); });
    connect(m_solo, &QCheckBox::toggled, this, [edited](bool on) { edited(QStringLiteral("solo_row"), on); });
    // The signal's index is ignored and the style is read from the box, as the item stores the
    // style and not its place in the menu.
    connect(m_style, &QComboBox::currentIndexChanged, this, [this, edited] { edited(QStringLiteral("style"), form_ui::chosenStyle(m_style)); });
    connect(m_emoji, &QLineEdit::textChanged, this,
            [edited](const QString& t) { edited(QStringLiteral("icon_custom_emoji_id"), t.toStdString()); });
    connect(m_url, &QLineEdit::textChanged, this, [edited](const QString& t) { edited(QStringLiteral("url"), t.toStdString()); });
    connect(m_webApp, &QLineEdit::textChanged, this, [edited](const QString& t) { edited(QStringLiteral("web_app_url"), t.toStdString()); });
    connect(m_reply, &QPlainTextEdit::textChanged, this,
            [this, edited] { edited(QStringLiteral("reply_text"), m_reply->toPlainText().toStdString()); });
}

// Shows the one field that belongs to the kind. "request_contact" and "request_location" need no
// text, so all three are hidden for them.
void MenuItemCard::showKindField(const QString& kind)
{
    // Each keeps what was typed under another kind: it is sent all the same.
    m_urlBlock->setVisible(kind == QLatin1String("link"));
    m_webAppBlock->setVisible(kind == QLatin1String("web_app"));
    m_replyBlock->setVisible(kind == QLatin1String("message"));
}

} // namespace orvanta::bots::menu
