/*
 * Builds the settings page for buying through Instagram direct messages and keeps it in step with
 * the backend. An EditSession holds the values; switches, texts, sliders, product rows and
 * attachments are bound to it under string keys that match those of the values. A load makes three
 * reads (self-serve, welcome, inbox settings), turns them into one flat set of values and hands
 * that to the form; a save turns the set back into up to three writes. The welcome and the inbox
 * settings may fail to load, and two flags then keep them disabled and out of saves. What the page
 * derives, such as the blocker and the figures beside the sliders, is redrawn from the form on
 * every change. All fields have to be built and bound before the first load.
 */
#include "features/channels/instagram_self_serve_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/instagram_copy.h"
#include "core/media/instagram_media_item.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/inbox_catalog_picker.h"
#include "core/widgets/instagram_media_attach_field.h"
#include "core/widgets/instant_control.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/keyword_form_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta::channels {

namespace {

// Takes the Persian text first and the English one second. Both are plain strings, so swapping
// them compiles without a word and shows the wrong language.
QString checkoutText(const QString& fa, const QString& en)
{
    return AppLocalizations::current().pick(fa, en);
}

// Hands back the label it was given, so it can wrap a label factory call inside an addWidget.
QLabel* wrapped(QLabel* label)
{
    label->setWordWrap(true);
    return label;
}

// Both limits are held against QString sizes, which count UTF-16 units: a Persian letter counts
// one, most emoji two or more.
constexpr int welcomeLimit = 900;
constexpr int followLimit = 300;

// A field's "used/limit" line, under its end.
QLabel* counterLabel(QWidget* parent, const char* name)
{
    // The label starts empty; whoever limits the field fills it. The trailing alignment follows
    // the layout direction, so the count stands at the line's end in Persian and in English.
    QLabel* counter = ui::mutedLabel({}, ui::TextStyle::labelSmall, parent);
    counter->setObjectName(QString::fromLatin1(name));
    counter->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    return counter;
}

// A text with its limit: what is typed past it is refused where it was
// typed, and the counter says how much is used.
void limitText(QPlainTextEdit* field, QLabel* counter, int limit)
{
    // The length after the last check. It is shared because the lambda is copied, once into the
    // connection and once for the direct call at the end, and both copies have to see the same
    // figure.
    auto before = std::make_shared<qsizetype>(0);
    const auto check = [field, counter, limit, before] {
        // With a limit of 900, going from 895 to 910 by a paste gives min(10, 15), so 10
        // characters go. One character typed into a stored text of 1000 gives min(101, 1), so just
        // that one goes. Deleting gives a negative number and nothing is cut, so an overlong text
        // can still be shortened.
        const qsizetype size = field->toPlainText().size();
        // Only what was just typed goes: a stored text longer than the limit
        // is shown whole (setting a text leaves nothing to undo).
        const qsizetype cut = qMin(size - limit, size - *before);
        if (cut > 0 && field->document()->isUndoAvailable()) {
            QTextCursor cursor = field->textCursor();
            const int end = cursor.position();
            // After typing or pasting, the cursor stands right behind the new characters, so the
            // cut is taken backwards from it and not from the end of the text. Typing in the
            // middle of a full text therefore leaves its tail alone.
            cursor.setPosition(qMax(0, end - int(cut)));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            // This emits textChanged and runs the check again from inside itself. The nested run
            // finds either the size at the limit or no growth since the last length, so its cut is
            // zero and it goes no deeper.
            cursor.removeSelectedText();
            field->setTextCursor(cursor);
        }
        *before = field->toPlainText().size();
        // Uses the length read again after the cut, so the counter never shows the characters that
        // were just refused.
        counter->setText(lengthCounter(*before, limit));
    };
    // The counter is the connection's context and the field its sender, so the connection ends
    // when either of the two pointers held by the lambda is destroyed.
    QObject::connect(field, &QPlainTextEdit::textChanged, counter, check);
    check();
}

// Reads the stored items and writes them out again with the same two conversions the attachment
// fields use in their bindings, so a loaded value and one read back from a field have the same
// form.
Json mediaOf(const Json& record, const char* key)
{
    return instagram_media::toJson(instagram_media::itemsOf(json::field(record, key)));
}

// A side read that could not be read: its fields wait, disabled, and say why.
QLabel* unreadLine(const char* name)
{
    // Hidden explicitly, so that it stays hidden when the page around it is shown; showUnread
    // brings it up once a read has failed.
    QLabel* line = wrapped(ui::errorLabel({}));
    line->setObjectName(QString::fromLatin1(name));
    line->hide();
    return line;
}

// A part of the form with a read of its own: when that read fails, the whole
// part waits, disabled, under its reason.
QWidget* ownReadSection(const char* name, QVBoxLayout*& layout)
{
    // The caller gets the section to enable or disable and, through the reference, the layout to
    // fill. Disabling the section disables every field inside it, so the line with the reason has
    // to be placed outside.
    auto* section = new QWidget;
    section->setObjectName(QLatin1String(name));
    layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return section;
}

} // namespace

