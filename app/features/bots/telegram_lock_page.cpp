/*
 * Shows and edits a bot's channel lock: one switch and a list of channels. The list lives in
 * m_channels, which a hand-written form binding reads and replaces. Adding, switching and removing
 * a channel each change a copy and pass it to changeChannels(), which stores it, redraws the rows
 * and reports the edit. Loaded sections and the section returned by a save both go through
 * valuesOf(), so the rows can count on an array of objects.
 */
#include "features/bots/telegram_lock_page.h"

#include "config/app_config.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/ui.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::bots {

namespace {

// Names of the form's two values. valuesOf() writes them and saveRequest() reads them, so they
// must agree with the bindings in buildContent().
const QString lockEnabledKey = QStringLiteral("enabled");
const QString lockChannelsKey = QStringLiteral("channels");

// A channel as the page keeps it: an object with all its keys. A bare name
// (older data) reads as its username.
std::optional<Json> channelOf(const Json& item)
{
    // Kept whole, so keys this page does not use are still there when the list is sent back.
    if (item.is_object())
        return item;
    if (item.is_string()) {
        QString name = QString::fromStdString(item.get<std::string>()).trimmed();
        // Only one "@" is taken off: " @shop " becomes "shop", while "@@shop" becomes "@shop".
        if (name.startsWith(QLatin1Char('@')))
            name.remove(0, 1);
        // No "is_active" is added, so rebuildRows() shows such a channel as off until its switch
        // is used.
        return Json{{"username", name.toStdString()}};
    }
    // Numbers, null and arrays yield nothing, and valuesOf() leaves them out.
    return std::nullopt;
}

// The explanation above the form. Its text ends with the link host of the platform the bot runs
// on.
QWidget* lockInfoBox(bool bale, QWidget* parent)
{
    const AppColors& colors = AppContext::of(parent).colors();
    auto* box = new RoundedPanel(RoundedPanel::Look{.fill = colors.secondaryContainer, .border = {}, .borderWidth = 0, .radius = 12},
                                 parent);
    box->setObjectName(QStringLiteral("lockInfo"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(new AppIconView(QStringLiteral("info"), 22, colors.onSecondaryContainer), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(ui::label(QStringLiteral("قفل عضویت کانال"), ui::TextStyle::titleSmall, box));
    QLabel* body = ui::label(
        QStringLiteral("قبل از خرید، کاربر باید عضو کانال\u200Cهای مشخص\u200Cشده باشد. حتماً ربات را در این کانال\u200Cها ادمین "
                       "(Administrator) کنید تا دسترسی بررسی عضویت را داشته باشد. لینک عضویت: ")
            + (bale ? AppConfig::baleLinkHost() : AppConfig::telegramLinkHost()),
        ui::TextStyle::bodyMedium, box);
    body->setObjectName(QStringLiteral("lockInfoText"));
    text->addWidget(body);
    row->addLayout(text, 1);
    return box;
}

} // namespace

// The content is built first because a load ends in setLoaded(), which needs the bindings made
// there.
TelegramLockPage::TelegramLockPage(SessionState& session, bool bale)
    : BotPage(session, bale, bale ? QStringLiteral("قفل کانال بله") : QStringLiteral("قفل کانال"), QStringLiteral("botLockPage"))
{
    setContent(form_ui::scrollingBody(buildContent(), QStringLiteral("lockScroll")));
    reload();
}

TelegramLockPage::~TelegramLockPage() = default;

QWidget* TelegramLockPage::buildContent()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(lockInfoBox(isBale(), column));

    const form_ui::SwitchRow enabled = form_ui::switchRow(QStringLiteral("فعال\u200Cسازی قفل عضویت"), QStringLiteral("قفل خاموش است"),
                                                          QStringLiteral("lockEnabled"), column);
    layout->addWidget(enabled.widget);
    form().bind(lockEnabledKey, enabled.check);
    guard(enabled.check);
    // toggled also fires when code changes the check, so the line follows loaded values as well as
    // clicks. It stays silent when nothing changes, which is why the row is created with the text
    // for "off", the state of a new check box.
    connect(enabled.check, &QCheckBox::toggled, this, [enabled](bool on) {
        form_ui::setLine(enabled, on ? QStringLiteral("قفل روشن است") : QStringLiteral("قفل خاموش است"));
    });

    layout->addWidget(form_ui::heading(QStringLiteral("کانال\u200Cها"), column));
    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    auto* at = ui::label(QStringLiteral("@"), ui::TextStyle::bodyLarge, column);
    m_username = new QLineEdit(column);
    m_username->setObjectName(QStringLiteral("channelUsername"));
    m_username->setPlaceholderText(QStringLiteral("myshopchannel"));
    m_username->setLayoutDirection(Qt::LeftToRight);
    m_username->setAccessibleName(QStringLiteral("یوزرنیم کانال"));
    guard(m_username);
    // Enter and the button share addChannel(), so both apply the same checks.
    connect(m_username, &QLineEdit::returnPressed, this, [this] { addChannel(); });
    m_add = ui::button(QStringLiteral("افزودن"), ui::ButtonKind::tonal, QStringLiteral("add"), column);
    m_add->setObjectName(QStringLiteral("addChannel"));
    guard(m_add);
    connect(m_add, &QPushButton::clicked, this, [this] { addChannel(); });
    auto* field = new QWidget(column);
    auto* fieldColumn = new QVBoxLayout(field);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(4);
    fieldColumn->addWidget(ui::fieldLabel(QStringLiteral("یوزرنیم کانال"), field));
    auto* typed = new QHBoxLayout;
    typed->setSpacing(6);
    // "@" stays before the name in either direction: the name is Latin.
    auto* ltr = new QWidget(field);
    ltr->setLayoutDirection(Qt::LeftToRight);
    auto* ltrRow = new QHBoxLayout(ltr);
    ltrRow->setContentsMargins(0, 0, 0, 0);
    ltrRow->setSpacing(6);
    ltrRow->addWidget(at);
    ltrRow->addWidget(m_username, 1);
    typed->addWidget(ltr, 1);
    fieldColumn->addLayout(typed);
    addRow->addWidget(field, 1);
    addRow->addWidget(m_add, 0, Qt::AlignBottom);
    layout->addLayout(addRow);

    m_rows = new QWidget(column);
    m_rows->setObjectName(QStringLiteral("channelRows"));
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(6);
    layout->addWidget(m_rows);
    // The list has no widget that holds its value, so the binding works on m_channels. Anything
    // but an array becomes an empty one, which lets the other methods loop over it, index it and
    // append to it without checking its type.
    form().bind(lockChannelsKey, EditSession::Binding{m_rows, [this] { return m_channels; },
                                                  [this](const Json& channels) {
                                                      m_channels = channels.is_array() ? channels : Json::array();
                                                      rebuildRows();
                                                  }});

    addClosingSaveButton(layout, column);
    // Shows the empty state until a load brings channels.
    rebuildRows();
    return column;
}

// Builds the form's two values from a section. A missing or malformed list becomes an empty one,
// and unreadable entries are dropped: ["@shop", {"username": "news"}, 5] gives two objects, for
// "shop" and "news".
Json TelegramLockPage::valuesOf(const Json& section)
{
    Json channels = Json::array();
    if (const Json& list = json::field(section, "channels"); list.is_array()) {
        for (const Json& item : list) {
            if (std::optional<Json> channel = channelOf(item))
                channels.push_back(std::move(*channel));
        }
    }
    Json values = Json::object();
    values[lockEnabledKey.toStdString()] = bot_value::onlyTrue(json::field(section, "enabled"));
    values[lockChannelsKey.toStdString()] = std::move(channels);
    return values;
}

OwnedTask<> TelegramLockPage::load(LoadMode mode)
{
    const BotSection lock = section(QStringLiteral("lock"));
    ApiClient& api = session().api();
    // The section and the client are captured for the request, while the conversion needs nothing
    // from the page, as valuesOf() is static.
    co_await form().load(
        mode, [lock, &api] { return lock.get(api); }, lock.shape(), [](const Json& record) { return valuesOf(record); },
        [this](Json&& values) { form().setLoaded(values); });
}

EditSession::Save TelegramLockPage::saveRequest()
{
    const BotSection lock = section(QStringLiteral("lock"));
    ApiClient& api = session().api();
    return {.request =
                [lock, &api](const Json& values) {
                    Json body = Json::object();
                    // On a const object, [] does not create a missing key, so both must be
                    // present; valuesOf() sets both.
                    body["enabled"] = values[lockEnabledKey.toStdString()];
                    body["channels"] = values[lockChannelsKey.toStdString()];
                    return lock.put(api, std::move(body));
                },
            // The section as the backend stored it; an answer without it
            // leaves what was sent.
            .stored = [lock](const Json& answer) {
                // Converted like a loaded section, so the list on the page takes the backend's
                // form after a save. The empty object stands for "nothing returned".
                const std::optional<Json> stored = lock.storedObject(answer);
                return stored ? valuesOf(*stored) : Json::object();
            },
            .successText = savedText()};
}

// Refusals leave the typed text in the field so it can be corrected. The name is cleaned as in
// channelOf(), which makes the comparison with stored names meaningful.
void TelegramLockPage::addChannel()
{
    QString name = m_username->text().trimmed();
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    // Counted after the spaces and the "@" are gone: "@abc" has three characters left and is
    // refused, "@shop" has four and passes.
    if (name.size() < 4) {
        actions().tell(QStringLiteral("نام کاربری کانال معتبر نیست"));
        return;
    }
    const std::string username = name.toStdString();
    for (const Json& channel : m_channels) {
        // An exact comparison, so names that differ only in case count as two channels.
        if (json::field(channel, "username") == Json(username)) {
            actions().tell(QStringLiteral("این کانال قبلاً اضافه شده"));
            return;
        }
    }
    Json channels = m_channels;
    // Added as active, and with the title present as null, so a new entry has all three keys.
    channels.push_back(Json{{"username", username}, {"title", nullptr}, {"is_active", true}});
    m_username->clear();
    changeChannels(std::move(channels));
}

// Changes one entry's switch; an index outside the list is ignored.
void TelegramLockPage::setChannelActive(int index, bool active)
{
    if (index < 0 || index >= int(m_channels.size()))
        return;
    Json channels = m_channels;
    // Adds the key if the entry came from a bare name. This needs every entry to be an object,
    // which channelOf() sees to.
    channels[size_t(index)]["is_active"] = active;
    changeChannels(std::move(channels));
}

void TelegramLockPage::removeChannel(int index)
{
    if (index < 0 || index >= int(m_channels.size()))
        return;
    Json channels = m_channels;
    // Later channels move down by one: after removing 0 from three, the former 1 and 2 are 0 and
    // 1. The rows hold their index, so they have to be rebuilt, as changeChannels() does.
    channels.erase(channels.begin() + index);
    changeChannels(std::move(channels));
}

// The one way for edits to reach the list. It is stored first because both the rows and the form's
// getter read m_channels.
void TelegramLockPage::changeChannels(Json channels)
{
    m_channels = std::move(channels);
    rebuildRows();
    form().noteEdited(lockChannelsKey);
}

// Throws away all rows and builds them again from m_channels, so that each row's index, icon and
// text match the list.
void TelegramLockPage::rebuildRows()
{
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        // A row may be rebuilt from its own switch or button: it goes later.
        if (QWidget* w = item->widget()) {
            // Hidden and detached now, so the old row is gone from the page at once although the
            // object lives until control returns to the event loop.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands over the item, and deleting it does not delete the widget it held.
        delete item;
    }
    if (m_channels.empty()) {
        auto* empty = new AppEmptyState(QStringLiteral("هنوز کانالی اضافه نشده است."), QStringLiteral("campaign"), {}, {}, m_rows);
        empty->setObjectName(QStringLiteral("noChannels"));
        m_rowsLayout->addWidget(empty);
        return;
    }
    // Fetched on every rebuild, so new rows use the colours current at that time.
    const AppColors& colors = AppContext::of(this).colors();
    for (int i = 0; i < int(m_channels.size()); ++i) {
        const Json& channel = m_channels[size_t(i)];
        // Only a boolean true counts; a missing or null "is_active" shows the channel as off.
        const bool active = json::field(channel, "is_active") == Json(true);
        auto* row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("channelRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(12);
        layout->addWidget(new AppIconView(QStringLiteral("tag"), 22, active ? colors.primary : colors.onSurfaceVariant));
        auto* text = new QVBoxLayout;
        text->setSpacing(0);
        // "@" and what is stored, as it is: a name that itself starts with "@" shows both.
        QLabel* title = ui::label(AppFormatters::leftToRight(QLatin1Char('@') + json::text(channel, "username")), ui::TextStyle::bodyLarge, row);
        title->setObjectName(QStringLiteral("channelTitle"));
        text->addWidget(title);
        QLabel* line = ui::mutedLabel(active ? QStringLiteral("فعال در قفل") : QStringLiteral("غیرفعال"), ui::TextStyle::bodySmall, row);
        line->setObjectName(QStringLiteral("channelLine"));
        text->addWidget(line);
        layout->addLayout(text, 1);
        auto* toggle = new QCheckBox(row);
        toggle->setObjectName(QStringLiteral("channelActive"));
        toggle->setChecked(active);
        toggle->setAccessibleName(QStringLiteral("فعال در قفل"));
        guard(toggle);
        // The index is captured and not the channel reference, because changeChannels() replaces
        // the list that reference points into. clicked carries the state after the click, so it
        // can be passed on as it is.
        connect(toggle, &QCheckBox::clicked, this, [this, i](bool on) { setChannelActive(i, on); });
        layout->addWidget(toggle);
        QToolButton* remove = ui::iconButton(QStringLiteral("delete"), QStringLiteral("حذف"), row);
        remove->setObjectName(QStringLiteral("removeChannel"));
        guard(remove);
        connect(remove, &QToolButton::clicked, this, [this, i] { removeChannel(i); });
        layout->addWidget(remove);
        m_rowsLayout->addWidget(row);
    }
}

} // namespace orvanta::bots
