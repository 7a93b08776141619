/*
 * Looks up a typed or scanned barcode and lets the user settle on one variant. lookup() normalises
 * the field's text and loads the answer through m_lookup; the answer then leads to a hit card, a
 * list of variants or a message, and showView() switches between these. Both the hit card and the
 * variant tiles end in take(), which closes the sheet with an OrderBarcodeHit that show() hands to
 * its caller. m_hit is set only while a hit is on offer, so that a repeated code can take it.
 */
#include "features/orders/order_barcode_entry.h"

#include "core/page/page_state.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/catalog/barcode_lookup_result.h"
#include "core/widgets/routes.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/ui.h"
#include "features/orders/order_form_tile.h"
#include "features/orders/order_line_draft.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::orders {

namespace {

// Gives an empty object when the record is not an object, or the key is missing, null or of
// another type. Callers can chain it without checks, and test for presence with hasId().
Json objectAt(const Json& record, const char* key)
{
    if (!record.is_object())
        return Json::object();
    const auto it = record.find(key);
    return it != record.end() && it->is_object() ? *it : Json::object();
}

// Tells a real record from the empty object of objectAt(): the id must be there and readable.
bool hasId(const Json& record)
{
    return record.is_object() && record.contains("id") && json::readId(record["id"]).has_value();
}

// What a code names: {"product", "variant"}; a product's own code comes with
// the product's variants.
QCoro::Task<Json> lookupCode(ApiClient& api, QString code)
{
    GetOptions options;
    options.query = Query{{QStringLiteral("barcode"), code}};
    Json answer;
    try {
        answer = co_await api.get(QStringLiteral("/products/lookup-barcode"), options);
    } catch (const ApiException& e) {
        // Only "not found" gets the barcode wording; other failures keep their own message. Both
        // end up as the load's error, which lookup() shows.
        if (e.statusCode() != 404)
            throw;
        throw ApiException(OrderBarcodeEntry::notFoundText(), 404);
    }
    const Json data = objectAt(answer, "data");
    const Json variant = objectAt(data, "variant");
    Json product = objectAt(data, "product");
    // The second request is made only for a product's own code whose answer came without a
    // variants array. An empty array counts as an answer and is not fetched again.
    if (!hasId(variant) && hasId(product) && !json::field(product, "variants").is_array()) {
        const QString path = QStringLiteral("/products/") + QString::fromUtf8(QUrl::toPercentEncoding(json::text(product["id"])));
        // Replaces the whole product. If this answer holds no data object, the product becomes
        // empty, and lookup() then reports the code as not found.
        product = objectAt(co_await api.get(path), "data");
    }
    co_return Json{{"product", product}, {"variant", variant}};
}

} // namespace

QString OrderBarcodeEntry::defaultTitle()
{
    return QStringLiteral("اسکن بارکد کالا");
}

QString OrderBarcodeEntry::notFoundText()
{
    return QStringLiteral("کالایی با این بارکد پیدا نشد.");
}