// Splits what the user typed into words, in order and with duplicates kept. "buy, ,order" splits
// into "buy", " " and "order"; the middle piece is empty once trimmed and is dropped, leaving two
// words.
QStringList InstagramSelfServePage::parseKeywords(const QString& text)
{
    // Latin comma, Persian comma and line break all separate, and a run of them counts as one.
    // Static, so the pattern is built once and not on each call.
    static const QRegularExpression separators(QStringLiteral("[,\u060C\n]+"));
    QStringList words;
    for (const QString& piece : text.split(separators)) {
        const QString word = piece.trimmed();
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

// Gives only the text to show; the form and the save keep the method's code. A code without a
// label here is shown as it is, so a method the backend offers can still be chosen.
QString InstagramSelfServePage::methodLabel(const QString& method)
{
    if (method == QLatin1String("card"))
        return checkoutText(QStringLiteral("کارت\u200Cبه\u200Cکارت + رسید"), QStringLiteral("Card-to-card + receipt"));
    if (method == QLatin1String("zarinpal"))
        return checkoutText(QStringLiteral("زرین\u200Cپال"), QStringLiteral("Zarinpal"));
    if (method == QLatin1String("shetab"))
        return checkoutText(QStringLiteral("شتاب / کارت\u200Cبه\u200Cکارت خودکار"), QStringLiteral("Shetab / auto card-to-card"));
    return method;
}

// Turns a self-serve record into the form's values, both after a load and for the answer to a
// save. The welcome and the buy links are not part of that record; load adds them itself.
Json InstagramSelfServePage::valuesOf(const Json& s)
{
    QStringList words;
    // Anything but an array counts as no words, and blank entries are dropped, so the joined text
    // has no empty places between its commas.
    for (const Json& word : json::field(s, "trigger_keywords").is_array() ? json::field(s, "trigger_keywords") : Json::array()) {
        const QString text = json::text(word).trimmed();
        if (!text.isEmpty())
            words << text;
    }
    Json products = Json::array();
    if (json::field(s, "catalog_products").is_array()) {
        for (const Json& p : json::field(s, "catalog_products")) {
            if (!p.is_object())
                continue;
            // An entry without a whole-number id is left out: removing, the check for duplicates
            // and the save all go by the id, and such an entry would be taken for product 0.
            const std::optional<qint64> id = json::wholePart(json::field(p, "id"));
            if (!id)
                continue;
            const Json& name = json::field(p, "name");
            // Only the id and the name are kept. The name is there for the row on the page; a save
            // sends ids alone.
            products.push_back(Json{{"id", *id}, {"name", name.is_null() ? checkoutText(QStringLiteral("محصول"), QStringLiteral("Product")).toStdString() : json::text(name).toStdString()}});
        }
    }
    const Json& method = json::field(s, "default_payment_method");
    // The comparison sets the default. "== true" leaves a switch off when its key is missing or
    // null, while "!= false" leaves it on, as for the search and the discount codes. selfServeBody
    // falls back to the same defaults, so change them in both places. The words are joined with
    // the Persian comma, which parseKeywords splits again.
    return Json{{"enabled", json::field(s, "enabled") == true},
                {"send_product_preview", json::field(s, "send_product_preview") == true},
                {"fuzzy_search_enabled", json::field(s, "fuzzy_search_enabled") != false},
                {"discount_codes_enabled", json::field(s, "discount_codes_enabled") != false},
                {"catalog_as_vitrine", json::field(s, "catalog_as_vitrine") == true},
                {"require_follow", json::field(s, "require_follow") == true},
                {"follow_required_text", json::text(s, "follow_required_text").toStdString()},
                {"default_payment_method", method.is_null() ? std::string("card") : json::text(method).toStdString()},
                {"trigger_keywords", words.join(QStringLiteral("، ")).toStdString()},
                {"max_catalog_list", json::wholePart(json::field(s, "max_catalog_list")).value_or(8)},
                {"checkout_session_timeout_minutes", json::wholePart(json::field(s, "checkout_session_timeout_minutes")).value_or(120)},
                {"catalog_products", products},
                {"help_media_items", mediaOf(s, "help_media_items")},
                {"support_media_items", mediaOf(s, "support_media_items")}};
}

// The way back from valuesOf: builds the body of the self-serve write. Two values change shape:
// the line of start words becomes an array, and the products become a list of ids under
// catalog_product_ids. The keys of the welcome and the links are left out, since they go with
// writes of their own.
Json InstagramSelfServePage::selfServeBody(const Json& v)
{
    Json keywords = Json::array();
    for (const QString& word : parseKeywords(json::text(v, "trigger_keywords")))
        keywords.push_back(word.toStdString());
    Json ids = Json::array();
    for (const Json& p : v.value("catalog_products", Json::array()))
        ids.push_back(p.value("id", 0LL));
    return Json{{"enabled", v.value("enabled", false)},
                {"send_product_preview", v.value("send_product_preview", false)},
                {"fuzzy_search_enabled", v.value("fuzzy_search_enabled", true)},
                {"discount_codes_enabled", v.value("discount_codes_enabled", true)},
                {"catalog_as_vitrine", v.value("catalog_as_vitrine", false)},
                {"require_follow", v.value("require_follow", false)},
                {"follow_required_text", json::text(v, "follow_required_text").trimmed().toStdString()},
                {"default_payment_method", v.value("default_payment_method", std::string("card"))},
                {"trigger_keywords", keywords},
                {"max_catalog_list", v.value("max_catalog_list", 8LL)},
                {"checkout_session_timeout_minutes", v.value("checkout_session_timeout_minutes", 120LL)},
                {"catalog_product_ids", ids},
                {"help_media_items", v.value("help_media_items", Json::array())},
                {"support_media_items", v.value("support_media_items", Json::array())}};
}

// The key does three jobs: it ends the object's name, names the value in the form and finds the
// box in m_toggles. Other methods look up "enabled", "welcome_enabled" and "require_follow" there
// without checking for null, so these three switches have to exist before the form's first change
// is handled.
QCheckBox* InstagramSelfServePage::addSwitch(QVBoxLayout* column, const QString& key, const QString& title, const QString& subtitle)
{
    auto* box = new QCheckBox(title);
    box->setObjectName(QStringLiteral("switch_") + key);
    column->addWidget(box);
    QLabel* note = wrapped(ui::mutedLabel(subtitle, ui::TextStyle::bodySmall));
    note->setContentsMargins(28, 0, 0, 0);
    column->addWidget(note);
    m_toggles.insert(key, box);
    // The master switch comes in with an empty subtitle; its label is remembered because
    // refreshDerived writes it according to what checkout still needs. It also gets a binding of
    // its own, since what it shows may differ from what is stored.
    if (key == QLatin1String("enabled")) {
        m_masterSubtitle = note;
        bindMaster(box);
    } else {
        m_form->bind(key, box);
    }
    // A refused save leaves the switch where the user turned it, to go with the next save.
    InstantControl::inForm(*m_form, key, [this] { return saveRequest(); }, InstantControl::OnFailure::keep);
    return box;
}

// The master switch shows on only while checkout can run; the stored value
// stays in the form meanwhile and goes back unchanged with every save.
void InstagramSelfServePage::bindMaster(QCheckBox* box)
{
    // The stored value, apart from what the box shows. With true stored and no payment method
    // available, the box is off but held stays true, so saving another field sends true again.
    // Reading the box instead would switch checkout off in that save. It is shared because three
    // lambdas use it after this function has returned.
    auto held = std::make_shared<bool>(false);
    m_form->bind(QStringLiteral("enabled"), EditSession::Binding{box, [held] { return Json(*held); },
                                                                 [this, box, held](const Json& value) {
                                                                     *held = value == true;
                                                                     // setChecked emits toggled when the state changes.
                                                                     // Blocking it keeps a value that is merely being
                                                                     // shown from passing for a turn of the switch.
                                                                     const QSignalBlocker quiet(box);
                                                                     box->setChecked(*held && canEnableCheckout());
                                                                 }});
    // Only the user's clicks: the page's own setChecked is no change.
    connect(box, &QCheckBox::clicked, this, [this, held](bool on) {
        *held = on;
        // Held is set before this call, so a form that reads the binding now already gets the new
        // state. The binding itself consists of a getter and a setter and has no signal for the
        // form to follow.
        m_form->noteEdited(QStringLiteral("enabled"));
    });
}

// The promotion, or what stops checkout in DM from running.
void InstagramSelfServePage::buildBlocker(QVBoxLayout* column, const AppColors& colors)
{
    // Both the promotion and the blocker are built here, and refreshDerived decides which one is
    // seen. The blocker's text and the visibility of its two buttons are set there too.
    m_promo = wrapped(ui::label(checkoutText(QStringLiteral("برای فروش خودکار این را روشن کنید تا مشتری با «سفارش» یا «خرید» در دایرکت خرید کند."),
                                     QStringLiteral("Turn this on for auto sales so the customer can buy in DM with “order” or “buy”.")),
                                ui::TextStyle::bodyMedium));
    m_promo->setObjectName(QStringLiteral("checkoutPromo"));
    m_promo->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 10px;")
                               .arg(colors.primaryContainer.name(), colors.onPrimaryContainer.name()));
    column->addWidget(m_promo);
    m_blocker = new QFrame;
    m_blocker->setObjectName(QStringLiteral("checkoutBlocker"));
    // The selector names this one frame. Without it the style would pass down to the label and the
    // buttons inside and paint their backgrounds as well; it has to match the object name set just
    // before.
    m_blocker->setStyleSheet(QStringLiteral("QFrame#checkoutBlocker { background: %1; border-radius: 10px; }").arg(colors.errorContainer.name()));
    auto* blocker = new QVBoxLayout(m_blocker);
    m_blockerText = wrapped(ui::label({}, ui::TextStyle::bodyMedium, m_blocker));
    m_blockerText->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onErrorContainer.name()));
    blocker->addWidget(m_blockerText);
    auto* blockerButtons = new QHBoxLayout;
    m_openProducts = ui::button(checkoutText(QStringLiteral("محصولات"), QStringLiteral("Products")), ui::ButtonKind::tonal, {}, m_blocker);
    m_openProducts->setObjectName(QStringLiteral("openProducts"));
    m_openPayment = ui::button(checkoutText(QStringLiteral("پرداخت فروشگاه"), QStringLiteral("Store payment")), ui::ButtonKind::tonal, {}, m_blocker);
    m_openPayment->setObjectName(QStringLiteral("openStorePayment"));
    blockerButtons->addWidget(m_openProducts);
    blockerButtons->addWidget(m_openPayment);
    blockerButtons->addStretch(1);
    blocker->addLayout(blockerButtons);
    column->addWidget(m_blocker);
    connect(m_openProducts, &QPushButton::clicked, this, [this] { launch(this, openAndReload(RouteId::products)); });
    connect(m_openPayment, &QPushButton::clicked, this, [this] { launch(this, openAndReload(RouteId::storePayment)); });
}

