/*
 * Runs the WordPress page: the guide, two switches for pushing prices and stock, the plugin's API
 * keys and the sync log. Data comes in through setData(), and m_settings holds the store's
 * settings that refreshSwitches() shows. Creating and revoking a key go through
 * PageActions::run(); a switch goes through its InstantControl, which sends push() and hands the
 * answer to takeStore(). The text of a new key lives only in m_createdKey, apart from the listed
 * keys.
 */
#include "features/channels/wordpress_plugin_tab.h"

#include "config/app_config.h"
#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/instant_control.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/press_tracker.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/ui.h"
#include "features/channels/api_key_row_delegate.h"
#include "features/channels/sync_log_section.h"
#include "features/channels/wordpress_plugin_guide.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <QCoroTask>

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::channels {

namespace {

// Marks the answer of a key found after its answer was lost: listed, but its
// whole text, which only that answer carried, is gone.
constexpr const char* textLostKey = "key_text_lost";

// A key whose answer was lost: one of the name sent that the keys did not
// hold before.
QCoro::Task<std::optional<Json>> findKey(ApiClient& api, Json before, QString name)
{
    // The earlier keys and the name are taken by value, because the coroutine's frame must still
    // hold them when this request returns.
    const Json after = answer::dataList(co_await api.get(QStringLiteral("/stores/current/api-keys")));
    const auto isSent = [&](const Json& key) { return answer::sameText(json::field(key, "name"), name); };
    // A key without a readable id counts as id 0.
    const auto id = [](const Json& key) { return Json(json::readId(json::field(key, "id")).value_or(0)); };
    const std::optional<Json> found = answer::sighting(answer::newSince(before, after, isSent, id)).found();
    if (!found)
        co_return std::nullopt;
    Json reply = answer::recordAnswer(*found);
    // The mark sits at the top level of the answer, where the success handler of createApiKey()
    // looks for it.
    reply[textLostKey] = true;
    co_return reply;
}

// These names serve in both directions: push() sends them under "settings", and takeStore() reads
// the same field back and tells from it which switch was meant.
const char* const pricesKey = "push_prices_to_wordpress";
const char* const stockKey = "push_stock_to_wordpress";

// A switch row: the title and the site line beside the switch, the note under them.
QWidget* switchRow(const QString& title, const QString& note, ui::ToggleSwitch* toggle, QLabel** site, QWidget* parent)
{
    // Besides the row, the function hands back the site label through its pointer argument, since
    // refreshSwitches() fills that text later.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ui::label(title, ui::TextStyle::bodyLarge, row));
    *site = ui::mutedLabel({}, ui::TextStyle::bodySmall, row);
    texts->addWidget(*site);
    texts->addWidget(ui::mutedLabel(note, ui::TextStyle::bodySmall, row));
    layout->addLayout(texts, 1);
    // buildSyncCard() makes the switches without a parent, so the row takes ownership of them
    // here.
    toggle->setParent(row);
    toggle->setAccessibleName(title);
    layout->addWidget(toggle, 0, Qt::AlignTop);
    return row;
}

void showSnack(QWidget* widget, const QString& text)
{
    // A widget without a host shows no message, and the caller is not told.
    if (SnackBarHost* host = SnackBarHost::of(widget))
        host->show(text);
}

// A write of the tab's own as the request of an instant switch.
QCoro::Task<Json> awaited(OwnedTask<Json> task)
{
    // The task is moved in by value and so lives in this coroutine's frame until it has finished.
    co_return co_await std::move(task);
}

} // namespace

WordpressPluginTab::WordpressPluginTab(SessionState& session, PageActions& actions, const ChannelsOnboardingKeys& keys,
                                       QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_actions(actions)
{
    setObjectName(QStringLiteral("wordpressPluginTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new WordpressPluginGuide(this));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_download = ui::button(QStringLiteral("دانلود پلاگین"), ui::ButtonKind::outlined, QStringLiteral("download"), this);
    m_download->setObjectName(QStringLiteral("downloadPluginButton"));
    m_copyHub = ui::button(QStringLiteral("کپی Hub URL"), ui::ButtonKind::outlined, QStringLiteral("content_copy"), this);
    m_copyHub->setObjectName(QStringLiteral("copyHubUrlButton"));
    buttons->addWidget(m_download, 1);
    buttons->addWidget(m_copyHub, 1);
    column->addLayout(buttons);
    connect(m_download, &QPushButton::clicked, this, [this] { launch(this, downloadPlugin()); });
    connect(m_copyHub, &QPushButton::clicked, this, [this] { copyHubUrl(); });

    // The two builders set the member pointers that the busyChanged handler and the refresh calls
    // below use, so they have to run before those.
    column->addWidget(buildSyncCard());
    m_keySection = buildKeySection();
    keys.apiKey.attach(m_keySection);
    column->addWidget(m_keySection);

    m_syncLogs = new SyncLogSection({QStringLiteral("wordpress")}, QStringLiteral("هنوز sync وردپرس انجام نشده"), this);
    keys.syncLogs.attach(m_syncLogs);
    column->addWidget(m_syncLogs);
    column->addStretch(1);

    // The delete buttons are painted by the delegate and are not widgets. Changing the delegate's
    // flag shows nothing until the viewport is repainted.
    connect(&m_actions, &PageActions::busyChanged, this, [this](bool busy) {
        m_keyDelegate->setActionsEnabled(!busy);
        m_keyList->viewport()->update();
    });
    // Puts the page into a consistent state before the first setData(): default settings on the
    // switches and no created key on view.
    refreshSwitches();
    refreshCreatedKey();
}

QWidget* WordpressPluginTab::buildSyncCard()
{
    auto* card = new ui::SectionCard(QStringLiteral("همگام\u200Cسازی دوطرفه"), this);
    card->setObjectName(QStringLiteral("pushCard"));
    m_prices = new ui::ToggleSwitch;
    m_prices->setObjectName(QStringLiteral("pushPricesSwitch"));
    m_stock = new ui::ToggleSwitch;
    m_stock->setObjectName(QStringLiteral("pushStockSwitch"));
    card->content()->addWidget(switchRow(QStringLiteral("اعمال تغییرات قیمت به ووکامرس"),
                                         QStringLiteral("قیمت فروش و قبل تخفیف از هاب به سایت نوشته می\u200Cشود (پلاگین ۰٫۵٫۰+)."),
                                         m_prices, &m_pricesSite, card));
    card->content()->addWidget(ui::divider(card));
    card->content()->addWidget(switchRow(QStringLiteral("اعمال تغییرات موجودی به ووکامرس"),
                                         QStringLiteral("موجودی قابل فروش و وضعیت instock/outofstock از هاب به سایت."), m_stock,
                                         &m_stockSite, card));
    m_notReady = ui::errorLabel(QStringLiteral("اتصال push هنوز آماده نیست. Hub URL و API Key را در پلاگین تنظیم و تست "
                                               "اتصال بزنید."),
                                card);
    m_notReady->setObjectName(QStringLiteral("pushNotReady"));
    card->content()->addWidget(m_notReady);
    // Each switch saves at once and shows what the store holds: it does not
    // move before the answer.
    const auto instant = [this](ui::ToggleSwitch* toggle, const char* key) {
        // The key is captured as a bare pointer, so it must point to text that outlives the
        // control, as pricesKey and stockKey do.
        return InstantControl::toggle(
            m_actions, toggle, [this, key](bool on) { return awaited(push(key, on)); },
            {.onSaved = [this, key](const Json& answer) { takeStore(key, answer); }, .waitsForAnswer = true});
    };
    m_pricesControl = instant(m_prices, pricesKey);
    m_stockControl = instant(m_stock, stockKey);
    return card;
}

QWidget* WordpressPluginTab::buildKeySection()
{
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("apiKeySection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(ui::label(QStringLiteral("کلید API پلاگین"), ui::TextStyle::titleMedium, section));
    column->addWidget(ui::mutedLabel(ui::rtlSentence(QStringLiteral("Hub URL و این کلید را در تنظیمات پلاگین Orvanta روی ووکامرس قرار دهید.")),
                                     ui::TextStyle::bodyMedium, section));
    column->addWidget(ui::fieldLabel(QStringLiteral("نام کلید"), section));
    // The name is real text and not a placeholder, so it is sent as it stands unless the user
    // changes it.
    m_keyName = new QLineEdit(QStringLiteral("WordPress Plugin"), section);
    m_keyName->setObjectName(QStringLiteral("keyNameField"));
    m_keyName->setAccessibleName(QStringLiteral("نام کلید"));
    column->addWidget(m_keyName);
    m_createKey = ui::button(QStringLiteral("ساخت API Key"), ui::ButtonKind::filled, QStringLiteral("key"), section);
    m_createKey->setObjectName(QStringLiteral("createKeyButton"));
    m_actions.guard(m_createKey);
    connect(m_createKey, &QPushButton::clicked, this, [this] { launch(this, createApiKey()); });
    column->addWidget(m_createKey, 0, Qt::AlignLeading);

    const AppColors& c = AppContext::of(this).colors();
    // The box is built once and stays in the layout; refreshCreatedKey() shows it only while there
    // is a key to copy.
    m_createdBox = new QFrame(section);
    m_createdBox->setObjectName(QStringLiteral("createdKeyBox"));
    m_createdBox->setStyleSheet(QStringLiteral("QFrame#createdKeyBox { background-color: %1; border-radius: 10px; }")
                                    .arg(c.tertiaryContainer.name()));
    auto* box = new QVBoxLayout(m_createdBox);
    box->setContentsMargins(12, 10, 12, 10);
    box->setSpacing(6);
    box->addWidget(ui::label(QStringLiteral("فقط یک\u200Cبار نمایش داده می\u200Cشود:"), ui::TextStyle::labelLarge, m_createdBox));
    m_createdLabel = ui::label({}, ui::TextStyle::bodyLarge, m_createdBox);
    m_createdLabel->setObjectName(QStringLiteral("createdKeyText"));
    m_createdLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A key is read from left to right, so the label's direction and alignment are fixed against
    // the direction of the page.
    m_createdLabel->setLayoutDirection(Qt::LeftToRight);
    m_createdLabel->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    box->addWidget(m_createdLabel);
    QPushButton* copy = ui::button(QStringLiteral("کپی کلید"), ui::ButtonKind::outlined, QStringLiteral("content_copy"),
                                   m_createdBox);
    copy->setObjectName(QStringLiteral("copyKeyButton"));
    connect(copy, &QPushButton::clicked, this, [this] { copyCreatedKey(); });
    box->addWidget(copy, 0, Qt::AlignLeading);
    column->addWidget(m_createdBox);

    column->addSpacing(8);
    column->addWidget(ui::label(QStringLiteral("کلیدهای فعال"), ui::TextStyle::titleSmall, section));
    m_noKeys = ui::mutedLabel(QStringLiteral("کلیدی وجود ندارد"), ui::TextStyle::bodyMedium, section);
    m_noKeys->setObjectName(QStringLiteral("noKeysLabel"));
    column->addWidget(m_noKeys);
    m_keyDelegate = new ApiKeyRowDelegate;
    m_keyList = embeddedRecordList(m_keyDelegate, section);
    m_keyList->setObjectName(QStringLiteral("apiKeyList"));
    // A click opens the revoke question only on the row's delete button.
    trackPresses(m_keyList, &m_keyPress);
    // The signal carries just the row. onKeyActivated() takes the place of the press from
    // m_keyPress, which is why the presses are tracked above.
    connect(m_keyList, &RecordListView::rowActivated, this, [this](int row) { onKeyActivated(row); });
    m_keyList->setContextMenu([this](QMenu& menu, int row) {
        // The record is copied when the menu opens. If the list is refreshed meanwhile, the action
        // still means the key that was clicked and not the one now at that row.
        const Json key = m_keyList->records()->record(row);
        QAction* revoke = menu.addAction(QStringLiteral("حذف کلید"));
        // This is the state at the moment the menu opens; revokeKey() tests it again, since a
        // write may start while the menu is up.
        revoke->setEnabled(!m_actions.isBusy());
        connect(revoke, &QAction::triggered, this, [this, key] { launch(this, revokeKey(key)); });
    });
    column->addWidget(m_keyList);
    return section;
}

void WordpressPluginTab::setData(const ChannelsHubData& data)
{
    // The settings are stored first because refreshSwitches() reads them from the member.
    m_settings = data.wordpress;
    refreshSwitches();
    m_noKeys->setVisible(data.apiKeys.empty());
    m_keyList->setVisible(!data.apiKeys.empty());
    m_keyList->records()->setRecords(data.apiKeys);
    // This copy is what createApiKey() passes to findKey() as the keys known before the request.
    m_keys = data.apiKeys;
    // The logs are handed over whole; nothing is filtered here.
    m_syncLogs->setLogs(data.syncLogs);
}

void WordpressPluginTab::refreshSwitches()
{
    // The stored values go to the controls and not straight to the toggles, so that each control
    // knows what is saved.
    m_pricesControl->setSaved(m_settings.pushPrices);
    m_stockControl->setSaved(m_settings.pushStock);
    // Both switches belong to the same store, so they share one line: the site's address or,
    // without one, a hint that the switch works once the plugin is connected.
    const QString site = m_settings.siteUrl ? QStringLiteral("سایت: ") + *m_settings.siteUrl
                                            : QStringLiteral("پس از اتصال پلاگین فعال می\u200Cشود");
    m_pricesSite->setText(site);
    m_stockSite->setText(site);
    m_notReady->setVisible(!m_settings.pushReady);
}

void WordpressPluginTab::refreshCreatedKey()
{
    // Without a key the label is emptied as well as hidden, so the old text does not stay behind
    // in it.
    m_createdBox->setVisible(m_createdKey.has_value());
    m_createdLabel->setText(m_createdKey.value_or(QString()));
}

void WordpressPluginTab::onKeyActivated(int row)
{
    const QRect rect = m_keyList->rowRect(row);
    // The point (-1, -1) stands for an activation without a mouse press. It has no place in the
    // row to test, so it goes straight to the question.
    const bool keyboard = m_keyPress == QPoint(-1, -1);
    // The button's place depends on the layout direction, so the same direction the list is
    // painted in has to be passed.
    const QRect button = ApiKeyRowDelegate::deleteRect(rect, m_keyList->layoutDirection() == Qt::RightToLeft);
    if (!keyboard && !button.contains(m_keyPress))
        return;
    launch(this, revokeKey(m_keyList->records()->record(row)));
}

OwnedTask<> WordpressPluginTab::createApiKey()
{
    // The name goes as typed (trimmed): the backend says when it will not do.
    const QString name = m_keyName->text().trimmed();
    // The body is built once and copied into the request and into "sent", so both hold the same
    // name even if the field is edited meanwhile.
    const Json body{{"name", name.toStdString()}};
    // The lookup captures the key list as it is before the request goes out. Read any later, the
    // list might already hold the new key, and findKey() could not tell it as new.
    co_await m_actions.run({.request = [&session = m_session, body] {
                                return session.api().post(QStringLiteral("/stores/current/api-keys"), body);
                            },
                            .onSuccess =
                                [this](const Json& answer) {
                                    // An answer without the text resets the member, so a key
                                    // created earlier is not left in the box looking like the new
                                    // one.
                                    const QString key = json::text(json::field(answer, "data"), "key");
                                    m_createdKey = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
                                    refreshCreatedKey();
                                    // Only findKey() sets this mark. The key then exists but can't
                                    // be shown, so the user is asked to delete it and make
                                    // another.
                                    if (json::field(answer, textLostKey) == true)
                                        m_actions.tell(QStringLiteral("کلید ساخته شد، اما متن کامل آن به برنامه نرسید و دیگر نمایش داده نمی\u200Cشود؛ "
                                                                      "آن را حذف کنید و کلید تازه\u200Cای بسازید."),
                                                       SnackTone::error);
                                },
                            .lookup = [api = &m_session.api(), before = m_keys, name] { return findKey(*api, before, name); },
                            .writeKey = QStringLiteral("apiKey"),
                            .sent = body});
}

OwnedTask<> WordpressPluginTab::revokeKey(Json key)
{
    // The key is held by value because the list may be refilled while the dialog is open. Without
    // a readable id there is no address to delete, and during another write the question is not
    // asked at all.
    const std::optional<qint64> id = json::readId(json::field(key, "id"));
    if (!id || m_actions.isBusy())
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("revokeKeyDialog"), QStringLiteral("حذف کلید API")));
    dialog->addText(QStringLiteral("کلید «%1» حذف شود؟ پلاگینی که با این کلید وصل است دیگر به هاب دسترسی ندارد.")
                        .arg(json::text(key, "name")));
    dialog->addConfirmActions(QStringLiteral("حذف"));
    // Every other way of closing the dialog counts as a no and leaves before any request is made.
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // For id 42 the path is /stores/current/api-keys/42; encoding leaves digits as they are.
    const QString path = QStringLiteral("/stores/current/api-keys/")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(*id)));
    // The row is not removed here. It goes when setData() next brings a list without the key.
    co_await m_actions.run({.request = [&session = m_session, path] { return session.api().del(path); }});
}

void WordpressPluginTab::setPushPrices(bool on)
{
    // Hands the value to the control, whose request is push() with the prices key.
    m_pricesControl->commit(on);
}

void WordpressPluginTab::setPushStock(bool on)
{
    // The same for stock, with its own control and key.
    m_stockControl->commit(on);
}

OwnedTask<Json> WordpressPluginTab::push(const char* key, bool on)
{
    // The plugin connects on the shop's site, not here: ask the store again
    // before refusing, so a handshake made since the page loaded counts.
    if (on && !m_settings.pushReady)
        co_await refreshReadiness();
    // The settings may have changed during the wait above, so they are tested again. Only
    // switching on can be refused; switching off goes straight to the request. The error is thrown
    // here before anything is sent, with the HTTP status for content that can't be processed.
    if (on && !m_settings.pushReady)
        throw ApiException(QStringLiteral("اول پلاگین را وصل کنید (Hub URL + API Key و تست اتصال). بعد از اتصال موفق می\u200Cتوانید "
                                          "این گزینه را روشن کنید."),
                           422);
    // Only the switched setting is sent, for example {"settings": {"push_stock_to_wordpress":
    // true}}.
    const Json body{{"settings", Json{{std::string(key), on}}}};
    co_return co_await m_session.api().patch(QStringLiteral("/stores/current"), body);
}

void WordpressPluginTab::takeStore(const char* key, const Json& answer)
{
    const Json& data = json::field(answer, "data");
    const Json store = data.is_object() ? data : Json::object();
    m_session.replaceCurrentStore(store);
    const WordpressSettings fresh = WordpressSettings::of(store);
    // Only a real true counts as on; a missing field or another type reads as off. The value goes
    // to the switch the key names, compared as text and not by pointer, and the other switch keeps
    // its value.
    const bool value = json::field(json::field(store, "settings"), key) == Json(true);
    (std::string_view(key) == pricesKey ? m_settings.pushPrices : m_settings.pushStock) = value;
    // Readiness and the site's address belong to the store and not to one switch, so both are
    // taken from each answer.
    m_settings.pushReady = fresh.pushReady;
    m_settings.siteUrl = fresh.siteUrl;
    refreshSwitches();
}

OwnedTask<> WordpressPluginTab::refreshReadiness()
{
    // Declared outside the try block because it is read after it. Only ApiException is caught;
    // other exceptions pass on to push().
    Json answer;
    try {
        answer = co_await m_session.api().get(QStringLiteral("/stores/current"));
    } catch (const ApiException&) {
        // Unknown stays not ready: the refusal below says what to do.
        co_return;
    }
    const Json& store = json::field(answer, "data");
    // An answer without a store leaves the session and the settings as they were.
    if (!store.is_object())
        co_return;
    // The session and the tab take the same store, so they agree on it. Unlike takeStore(), this
    // replaces all of the settings, both switches included.
    m_session.replaceCurrentStore(store);
    m_settings = WordpressSettings::of(store);
    refreshSwitches();
}

OwnedTask<> WordpressPluginTab::downloadPlugin()
{
    const QString url = AppConfig::wordpressPluginDownloadUrl();
    // When the address can't be opened, the message shows it so that the user can go there by
    // hand.
    if (!co_await openExternalUrl(QUrl(url)))
        showSnack(this, QStringLiteral("باز کردن لینک دانلود ممکن نشد — به ") + ui::ltrIsolate(url) + QStringLiteral(" بروید."));
}

void WordpressPluginTab::copyHubUrl()
{
    const QString url = AppConfig::hubBaseUrl();
    QGuiApplication::clipboard()->setText(url);
    // The address is isolated inside the sentence so that its characters keep their order in
    // right-to-left text.
    showSnack(this, ui::rtlSentence(QStringLiteral("Hub URL کپی شد: ") + ui::ltrIsolate(url)));
}

void WordpressPluginTab::copyCreatedKey()
{
    // Without a key the clipboard keeps what it holds and is not overwritten with empty text.
    if (!m_createdKey)
        return;
    QGuiApplication::clipboard()->setText(*m_createdKey);
    showSnack(this, QStringLiteral("کپی شد"));
}

} // namespace orvanta::channels