OrderBarcodeEntry::OrderBarcodeEntry(SessionState& session, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_field(new QLineEdit)
    , m_search(ui::iconButton(QStringLiteral("search"), QStringLiteral("جستجو")))
    , m_loading(new QWidget)
    , m_hint(ui::mutedLabel(QStringLiteral("بارکد کالا را با بارکدخوان اسکن کنید یا شماره آن را بنویسید و Enter بزنید.")))
    , m_message(ui::errorLabel())
    , m_hitCard(new QFrame)
    , m_hitTitle(ui::label({}, ui::TextStyle::titleMedium))
    , m_hitDetail(ui::mutedLabel({}))
    , m_choose(ui::button(QStringLiteral("انتخاب برای فاکتور"), ui::ButtonKind::filled))
    , m_choices(new QWidget)
    , m_choicesTitle(ui::label({}))
    , m_choicesList(new QVBoxLayout)
    , m_lookup(new PageState(this))
{
    setObjectName(QStringLiteral("orderBarcodeEntry"));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(12);

    m_field->setObjectName(QStringLiteral("barcodeField"));
    m_field->setPlaceholderText(QStringLiteral("بارکد را اسکن یا تایپ کنید"));
    m_field->setInputMethodHints(Qt::ImhPreferNumbers);
    // Codes read left to right whatever the language.
    m_field->setLayoutDirection(Qt::LeftToRight);
    m_field->setClearButtonEnabled(true);
    // Enter and the search button share this one path, so both follow the same rules for empty and
    // repeated codes.
    const auto lookUp = [this] { launch(this, lookup(), {.context = QStringLiteral("look up a barcode")}); };
    connect(m_field, &QLineEdit::returnPressed, this, lookUp);
    m_search->setObjectName(QStringLiteral("barcodeSearch"));
    m_search->setIconSize(QSize(24, 24));
    connect(m_search, &QToolButton::clicked, this, lookUp);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(4);
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(m_search);
    layout->addLayout(fieldRow);
    layout->addWidget(m_hint);

    auto* loadingLayout = new QHBoxLayout(m_loading);
    loadingLayout->setContentsMargins(0, 8, 0, 8);
    auto* ring = new ProgressRing(28, 3, m_loading);
    // Colours are read from the parent argument, which is why show() passes its context here even
    // though it detaches the entry right afterwards.
    ring->setColor(AppContext::of(parent).colors().primary);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    layout->addWidget(m_loading);

    m_message->setObjectName(QStringLiteral("barcodeMessage"));
    layout->addWidget(m_message);
    buildHitCard();
    layout->addWidget(m_hitCard);
    buildChoices();
    layout->addWidget(m_choices);

    auto* sheet = new AppFormSheet(title, body, nullptr, {}, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sheet);

    // Runs once all the panels exist and hides every one but the hint.
    showView(View::Idle);
    // Focus is asked for from the event loop, after the constructor has returned and the caller
    // has had the chance to place the entry. With the field as the timer's context, nothing runs
    // if the field is gone by then.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

void OrderBarcodeEntry::buildHitCard()
{
    // The cast holds because the constructor creates m_hitCard as a QFrame; the member is only
    // declared as a plain QWidget.
    auto* card = static_cast<QFrame*>(m_hitCard);
    card->setObjectName(QStringLiteral("barcodeHit"));
    card->setProperty("card", true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 12, 16, 12);
    cardLayout->setSpacing(6);
    cardLayout->addWidget(m_hitTitle);
    cardLayout->addWidget(m_hitDetail);
    m_choose->setObjectName(QStringLiteral("barcodeChoose"));
    // Reads m_hit at the time of the click, so the single connection serves every later hit.
    connect(m_choose, &QPushButton::clicked, this, [this] {
        if (m_hit)
            take(*m_hit);
    });
    cardLayout->addSpacing(4);
    cardLayout->addWidget(m_choose, 0, Qt::AlignLeading);
}

void OrderBarcodeEntry::buildChoices()
{
    auto* choicesLayout = new QVBoxLayout(m_choices);
    choicesLayout->setContentsMargins(0, 0, 0, 0);
    choicesLayout->setSpacing(4);
    choicesLayout->addWidget(m_choicesTitle);
    m_choicesList->setSpacing(2);
    choicesLayout->addLayout(m_choicesList);
}

OwnedTask<std::optional<OrderBarcodeHit>> OrderBarcodeEntry::show(QWidget* context, SessionState& session, const QString& title)
{
    auto* entry = new OrderBarcodeEntry(session, title, context);
    // The context was needed only while the constructor ran; the entry is handed to the sheet
    // without a parent.
    entry->setParent(nullptr);
    const QVariant result = co_await showAppFormSheet(context, entry);
    if (!result.canConvert<OrderBarcodeHit>())
        co_return std::nullopt;
    co_return result.value<OrderBarcodeHit>();
}

OwnedTask<std::optional<OrderBarcodeHit>> OrderBarcodeEntry::scan(QWidget* context, SessionState& session, const QString& title)
{
    // Falls back to the entry in this class when no lookup page is registered. Either way the
    // caller gets the same OrderBarcodeHit, or nothing if the user backs out.
    if (!Routes::has(RouteId::barcodeLookup))
        co_return co_await show(context, session, title);
    RouteArgs args;
    args.session = &session;
    args.context = context;
    args.name = title;
    const std::optional<BarcodeLookupResult> hit = BarcodeLookupResult::fromVariant(co_await Routes::open(RouteId::barcodeLookup, args));
    if (!hit)
        co_return std::nullopt;
    co_return OrderBarcodeHit{hit->variant, hit->product};
}

QList<QWidget*> OrderBarcodeEntry::variantChoices() const
{
    return m_choices->findChildren<QWidget*>(QStringLiteral("barcodeVariantChoice"));
}

// Shows exactly one of the five panels. While a lookup runs only the search button is disabled:
// Enter in the field still works, so a scanner can send the next code without waiting.
void OrderBarcodeEntry::showView(View view)
{
    m_hint->setVisible(view == View::Idle);
    m_loading->setVisible(view == View::Looking);
    m_message->setVisible(view == View::Message);
    m_hitCard->setVisible(view == View::Hit);
    m_choices->setVisible(view == View::Choices);
    m_search->setEnabled(view != View::Looking);
}

void OrderBarcodeEntry::showMessage(const QString& text)
{
    // Without a hit, entering the same code again makes a new request, which is how a failed
    // lookup is retried. showChoices() drops the hit too, as no single variant stands for the code
    // there.
    m_hit.reset();
    m_message->setText(text);
    showView(View::Message);
}

void OrderBarcodeEntry::showHit(const Json& product, const Json& variant)
{
    m_hit = OrderBarcodeHit{variant, product};
    m_hitCode = AppFormatters::toEnDigits(m_field->text()).trimmed();
    m_hitTitle->setText(OrderLineDraft::fromScan(product, variant).name);
    m_hitDetail->setText(OrderLineDraft::variantLabel(product, variant));
    showView(View::Hit);
}

void OrderBarcodeEntry::showChoices(const Json& product, const QList<Json>& variants)
{
    m_hit.reset();
    // The tiles of an earlier code go first; otherwise the lists would pile up and
    // variantChoices() would return both.
    OrderFormTile::clearLayout(m_choicesList);
    m_choicesTitle->setText(QStringLiteral("این بارکد برای محصول «%1» است؛ تنوع مورد نظر را انتخاب کنید:")
                                .arg(OrderLineDraft::productName(product)));
    for (const Json& variant : variants) {
        auto* tile = new OrderFormTile(OrderLineDraft::variantLabel(product, variant), {}, nullptr, nullptr, m_choices);
        tile->setObjectName(QStringLiteral("barcodeVariantChoice"));
        // Product and variant are copied into the handler, since the answer they come from is gone
        // by the time a tile is tapped.
        connect(tile, &OrderFormTile::clicked, this, [this, product, variant] { take(OrderBarcodeHit{variant, product}); });
        m_choicesList->addWidget(tile);
    }
    showView(View::Choices);
}

void OrderBarcodeEntry::take(const OrderBarcodeHit& hit)
{
    // Closes the sheet with the hit as its result; show() converts it back from the QVariant.
    closeSheet(this, QVariant::fromValue(hit));
}

bool OrderBarcodeEntry::isLooking() const
{
    return m_lookup->isFetching();
}

OwnedTask<> OrderBarcodeEntry::lookup()
{
    // Persian and ASCII digits give the same code: "۱۲۳ " and "123" both become "123", for the
    // request as well as for the comparison with m_hitCode.
    const QString code = AppFormatters::toEnDigits(m_field->text()).trimmed();
    if (code.isEmpty())
        co_return;
    // The same code again (a second scan, or Enter) takes the hit on screen.
    if (m_hit && !isLooking() && code == m_hitCode) {
        take(*m_hit);
        co_return;
    }
    showView(View::Looking);
    // The code is captured by value, so typing on does not alter the request. The result is true
    // when the answer was shown; false means either an error or an overtaken lookup, and the two
    // are told apart below.
    const bool shown = co_await m_lookup->load(
        LoadMode::quiet, [this, code] { return lookupCode(m_session.api(), code); }, [](const Json& answer) { return answer; },
        [this](Json&& found) {
            const Json& variant = found["variant"];
            const Json& product = found["product"];
            // The variant is tested first, because an answer naming one may also carry its
            // product. A product without a variant leads to the choices, and neither of the two
            // means nothing was found.
            if (hasId(variant))
                showHit(product, variant);
            else if (!hasId(product))
                showMessage(notFoundText());
            else
                offerVariants(product);
        });
    // A later code took this one's place: it shows what it finds.
    if (!shown && !m_lookup->hasError())
        co_return;
    if (!shown)
        showMessage(m_lookup->errorMessage());
    // Selects the old code so that the next scan replaces it instead of being appended to it. This
    // is reached after an error too, but not by a lookup that was overtaken, whose selection would
    // disturb the newer code.
    m_field->selectAll();
}

void OrderBarcodeEntry::offerVariants(const Json& product)
{
    // No active variant gives a message, and a single one is shown as a hit at once, as if its own
    // barcode had been scanned. Two or more become tiles.
    const QList<Json> variants = OrderLineDraft::activeVariants(product);
    if (variants.isEmpty())
        showMessage(QStringLiteral("این محصول تنوع فعالی ندارد"));
    else if (variants.size() == 1)
        showHit(product, variants.front());
    else
        showChoices(product, variants);
}

} // namespace orvanta::orders