// The switches with their texts, the start words and the payment method.
void InstagramSelfServePage::buildSwitches(QVBoxLayout* column)
{
    addSwitch(column, QStringLiteral("enabled"), checkoutText(QStringLiteral("فعال\u200Cسازی خرید در دایرکت"), QStringLiteral("Enable checkout in DM")), {});
    addSwitch(column, QStringLiteral("discount_codes_enabled"), checkoutText(QStringLiteral("کد تخفیف در چکاوت"), QStringLiteral("Discount code at checkout")),
              checkoutText(QStringLiteral("روی صفحه پرداخت دکمهٔ اختیاری «کد تخفیف» نشان داده می\u200Cشود؛ بدون کد مسیر کوتاه می\u200Cماند"),
                   QStringLiteral("An optional “discount code” button appears on the payment screen; without a code the flow stays short")));
    // The welcome is a resource of its own: when it could not be read, its
    // switch and text wait, disabled, under the reason.
    QVBoxLayout* welcomeSection = nullptr;
    m_welcomeSection = ownReadSection("welcomeSection", welcomeSection);
    m_welcomeUnread = unreadLine("welcomeUnread");
    // Put in the column and not in the section, so that the reason stays readable while the
    // section below it is disabled.
    column->addWidget(m_welcomeUnread);
    addSwitch(welcomeSection, QStringLiteral("welcome_enabled"), checkoutText(QStringLiteral("خوش\u200Cآمد اولین دایرکت"), QStringLiteral("First-DM welcome")),
              checkoutText(QStringLiteral("اولین پیام مشتری در گفتگوی جدید، راهنمای کوتاه با دکمه دریافت می\u200Cکند"),
                   QStringLiteral("The customer’s first message in a new chat gets a short guide with a button")));
    // Shown only while the welcome is on; its text is sent all the same.
    m_welcomeBlock = new QWidget;
    m_welcomeBlock->setObjectName(QStringLiteral("welcomeBlock"));
    auto* welcome = new QVBoxLayout(m_welcomeBlock);
    welcome->setContentsMargins(0, 0, 0, 0);
    welcome->setSpacing(4);
    welcome->addWidget(ui::fieldLabel(checkoutText(QStringLiteral("متن خوش\u200Cآمد (اختیاری)"), QStringLiteral("Welcome text (optional)")), m_welcomeBlock));
    m_welcome = new QPlainTextEdit(m_welcomeBlock);
    m_welcome->setObjectName(QStringLiteral("welcomeText"));
    m_welcome->setPlaceholderText(checkoutText(QStringLiteral("خالی بگذارید تا متن پیش\u200Cفرض ارسال شود"), QStringLiteral("Leave empty to send the default text")));
    // Room for about five lines of text; a longer welcome scrolls inside the field and does not
    // push the rest of the page down.
    m_welcome->setMaximumHeight(5 * m_welcome->fontMetrics().lineSpacing() + 16);
    // Tab moves on to the next field, as elsewhere in the form, and is not typed into the welcome.
    m_welcome->setTabChangesFocus(true);
    welcome->addWidget(m_welcome);
    m_welcomeCount = counterLabel(m_welcomeBlock, "welcomeCount");
    welcome->addWidget(m_welcomeCount);
    // Connected before the field is bound to the form. Qt runs handlers in the order they were
    // connected, so one added by the binding finds the text already cut to the limit.
    limitText(m_welcome, m_welcomeCount, welcomeLimit);
    welcomeSection->addWidget(m_welcomeBlock);
    column->addWidget(m_welcomeSection);
    m_form->bind(QStringLiteral("welcome_text"), m_welcome);
    addSwitch(column, QStringLiteral("send_product_preview"), checkoutText(QStringLiteral("ارسال پیش\u200Cنمایش محصول"), QStringLiteral("Send product preview")),
              checkoutText(QStringLiteral("با کلیدواژه محصول، تصویر و توضیحات قبل از چکاوت یا در اتوماسیون ارسال شود"),
                   QStringLiteral("On a product keyword, send image and description before checkout or in automation")));
    // The buy links live in the inbox settings: unread, they wait like the welcome.
    QVBoxLayout* linksSection = nullptr;
    // One section for both switches, because they come from one read and go back in one write:
    // either both can be edited or neither.
    m_linksSection = ownReadSection("linksSection", linksSection);
    m_linksUnread = unreadLine("linksUnread");
    column->addWidget(m_linksUnread);
    addSwitch(linksSection, QStringLiteral("telegram_links"), checkoutText(QStringLiteral("لینک خرید در تلگرام (پاسخ خودکار)"), QStringLiteral("Telegram buy link (auto reply)")),
              checkoutText(QStringLiteral("در پاسخ خودکار محصول (کلیدواژه، کامنت، جستجو) لینک ربات تلگرام هم ارسال شود"),
                   QStringLiteral("Also send the Telegram bot link in auto product replies (keyword, comment, search)")));
    addSwitch(linksSection, QStringLiteral("bale_links"), checkoutText(QStringLiteral("لینک خرید در بله (پاسخ خودکار)"), QStringLiteral("Bale buy link (auto reply)")),
              checkoutText(QStringLiteral("در پاسخ خودکار محصول لینک ربات بله هم ارسال شود"), QStringLiteral("Also send the Bale bot link in auto product replies")));
    column->addWidget(m_linksSection);
    addSwitch(column, QStringLiteral("fuzzy_search_enabled"), checkoutText(QStringLiteral("جستجوی خودکار محصول در دایرکت"), QStringLiteral("Auto product search in DM")),
              checkoutText(QStringLiteral("وقتی روشن باشد، نام محصول بدون کلیدواژه پاسخ می\u200Cگیرد. احوالپرسی و پیام\u200Cهای نامربوط نادیده گرفته می\u200Cشوند."),
                   QStringLiteral("When on, a product name without a keyword still gets a reply. Greetings and unrelated messages are ignored.")));
    addSwitch(column, QStringLiteral("catalog_as_vitrine"), InstagramCopy::catalogAsVitrine(),
              checkoutText(QStringLiteral("فقط منوی خرید («سفارش»). بسته\u200Cهای ویترین نام\u200Cدار جدا در «منوی شروع و ویترین» ساخته می\u200Cشوند."),
                   QStringLiteral("Only the buy menu (“order”). Named showcase packs are built separately in “Start menu and showcase”.")));
    addSwitch(column, QStringLiteral("require_follow"), checkoutText(QStringLiteral("اجباری کردن فالو (اختیاری)"), QStringLiteral("Require follow (optional)")),
              checkoutText(QStringLiteral("خاموش = همه می\u200Cتوانند پاسخ بگیرند. روشن = فقط فالوورها؛ در غیر این صورت دکمه «دنبال کردم» می\u200Cآید"),
                   QStringLiteral("Off = everyone can get replies. On = followers only; otherwise a “I followed” button appears")));
    // Shown only while the follow is required, by the handler in the constructor. Hiding it does
    // not clear the text, and a save sends the text whether the switch is on or off.
    m_followBlock = new QWidget;
    m_followBlock->setObjectName(QStringLiteral("followBlock"));
    auto* follow = new QVBoxLayout(m_followBlock);
    follow->setContentsMargins(0, 0, 0, 0);
    follow->setSpacing(4);
    follow->addWidget(ui::fieldLabel(checkoutText(QStringLiteral("متن درخواست فالو (اختیاری)"), QStringLiteral("Follow request text (optional)")), m_followBlock));
    m_follow = new QLineEdit(m_followBlock);
    m_follow->setObjectName(QStringLiteral("followText"));
    // A line edit keeps to a limit by itself, so this field needs only the counter and not
    // limitText.
    m_follow->setMaxLength(followLimit);
    m_follow->setPlaceholderText(QStringLiteral("لطفا ابتدا صفحه ما را دنبال کنید. بعد از دنبال کردن، روی دکمه زیر کلیک کنید."));
    follow->addWidget(m_follow);
    m_followCount = counterLabel(m_followBlock, "followCount");
    follow->addWidget(m_followCount);
    const auto countFollow = [this] { m_followCount->setText(lengthCounter(m_follow->text().size(), followLimit)); };
    connect(m_follow, &QLineEdit::textChanged, m_followCount, countFollow);
    // An empty field has not emitted textChanged yet, so the counter gets its first text from this
    // call.
    countFollow();
    column->addWidget(m_followBlock);
    m_form->bind(QStringLiteral("follow_required_text"), m_follow);
    column->addWidget(wrapped(ui::mutedLabel(
        checkoutText(QStringLiteral("جریان متنی است. دستورات: سفارش، سبد، پیگیری، سوابق، راهنما، پشتیبانی، انصراف. پیگیری و راهنما حتی با خرید در دایرکت خاموش کار "
                            "می\u200Cکنند. اگر فروشنده از اینباکس جواب بدهد، اتوماسیون تا پیام صریح بعدی مشتری (مثل سفارش یا کلیدواژه) ساکت می\u200Cماند. روش "
                            "ارسال از تنظیمات سفارش → روش\u200Cهای ارسال خوانده می\u200Cشود."),
             QStringLiteral("The flow is text-based. Commands: order, cart, track, history, help, support, cancel. Track and help work even when checkout "
                            "in DM is off. If you reply from the inbox, automation stays quiet until the customer’s next explicit message (like order or "
                            "a keyword). Shipping methods come from order settings → shipping methods.")),
        ui::TextStyle::bodySmall)));
    column->addWidget(ui::fieldLabel(checkoutText(QStringLiteral("کلمات شروع خرید"), QStringLiteral("Checkout start words"))));
    m_keywords = new QLineEdit;
    m_keywords->setObjectName(QStringLiteral("triggerKeywords"));
    column->addWidget(m_keywords);
    // The form holds the words as the single line that was typed. They are split only when the
    // body of a save is built.
    m_form->bind(QStringLiteral("trigger_keywords"), m_keywords);
    column->addWidget(ui::mutedLabel(checkoutText(QStringLiteral("با ویرگول جدا کنید — مثلاً سفارش، خرید"), QStringLiteral("Separate with commas — e.g. order, buy")),
                                     ui::TextStyle::bodySmall));
    column->addWidget(ui::label(checkoutText(QStringLiteral("روش پرداخت پیش\u200Cفرض"), QStringLiteral("Default payment method")), ui::TextStyle::titleSmall));
    // Has no entries until load fills it with the methods the backend reports. Each entry shows a
    // label and carries the method's code as its data.
    m_method = new QComboBox;
    m_method->setObjectName(QStringLiteral("defaultPaymentMethod"));
    column->addWidget(m_method);
    m_form->bind(QStringLiteral("default_payment_method"), m_method);
    // A refused save leaves the choice as the user made it, to go with the next save.
    InstantControl::inForm(*m_form, QStringLiteral("default_payment_method"), [this] { return saveRequest(); },
                           InstantControl::OnFailure::keep);
    column->addWidget(ui::mutedLabel(checkoutText(QStringLiteral("اگر چند روش فعال باشد، در منوی متنی پیشنهاد می\u200Cشود"),
                                          QStringLiteral("If several methods are active, they are offered in the text menu")),
                                     ui::TextStyle::bodySmall));
}

// The pick list's length and the unfinished checkout's expiry.
void InstagramSelfServePage::buildSliders(QVBoxLayout* column)
{
    // Slider and value label are references to the page's member pointers, and this helper creates
    // the objects behind them. The label stays empty here; refreshDerived writes it from the form.
    const auto sliderRow = [&](const QString& title, QSlider*& slider, QLabel*& value, int low, int high, int step, const char* name) {
        column->addWidget(ui::label(title, ui::TextStyle::titleSmall));
        auto* row = new QHBoxLayout;
        slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QString::fromLatin1(name));
        slider->setRange(low, high);
        slider->setSingleStep(step);
        // A slider's page step is 10 unless set, which would be half of the pick list's range of 1
        // to 20 for one click beside the handle.
        slider->setPageStep(step);
        value = ui::label({}, ui::TextStyle::labelLarge);
        // A fixed least width keeps the slider from changing its length while the figure goes from
        // one digit to three or to the word for off.
        value->setMinimumWidth(48);
        row->addWidget(slider, 1);
        row->addWidget(value);
        column->addLayout(row);
    };
    sliderRow(checkoutText(QStringLiteral("حداکثر محصول در لیست انتخاب"), QStringLiteral("Max products in the pick list")), m_listSlider, m_listValue, 1, 20, 1,
              "maxCatalogList");
    m_form->bind(QStringLiteral("max_catalog_list"), m_listSlider);
    sliderRow(checkoutText(QStringLiteral("انقضای خرید ناتمام (دقیقه)"), QStringLiteral("Unfinished checkout expiry (minutes)")), m_timeoutSlider, m_timeoutValue, 0,
              240, 10, "checkoutTimeout");
    m_form->bind(QStringLiteral("checkout_session_timeout_minutes"), m_timeoutSlider);
    m_timeoutNote = wrapped(ui::mutedLabel({}, ui::TextStyle::bodySmall));
    column->addWidget(m_timeoutNote);
    // Steps of ten.
    connect(m_timeoutSlider, &QSlider::valueChanged, this, [this](int v) {
        // Dragging can stop at any number, whatever the single step is, so the value is rounded to
        // the nearest ten: 13 becomes 10, 15 becomes 20, 239 becomes 240. setValue runs this
        // handler once more with a multiple of ten, which ends it. Both ends of the range are
        // multiples of ten, so rounding stays inside it.
        if (v % 10)
            m_timeoutSlider->setValue((v + 5) / 10 * 10);
    });
}

// The first menu's products and the help and support attachments.
void InstagramSelfServePage::buildProductsAndMedia(QVBoxLayout* column, SessionState& session)
{
    auto* productsHead = new QHBoxLayout;
    productsHead->addWidget(ui::label(checkoutText(QStringLiteral("محصولات منوی اول"), QStringLiteral("First-menu products")), ui::TextStyle::titleSmall), 1);
    QPushButton* add = ui::button(checkoutText(QStringLiteral("افزودن"), QStringLiteral("Add")), ui::ButtonKind::tonal, QStringLiteral("add"));
    add->setObjectName(QStringLiteral("addCatalogProduct"));
    actions().guard(add);
    connect(add, &QPushButton::clicked, this, [this] { launch(this, addCatalogProduct()); });
    productsHead->addWidget(add);
    column->addLayout(productsHead);
    column->addWidget(wrapped(ui::mutedLabel(checkoutText(QStringLiteral("اگر خالی باشد، آخرین محصولات فعال فروشگاه نمایش داده می\u200Cشود."),
                                                  QStringLiteral("If empty, the store’s latest active products are shown.")),
                                             ui::TextStyle::bodySmall)));
    m_productRows = new QWidget;
    m_productRows->setObjectName(QStringLiteral("catalogProductRows"));
    // Passing the widget installs the layout on it; refreshProducts gets it back through layout().
    new QVBoxLayout(m_productRows);
    m_productRows->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_productRows);
    // The list has no input widget: the form holds the value, and the rows are a drawing of it.
    // Whoever changes the value has to call refreshProducts afterwards, as adding and removing do.
    m_form->bindValue(QStringLiteral("catalog_products"), Json::array());

    m_help = new InstagramMediaAttachField(session, &actions(), checkoutText(QStringLiteral("پیوست\u200Cهای پاسخ «راهنما / کمک»"), QStringLiteral("Attachments for “help” replies")),
                                           checkoutText(QStringLiteral("بعد از متن راهنما در چت خرید خودکار، به\u200Cترتیب ارسال می\u200Cشوند."),
                                                QStringLiteral("Sent in order after the help text in auto-checkout chat.")),
                                           5);
    m_help->setObjectName(QStringLiteral("helpMedia"));
    m_support = new InstagramMediaAttachField(session, &actions(), checkoutText(QStringLiteral("پیوست\u200Cهای پاسخ «پشتیبانی»"), QStringLiteral("Attachments for “support” replies")),
                                              checkoutText(QStringLiteral("بعد از متن پشتیبانی در چت خرید خودکار، به\u200Cترتیب ارسال می\u200Cشوند."),
                                                   QStringLiteral("Sent in order after the support text in auto-checkout chat.")),
                                              5);
    m_support->setObjectName(QStringLiteral("supportMedia"));
    column->addWidget(m_help);
    column->addWidget(m_support);
    m_form->bind(QStringLiteral("help_media_items"),
                 EditSession::Binding{m_help, [this] { return instagram_media::toJson(m_help->items()); },
                                      [this](const Json& v) { m_help->setItems(instagram_media::itemsOf(v)); }});
    m_form->bind(QStringLiteral("support_media_items"),
                 EditSession::Binding{m_support, [this] { return instagram_media::toJson(m_support->items()); },
                                      [this](const Json& v) { m_support->setItems(instagram_media::itemsOf(v)); }});
    // The two bindings above only read and write the fields, so edits made by the user are
    // reported to the form here.
    connect(m_help, &InstagramMediaAttachField::itemsEdited, this, [this] { m_form->noteEdited(QStringLiteral("help_media_items")); });
    connect(m_support, &InstagramMediaAttachField::itemsEdited, this, [this] { m_form->noteEdited(QStringLiteral("support_media_items")); });
}

// The order matters. The form exists before the fields that bind to it, the switches are built
// before the handler that looks them up in m_toggles, and the reload comes last because its result
// is written into all of these.
InstagramSelfServePage::InstagramSelfServePage(SessionState& session, QWidget* parent)
    : AppPage(InstagramCopy::checkout(), parent)
    , m_session(session)
    , m_form(new EditSession(this))
{
    setObjectName(QStringLiteral("instagramSelfServePage"));
    const AppColors& colors = AppContext::of(this).colors();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(8);
    column->addWidget(wrapped(ui::mutedLabel(InstagramCopy::checkoutVsVitrine(), ui::TextStyle::bodySmall)));
    column->addWidget(wrapped(ui::label(InstagramCopy::switchesInstant(), ui::TextStyle::bodySmall)));
    // Settings never saved open with the defaults under this line.
    QLabel* emptyNote = wrapped(ui::mutedLabel(EditSession::emptyNoteText(), ui::TextStyle::bodySmall));
    emptyNote->setObjectName(QStringLiteral("startsEmptyNote"));
    column->addWidget(emptyNote);
    m_form->setEmptyNote(emptyNote);
    buildBlocker(column, colors);

    buildSwitches(column);
    buildSliders(column);
    buildProductsAndMedia(column, session);

    auto* saveButton = new ui::BusyButton(checkoutText(QStringLiteral("ذخیره تنظیمات"), QStringLiteral("Save settings")), ui::ButtonKind::filled);
    saveButton->setObjectName(QStringLiteral("saveSelfServe"));
    m_save = saveButton;
    column->addWidget(m_save, 0, Qt::AlignLeading);
    column->addStretch(1);
    m_form->setSaveButton(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { launch(this, save()); });
    // The page may have no app bar; then the button at the end of the form is the only one. This
    // second button is not the one given to the form, so its state is kept up by the handler
    // below.
    if (AppBar* bar = appBar()) {
        auto* barSave = new ui::BusyButton(checkoutText(QStringLiteral("ذخیره"), QStringLiteral("Save")), ui::ButtonKind::text);
        barSave->setObjectName(QStringLiteral("appBarSave"));
        m_barSave = barSave;
        bar->addActionWidget(barSave);
        connect(barSave, &QPushButton::clicked, this, [this] { launch(this, save()); });
        // Like the form's own button: no save before a load that succeeded.
        const auto follow = [this, barSave] {
            barSave->setEnabled(m_form->canSave() && !m_form->isSaving() && !actions().isBusy());
            barSave->setBusy(m_form->isSaving());
        };
        // Three signals, since the button depends on the form, on the page's load state and on
        // whether another action is running. The call after them sets the state the button starts
        // with.
        connect(m_form, &EditSession::changed, barSave, follow);
        connect(&state(), &PageState::changed, barSave, follow);
        connect(&actions(), &PageActions::busyChanged, barSave, follow);
        follow();
    }
    // The texts save on their keyboard's submit.
    connect(m_keywords, &QLineEdit::returnPressed, this, [this] { launch(this, save()); });
    connect(m_follow, &QLineEdit::returnPressed, this, [this] { launch(this, save()); });
    // Hides or shows the two text blocks that belong to a switch and then redraws what is derived.
    // It reads the boxes themselves, which is right for these two because, unlike the master
    // switch, they show just what the form holds.
    connect(m_form, &EditSession::changed, this, [this] {
        m_welcomeBlock->setVisible(m_toggles[QStringLiteral("welcome_enabled")]->isChecked());
        m_followBlock->setVisible(m_toggles[QStringLiteral("require_follow")]->isChecked());
        refreshDerived();
    });
    setContent(scrollingBody(content));
    reload();
}

InstagramSelfServePage::~InstagramSelfServePage() = default;

OwnedTask<> InstagramSelfServePage::load(LoadMode mode)
{
    ApiClient* api = &m_session.api();
    // Returns a function that makes the request and does not send anything yet, so the form
    // decides when each read starts. The path is kept as a bare pointer, which holds because the
    // callers pass string literals.
    const auto get = [api](const char* path) {
        return [api, path] { return api->get(QString::fromLatin1(path)); };
    };
    // The settings' "data" must be an object (a missing key takes its
    // default). The welcome reads a "data" missing or of another kind as
    // empty, the inbox settings a missing one; either may fail, and its
    // resource then stays out of saves.
    co_await m_form->load(
        mode,
        {{.name = "selfServe", .request = get("/channels/instagram/self-serve"), .shape = {}},
         {.name = "welcome", .request = get("/channels/instagram/welcome"), .shape = {.missingIsEmpty = true, .otherIsEmpty = true}, .optional = true},
         {.name = "inbox", .request = get("/channels/instagram/inbox-settings"), .shape = {.missingIsEmpty = true}, .optional = true}},
        [](const Json& records, const Json& failures) { return Json{{"records", records}, {"failures", failures}}; },
        [this](Json&& loaded) {
            // The step before packed the records and the reasons for failed reads into one value,
            // both keyed by the resource names given above; here they are taken apart again.
            Json& records = loaded["records"];
            const Json& failures = loaded["failures"];
            const Json& s = records["selfServe"];
            // A record without the key counts as having active products, so a missing answer does
            // not block checkout. A key that is there with anything but true, null included, does
            // block it.
            m_hasActiveProducts = !s.contains("has_active_products") || s["has_active_products"] == true;
            m_methods.clear();
            if (json::field(s, "available_payment_methods").is_array())
                for (const Json& m : s["available_payment_methods"])
                    m_methods << json::text(m);
            Json values = valuesOf(s);
            // The picker can only show a method from its list. If "card" is stored and only
            // "zarinpal" is available, the value becomes "zarinpal"; with no methods at all the
            // stored one stays. As this happens before setLoaded, it arrives as part of the loaded
            // values and not as an edit.
            if (!m_methods.isEmpty() && !m_methods.contains(QString::fromStdString(values["default_payment_method"].get<std::string>())))
                values["default_payment_method"] = m_methods.first().toStdString();
            const Json& welcome = records["welcome"];
            // A read that failed leaves null here, while one that was merely empty does not. The
            // flag disables the section below and makes saveAll leave the welcome out.
            m_welcomeRead = !welcome.is_null();
            // A missing key means on. For an unread welcome this gives on with an empty text,
            // which is shown disabled and is not sent.
            values["welcome_enabled"] = json::field(welcome, "enabled") != false;
            values["welcome_text"] = json::text(welcome, "text").toStdString();
            const Json& links = json::field(records["inbox"], "product_links");
            // The same for the links, except that a missing link value means off.
            m_linksRead = !records["inbox"].is_null();
            values["telegram_links"] = json::field(links, "telegram") == true;
            values["bale_links"] = json::field(links, "bale") == true;
            showUnread(m_welcomeSection, m_welcomeUnread, m_welcomeRead,
                       checkoutText(QStringLiteral("خوش\u200Cآمد خوانده نشد و تا خوانده نشود ذخیره نمی\u200Cشود: "),
                                    QStringLiteral("The welcome could not be read and is not saved until it is: "))
                           + json::text(failures, "welcome"));
            showUnread(m_linksSection, m_linksUnread, m_linksRead,
                       checkoutText(QStringLiteral("لینک\u200Cهای خرید خوانده نشد و تا خوانده نشود ذخیره نمی\u200Cشود: "),
                                    QStringLiteral("The buy links could not be read and are not saved until they are: "))
                           + json::text(failures, "inbox"));
            // Emptying and filling the list changes its current entry, which must not pass for a
            // choice made by the user and start a save. The blocker lasts to the end of this
            // lambda, so it also covers setLoaded choosing the loaded method.
            const QSignalBlocker block(m_method);
            m_method->clear();
            for (const QString& method : m_methods)
                m_method->addItem(methodLabel(method), method);
            if (m_method->count() == 0)
                m_method->setCurrentIndex(-1);
            // Comes last: the method can only be selected once its entries exist, and the master
            // switch asks canEnableCheckout when its value is set, by which time the flags and
            // methods of this load are in place.
            m_form->setLoaded(values);
        });
}

// Works in both directions, so a later load that succeeds enables the section again and clears the
// line. The reason is passed in on every load and used only if the read failed.
void InstagramSelfServePage::showUnread(QWidget* section, QLabel* line, bool read, const QString& reason)
{
    section->setEnabled(read);
    line->setText(read ? QString() : reason);
    line->setVisible(!read);
}

// The two parts are separate because refreshDerived runs on every change of the form, while
// refreshProducts throws away and rebuilds all rows and is needed only when the list may have
// changed.
void InstagramSelfServePage::render()
{
    refreshDerived();
    refreshProducts();
}

// Redraws everything that follows from the form's values, the active products and the payment
// methods. It reads the form and writes only to widgets; as it runs from the form's own change
// signal, it should not set form values.
void InstagramSelfServePage::refreshDerived()
{
    const bool can = canEnableCheckout();
    const bool enabled = m_form->value(QStringLiteral("enabled")) == true;
    // Three states: checkout can run but is off, and the promotion shows; it cannot run, and the
    // blocker shows; it runs, and neither does.
    m_promo->setVisible(can && !enabled);
    m_blocker->setVisible(!can);
    // The case where both are missing is tested first, since either single test would match it
    // too. The last text is also set when nothing is missing, but the blocker is hidden then.
    m_blockerText->setText(!m_hasActiveProducts && m_methods.isEmpty()
                               ? checkoutText(QStringLiteral("برای فعال\u200Cسازی خرید در دایرکت، حداقل یک محصول فعال و یک روش پرداخت لازم است."),
                                      QStringLiteral("To enable checkout in DM you need at least one active product and one payment method."))
                           : !m_hasActiveProducts ? checkoutText(QStringLiteral("ابتدا حداقل یک محصول فعال اضافه کنید."), QStringLiteral("Add at least one active product first."))
                                                  : checkoutText(QStringLiteral("هیچ روش پرداخت فعالی پیکربندی نشده. ابتدا پرداخت فروشگاه را تنظیم کنید."),
                                                         QStringLiteral("No active payment method is configured. Set up store payment first.")));
    // Each button appears only for what is missing and only if its page is registered; with both
    // missing, both can show.
    m_openProducts->setVisible(!m_hasActiveProducts && Routes::has(RouteId::products));
    m_openPayment->setVisible(m_methods.isEmpty() && Routes::has(RouteId::storePayment));
    QCheckBox* master = m_toggles[QStringLiteral("enabled")];
    master->setEnabled(can && !actions().isBusy());
    {
        const QSignalBlocker quiet(master);
        // Repeats the rule of the master's binding, because whether checkout can run may change
        // without the stored value being set again, for instance when the answer to a save brings
        // new payment methods.
        master->setChecked(enabled && can);
    }
    m_masterSubtitle->setText(can ? checkoutText(QStringLiteral("مشتری با نوشتن «سفارش» یا «خرید» خودش محصول، تعداد، آدرس و پرداخت را طی می\u200Cکند"),
                                         QStringLiteral("The customer types “order” or “buy” and completes product, quantity, address, and payment"))
                              : m_hasActiveProducts ? checkoutText(QStringLiteral("ابتدا پرداخت فروشگاه را تنظیم کنید"), QStringLiteral("Set up store payment first"))
                                                    : checkoutText(QStringLiteral("ابتدا حداقل یک محصول فعال با موجودی/واریانت اضافه کنید"),
                                                           QStringLiteral("Add at least one active product with stock/variants first")));
    m_method->setEnabled(!m_methods.isEmpty() && !actions().isBusy());
    // The sliders' figures are ASCII digits in both languages. The label shows
    // what is held, even past the slider's end (a stored 50).
    m_listValue->setText(QString::number(m_form->value(QStringLiteral("max_catalog_list")).get<qint64>()));
    // A value that is not a number is read as 0, which the label and the note both show as
    // switched off.
    const qint64 timeout = m_form->value(QStringLiteral("checkout_session_timeout_minutes")).is_number()
                               ? m_form->value(QStringLiteral("checkout_session_timeout_minutes")).get<qint64>()
                               : 0;
    m_timeoutValue->setText(timeout == 0 ? checkoutText(QStringLiteral("خاموش"), QStringLiteral("Off")) : QString::number(timeout));
    m_timeoutNote->setText(timeout > 0 ? checkoutText(QStringLiteral("پس از ") + QString::number(timeout) + QStringLiteral(" دقیقه بی\u200Cپاسخ، خرید خودکار لغو می\u200Cشود. ۰ یعنی خاموش."),
                                              QStringLiteral("After ") + QString::number(timeout) + QStringLiteral(" minutes with no reply, auto checkout is cancelled. 0 means off."))
                                       : checkoutText(QStringLiteral("سشن خرید هرگز به\u200Cخاطر توقف منقضی نمی\u200Cشود."),
                                              QStringLiteral("The checkout session never expires due to inactivity.")));
}

// Rebuilds all rows from the form's list. Nothing is kept in the rows themselves, so they can be
// dropped at any time.
void InstagramSelfServePage::refreshProducts()
{
    QLayout* rows = m_productRows->layout();
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater removes the widget only when control is back in the event loop. Hiding
            // it now keeps the old rows from showing beside the new ones until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it does not delete the widget it held,
        // so each is disposed of separately.
        delete item;
    }
    const Json products = m_form->value(QStringLiteral("catalog_products"));
    if (!products.is_array() || products.empty()) {
        // An empty list is a valid choice and not an error: the line says what the customers get
        // instead.
        rows->addWidget(ui::mutedLabel(checkoutText(QStringLiteral("لیست دستی خالی است — از آخرین محصولات استفاده می\u200Cشود."),
                                            QStringLiteral("Manual list is empty — latest products will be used.")),
                                       ui::TextStyle::bodySmall));
        return;
    }
    for (const Json& product : products) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("catalogProductRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->addWidget(ui::label(json::text(product, "name"), ui::TextStyle::bodyLarge, row));
        // Copied out of the product, because the list is local to this call and the button's
        // handler runs long after it.
        const qint64 id = product.value("id", 0LL);
        texts->addWidget(ui::mutedLabel(checkoutText(QStringLiteral("شناسه "), QStringLiteral("ID ")) + AppFormatters::plainNumber(id), ui::TextStyle::bodySmall, row));
        line->addLayout(texts, 1);
        QToolButton* remove = ui::iconButton(QStringLiteral("delete"), checkoutText(QStringLiteral("حذف"), QStringLiteral("Delete")), row);
        remove->setObjectName(QStringLiteral("removeCatalogProduct"));
        // Removing rebuilds the rows and so disposes of the very button that was clicked. Queuing
        // the call lets the click finish first. If two clicks are queued for one row, the second
        // finds no such id and changes nothing.
        connect(remove, &QToolButton::clicked, this, [this, id] { QMetaObject::invokeMethod(this, [this, id] { removeCatalogProduct(id); }, Qt::QueuedConnection); });
        line->addWidget(remove);
        rows->addWidget(row);
    }
}

// Copies every product but the one with this id into a new list, keeping the order. The form is
// set before the rows are redrawn, since refreshProducts reads the list from the form.
void InstagramSelfServePage::removeCatalogProduct(qint64 id)
{
    Json kept = Json::array();
    for (const Json& product : m_form->value(QStringLiteral("catalog_products")))
        if (product.value("id", 0LL) != id)
            kept.push_back(product);
    m_form->setValue(QStringLiteral("catalog_products"), kept);
    refreshProducts();
}

OwnedTask<> InstagramSelfServePage::addCatalogProduct()
{
    const std::optional<InboxCatalogPickResult> picked = co_await showInboxCatalogPicker(this, m_session, true);
    // Closing the picker, or picking something that is not a product, leaves the list as it is.
    if (!picked || !picked->product)
        co_return;
    const std::optional<qint64> id = json::wholePart(json::field(*picked->product, "id"));
    if (!id)
        co_return;
    // Read only after the picker has closed, so changes made to the list while it was open are not
    // overwritten.
    Json products = m_form->value(QStringLiteral("catalog_products"));
    if (!products.is_array())
        products = Json::array();
    for (const Json& product : products) {
        // Products are compared by id and not by name. A duplicate is reported and the form stays
        // untouched.
        if (product.value("id", 0LL) == *id) {
            actions().tell(checkoutText(QStringLiteral("این محصول قبلاً در لیست است"), QStringLiteral("This product is already in the list")));
            co_return;
        }
    }
    const Json& name = json::field(*picked->product, "name");
    products.push_back(Json{{"id", *id}, {"name", name.is_null() ? checkoutText(QStringLiteral("محصول"), QStringLiteral("Product")).toStdString() : json::text(name).toStdString()}});
    m_form->setValue(QStringLiteral("catalog_products"), products);
    refreshProducts();
}

// Writes the settings one after another, self-serve first. Values and steps are references used
// after each await, so the caller has to keep both alive until the task is done.
OwnedTask<Json> InstagramSelfServePage::saveAll(const Json& values, SaveSteps& steps)
{
    ApiClient* api = &m_session.api();
    // The welcome and the links go whenever they were read (also empty); one
    // that could not be read is left as the backend keeps it.
    const bool welcome = m_welcomeRead;
    // Both flags are copied before the first await. A reload during the save could change the
    // members, and the writes would then no longer match the announced total.
    const bool links = m_linksRead;
    // From one step to three: with the welcome read and the links unread, for example, the total
    // is two.
    steps.setTotal(1 + (welcome ? 1 : 0) + (links ? 1 : 0));
    // This answer is the one returned, and so the one the save request reads stored values from;
    // the answers of the two optional writes are dropped.
    const Json answer = co_await steps.run(InstagramCopy::checkout(), api->put(QStringLiteral("/channels/instagram/self-serve"), selfServeBody(values)));
    if (welcome)
        co_await steps.runOptional(checkoutText(QStringLiteral("خوش\u200Cآمد"), QStringLiteral("Welcome")),
                                   api->put(QStringLiteral("/channels/instagram/welcome"),
                                            Json{{"enabled", values.value("welcome_enabled", true)},
                                                 {"text", json::text(values, "welcome_text").trimmed().toStdString()}}));
    // The body holds product_links alone, since these two switches are all this page edits in the
    // inbox settings.
    if (links)
        co_await steps.runOptional(checkoutText(QStringLiteral("لینک\u200Cهای خرید"), QStringLiteral("Buy links")),
                                   api->put(QStringLiteral("/channels/instagram/inbox-settings"),
                                            Json{{"product_links", Json{{"telegram", values.value("telegram_links", false)},
                                                                        {"bale", values.value("bale_links", false)}}}}));
    co_return answer;
}

// Describes one save: the writes, what to take over from the answer and what to tell the user. The
// text and the message flag are fixed when this is called, so the instant controls are given a
// function that calls it anew and not a request made once, before any load.
EditSession::Save InstagramSelfServePage::saveRequest()
{
    return {.steps = [this](const Json& values, SaveSteps& steps) { return saveAll(values, steps); },
            .stored =
                [this](const Json& answer) {
                    const Json& data = json::field(answer, "data");
                    Json stored = Json::object();
                    // An answer without a data object gives nothing to take over, and the empty
                    // result leaves the form's values as they were sent.
                    if (!data.is_object())
                        return stored;
                    // The methods are replaced only if the answer lists them; without a list, the
                    // ones from the last load stay.
                    if (data.contains("available_payment_methods") && data["available_payment_methods"].is_array()) {
                        m_methods.clear();
                        for (const Json& m : data["available_payment_methods"])
                            m_methods << json::text(m);
                    }
                    const Json v = valuesOf(data);
                    for (const char* key : {"default_payment_method", "max_catalog_list", "follow_required_text", "help_media_items",
                                            "support_media_items", "catalog_products", "send_product_preview", "catalog_as_vitrine",
                                            "require_follow", "fuzzy_search_enabled"}) {
                        const char* source = std::string_view(key) == "catalog_products" ? "catalog_products" : key;
                        // valuesOf fills in a default for each missing key, so the key is looked
                        // for in the answer itself. Otherwise an answer without
                        // fuzzy_search_enabled would turn the switch back on for a user who has
                        // just turned it off. Keys outside this list, such as enabled and
                        // trigger_keywords, are not taken over.
                        if (data.contains(source))
                            stored[key] = v[key];
                    }
                    return stored;
                },
            .successText = savedText(),
            // What was left alone is told in place of the answer's own words.
            .preferAnswerMessage = m_welcomeRead && m_linksRead};
}

// Tells the user which parts a save leaves out, by the same two flags that saveAll uses to skip
// them. The case of both unread has to be tested before the single ones, or it would be reported
// as the welcome alone.
QString InstagramSelfServePage::savedText() const
{
    if (m_welcomeRead && m_linksRead)
        return checkoutText(QStringLiteral("ذخیره شد"), QStringLiteral("Saved"));
    if (!m_welcomeRead && !m_linksRead)
        return checkoutText(QStringLiteral("ذخیره شد؛ خوش\u200Cآمد و لینک\u200Cهای خرید خوانده نشده بودند و دست نخوردند."),
                            QStringLiteral("Saved; the welcome and the buy links could not be read and were left as they are."));
    if (!m_welcomeRead)
        return checkoutText(QStringLiteral("ذخیره شد؛ خوش\u200Cآمد خوانده نشده بود و دست نخورد."),
                            QStringLiteral("Saved; the welcome could not be read and was left as it is."));
    return checkoutText(QStringLiteral("ذخیره شد؛ لینک\u200Cهای خرید خوانده نشده بودند و دست نخوردند."),
                        QStringLiteral("Saved; the buy links could not be read and were left as they are."));
}

// The one way to save for both buttons and for Return in the two text lines. The instant controls
// use the same request, so each save sends the whole form and not just the field that changed.
OwnedTask<bool> InstagramSelfServePage::save()
{
    co_return co_await m_form->save(saveRequest());
}

// Opens the page where a missing product or payment method can be set up, waits for it and then
// loads again. The new record brings the active products and payment methods up to date, which is
// what lifts the blocker.
OwnedTask<> InstagramSelfServePage::openAndReload(RouteId id)
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    co_await Routes::open(id, std::move(args));
    // Unsaved edits stay: a reload keeps the fields the user changed.
    co_await load(LoadMode::quiet);
}

} // namespace orvanta::channels
